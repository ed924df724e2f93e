/*
 * Translates Qt's input into the VK codes and shift-state bits that the toolkit's handlers
 * receive. Both functions depend only on their argument and keep no state.
 */
#include "toolkit/Events.h"

#include <QInputEvent>

namespace tw {

// The three ranges rely on both numberings being consecutive: F16 becomes 112 + 15 = 127. The
// remaining keys are mapped singly, and some share a code.
std::uint16_t VirtualKeyFromQt(int k)
{
    if (k >= Qt::Key_A && k <= Qt::Key_Z)
        return static_cast<std::uint16_t>('A' + (k - Qt::Key_A));
    if (k >= Qt::Key_0 && k <= Qt::Key_9)
        return static_cast<std::uint16_t>('0' + (k - Qt::Key_0));
    if (k >= Qt::Key_F1 && k <= Qt::Key_F16)
        return static_cast<std::uint16_t>(VK_F1 + (k - Qt::Key_F1));
    switch (k) {
    case Qt::Key_Backspace: return VK_BACK;
    // Qt reports Shift+Tab as Backtab; the Shift itself is still seen in the shift state.
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return VK_TAB;
    case Qt::Key_Return:
    case Qt::Key_Enter: return VK_RETURN;
    case Qt::Key_Shift: return VK_SHIFT;
    case Qt::Key_Control: return VK_CONTROL;
    case Qt::Key_Alt: return VK_MENU;
    case Qt::Key_Escape: return VK_ESCAPE;
    case Qt::Key_Space: return VK_SPACE;
    case Qt::Key_PageUp: return VK_PRIOR;
    case Qt::Key_PageDown: return VK_NEXT;
    case Qt::Key_End: return VK_END;
    case Qt::Key_Home: return VK_HOME;
    case Qt::Key_Left: return VK_LEFT;
    case Qt::Key_Up: return VK_UP;
    case Qt::Key_Right: return VK_RIGHT;
    case Qt::Key_Down: return VK_DOWN;
    case Qt::Key_Insert: return VK_INSERT;
    case Qt::Key_Delete: return VK_DELETE;
    default: return 0;
    }
}

TShiftState ShiftStateOf(const QInputEvent& e)
{
    TShiftState s = 0;
    const auto m = e.modifiers();
    if (m & Qt::ShiftModifier)
        s |= ssShift;
    if (m & Qt::AltModifier)
        s |= ssAlt;
    if (m & Qt::ControlModifier)
        s |= ssCtrl;
    // Held buttons exist only on pointer events, so a key event yields modifiers alone. On a mouse
    // release, Qt no longer counts the button just let go.
    if (const auto* pe = dynamic_cast<const QSinglePointEvent*>(&e)) {
        const auto b = pe->buttons();
        if (b & Qt::LeftButton)
            s |= ssLeft;
        if (b & Qt::RightButton)
            s |= ssRight;
        if (b & Qt::MiddleButton)
            s |= ssMiddle;
    }
    return s;
}

} // namespace tw
