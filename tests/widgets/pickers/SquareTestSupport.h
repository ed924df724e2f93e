#pragma once
// Shared helpers of the square and composite picker tests: program-wide HSL ranges put back after each
// test, mouse events with an explicit button state, and counters for the notifications.
#include "SliderTestSupport.h"

#include "pickers/RGBHSLUtils.h"
#include "support/HSLRanges.h"
#include "toolkit/CustomControl.h"

#include <QMouseEvent>
#include <array>
#include <optional>

namespace tw::testing_support {
// A saturation/brightness square changes the program-wide ranges: each test states the ones it starts with.
using tw::HSLRanges;

// One mouse event at a client point, with the buttons held after it.
inline void Mouse(QWidget& w, QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons held, QPoint p,
                  Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QMouseEvent e(type, QPointF(p), w.mapToGlobal(QPointF(p)), button, held, mods);
    QApplication::sendEvent(&w, &e);
}
inline void Press(QWidget& w, QPoint p, Qt::MouseButton b = Qt::LeftButton)
{
    Mouse(w, QEvent::MouseButtonPress, b, b, p);
}
inline void DragTo(QWidget& w, QPoint p) { Mouse(w, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, p); }
inline void HoverTo(QWidget& w, QPoint p) { Mouse(w, QEvent::MouseMove, Qt::NoButton, Qt::NoButton, p); }
inline void Release(QWidget& w, QPoint p, Qt::MouseButton b = Qt::LeftButton)
{
    Mouse(w, QEvent::MouseButtonRelease, b, Qt::NoButton, p);
}
inline void Click(QWidget& w, QPoint p, Qt::MouseButton b = Qt::LeftButton)
{
    Press(w, p, b);
    Release(w, p, b);
}
inline void Leave(QWidget& w)
{
    QEvent e(QEvent::Leave);
    QApplication::sendEvent(&w, &e);
}

// What a control's user events delivered, and to whom.
struct EventLog {
    int Changes = 0;
    int MouseDowns = 0, MouseUps = 0, KeyDowns = 0, KeyUps = 0, Wheels = 0;
    QObject* LastSender = nullptr;
    QPoint LastMouse{-1, -1};
    std::uint16_t LastKey = 0;
    int LastDelta = 0;
    // Set by the key-down handler; 0 consumes the key.
    std::optional<std::uint16_t> ReplaceKey;

    void Attach(TCustomControl& w)
    {
        w.OnMouseDown = [this](QObject* s, TMouseButton, TShiftState, int X, int Y) {
            ++MouseDowns;
            LastSender = s;
            LastMouse = {X, Y};
        };
        w.OnMouseUp = [this](QObject* s, TMouseButton, TShiftState, int X, int Y) {
            ++MouseUps;
            LastSender = s;
            LastMouse = {X, Y};
        };
        w.OnKeyDown = [this](QObject* s, std::uint16_t& Key, TShiftState) {
            ++KeyDowns;
            LastSender = s;
            LastKey = Key;
            if (ReplaceKey)
                Key = *ReplaceKey;
        };
        w.OnKeyUp = [this](QObject* s, std::uint16_t& Key, TShiftState) {
            ++KeyUps;
            LastSender = s;
            LastKey = Key;
        };
    }
};

} // namespace tw::testing_support
