#pragma once
// Saturation slider: saturation 0..255 along the strip for a fixed hue and value (HSV).
#include "pickers/kvTrackBarPicker.h"

namespace tw {

class TSColorPicker : public TkvTrackBarPicker {
    Q_OBJECT
public:
    explicit TSColorPicker(QWidget* parent = nullptr);

    int Hue() const { return FHueLevel; }
    void SetHue(int value);
    int Saturation() const { return FSatLevel; }
    void SetSaturation(int value);
    int Value() const { return FValLevel; }
    void SetValue(int value);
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
    int FValLevel = 0;
    int FHueLevel = 0;
    int FSatLevel = 0;
    QImage FGradient;
    int FGradientBuilds = 0;
};

} // namespace tw
