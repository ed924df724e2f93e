#pragma once
// Saturation slider: saturation 0..255 along the strip for a fixed hue and value (HSV).
#include "pickers/ColorSliderPicker.h"

namespace tw {

class TSColorPicker : public TColorSliderPicker {
    Q_OBJECT
public:
    explicit TSColorPicker(QWidget* parent = nullptr);

    int Value() const { return Level(scValue); }
    void SetValue(int value) { SetLevel(scValue, value); }
};

} // namespace tw
