#include "pickers/HSColorPicker.h"

#include "pickers/HTMLColors.h"
#include "pickers/RGBHSLUtils.h"
#include "pickers/SquarePlanes.h"

#include <QPainter>
#include <algorithm>

namespace tw {

THSColorPicker::THSColorPicker(QWidget* parent) : TCustomControl(parent)
{
    // The hint follows the colour under the pointer, so every move is wanted.
    setMouseTracking(true);
    resize(HSPlaneWidth, HSPlaneHeight);
    FHintFormat = QStringLiteral("H: %h S: %s\rHex: %hex");
}

THSColorPicker::~THSColorPicker()
{
    // Never leave the pointer locked inside a control that no longer exists.
    ReleasePointer();
}

void THSColorPicker::SetSelectedColor(TColor value)
{
    HSLFromColor(value, FSquareHue, FSquareSat, FSquareLum, StartingHSLUnits);
    FPickedColor = value;
    FMarker = HSMarkerOf(FSquareHue, FSquareSat, width(), height());
    update();
}

void THSColorPicker::SetHueValue(int value)
{
    FSquareHue = std::clamp(value, 0, 239);
    SetSelectedColor(ColorFromHSL(FSquareHue, FSquareSat, 120, StartingHSLUnits));
}

void THSColorPicker::SetSaturationValue(int value)
{
    FSquareSat = std::clamp(value, 0, 240);
    SetSelectedColor(ColorFromHSL(FSquareHue, FSquareSat, 120, StartingHSLUnits));
}

void THSColorPicker::SetPointer(TPointer* value)
{
    if (value == FPointer)
        return;
    ReleasePointer();
    FPointer = value;
}

void THSColorPicker::HandleNeeded()
{
    if (FPlane.isNull())
        CreatePlane();
}

void THSColorPicker::CreatePlane()
{
    FPlane = CreateHSPlane();
    FSurface = QImage();
    ++FPlaneBuilds;
}

const QImage& THSColorPicker::Surface()
{
    HandleNeeded();
    if (FSurface.size() != size())
        FSurface = StretchHSPlane(FPlane, size());
    return FSurface;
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
    const QImage& surface = Surface();
    if (surface.isNull())
        canvas.fillRect(rect(), ToQColor(FPickedColor));
    else
        canvas.drawImage(0, 0, surface);
    int x = FMarker.x(), y = FMarker.y();
    ClampPoint(x, y);
    FMarker = {x, y};
    DrawMarker(x, y);
}

void THSColorPicker::DrawMarker(int X, int Y)
{
    ClampPoint(X, Y);
    HSLFromColor(FPickedColor, FSquareHue, FSquareSat, FSquareLum, StartingHSLUnits);
    if (OnChange)
        OnChange(this);
    FLastMarker = {X, Y};
    QPainter& canvas = Canvas();
    const QColor brush = ToQColor(hasFocus() ? clBlack : clWhite);
    // A cross with an open centre, so the picked pixel stays visible.
    canvas.fillRect(QRect(QPoint(X - 10, Y - 2), QPoint(X - 6, Y)), brush);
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
    TCustomControl::MouseDown(Button, Shift, X, Y);
}

void THSColorPicker::MouseMove(TShiftState Shift, int X, int Y)
{
    FHoverColor = rect().contains(X, Y) ? ColorAtPoint(X, Y) : clNone;
    if (Shift & ssLeft)
        Pick(X, Y);
    TCustomControl::MouseMove(Shift, X, Y);
}

void THSColorPicker::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    ReleasePointer();
    Pick(X, Y);
    TCustomControl::MouseUp(Button, Shift, X, Y);
}

void THSColorPicker::KeyDown(std::uint16_t& Key, TShiftState Shift)
{
    const int step = (Shift & ssCtrl) ? 10 : 1;
    int x = FLastMarker.x(), y = FLastMarker.y();
    switch (Key) {
    case VK_LEFT: x -= step; break;
    case VK_UP: y -= step; break;
    case VK_RIGHT: x += step; break;
    case VK_DOWN: y += step; break;
    default: TCustomControl::KeyDown(Key, Shift); return;
    }
    ClampPoint(x, y);
    Pick(x, y);
    TCustomControl::KeyDown(Key, Shift);
}

bool THSColorPicker::WantsKey(std::uint16_t Key, TShiftState Shift) const
{
    if (Key == VK_LEFT || Key == VK_UP || Key == VK_RIGHT || Key == VK_DOWN)
        return true;
    return TCustomControl::WantsKey(Key, Shift);
}

void THSColorPicker::Resize()
{
    // The marker follows the colour to its place at the new size.
    SetSelectedColor(FPickedColor);
    TCustomControl::Resize();
}

TColor THSColorPicker::GetHintColor() const
{
    int h, s, l;
    HSLFromColor(FHoverColor, h, s, l, StartingHSLUnits);
    return ColorFromHSL(h, s, FHintLuminance, StartingHSLUnits);
}

QString THSColorPicker::HintText() const
{
    const TColor c = GetHintColor();
    int h, s, l;
    HSLFromColor(c, h, s, l, StartingHSLUnits);
    return QString(FHintFormat)
        .replace(QLatin1String("%hex"), ColorToHexText(c))
        .replace(QLatin1String("%h"), QString::number(h))
        .replace(QLatin1String("%s"), QString::number(s));
}

bool THSColorPicker::DoHintShow(THintInfo& Info)
{
    if (FHoverColor == clNone)
        return TCustomControl::DoHintShow(Info);
    if (!ShowHint())
        return false;
    Info.ReshowTimeout = 1;
    Info.HideTimeout = 5000;
    Info.HintStr = HintText();
    return true;
}

void THSColorPicker::showEvent(QShowEvent* e)
{
    HandleNeeded();
    TCustomControl::showEvent(e);
}

void THSColorPicker::hideEvent(QHideEvent* e)
{
    ReleasePointer();
    TCustomControl::hideEvent(e);
}

void THSColorPicker::leaveEvent(QEvent* e)
{
    FHoverColor = clNone;
    TCustomControl::leaveEvent(e);
}

void THSColorPicker::ConfinePointer()
{
    FPointerClip.Confine(FPointer, QRect(mapToGlobal(QPoint(0, 0)), size()));
}

void THSColorPicker::ReleasePointer() { FPointerClip.Release(); }

} // namespace tw
