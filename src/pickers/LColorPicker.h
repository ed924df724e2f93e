#pragma once
// Luminance slider: luminance 240..0 along the strip (lightest first) for a fixed hue and saturation
// (HSL).
#include "pickers/kvTrackBarPicker.h"

namespace tw {

class TLColorPicker : public TkvTrackBarPicker {
    Q_OBJECT
public:
    explicit TLColorPicker(QWidget* parent = nullptr);

    // Hue 0..239, saturation and luminance 0..240, in the units of the HSL ranges the program starts
    // with; the colour itself is computed with the program-wide ranges of the moment.
    int Hue() const { return FHueLevel; }
    void SetHue(int value);
    int Saturation() const { return FSatLevel; }
    void SetSaturation(int value);
    int Luminance() const { return FLumLevel; }
    void SetLuminance(int value);
    TColor SelectedColor() const;
    // Always fires exactly one OnChange.
    void SetSelectedColor(TColor value);

    void CreateGradient();
    int OffsetOfValue(int V) const;
    int ValueOfOffset(int P) const;
    // The gradient at its natural size and how often it has been built.
    const QImage& Gradient() const { return FGradient; }
    int GradientBuilds() const { return FGradientBuilds; }

protected:
    void PerformAction(int Action) override;
    int ArrowPosOfValue() override;
    QString HintText() override;

private:
    int FHueLevel = 0;
    int FSatLevel = 0;
    int FLumLevel = 0;
    QImage FGradient;
    int FGradientBuilds = 0;
};

} // namespace tw
