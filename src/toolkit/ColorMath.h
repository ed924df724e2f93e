#pragma once
// The colour arithmetic every notation shares: the sRGB transfer curves, rounding to 8-bit channels, and
// the conversions between sRGB, linear light, OKLab/OKLCh and CIE Lab.
#include "toolkit/Color.h"

#include <cstdint>
#include <optional>

namespace tw {

// sRGB-encoded channels as fractions: 0..1 inside the gamut, beyond it outside.
struct TRgbF {
    double R = 0, G = 0, B = 0;
};
// Channels in linear light, the space where light adds up.
struct TLinearRgb {
    double R = 0, G = 0, B = 0;
};

// The sRGB transfer curve each way, on fractions.
double SrgbToLinear(double encoded);
double SrgbFromLinear(double linear);
TLinearRgb ToLinear(const TRgbF& c);
TRgbF FromLinear(const TLinearRgb& c);

// A channel from a fraction (1 is 255) or from a figure on the 0..255 scale: the nearest, an exact half
// up, clamped to 0..255. None for a NaN or an infinity, which have no nearest channel: the caller says
// what they mean.
std::optional<std::uint8_t> ChannelFromUnit(double unit);
std::optional<std::uint8_t> ChannelFrom255(double value);

TRgbF UnitsOf(TColor color);
TLinearRgb LinearOf(TColor color);
// Each channel as ChannelFromUnit has it; none when any of them is not finite.
std::optional<TColor> ColorFromUnits(const TRgbF& c);
std::optional<TColor> ColorFromLinear(const TLinearRgb& c);

// OKLab as published, with its polar form: L 0..1, C, H in degrees 0 <= H < 360.
struct TOklab {
    double L = 0, A = 0, B = 0;
};
struct TOklch {
    double L = 0;
    double C = 0;
    double H = 0;
};
TOklab OklabFromLinear(const TLinearRgb& c);
TLinearRgb LinearFromOklab(const TOklab& c);

TOklch OklchOf(TColor color);
// An OKLCh colour in sRGB, each channel rounded and clamped to 0..255; L is clamped to 0..1 and C to
// C >= 0 first. None when the arithmetic leaves the finite numbers (a chroma of 1e300).
std::optional<TColor> ColorFromOklch(double L, double C, double H);

// CIE Lab relative to D50, the white of the ICC connection space, in linear sRGB (D65) through XYZ and
// Bradford adaptation.
TLinearRgb LinearFromLabD50(double L, double a, double b);

} // namespace tw
