/*
 * Describes the luminance slider as one constant record and passes it to the shared slider base.
 */
#include "pickers/LColorPicker.h"

namespace tw {

namespace {
// The length 252 less 12 pixels of margin leaves 240, so each pixel is one luminance step.
constexpr TColorSliderKind LuminanceSlider{.Model = smHSL,
                                           .Own = scValue,
                                           .Scale = LuminanceSliderScale,
                                           .Initial = {0, 240, 120},
                                           .Size = {22, 252},
                                           .Layout = lyVertical,
                                           .HintFormat = "Luminance: %l",
                                           .Placeholder = "%l"};
}

TLColorPicker::TLColorPicker(QWidget* parent) : TColorSliderPicker(parent, LuminanceSlider) {}

} // namespace tw
