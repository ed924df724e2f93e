#pragma once
// Luminance slider: luminance 240..0 along the strip (lightest first) for a fixed hue and saturation
// (HSL).
#include "pickers/ColorSliderPicker.h"

namespace tw {

// Hue 0..239, saturation and luminance 0..240, in the units of the HSL ranges the program starts with,
// and its colour computed in those units whatever the program-wide ranges hold.
class TLColorPicker : public TColorSliderPicker {
    Q_OBJECT
public:
    explicit TLColorPicker(QWidget* parent = nullptr);

    int Luminance() const { return Level(scValue); }
    void SetLuminance(int value) { SetLevel(scValue, value); }
};

} // namespace tw
