#pragma once
// What the hue, saturation, value and luminance sliders have in common: three colour components of
// which one is the slider's own (the one the arrow edits) and two are fixed and only shape the gradient.
// Each slider describes itself with a TColorSliderKind; the behaviour is written once here.
#include "pickers/SliderScale.h"
#include "pickers/kvTrackBarPicker.h"

#include <QImage>
#include <QSize>
#include <array>

namespace tw {

// The three components in the order a colour model takes them; the third is value (HSV) or
// luminance (HSL).
enum TSliderComponent { scHue, scSaturation, scValue };
enum TSliderColorModel { smHSV, smHSL };

struct TColorSliderKind {
    TSliderColorModel Model = smHSV;
    TSliderComponent Own = scHue;
    // The own component's range and direction along the strip; its Range is the own component's top.
    TSliderScale Scale;
    // Hue, saturation and value or luminance at construction.
    std::array<int, 3> Initial{};
    QSize Size;
    TTrackBarLayout Layout = lyHorizontal;
    const char* HintFormat = "";
    // Replaced in the hint by the own component, matched case-sensitively.
    const char* Placeholder = "";
};

class TColorSliderPicker : public TkvTrackBarPicker {
    Q_OBJECT
public:
    int Hue() const { return FLevels[scHue]; }
    void SetHue(int value) { SetLevel(scHue, value); }
    int Saturation() const { return FLevels[scSaturation]; }
    void SetSaturation(int value) { SetLevel(scSaturation, value); }
    TColor SelectedColor() const;
    // Always fires exactly one OnChange.
    void SetSelectedColor(TColor value);

    void CreateGradient();
    int OffsetOfValue(int V) const;
    int ValueOfOffset(int P) const;
    // The gradient at its natural size, brought up to date, and how often it has been built.
    const QImage& Gradient()
    {
        BuildStaleGradient();
        return FGradient;
    }
    int GradientBuilds() const { return FGradientBuilds; }

protected:
    TColorSliderPicker(QWidget* parent, const TColorSliderKind& Kind);

    int Level(TSliderComponent Which) const { return FLevels[Which]; }
    // Clamps to the component's range; a change moves the arrow (own component) or rebuilds the
    // gradient (fixed one), then repaints and notifies while allowed.
    void SetLevel(TSliderComponent Which, int value);

    void PerformAction(TTrackBarAction Action) override;
    void showEvent(QShowEvent* e) override;
    int ArrowPosOfValue() override;
    QString HintText() override;

private:
    int MaxLevel(TSliderComponent Which) const;
    TColor ColorOf(const std::array<int, 3>& Levels) const;
    // The gradient no longer fits the levels or the layout: built at once where the slider shows, else
    // when it is shown.
    void GradientChanged();
    void BuildStaleGradient();
    void BuildStaleGradientIfShown();

    const TColorSliderKind FKind;
    std::array<int, 3> FLevels{};
    QImage FGradient;
    int FGradientBuilds = 0;
    // While a whole colour is set, its fixed components change one after another: the gradient is built
    // once, for all of them. A stale gradient is built when the slider shows, or is painted or read.
    bool FGradientHeld = false;
    bool FGradientStale = false;
};

} // namespace tw
