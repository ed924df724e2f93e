#include "pickers/LColorPicker.h"

#include "pickers/RGBHSLUtils.h"
#include "pickers/SliderScale.h"

namespace tw {

namespace {
constexpr TSliderScale Scale = LuminanceSliderScale;
constexpr int MaxHue = 239;
constexpr int MaxSaturation = 240;
}

TLColorPicker::TLColorPicker(QWidget* parent) : TkvTrackBarPicker(parent)
{
    resize(22, 252);
    SetLayout(lyVertical);
    FHueLevel = 0;
    FSatLevel = 240;
    FNotify = false;
    SetLuminance(120);
    SetHintFormat(QStringLiteral("Luminance: %l"));
    FNotify = true;
    CreateWnd();
    CreateGradient();
}

void TLColorPicker::SetHue(int value)
{
    value = ClampLevel(value, MaxHue);
    if (value == FHueLevel)
        return;
    FHueLevel = value;
    CreateGradient();
    Changed();
}

void TLColorPicker::SetSaturation(int value)
{
    value = ClampLevel(value, MaxSaturation);
    if (value == FSatLevel)
        return;
    FSatLevel = value;
    CreateGradient();
    Changed();
}

void TLColorPicker::SetLuminance(int value)
{
    value = ClampLevel(value, Scale.Range);
    if (value == FLumLevel)
        return;
    FLumLevel = value;
    FArrowOffset = OffsetOfValue(value);
    Changed();
}

TColor TLColorPicker::SelectedColor() const { return ColorFromHSL(FHueLevel, FSatLevel, FLumLevel); }

void TLColorPicker::SetSelectedColor(TColor value)
{
    int h, s, l;
    HSLFromColor(value, h, s, l);
    {
        const TNotifyHold hold(*this);
        SetHue(h);
        SetSaturation(s);
        SetLuminance(l);
    }
    DoChange();
}

void TLColorPicker::CreateGradient()
{
    if (!HandleAllocated())
        return;
    FillSliderGradient(FGradient, Scale.Range, Layout(),
                       [this](int i) { return ColorFromHSL(FHueLevel, FSatLevel, 240 - i); });
    ++FGradientBuilds;
}

int TLColorPicker::OffsetOfValue(int V) const { return Scale.OffsetOfValue(V, Geometry().Length()); }

int TLColorPicker::ValueOfOffset(int P) const { return Scale.ValueOfOffset(P, Geometry().Length()); }

void TLColorPicker::PerformAction(int Action)
{
    switch (Action) {
    case taResize: SetLuminance(FLumLevel); break;
    case taPaint: DrawStrip(FGradient); break;
    case taMouseMove:
    case taMouseDown:
    case taMouseUp: FLumLevel = ValueOfOffset(FArrowOffset); break;
    case taLayout: CreateGradient(); break;
    default:
        if (const auto target = Scale.StepTarget(Action, FLumLevel, Increment()))
            SetLuminance(*target);
    }
}

int TLColorPicker::ArrowPosOfValue() { return OffsetOfValue(FLumLevel); }

QString TLColorPicker::HintText()
{
    return HintFormat().replace(QStringLiteral("%l"), QString::number(FLumLevel));
}

} // namespace tw
