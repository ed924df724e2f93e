/*
 * Describes a horizontal hue slider in the HSV model as one constant, which the constructor hands
 * to the general slider base.
 */
#include "pickers/HColorPicker.h"

namespace tw {

namespace {
// The slider starts at hue 0 with both other channels at 255.
constexpr TColorSliderKind HueSlider{.Model = smHSV,
                                     .Own = scHue,
                                     .Scale = HueSliderScale,
                                     .Initial = {0, 255, 255},
                                     .Size = {267, 22},
                                     .Layout = lyHorizontal,
                                     .HintFormat = "Hue: %h",
                                     .Placeholder = "%h"};
}

THColorPicker::THColorPicker(QWidget* parent) : TColorSliderPicker(parent, HueSlider) {}

} // namespace tw
