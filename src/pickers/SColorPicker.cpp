/*
 * Describes the saturation slider as one constant record and passes it to the shared slider base.
 */
#include "pickers/SColorPicker.h"

namespace tw {

namespace {
// The length 267 less 12 pixels of margin leaves 255, so each pixel is one saturation step.
constexpr TColorSliderKind SaturationSlider{.Model = smHSV,
                                            .Own = scSaturation,
                                            .Scale = SaturationSliderScale,
                                            .Initial = {0, 255, 255},
                                            .Size = {267, 22},
                                            .Layout = lyHorizontal,
                                            .HintFormat = "Saturation: %s",
                                            .Placeholder = "%s"};
}

TSColorPicker::TSColorPicker(QWidget* parent) : TColorSliderPicker(parent, SaturationSlider) {}

} // namespace tw
