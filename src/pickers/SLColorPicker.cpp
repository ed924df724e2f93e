#include "pickers/SLColorPicker.h"

#include "pickers/HTMLColors.h"
#include "pickers/RGBHSLUtils.h"
#include "pickers/SquarePlanes.h"

#include <QPainter>
#include <QScopedValueRollback>
#include <algorithm>

namespace tw {

TSLColorPicker::TSLColorPicker(QWidget* parent) : TCustomControl(parent)
{
    setMouseTracking(true);
    resize(255, 255);
    // Its ranged HSV works in degrees and bytes; every HSL conversion from now on shares these ranges.
    HueRange = 360;
    SaturationRange = 255;
    LuminanceRange = 255;
    FHintFormat = QStringLiteral("H: %h S: %s L: %l\rHex: %hex");
    CreatePlane();
    UpdateMarker();
}

TSLColorPicker::~TSLColorPicker() { ReleasePointer(); }

void TSLColorPicker::DoChange()
{
    if (OnChange)
        OnChange(this);
}

void TSLColorPicker::SetHue(int value)
{
    value = std::clamp(value, 0, 360);
    if (value == FHueLevel)
        return;
    FHueLevel = value;
    CreatePlane();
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
    return ColorFromTriple(TripleFromRangedHSV(FHueLevel, FSatLevel, FLumLevel));
}

void TSLColorPicker::SetSelectedColor(TColor value)
{
    {
        // Put back also when a handler throws: a picker left silent would never notify again.
        const QScopedValueRollback quiet(FNotify, false);
        int h, s, v;
        HSVFromTriple(MakeTriple(RedByte(value), GreenByte(value), BlueByte(value)), h, s, v);
        SetHue(h);
        SetSaturation(s);
        SetLuminance(v);
    }
    DoChange();
}

void TSLColorPicker::SetPointer(TPointer* value)
{
    if (value == FPointer)
        return;
    ReleasePointer();
    FPointer = value;
}

void TSLColorPicker::CreatePlane()
{
    FillSLPlane(FPlane, FHueLevel);
    ++FPlaneBuilds;
}

void TSLColorPicker::UpdateMarker() { FMarker = SLMarkerOf(FSatLevel, FLumLevel, width(), height()); }

TColor TSLColorPicker::ColorAtPoint(int X, int Y) const
{
    return SLColorAtPoint(FHueLevel, X, Y, width(), height());
}

void TSLColorPicker::SetFromPoint(int X, int Y)
{
    const QScopedValueRollback quiet(FNotify, false);
    SetSaturation(SLSaturationAt(X, width()));
    SetLuminance(SLValueAt(Y, height()));
}

void TSLColorPicker::SelectPoint(int X, int Y)
{
    FMarker = {X, Y};
    SetFromPoint(X, Y);
    DoChange();
}

void TSLColorPicker::Paint()
{
    QPainter& canvas = Canvas();
    // Pixels of the plane, not a blend of them.
    canvas.setRenderHint(QPainter::SmoothPixmapTransform, false);
    canvas.drawImage(rect(), FPlane);
    DrawMarker(FMarker.x(), FMarker.y());
}

void TSLColorPicker::DrawMarker(int X, int Y)
{
    QPainter& canvas = Canvas();
    canvas.setRenderHint(QPainter::Antialiasing, false);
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
        ConfinePointer();
        SetFromPoint(X, Y);
        DoChange();
    }
    setFocus(Qt::MouseFocusReason);
    TCustomControl::MouseDown(Button, Shift, X, Y);
}

void TSLColorPicker::MouseMove(TShiftState Shift, int X, int Y)
{
    FMouseX = X;
    FMouseY = Y;
    if ((Shift & ssLeft) && InClient(X, Y))
        SelectPoint(X, Y);
    TCustomControl::MouseMove(Shift, X, Y);
}

void TSLColorPicker::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    FMouseX = X;
    FMouseY = Y;
    ReleasePointer();
    if (Button == TMouseButton::mbLeft && InClient(X, Y))
        SelectPoint(X, Y);
    TCustomControl::MouseUp(Button, Shift, X, Y);
}

void TSLColorPicker::KeyDown(std::uint16_t& Key, TShiftState Shift)
{
    const int step = (Shift & ssCtrl) ? 10 : 1;
    int x = FMarker.x(), y = FMarker.y();
    bool taken = false;
    switch (Key) {
    case VK_LEFT: x -= step, taken = x >= 0; break;
    case VK_RIGHT: x += step, taken = x <= width(); break;
    case VK_UP: y -= step, taken = y >= 0; break;
    case VK_DOWN: y += step, taken = y <= height(); break;
    default: TCustomControl::KeyDown(Key, Shift); return;
    }
    if (taken)
        SelectPoint(x, y);
    TCustomControl::KeyDown(Key, Shift);
}

bool TSLColorPicker::WantsKey(std::uint16_t Key, TShiftState Shift) const
{
    if (Key == VK_LEFT || Key == VK_UP || Key == VK_RIGHT || Key == VK_DOWN)
        return true;
    return TCustomControl::WantsKey(Key, Shift);
}

void TSLColorPicker::Resize()
{
    TCustomControl::Resize();
    UpdateMarker();
}

QString TSLColorPicker::HintText() const
{
    const TColor c = ColorAtPoint(FMouseX, FMouseY);
    return QString(FHintFormat)
        .replace(QLatin1String("%hex"), ColorToHexText(c))
        .replace(QLatin1String("%h"), QString::number(HueFromColor(c)))
        .replace(QLatin1String("%s"), QString::number(SaturationFromColor(c)))
        .replace(QLatin1String("%l"), QString::number(LuminanceFromColor(c)));
}

bool TSLColorPicker::DoHintShow(THintInfo& Info)
{
    if (!ShowHint())
        return false;
    Info.ReshowTimeout = 1;
    Info.HideTimeout = 5000;
    Info.HintStr = HintText();
    return true;
}

void TSLColorPicker::hideEvent(QHideEvent* e)
{
    ReleasePointer();
    TCustomControl::hideEvent(e);
}

void TSLColorPicker::leaveEvent(QEvent* e)
{
    FMouseX = 0;
    FMouseY = 0;
    TCustomControl::leaveEvent(e);
}

void TSLColorPicker::ConfinePointer()
{
    FPointerClip.Confine(FPointer, QRect(mapToGlobal(QPoint(0, 0)), size()));
}

void TSLColorPicker::ReleasePointer() { FPointerClip.Release(); }

} // namespace tw
