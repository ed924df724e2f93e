#include "pickers/SColorPicker.h"

#include "pickers/RGBHSVUtils.h"
#include "pickers/SliderScale.h"

namespace tw {

namespace {
constexpr TSliderScale Scale = SaturationSliderScale;
}

TSColorPicker::TSColorPicker(QWidget* parent) : TkvTrackBarPicker(parent)
{
    resize(267, 22);
    FHueLevel = 0;
    FValLevel = 255;
    FNotify = false;
    SetSaturation(255);
    SetHintFormat(QStringLiteral("Saturation: %s"));
    FNotify = true;
    CreateWnd();
    CreateGradient();
}

void TSColorPicker::SetHue(int value)
{
    value = ClampLevel(value, 360);
    if (value == FHueLevel)
        return;
    FHueLevel = value;
    CreateGradient();
    Changed();
}

void TSColorPicker::SetSaturation(int value)
{
    value = ClampLevel(value, 255);
    if (value == FSatLevel)
        return;
    FSatLevel = value;
    FArrowOffset = OffsetOfValue(value);
    Changed();
}

void TSColorPicker::SetValue(int value)
{
    value = ClampLevel(value, 255);
    if (value == FValLevel)
        return;
    FValLevel = value;
    CreateGradient();
    Changed();
}

TColor TSColorPicker::SelectedColor() const { return ColorFromHSV(FHueLevel, FSatLevel, FValLevel); }

void TSColorPicker::SetSelectedColor(TColor value)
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

void TSColorPicker::CreateGradient()
{
    if (!HandleAllocated())
        return;
    FillSliderGradient(FGradient, Scale.Range, Layout(),
                       [this](int i) { return ColorFromHSV(FHueLevel, i, FValLevel); });
    ++FGradientBuilds;
}

int TSColorPicker::OffsetOfValue(int V) const { return Scale.OffsetOfValue(V, Geometry().Length()); }

int TSColorPicker::ValueOfOffset(int P) const { return Scale.ValueOfOffset(P, Geometry().Length()); }

void TSColorPicker::PerformAction(int Action)
{
    switch (Action) {
    case taResize: SetSaturation(FSatLevel); break;
    case taPaint: DrawStrip(FGradient); break;
    case taMouseMove:
    case taMouseDown:
    case taMouseUp: FSatLevel = ValueOfOffset(FArrowOffset); break;
    case taLayout: CreateGradient(); break;
    default:
        if (const auto target = Scale.StepTarget(Action, FSatLevel, Increment()))
            SetSaturation(*target);
    }
}

int TSColorPicker::ArrowPosOfValue() { return OffsetOfValue(FSatLevel); }

QString TSColorPicker::HintText()
{
    return HintFormat().replace(QStringLiteral("%s"), QString::number(FSatLevel));
}

} // namespace tw
