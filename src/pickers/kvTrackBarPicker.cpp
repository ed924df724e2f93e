/*
 * Turns mouse, key, wheel, resize and paint events into action codes and passes them to the
 * virtual PerformAction, which a slider overrides. While dragging, TrackPointer puts the pointer's
 * place into FArrowOffset for the slider to read; when painting, the flow reverses and
 * ArrowPosOfValue sets FArrowOffset from the value. A drag reports its change at the end of the
 * next Paint, whereas keys and wheel report at once, with the setters' own notification held back
 * through FNotify.
 */
#include "pickers/kvTrackBarPicker.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScopedValueRollback>

namespace tw {

using enum TTrackBarAction;

namespace {

// Back and forward buttons would otherwise reach the control as left clicks.
bool IsKnownButton(Qt::MouseButton b)
{
    return b == Qt::LeftButton || b == Qt::RightButton || b == Qt::MiddleButton;
}

} // namespace

TkvTrackBarPicker::TkvTrackBarPicker(QWidget* parent) : TCustomControl(parent)
{
    // A click focuses only with the left button (MouseDown); Tab still reaches the control.
    setFocusPolicy(Qt::TabFocus);
    // OnMouseMove fires with or without a button held.
    setMouseTracking(true);
    resize(267, 22);
    // Gives StripRect() an answer for the initial size before anything is painted; CreateWnd and
    // each Paint work it out again.
    FStripRect = Geometry().StripRect();
    OnMouseWheelUp = [this](QObject* Sender, TShiftState Shift, QPoint MousePos, bool& Handled) {
        HandleWheelUp(Sender, Shift, MousePos, Handled);
    };
    OnMouseWheelDown = [this](QObject* Sender, TShiftState Shift, QPoint MousePos, bool& Handled) {
        HandleWheelDown(Sender, Shift, MousePos, Handled);
    };
}

void TkvTrackBarPicker::SetLayout(TTrackBarLayout value)
{
    if (value == FLayout)
        return;
    FLayout = value;
    // Runs after FLayout is stored, so a slider that handles this code already sees the new
    // orientation.
    PerformAction(taLayout);
    update();
}

void TkvTrackBarPicker::SetArrowPlacement(TSliderPlacement value)
{
    if (value == FArrowPlacement)
        return;
    FArrowPlacement = value;
    update();
}

void TkvTrackBarPicker::SetNewArrowStyle(bool value)
{
    if (value == FNewArrowStyle)
        return;
    FNewArrowStyle = value;
    update();
}

TTrackBarGeometry TkvTrackBarPicker::Geometry() const
{
    TTrackBarGeometry g;
    g.Width = width();
    g.Height = height();
    g.Layout = FLayout;
    g.Placement = FArrowPlacement;
    g.NewArrowStyle = FNewArrowStyle;
    return g;
}

void TkvTrackBarPicker::PerformAction(TTrackBarAction) {}

int TkvTrackBarPicker::ArrowPosOfValue() { return 0; }

QString TkvTrackBarPicker::HintText() { return QString(); }

void TkvTrackBarPicker::CreateWnd()
{
    FStripRect = Geometry().StripRect();
    FHandleAllocated = true;
}

void TkvTrackBarPicker::Changed()
{
    // The repaint and the hint follow even while FNotify is false; only the notification is held
    // back.
    update();
    RefreshHint();
    if (FNotify)
        DoChange();
}

void TkvTrackBarPicker::DoChange()
{
    if (OnChange)
        OnChange(this);
}

void TkvTrackBarPicker::DrawStrip(const QImage& gradient)
{
    // On a control too small for a strip there is nothing to stretch into (and a negative extent would
    // mirror the image).
    if (FStripRect.width() <= 0 || FStripRect.height() <= 0 || gradient.isNull())
        return;
    Canvas().drawImage(FStripRect, gradient);
}

void TkvTrackBarPicker::Paint()
{
    QPainter& canvas = Canvas();
    canvas.fillRect(rect(), ToQColor(Color()));
    // The arrow position and the strip must be fresh before taPaint, because DrawStrip stretches
    // into FStripRect and DrawArrow reads FArrowOffset. Arrows come after the strip, so they lie
    // on top of it.
    FArrowOffset = ArrowPosOfValue();
    FStripRect = Geometry().StripRect();
    PerformAction(taPaint);
    if (FArrowPlacement == spAfter || FArrowPlacement == spBoth)
        DrawArrow(spAfter);
    if (FArrowPlacement == spBefore || FArrowPlacement == spBoth)
        DrawArrow(spBefore);
    // Several pointer moves between two paints set the same flag, so they end in one OnChange from
    // here.
    if (FChangePending) {
        // Cleared first, so a handler that makes the control paint again cannot fire it twice.
        FChangePending = false;
        DoChange();
    }
}

void TkvTrackBarPicker::DrawArrow(TSliderPlacement side)
{
    QPainter& canvas = Canvas();
    TColor fill, outline;
    if (FNewArrowStyle) {
        fill = clWindow;
        outline = clBtnShadow;
    } else {
        // The classic arrow shows the focus.
        fill = outline = hasFocus() ? clBlack : clGray;
    }
    canvas.setRenderHint(QPainter::Antialiasing, false);
    // A pen of width 0 is cosmetic in Qt: one pixel wide whatever the painter's scale.
    canvas.setPen(QPen(ToQColor(outline), 0));
    canvas.setBrush(ToQColor(fill));
    canvas.drawPolygon(Geometry().Arrow(side, FArrowOffset));
}

void TkvTrackBarPicker::TrackPointer(int X, int Y, TTrackBarAction Action)
{
    // Set before the action, which reads it. In the classic style the margin is 6, so on a
    // horizontal control 267 wide X = 100 gives 94, X = 3 gives 0 and X = 266 gives 260, the last
    // position.
    FArrowOffset = Geometry().PositionOf(AxisCoordinate(X, Y));
    PerformAction(Action);
    FChangePending = true;
    update();
}

void TkvTrackBarPicker::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    if (Button != TMouseButton::mbLeft)
        return;
    setFocus(Qt::MouseFocusReason);
    TrackPointer(X, Y, taMouseDown);
    RefreshHint();
    TCustomControl::MouseDown(Button, Shift, X, Y);
}

void TkvTrackBarPicker::MouseMove(TShiftState Shift, int X, int Y)
{
    if (Shift & ssLeft) {
        // Renewed on every move: the window may have moved since the button went down.
        ConfinePointer();
        TrackPointer(X, Y, taMouseMove);
    }
    TCustomControl::MouseMove(Shift, X, Y);
}

void TkvTrackBarPicker::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    // Stands before the button test, so letting go of the right or middle button ends the
    // confinement too; a further move with the left button held sets it again.
    ReleasePointer();
    if (Button != TMouseButton::mbLeft)
        return;
    TrackPointer(X, Y, taMouseUp);
    RefreshHint();
    TCustomControl::MouseUp(Button, Shift, X, Y);
}

// Both KeyDown and WantsKey decide through this, so the keys claimed are the keys acted on. Arrows
// across the strip's axis and all other keys give nullopt.
std::optional<TTrackBarAction> TkvTrackBarPicker::ActionOfKey(std::uint16_t Key, TShiftState Shift) const
{
    const bool ctrl = (Shift & ssCtrl) != 0;
    if (FLayout == lyHorizontal) {
        if (Key == VK_LEFT)
            return ctrl ? taCtrlLeft : taLeft;
        if (Key == VK_RIGHT)
            return ctrl ? taCtrlRight : taRight;
    } else {
        if (Key == VK_UP)
            return ctrl ? taCtrlUp : taUp;
        if (Key == VK_DOWN)
            return ctrl ? taCtrlDown : taDown;
    }
    return std::nullopt;
}

void TkvTrackBarPicker::KeyDown(std::uint16_t& Key, TShiftState Shift)
{
    if (const auto action = ActionOfKey(Key, Shift)) {
        PerformQuietly(*action);
        // Even at the end of the range, so the owner sees every press.
        DoChange();
    }
    TCustomControl::KeyDown(Key, Shift);
}

bool TkvTrackBarPicker::WantsKey(std::uint16_t Key, TShiftState Shift) const
{
    // Arrows across the axis go on to the window, which nudges the mouse cursor with them.
    return ActionOfKey(Key, Shift).has_value();
}

void TkvTrackBarPicker::PerformQuietly(TTrackBarAction Action)
{
    // With the setters silent, the caller's single DoChange is the only notification this base
    // sends for a key press or wheel notch, whether or not the value moved.
    const QScopedValueRollback quiet(FNotify, false);
    PerformAction(Action);
}

void TkvTrackBarPicker::HandleWheelUp(QObject*, TShiftState, QPoint, bool& Handled)
{
    Handled = true;
    PerformQuietly(taWheelUp);
    DoChange();
}

void TkvTrackBarPicker::HandleWheelDown(QObject*, TShiftState, QPoint, bool& Handled)
{
    Handled = true;
    PerformQuietly(taWheelDown);
    DoChange();
}

void TkvTrackBarPicker::Resize()
{
    TCustomControl::Resize();
    // Quiet and without a DoChange afterwards: a new size is not a change of value by the user.
    PerformQuietly(taResize);
}

bool TkvTrackBarPicker::DoHintShow(THintInfo& Info)
{
    if (!ShowHint())
        return false;
    // Asked for again also whenever the value changes.
    FollowPointer(Info);
    // Keeps the hint off the strip, 2 pixels beyond the control's edge, and 8 pixels back along
    // the axis. On a horizontal control 22 high, a pointer at x = 100 puts it at (92, 24).
    const QPoint beside = FLayout == lyHorizontal ? QPoint(Info.CursorPos.x() - 8, height() + 2)
                                                  : QPoint(width() + 2, Info.CursorPos.y() - 8);
    Info.HintPos = mapToGlobal(beside);
    Info.HintStr = HintText();
    return true;
}

void TkvTrackBarPicker::mousePressEvent(QMouseEvent* e)
{
    if (!IsKnownButton(e->button())) {
        e->accept();
        return;
    }
    TCustomControl::mousePressEvent(e);
}

void TkvTrackBarPicker::mouseDoubleClickEvent(QMouseEvent* e)
{
    if (!IsKnownButton(e->button())) {
        e->accept();
        return;
    }
    TCustomControl::mouseDoubleClickEvent(e);
}

void TkvTrackBarPicker::mouseReleaseEvent(QMouseEvent* e)
{
    if (!IsKnownButton(e->button())) {
        // This release does not reach MouseUp, which otherwise frees the pointer, so it is freed
        // here.
        ReleasePointer();
        e->accept();
        return;
    }
    TCustomControl::mouseReleaseEvent(e);
}

void TkvTrackBarPicker::hideEvent(QHideEvent* e)
{
    // A control hidden in the middle of a drag may not see the button go up, which would leave the
    // pointer confined.
    ReleasePointer();
    TCustomControl::hideEvent(e);
}

} // namespace tw
