#pragma once
// The colour arithmetic every notation shares: the sRGB transfer curves, rounding to 8-bit channels, and
// the conversions between sRGB, linear light, OKLab/OKLCh and CIE Lab.
#include "toolkit/Color.h"

#include <cstddef>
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

// ---- Contrast of two colours, and colour vision ----

// WCAG 2.x relative luminance, from 0 (black) to 1 (white): linear light weighted by the eye's
// sensitivity (ITU-R BT.709 weights).
double RelativeLuminance(TColor color);
double LuminanceOf(const TLinearRgb& c);
// WCAG 2.x contrast ratio of two colours, in either order: from 1 to 21.
double ContrastRatio(TColor a, TColor b);
// The ratio in hundredths, truncated as WCAG figures are shown, so a figure never claims more than the
// ratio has: 4.499 is 449, not 450.
int ContrastHundredths(double ratio);
// WCAG 2.x thresholds, each decided on the unrounded ratio. Large text is 18 pt, or 14 pt bold.
struct TWcagVerdict {
    bool AA = false;       // 4.5:1
    bool AAA = false;      // 7:1
    bool AALarge = false;  // 3:1
    bool AAALarge = false; // 4.5:1
    bool UI = false;       // 3:1, user-interface components and graphics
    friend bool operator==(const TWcagVerdict&, const TWcagVerdict&) = default;
};
TWcagVerdict WcagVerdict(double ratio);
// APCA lightness contrast Lc of text on a background (APCA 0.0.98G-4g constants): positive for dark text
// on a light background, negative for light text on a dark one, 0 where the pair is too close to read.
double ApcaContrast(TColor text, TColor background);

// How the colours on screen look with a colour-vision deficiency: the three dichromacies by the
// Machado-Oliveira-Fernandes (2009) model at full severity, achromatopsia as luminance alone.
enum class TColorVision { Normal, Protanopia, Deuteranopia, Tritanopia, Achromatopsia };
TColor SimulateColorVision(TColor color, TColorVision vision);
// The same, in place on rows of 32-bit pixels laid out 0xAARRGGBB (QImage's RGB32 and ARGB32); alpha
// stays. Every pixel comes out exactly as the colour form gives it, at a fraction of its cost.
void SimulateColorVision(std::uint32_t* pixels, int width, int height, std::ptrdiff_t stride,
                         TColorVision vision);

// OKLab and its polar form: L 0..1, C, H in degrees 0 <= H < 360 (computed through XYZ, below).
struct TOklab {
    double L = 0, A = 0, B = 0;
};
struct TOklch {
    double L = 0;
    double C = 0;
    double H = 0;
};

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
