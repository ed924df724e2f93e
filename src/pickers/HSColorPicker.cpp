/*
 * Shows a hue/saturation plane and turns points on it into colours and back. A pick or a colour
 * write only stores the colour and marker and asks for a repaint; Paint then draws the plane, and
 * DrawMarker refreshes the HSL figures and fires OnChange. Several changes before one repaint
 * therefore give a single notification, with the last colour. The plane is built once on demand
 * and stretched into two cached images, one in client pixels for reading colours and one in device
 * pixels for display.
 */
#include "pickers/HSColorPicker.h"

#include "pickers/HTMLColors.h"
#include "pickers/RGBHSLUtils.h"
#include "pickers/SquarePlanes.h"

#include <QPainter>
#include <algorithm>

namespace tw {

THSColorPicker::THSColorPicker(QWidget* parent) : TSquarePicker(parent)
{
    resize(HSPlaneWidth, HSPlaneHeight);
    FHintFormat = QStringLiteral("H: %h S: %s\rHex: %hex");
}

void THSColorPicker::SetSelectedColor(TColor value)
{
    // The figures come from the colour and the marker from the figures, so this order matters. The
    // marker also depends on the current size.
    HSLFromColor(value, FSquareHue, FSquareSat, FSquareLum, StartingHSLUnits);
    FPickedColor = value;
    FMarker = HSMarkerOf(FSquareHue, FSquareSat, width(), height());
    update();
}

void THSColorPicker::SetHueValue(int value)
{
    // Hue is clamped, not wrapped: 240 becomes 239 rather than 0. The write below derives the hue
    // anew from the rounded colour, so it may settle a unit away.
    FSquareHue = std::clamp(value, 0, 239);
    SetSelectedColor(ColorFromHSL(FSquareHue, FSquareSat, 120, StartingHSLUnits));
}

void THSColorPicker::SetSaturationValue(int value)
{
    FSquareSat = std::clamp(value, 0, 240);
    SetSelectedColor(ColorFromHSL(FSquareHue, FSquareSat, 120, StartingHSLUnits));
}

void THSColorPicker::HandleNeeded()
{
    if (FPlane.isNull())
        CreatePlane();
}

void THSColorPicker::CreatePlane()
{
    FPlane = CreateHSPlane();
    // Both stretched images come from the old plane and are checked by size only, so they must be
    // dropped for a new plane to show.
    FSurface = QImage();
    FShown = QImage();
    ++FPlaneBuilds;
}

const QImage& THSColorPicker::Surface()
{
    HandleNeeded();
    // A null image has size 0 x 0, so an empty control keeps it and ColorAtPoint falls back to the
    // picked colour.
    if (FSurface.size() != size())
        FSurface = StretchHSPlane(FPlane, size());
    return FSurface;
}

const QImage& THSColorPicker::ShownSurface()
{
    const double dpr = devicePixelRatio();
    if (dpr == 1)
        return Surface();
    HandleNeeded();
    const QSize device = (QSizeF(size()) * dpr).toSize();
    // At a ratio of 1.5 a 100 x 80 control gets a 150 x 120 image. The ratio is compared too,
    // since it decides how large the image is drawn.
    if (FShown.size() != device || FShown.devicePixelRatio() != dpr) {
        FShown = StretchHSPlane(FPlane, device);
        FShown.setDevicePixelRatio(dpr);
    }
    return FShown;
}

TColor THSColorPicker::ColorAtPoint(int X, int Y)
{
    // Read from the stretched plane rather than the screen: the marker drawn over it is not a colour
    // of the square, and a ten-pixel key step from the last marker lands on one of its arms.
    const QImage& surface = Surface();
    if (surface.isNull())
        return FPickedColor;
    return FromQRgb(
        surface.pixel(std::clamp(X, 0, surface.width() - 1), std::clamp(Y, 0, surface.height() - 1)));
}

void THSColorPicker::ClampPoint(int& X, int& Y) const
{
    X = std::clamp(X, 0, std::max(width() - 1, 0));
    Y = std::clamp(Y, 0, std::max(height() - 1, 0));
}

void THSColorPicker::Paint()
{
    QPainter& canvas = Canvas();
    const QImage& surface = ShownSurface();
    if (surface.isNull())
        canvas.fillRect(rect(), ToQColor(FPickedColor));
    else
        canvas.drawImage(0, 0, surface);
    // Pick stores the raw point, which may lie outside during a drag. Clamping here puts the
    // marker on the pixel the colour was read from: in a control 240 wide, x = 300 becomes 239.
    int x = FMarker.x(), y = FMarker.y();
    ClampPoint(x, y);
    FMarker = {x, y};
    DrawMarker(x, y);
}

void THSColorPicker::DrawMarker(int X, int Y)
{
    ClampPoint(X, Y);
    // Pick sets only the colour, so hue and saturation must be brought up to date before OnChange,
    // whose handlers read them.
    HSLFromColor(FPickedColor, FSquareHue, FSquareSat, FSquareLum, StartingHSLUnits);
    if (OnChange)
        OnChange(this);
    FLastMarker = {X, Y};
    QPainter& canvas = Canvas();
    const QColor brush = ToQColor(hasFocus() ? clBlack : clWhite);
    // A cross with an open centre, so the picked pixel stays visible.
    canvas.fillRect(QRect(QPoint(X - 10, Y - 2), QPoint(X - 6, Y)), brush);
    // QRect includes both corner points, so each arm is 5 pixels long and 3 thick; between the
    // left and right arms X-5 to X+3 stays open.
    canvas.fillRect(QRect(QPoint(X - 2, Y - 10), QPoint(X, Y - 6)), brush);
    canvas.fillRect(QRect(QPoint(X + 4, Y - 2), QPoint(X + 8, Y)), brush);
    canvas.fillRect(QRect(QPoint(X - 2, Y + 4), QPoint(X, Y + 8)), brush);
}

void THSColorPicker::Pick(int X, int Y)
{
    FMarker = {X, Y};
    FPickedColor = ColorAtPoint(X, Y);
    update();
}

void THSColorPicker::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    FMarker = {X, Y};
    if (Button == TMouseButton::mbLeft) {
        ConfinePointer();
        Pick(X, Y);
    }
    setFocus(Qt::MouseFocusReason);
    TSquarePicker::MouseDown(Button, Shift, X, Y);
}

void THSColorPicker::MouseMove(TShiftState Shift, int X, int Y)
{
    // clNone outside the control switches the hint off through HasHint, even while a drag goes on
    // picking.
    FHoverColor = rect().contains(X, Y) ? ColorAtPoint(X, Y) : clNone;
    if (Shift & ssLeft)
        Pick(X, Y);
    TSquarePicker::MouseMove(Shift, X, Y);
}

void THSColorPicker::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    ReleasePointer();
    Pick(X, Y);
    TSquarePicker::MouseUp(Button, Shift, X, Y);
}

void THSColorPicker::StepMarker(int DX, int DY)
{
    // From where the marker was last drawn, which a paint has clamped into the control.
    int x = FLastMarker.x() + DX, y = FLastMarker.y() + DY;
    ClampPoint(x, y);
    Pick(x, y);
}

void THSColorPicker::Resize()
{
    // The marker follows the colour to its place at the new size.
    SetSelectedColor(FPickedColor);
    TSquarePicker::Resize();
}

TColor THSColorPicker::GetHintColor() const
{
    // The plane holds middle-luminance colours only. Taking the hovered hue and saturation at
    // FHintLuminance makes the hint match what a composite would give there.
    int h, s, l;
    HSLFromColor(FHoverColor, h, s, l, StartingHSLUnits);
    return ColorFromHSL(h, s, FHintLuminance, StartingHSLUnits);
}

QString THSColorPicker::HintText() const
{
    const TColor c = GetHintColor();
    int h, s, l;
    HSLFromColor(c, h, s, l, StartingHSLUnits);
    // "%hex" must be replaced before "%h"; otherwise hue 200 would turn it into "200ex".
    return QString(FHintFormat)
        .replace(QLatin1String("%hex"), ColorToHexText(c))
        .replace(QLatin1String("%h"), QString::number(h))
        .replace(QLatin1String("%s"), QString::number(s));
}

void THSColorPicker::showEvent(QShowEvent* e)
{
    HandleNeeded();
    TSquarePicker::showEvent(e);
}

void THSColorPicker::leaveEvent(QEvent* e)
{
    FHoverColor = clNone;
    TSquarePicker::leaveEvent(e);
}

} // namespace tw
