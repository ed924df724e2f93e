#pragma once
// Value slider: value 255..0 along the strip (brightest first) for a fixed hue and saturation (HSV).
#include "pickers/ColorSliderPicker.h"

namespace tw {

class TVColorPicker : public TColorSliderPicker {
    Q_OBJECT
public:
    explicit TVColorPicker(QWidget* parent = nullptr);

    int Value() const { return Level(scValue); }
    void SetValue(int value) { SetLevel(scValue, value); }
};

} // namespace tw
