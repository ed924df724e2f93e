#pragma once
// Assignable event handlers, VK-style key codes and shift states. Handlers are plain members rather
// than Qt signals because owners replace them (a composite swaps a slider's wheel handlers, say), and a
// handler left empty must cost nothing.
#include <QPoint>
#include <QString>
#include <cstdint>
#include <functional>

class QObject;
class QKeyEvent;
class QInputEvent;

namespace tw {

using TNotifyEvent = std::function<void(QObject* Sender)>;

enum class TMouseButton { mbLeft, mbRight, mbMiddle };

using TShiftState = unsigned;
constexpr TShiftState ssShift = 1u << 0;
constexpr TShiftState ssAlt = 1u << 1;
constexpr TShiftState ssCtrl = 1u << 2;
constexpr TShiftState ssLeft = 1u << 3;
constexpr TShiftState ssRight = 1u << 4;
constexpr TShiftState ssMiddle = 1u << 5;
constexpr TShiftState ssDouble = 1u << 6;

using TMouseEvent =
    std::function<void(QObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)>;
using TMouseMoveEvent = std::function<void(QObject* Sender, TShiftState Shift, int X, int Y)>;
using TKeyEvent = std::function<void(QObject* Sender, std::uint16_t& Key, TShiftState Shift)>;
using TMouseWheelEvent =
    std::function<void(QObject* Sender, TShiftState Shift, int WheelDelta, QPoint MousePos, bool& Handled)>;
using TMouseWheelUpDownEvent =
    std::function<void(QObject* Sender, TShiftState Shift, QPoint MousePos, bool& Handled)>;

// Virtual-key codes.
constexpr std::uint16_t VK_BACK = 8, VK_TAB = 9, VK_RETURN = 13, VK_SHIFT = 16, VK_CONTROL = 17, VK_MENU = 18,
                        VK_ESCAPE = 27, VK_SPACE = 32, VK_PRIOR = 33, VK_NEXT = 34, VK_END = 35, VK_HOME = 36,
                        VK_LEFT = 37, VK_UP = 38, VK_RIGHT = 39, VK_DOWN = 40, VK_INSERT = 45, VK_DELETE = 46,
                        VK_F1 = 112, VK_F16 = 127;

// The VK code of a Qt key (letters as upper case 65..90, digits 48..57), 0 when it has none.
std::uint16_t VirtualKeyFromQt(int qtKey);
// Modifiers and held buttons of an input event.
TShiftState ShiftStateOf(const QInputEvent& e);

// A hint request: what a control answers when the pointer rests on it.
struct THintInfo {
    QPoint CursorPos; // client coordinates of the pointer
    QPoint HintPos;   // screen coordinates of the hint's top-left corner
    QString HintStr;
    int ReshowTimeout = 0; // ms; a small value asks again while the pointer rests, so the text follows
    int HideTimeout = 5000;
};

} // namespace tw
