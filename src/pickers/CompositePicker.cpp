/*
 * Joins a square and a bar into one control that speaks for both. Child events pass through the
 * forwarders to the owner's handlers, with the composite as sender. Colour changes go through the
 * subclass, which calls Changed to store the new figures and then fire OnChange. The subclass
 * creates the children and sets FSquare and FBar; the setters dereference those pointers
 * unchecked, so they may run only after that. Hint format, menu and cursor are kept here as well
 * as applied to the child.
 */
#include "pickers/CompositePicker.h"

#include "pickers/SquarePlanes.h"

#include <QPainter>

namespace tw {

// The figures a subclass passes belong with the initial red and hue 0: the HSL picker gives 240
// and 120, full saturation at middle luminance.
TCompositePicker::TCompositePicker(QWidget* parent, int Saturation, int Luminance)
    : TCustomControl(parent), FSaturation(Saturation), FLuminance(Luminance)
{
    // The composite never holds the focus itself: it goes to a child (the subclass names which as the
    // focus proxy), and Tab moves through the children.
    setFocusPolicy(Qt::NoFocus);
    resize(CompositeDefaultSize);
}

void TCompositePicker::Forward(TCustomControl& Child, bool WithWheel)
{
    // Each forwarder looks up the owner's handler when the event arrives, so the owner may set or
    // clear it at any time. Assigning here replaces whatever handler the child had.
    Child.OnMouseDown = [this](QObject*, TMouseButton Button, TShiftState Shift, int X, int Y) {
        if (OnMouseDown)
            OnMouseDown(this, Button, Shift, X, Y);
    };
    Child.OnMouseMove = [this](QObject*, TShiftState Shift, int X, int Y) {
        if (OnMouseMove)
            OnMouseMove(this, Shift, X, Y);
    };
    Child.OnMouseUp = [this](QObject*, TMouseButton Button, TShiftState Shift, int X, int Y) {
        if (OnMouseUp)
            OnMouseUp(this, Button, Shift, X, Y);
    };
    // Key travels by reference, so a change the owner makes to it gets back to the child.
    Child.OnKeyDown = [this](QObject*, std::uint16_t& Key, TShiftState Shift) {
        if (OnKeyDown)
            OnKeyDown(this, Key, Shift);
    };
    Child.OnKeyUp = [this](QObject*, std::uint16_t& Key, TShiftState Shift) {
        if (OnKeyUp)
            OnKeyUp(this, Key, Shift);
    };
    if (!WithWheel)
        return;
    // These replace a bar's own wheel stepping: inside a composite only the owner's handler acts.
    Child.OnMouseWheel = [this](QObject*, TShiftState Shift, int WheelDelta, QPoint MousePos, bool& Handled) {
        if (OnMouseWheel)
            OnMouseWheel(this, Shift, WheelDelta, MousePos, Handled);
    };
    Child.OnMouseWheelUp = [this](QObject*, TShiftState Shift, QPoint MousePos, bool& Handled) {
        if (OnMouseWheelUp)
            OnMouseWheelUp(this, Shift, MousePos, Handled);
    };
    Child.OnMouseWheelDown = [this](QObject*, TShiftState Shift, QPoint MousePos, bool& Handled) {
        if (OnMouseWheelDown)
            OnMouseWheelDown(this, Shift, MousePos, Handled);
    };
}

void TCompositePicker::LayOut()
{
    // Either child may still be null, as the size is first set before the subclass has created
    // them; the subclass calls this again once both exist.
    const TCompositeLayout layout = CompositeLayoutOf(size());
    if (FSquare)
        FSquare->setGeometry(layout.Square);
    if (FBar)
        FBar->setGeometry(layout.Bar);
}

void TCompositePicker::Changed(int Hue, int Saturation, int Luminance, TColor Color)
{
    // All figures are stored before DoChange, so a handler reads a consistent set. FPickedColor is
    // not touched: the caller has to set it itself.
    FHue = Hue;
    FSaturation = Saturation;
    FLuminance = Luminance;
    FRed = RedByte(Color);
    FGreen = GreenByte(Color);
    FBlue = BlueByte(Color);
    DoChange();
}

void TCompositePicker::DoChange()
{
    if (OnChange)
        OnChange(this);
}

void TCompositePicker::SetPointer(TPointer* value)
{
    FSquare->SetPointer(value);
    FBar->SetPointer(value);
}

void TCompositePicker::SetSquareHintFormat(const QString& value)
{
    FSquareSettings.HintFormat = value;
    FSquare->SetHintFormat(value);
}

void TCompositePicker::SetBarHintFormat(const QString& value)
{
    FBarSettings.HintFormat = value;
    FBar->SetHintFormat(value);
}

void TCompositePicker::SetCursor(QWidget& Child, TChildSettings& Settings, TCursor Cursor)
{
    // The number is kept as given even when it has no shape below: -5 shows the arrow but still
    // reads back as -5.
    Settings.Cursor = Cursor;
    Qt::CursorShape shape;
    switch (Cursor) {
    // Unsetting, unlike setting an arrow, lets the child inherit the cursor of its parent again.
    case crDefault: Child.unsetCursor(); return;
    case crCross: shape = Qt::CrossCursor; break;
    case crIBeam: shape = Qt::IBeamCursor; break;
    case crSizeAll: shape = Qt::SizeAllCursor; break;
    case crHandPoint: shape = Qt::PointingHandCursor; break;
    case crNo: shape = Qt::ForbiddenCursor; break;
    case crHourGlass: shape = Qt::WaitCursor; break;
    case crUpArrow: shape = Qt::UpArrowCursor; break;
    default: shape = Qt::ArrowCursor; break;
    }
    Child.setCursor(shape);
}

void TCompositePicker::SetPopupMenu(QWidget& Child, TChildSettings& Settings, QMenu* Menu)
{
    Settings.PopupMenu = Menu;
    QMetaObject::Connection& Connection = Settings.MenuConnection;
    // Without this the previous menu would open along with the new one. On the first call the
    // connection is still empty and disconnecting it does nothing.
    QObject::disconnect(Connection);
    if (!Menu) {
        Child.setContextMenuPolicy(Qt::DefaultContextMenu);
        return;
    }
    Child.setContextMenuPolicy(Qt::CustomContextMenu);
    // The menu is the connection's context, so a menu destroyed elsewhere simply stops opening.
    Connection = connect(&Child, &QWidget::customContextMenuRequested, Menu,
                         [Menu, &Child](const QPoint& pos) { Menu->popup(Child.mapToGlobal(pos)); });
}

void TCompositePicker::Paint() { Canvas().fillRect(rect(), ToQColor(Color())); }

void TCompositePicker::Resize()
{
    TCustomControl::Resize();
    LayOut();
}

} // namespace tw
