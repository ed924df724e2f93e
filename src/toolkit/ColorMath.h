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

// ---- CSS Color 4: its predefined spaces, OKLab through XYZ, and gamut mapping into sRGB ----
// The matrices and curves are those of the CSS Color 4 sample code, so that a colour text reads here as
// it does in a browser.
namespace tw {

struct TXyz {
    double X = 0, Y = 0, Z = 0;
};

// The RGB spaces of color(); each channel's curve mirrors at 0, so values outside 0..1 keep going.
enum class TCssRgbSpace { Srgb, SrgbLinear, DisplayP3, A98Rgb, ProPhotoRgb, Rec2020 };

double CssSrgbToLinear(double encoded);
double CssSrgbFromLinear(double linear);

// Channels of a space (gamma-encoded where it has a curve) to CIE XYZ relative to D65, ProPhoto through
// Bradford from its D50.
TXyz XyzD65FromCssRgb(TCssRgbSpace space, double r, double g, double b);
// Linear sRGB to and from XYZ D65.
TXyz XyzD65FromLinearSrgb(const TLinearRgb& c);
TLinearRgb LinearSrgbFromXyzD65(const TXyz& c);
// Bradford adaptation between the two whites.
TXyz XyzD65FromD50(const TXyz& c);
TXyz XyzD50FromD65(const TXyz& c);
// CIE Lab relative to D50.
TXyz XyzD50FromLab(double L, double a, double b);
// OKLab from XYZ D65 through LMS and back.
TOklab OklabFromXyzD65(const TXyz& c);
TXyz XyzD65FromOklab(const TOklab& c);
TOklch OklchFromOklab(const TOklab& c);
TOklab OklabFromOklch(const TOklch& c);

// OKLCh of a colour by the CSS route (sRGB, linear, XYZ D65, LMS, OKLab): H in degrees 0 <= H < 360.
TOklch CssOklchOf(TColor color);

// A colour in sRGB, 0..1 per channel, and whether it had to be brought into the gamut.
struct TGamutMapped {
    TRgbF Rgb;
    bool Mapped = false;
};
// The CSS Color 4 gamut mapping into sRGB, as its Candidate Recommendation Draft of 26 March 2026 has
// it: an OKLCh colour outside is brought in by a binary search on its chroma, stopping at a clipped colour
// within the just-noticeable difference (deltaE OK 0.02); L at 1 or above is white and at 0 or below
// black. A colour inside comes back as it is. Needs finite input.
TGamutMapped MapIntoSrgb(const TXyz& xyzD65);

} // namespace tw
