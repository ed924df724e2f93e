/*
 * Supplies the constants that make the general colour slider a vertical HSV value slider, 22 by
 * 267 pixels, starting from the triple 0, 0, 255; all behaviour comes from the base class.
 */
#include "pickers/VColorPicker.h"

namespace tw {

namespace {
constexpr TColorSliderKind ValueSlider{.Model = smHSV,
                                       .Own = scValue,
                                       .Scale = ValueSliderScale,
                                       .Initial = {0, 0, 255},
                                       .Size = {22, 267},
                                       .Layout = lyVertical,
                                       .HintFormat = "Value: %v",
                                       .Placeholder = "%v"};
}

TVColorPicker::TVColorPicker(QWidget* parent) : TColorSliderPicker(parent, ValueSlider) {}

} // namespace tw
