/*
 * Holds three colour levels for a slider and draws a strip showing the colours its own level would
 * give. SetLevel clamps a level, then moves the arrow for the own component or marks the gradient
 * stale for a fixed one. The stale mark puts the costly build off until the slider shows, is
 * painted or has its gradient read. Pointer actions run the other way, from arrow offset to level.
 */
#include "pickers/ColorSliderPicker.h"

#include "pickers/RGBHSLUtils.h"
#include "pickers/RGBHSVUtils.h"

#include <QScopedValueRollback>
#include <utility>

namespace tw {

namespace {

// Tops of hue, saturation and value or luminance. An HSL slider works in the units the program starts
// with, whatever the program-wide ranges hold later, and so does its colour.
constexpr std::array<int, 3> HSVMax{360, 255, 255};
constexpr std::array<int, 3> HSLMax{StartingHSLUnits.Hue, StartingHSLUnits.Saturation,
                                    StartingHSLUnits.Luminance};

} // namespace

TColorSliderPicker::TColorSliderPicker(QWidget* parent, const TColorSliderKind& Kind)
    : TkvTrackBarPicker(parent), FKind(Kind)
{
    // SetLevel clamps to MaxLevel while the gradient spans Scale.Range, so the two tops must agree
    // for the strip to cover the own level's range.
    Q_ASSERT(MaxLevel(Kind.Own) == Kind.Scale.Range);
    resize(Kind.Size);
    SetLayout(Kind.Layout);
    // The fixed levels are stored directly, which starts no gradient build for each of them; the
    // own level goes through SetLevel below to place the arrow.
    for (const TSliderComponent c : {scHue, scSaturation, scValue})
        if (c != Kind.Own)
            FLevels[c] = Kind.Initial[c];
    {
        const QScopedValueRollback quiet(FNotify, false);
        SetLevel(Kind.Own, Kind.Initial[Kind.Own]);
        SetHintFormat(QString::fromLatin1(Kind.HintFormat));
    }
    // CreateGradient returns without building while no handle is allocated, and the stale mark is
    // already cleared by then, so the window comes first.
    CreateWnd();
    GradientChanged();
}

int TColorSliderPicker::MaxLevel(TSliderComponent Which) const
{
    return (FKind.Model == smHSL ? HSLMax : HSVMax)[Which];
}

TColor TColorSliderPicker::ColorOf(const std::array<int, 3>& Levels) const
{
    return FKind.Model == smHSL
               ? ColorFromHSL(Levels[scHue], Levels[scSaturation], Levels[scValue], StartingHSLUnits)
               : ColorFromHSV(Levels[scHue], Levels[scSaturation], Levels[scValue]);
}

void TColorSliderPicker::SetLevel(TSliderComponent Which, int value)
{
    value = ClampLevel(value, MaxLevel(Which));
    if (value == FLevels[Which])
        return;
    FLevels[Which] = value;
    if (Which == FKind.Own)
        FArrowOffset = OffsetOfValue(value);
    else if (FGradientHeld)
        FGradientStale = true;
    else
        GradientChanged();
    Changed();
}

TColor TColorSliderPicker::SelectedColor() const { return ColorOf(FLevels); }

// Three SetLevel calls run with notification off and the gradient held, so a colour that changes
// both fixed levels costs one build, and DoChange then reports once. The hold has to end before
// the stale gradient is built for the finished set of levels.
void TColorSliderPicker::SetSelectedColor(TColor value)
{
    int h, s, v;
    if (FKind.Model == smHSL)
        HSLFromColor(value, h, s, v, StartingHSLUnits);
    else
        HSVFromRGB(RedByte(value), GreenByte(value), BlueByte(value), h, s, v);
    // A red whose hue rounds up to 360 is red at 0, as on every other page.
    if (h == 360)
        h = 0;
    {
        const QScopedValueRollback quiet(FNotify, false);
        {
            const QScopedValueRollback held(FGradientHeld, true);
            SetLevel(scHue, h);
            SetLevel(scSaturation, s);
            SetLevel(scValue, v);
        }
        BuildStaleGradientIfShown();
    }
    DoChange();
}

void TColorSliderPicker::GradientChanged()
{
    FGradientStale = true;
    BuildStaleGradientIfShown();
}

void TColorSliderPicker::BuildStaleGradientIfShown()
{
    // A slider on a page that is not showing (the mixer follows the pointer on every page) builds its
    // gradient when the page is shown, once, rather than at start-up and at every change of colour.
    if (FGradientStale && (isWindow() || isVisibleTo(window())))
        BuildStaleGradient();
}

void TColorSliderPicker::BuildStaleGradient()
{
    if (std::exchange(FGradientStale, false))
        CreateGradient();
}

void TColorSliderPicker::showEvent(QShowEvent* e)
{
    BuildStaleGradient();
    TkvTrackBarPicker::showEvent(e);
}

void TColorSliderPicker::CreateGradient()
{
    if (!HandleAllocated())
        return;
    const TSliderScale& scale = FKind.Scale;
    // The sweep works on a copy, with own referring into it, so FLevels keeps its values. With
    // Reversed and a Range of 255, i = 0 takes level 255 and i = 255 takes level 0.
    std::array<int, 3> levels = FLevels;
    int& own = levels[FKind.Own];
    FillSliderGradient(FGradient, scale.Range, Layout(), [&](int i) {
        own = scale.Reversed ? scale.Range - i : i;
        return ColorOf(levels);
    });
    ++FGradientBuilds;
}

int TColorSliderPicker::OffsetOfValue(int V) const
{
    return FKind.Scale.OffsetOfValue(V, Geometry().Length());
}

int TColorSliderPicker::ValueOfOffset(int P) const
{
    return FKind.Scale.ValueOfOffset(P, Geometry().Length());
}

void TColorSliderPicker::PerformAction(TTrackBarAction Action)
{
    using enum TTrackBarAction;
    const TSliderComponent own = FKind.Own;
    switch (Action) {
    case taResize: SetLevel(own, FLevels[own]); break;
    case taPaint:
        BuildStaleGradient();
        DrawStrip(FGradient);
        break;
    case taMouseMove:
    case taMouseDown:
    // Here the arrow offset is the source, so the level is stored directly; SetLevel would work
    // the offset out again from the rounded level.
    case taMouseUp: FLevels[own] = ValueOfOffset(FArrowOffset); break;
    case taLayout:
        if (HandleAllocated())
            GradientChanged();
        break;
    default:
        // An action without a step target leaves the level alone.
        if (const auto target = FKind.Scale.StepTarget(Action, FLevels[own], Increment()))
            SetLevel(own, *target);
    }
}

int TColorSliderPicker::ArrowPosOfValue() { return OffsetOfValue(FLevels[FKind.Own]); }

QString TColorSliderPicker::HintText()
{
    return HintFormat().replace(QLatin1String(FKind.Placeholder), QString::number(FLevels[FKind.Own]));
}

} // namespace tw
