/*
 * Draws the square for one hue and turns pointer positions and key steps into saturation and
 * value. Each setter clamps, stores its level, moves the marker and notifies only while FNotify is
 * set; selections that write several levels mute the setters and then fire one OnChange
 * themselves. Only the hue affects the plane image, which is marked stale on a change and rebuilt
 * at once, on showing or on the next request for it.
 */
#include "pickers/SLColorPicker.h"

#include "pickers/HTMLColors.h"
#include "pickers/RGBHSLUtils.h"
#include "pickers/SquarePlanes.h"

#include <QPainter>
#include <QScopedValueRollback>
#include <algorithm>

namespace tw {

TSLColorPicker::TSLColorPicker(QWidget* parent) : TSquarePicker(parent)
{
    resize(255, 255);
    // Its ranged HSV works in degrees and bytes; every HSL conversion from now on shares these ranges.
    HueRange = 360;
    SaturationRange = 255;
    LuminanceRange = 255;
    FHintFormat = QStringLiteral("H: %h S: %s L: %l\rHex: %hex");
    PlaneChanged();
    UpdateMarker();
}

void TSLColorPicker::DoChange()
{
    if (OnChange)
        OnChange(this);
}

void TSLColorPicker::SetHue(int value)
{
    value = std::clamp(value, 0, 360);
    // Stopping here means a handler that writes the same hue back causes neither a rebuild nor
    // another OnChange.
    if (value == FHueLevel)
        return;
    FHueLevel = value;
    PlaneChanged();
    UpdateMarker();
    update();
    if (FNotify)
        DoChange();
}

void TSLColorPicker::SetSaturation(int value)
{
    value = std::clamp(value, 0, 255);
    if (value == FSatLevel)
        return;
    FSatLevel = value;
    UpdateMarker();
    update();
    if (FNotify)
        DoChange();
}

void TSLColorPicker::SetLuminance(int value)
{
    value = std::clamp(value, 0, 255);
    if (value == FLumLevel)
        return;
    FLumLevel = value;
    UpdateMarker();
    update();
    if (FNotify)
        DoChange();
}

TColor TSLColorPicker::SelectedColor() const
{
    // Goes through the program-wide ranges, so it relies on the 360/255/255 set by the
    // constructor.
    return ColorFromTriple(TripleFromRangedHSV(FHueLevel, FSatLevel, FLumLevel));
}

void TSLColorPicker::SetSelectedColor(TColor value)
{
    {
        // Put back also when a handler throws: a picker left silent would never notify again.
        const QScopedValueRollback quiet(FNotify, false);
        int h, s, v;
        HSVFromTriple(MakeTriple(RedByte(value), GreenByte(value), BlueByte(value)), h, s, v);
        // A grey is analysed as hue 0, so selecting one also switches the square to the red plane.
        SetHue(h);
        SetSaturation(s);
        SetLuminance(v);
    }
    // Runs after the flag is restored, and even when no level changed.
    DoChange();
}

void TSLColorPicker::CreatePlane()
{
    FillSLPlane(FPlane, FHueLevel);
    FPlaneStale = false;
    ++FPlaneBuilds;
}

void TSLColorPicker::PlaneChanged()
{
    FPlaneStale = true;
    // Asks whether the square would show if its window did, so one on a hidden page waits, while
    // one in a window not yet open is built now. A top-level square never waits.
    if (isWindow() || isVisibleTo(window()))
        CreatePlane();
}

void TSLColorPicker::BuildStalePlane()
{
    if (FPlaneStale)
        CreatePlane();
}

void TSLColorPicker::UpdateMarker() { FMarker = SLMarkerOf(FSatLevel, FLumLevel, width(), height()); }

TColor TSLColorPicker::ColorAtPoint(int X, int Y) const
{
    return SLColorAtPoint(FHueLevel, X, Y, width(), height());
}

void TSLColorPicker::SetFromPoint(int X, int Y)
{
    // Without this, one click could fire OnChange twice, the first time with the new saturation
    // and the old value.
    const QScopedValueRollback quiet(FNotify, false);
    SetSaturation(SLSaturationAt(X, width()));
    SetLuminance(SLValueAt(Y, height()));
}

void TSLColorPicker::SelectPoint(int X, int Y)
{
    FMarker = {X, Y};
    // If a level changes, its setter recomputes the marker from the levels; the point stored above
    // stands only when both stay the same.
    SetFromPoint(X, Y);
    DoChange();
}

void TSLColorPicker::Paint()
{
    QPainter& canvas = Canvas();
    // Pixels of the plane, not a blend of them.
    canvas.setRenderHint(QPainter::SmoothPixmapTransform, false);
    canvas.drawImage(rect(), Plane());
    DrawMarker(FMarker.x(), FMarker.y());
}

void TSLColorPicker::DrawMarker(int X, int Y)
{
    QPainter& canvas = Canvas();
    canvas.setRenderHint(QPainter::Antialiasing, false);
    // The ring takes its contrast from the colour under its centre.
    canvas.setPen(QPen(ToQColor(IsMostlyDark(ColorAtPoint(X, Y)) ? clWhite : clBlack), 0));
    canvas.setBrush(Qt::NoBrush);
    // The outline of a 10 x 10 box: Qt's outline covers the rectangle's right and bottom edge too.
    canvas.drawEllipse(QRect(X - 5, Y - 5, 9, 9));
}

void TSLColorPicker::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    FMouseX = X;
    FMouseY = Y;
    if (Button == TMouseButton::mbLeft && InClient(X, Y)) {
        FMarker = {X, Y};
        // Confinement starts before OnChange runs, so the handler is called with the drag already
        // set up.
        ConfinePointer();
        SetFromPoint(X, Y);
        DoChange();
    }
    setFocus(Qt::MouseFocusReason);
    TSquarePicker::MouseDown(Button, Shift, X, Y);
}

void TSLColorPicker::MouseMove(TShiftState Shift, int X, int Y)
{
    FMouseX = X;
    FMouseY = Y;
    if ((Shift & ssLeft) && InClient(X, Y))
        SelectPoint(X, Y);
    TSquarePicker::MouseMove(Shift, X, Y);
}

void TSLColorPicker::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    FMouseX = X;
    FMouseY = Y;
    // Comes first and for any button, so a release outside the square, or a handler that throws,
    // does not skip it.
    ReleasePointer();
    if (Button == TMouseButton::mbLeft && InClient(X, Y))
        SelectPoint(X, Y);
    TSquarePicker::MouseUp(Button, Shift, X, Y);
}

void TSLColorPicker::StepMarker(int DX, int DY)
{
    // Only one axis is checked, DX before DY, so a step is expected to move along a single axis.
    const int x = FMarker.x() + DX, y = FMarker.y() + DY;
    // A step that would leave the square is not taken; the far edge itself still is.
    const bool taken = DX < 0 ? x >= 0 : DX > 0 ? x <= width() : DY < 0 ? y >= 0 : y <= height();
    if (taken)
        SelectPoint(x, y);
}

void TSLColorPicker::Resize()
{
    TSquarePicker::Resize();
    // The marker is kept in pixels while the levels do not depend on size, so it must be placed
    // anew.
    UpdateMarker();
}

QString TSLColorPicker::HintText() const
{
    // Describes the point under the mouse, not the selection. The figures are HSL, so pure red
    // shows about half luminance where Luminance() would be 255.
    const TColor c = ColorAtPoint(FMouseX, FMouseY);
    // %hex has to go before %h, or the %h inside it would be replaced and leave "ex" behind.
    return QString(FHintFormat)
        .replace(QLatin1String("%hex"), ColorToHexText(c))
        .replace(QLatin1String("%h"), QString::number(HueFromColor(c)))
        .replace(QLatin1String("%s"), QString::number(SaturationFromColor(c)))
        .replace(QLatin1String("%l"), QString::number(LuminanceFromColor(c)));
}

void TSLColorPicker::showEvent(QShowEvent* e)
{
    BuildStalePlane();
    TSquarePicker::showEvent(e);
}

void TSLColorPicker::leaveEvent(QEvent* e)
{
    FMouseX = 0;
    FMouseY = 0;
    TSquarePicker::leaveEvent(e);
}

} // namespace tw
