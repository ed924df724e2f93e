#include "pickers/VColorPicker.h"

#include "pickers/RGBHSVUtils.h"
#include "pickers/SliderScale.h"

namespace tw {

namespace {
constexpr TSliderScale Scale = ValueSliderScale;
}

TVColorPicker::TVColorPicker(QWidget* parent) : TkvTrackBarPicker(parent)
{
    resize(22, 267);
    SetLayout(lyVertical);
    FHueLevel = 0;
    FSatLevel = 0;
    FNotify = false;
    SetValue(255);
    SetHintFormat(QStringLiteral("Value: %v"));
    FNotify = true;
    CreateWnd();
    CreateGradient();
}

void TVColorPicker::SetHue(int value)
{
    value = ClampLevel(value, 360);
    if (value == FHueLevel)
        return;
    FHueLevel = value;
    CreateGradient();
    Changed();
}

void TVColorPicker::SetSaturation(int value)
{
    value = ClampLevel(value, 255);
    if (value == FSatLevel)
        return;
    FSatLevel = value;
    CreateGradient();
    Changed();
}

void TVColorPicker::SetValue(int value)
{
    value = ClampLevel(value, 255);
    if (value == FValLevel)
        return;
    FValLevel = value;
    FArrowOffset = OffsetOfValue(value);
    Changed();
}

TColor TVColorPicker::SelectedColor() const { return ColorFromHSV(FHueLevel, FSatLevel, FValLevel); }

void TVColorPicker::SetSelectedColor(TColor value)
{
    int h, s, v;
    HSVFromRGB(RedByte(value), GreenByte(value), BlueByte(value), h, s, v);
    {
        const TNotifyHold hold(*this);
        SetHue(h);
        SetSaturation(s);
        SetValue(v);
    }
    DoChange();
}

void TVColorPicker::CreateGradient()
{
    if (!HandleAllocated())
        return;
    FillSliderGradient(FGradient, Scale.Range, Layout(),
                       [this](int i) { return ColorFromHSV(FHueLevel, FSatLevel, 255 - i); });
    ++FGradientBuilds;
}

int TVColorPicker::OffsetOfValue(int V) const { return Scale.OffsetOfValue(V, Geometry().Length()); }

int TVColorPicker::ValueOfOffset(int P) const { return Scale.ValueOfOffset(P, Geometry().Length()); }

void TVColorPicker::PerformAction(int Action)
{
    switch (Action) {
    case taResize: SetValue(FValLevel); break;
    case taPaint: DrawStrip(FGradient); break;
    case taMouseMove:
    case taMouseDown:
    case taMouseUp: FValLevel = ValueOfOffset(FArrowOffset); break;
    case taLayout: CreateGradient(); break;
    default:
        if (const auto target = Scale.StepTarget(Action, FValLevel, Increment()))
            SetValue(*target);
    }
}

int TVColorPicker::ArrowPosOfValue() { return OffsetOfValue(FValLevel); }

QString TVColorPicker::HintText()
{
    return HintFormat().replace(QStringLiteral("%v"), QString::number(FValLevel));
}

} // namespace tw
