#include "pickers/HColorPicker.h"

#include "pickers/RGBHSVUtils.h"
#include "pickers/SliderScale.h"

namespace tw {

namespace {
constexpr TSliderScale Scale = HueSliderScale;
}

THColorPicker::THColorPicker(QWidget* parent) : TkvTrackBarPicker(parent)
{
    resize(267, 22);
    FSatLevel = 255;
    FValLevel = 255;
    FNotify = false;
    SetHue(0);
    SetHintFormat(QStringLiteral("Hue: %h"));
    FNotify = true;
    CreateWnd();
    CreateGradient();
}

void THColorPicker::SetHue(int value)
{
    value = ClampLevel(value, 360);
    if (value == FHueLevel)
        return;
    FHueLevel = value;
    FArrowOffset = OffsetOfValue(value);
    Changed();
}

void THColorPicker::SetSaturation(int value)
{
    value = ClampLevel(value, 255);
    if (value == FSatLevel)
        return;
    FSatLevel = value;
    CreateGradient();
    Changed();
}

void THColorPicker::SetValue(int value)
{
    value = ClampLevel(value, 255);
    if (value == FValLevel)
        return;
    FValLevel = value;
    CreateGradient();
    Changed();
}

TColor THColorPicker::SelectedColor() const { return ColorFromHSV(FHueLevel, FSatLevel, FValLevel); }

void THColorPicker::SetSelectedColor(TColor value)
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

void THColorPicker::CreateGradient()
{
    if (!HandleAllocated())
        return;
    FillSliderGradient(FGradient, Scale.Range, Layout(),
                       [this](int i) { return ColorFromHSV(i, FSatLevel, FValLevel); });
    ++FGradientBuilds;
}

int THColorPicker::OffsetOfValue(int V) const { return Scale.OffsetOfValue(V, Geometry().Length()); }

int THColorPicker::ValueOfOffset(int P) const { return Scale.ValueOfOffset(P, Geometry().Length()); }

void THColorPicker::PerformAction(int Action)
{
    switch (Action) {
    case taResize: SetHue(FHueLevel); break;
    case taPaint: DrawStrip(FGradient); break;
    case taMouseMove:
    case taMouseDown:
    case taMouseUp: FHueLevel = ValueOfOffset(FArrowOffset); break;
    case taLayout: CreateGradient(); break;
    default:
        if (const auto target = Scale.StepTarget(Action, FHueLevel, Increment()))
            SetHue(*target);
    }
}

int THColorPicker::ArrowPosOfValue() { return OffsetOfValue(FHueLevel); }

QString THColorPicker::HintText()
{
    return HintFormat().replace(QStringLiteral("%h"), QString::number(FHueLevel));
}

} // namespace tw
