#pragma once
// Hue slider: hue 0..360 along the strip for a fixed saturation and value (HSV).
#include "pickers/ColorSliderPicker.h"

namespace tw {

class THColorPicker : public TColorSliderPicker {
    Q_OBJECT
public:
    explicit THColorPicker(QWidget* parent = nullptr);

    int Value() const { return Level(scValue); }
    void SetValue(int value) { SetLevel(scValue, value); }
};

} // namespace tw
