/*
 * Converts colours between 8-bit values, linear light and the CSS colour spaces, and computes
 * contrast and simulated colour vision from them. Most paths decode channels to linear light,
 * apply a 3 x 3 matrix and encode again. Whole images take a quicker path, where tables built on
 * first use replace the power functions and must give the same bytes as the slow one. The CSS half
 * meets in XYZ under D65 and keeps values outside the gamut, negative ones included, until
 * MapIntoSrgb brings them in by lowering the chroma.
 */
#include "toolkit/ColorMath.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace tw {

double SrgbToLinear(double encoded)
{
    // The straight piece near black and the power piece meet here: 0.04045 / 12.92 is about
    // 0.0031308, the limit at which SrgbFromLinear changes over. Negative input stays on the
    // straight piece; CssSrgbToLinear mirrors the curve instead.
    return encoded <= 0.04045 ? encoded / 12.92 : std::pow((encoded + 0.055) / 1.055, 2.4);
}

double SrgbFromLinear(double linear)
{
    return linear <= 0.0031308 ? 12.92 * linear : 1.055 * std::pow(linear, 1 / 2.4) - 0.055;
}

TLinearRgb ToLinear(const TRgbF& c) { return {SrgbToLinear(c.R), SrgbToLinear(c.G), SrgbToLinear(c.B)}; }

TRgbF FromLinear(const TLinearRgb& c)
{
    return {SrgbFromLinear(c.R), SrgbFromLinear(c.G), SrgbFromLinear(c.B)};
}

std::optional<std::uint8_t> ChannelFrom255(double value)
{
    // Clamping does not remove a NaN, and converting one to an integer is undefined, so it has to
    // be turned away before the cast. Infinities are refused too, not taken as 0 or 255.
    if (!std::isfinite(value))
        return std::nullopt;
    // std::round, not floor(v + 0.5): the sum rounds 0.49999999999999994 up to 1.
    return static_cast<std::uint8_t>(std::round(std::clamp(value, 0.0, 255.0)));
}

std::optional<std::uint8_t> ChannelFromUnit(double unit)
{
    // Clamped before scaling, so a huge finite fraction is 255 rather than an overflow to infinity.
    if (!std::isfinite(unit))
        return std::nullopt;
    // Halves round away from zero: 0.5 becomes 127.5 and then 128.
    return ChannelFrom255(std::clamp(unit, 0.0, 1.0) * 255);
}

TRgbF UnitsOf(TColor color)
{
    // The top byte is dropped, so clNone reads as white here; a caller that means "no colour" must
    // test for it first.
    return {RedByte(color) / 255.0, GreenByte(color) / 255.0, BlueByte(color) / 255.0};
}

TLinearRgb LinearOf(TColor color) { return ToLinear(UnitsOf(color)); }

std::optional<TColor> ColorFromUnits(const TRgbF& c)
{
    const auto r = ChannelFromUnit(c.R), g = ChannelFromUnit(c.G), b = ChannelFromUnit(c.B);
    // One channel that is not finite refuses the whole colour, while channels merely out of range
    // have been clamped.
    if (!r || !g || !b)
        return std::nullopt;
    return RGB(*r, *g, *b);
}

std::optional<TColor> ColorFromLinear(const TLinearRgb& c) { return ColorFromUnits(FromLinear(c)); }

// ---- Contrast of two colours, and colour vision ----

double LuminanceOf(const TLinearRgb& c) { return 0.2126 * c.R + 0.7152 * c.G + 0.0722 * c.B; }

double RelativeLuminance(TColor color) { return LuminanceOf(LinearOf(color)); }

double ContrastRatio(TColor a, TColor b)
{
    const double la = RelativeLuminance(a), lb = RelativeLuminance(b);
    // The lighter colour goes on top, so the order of the arguments does not matter and the ratio
    // is at least 1. The 0.05 keeps the divisor above zero: white against black gives 1.05 / 0.05
    // = 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Rounded down so that a shown figure never claims a limit the ratio misses: 4.499 gives 449, not
// 450.
int ContrastHundredths(double ratio) { return static_cast<int>(std::floor(ratio * 100)); }

TWcagVerdict WcagVerdict(double ratio)
{
    // The values fill the struct by position and must keep the order of its fields. The limits are
    // inclusive and meet the unrounded ratio: exactly 4.5 passes all but the test against 7.
    return {ratio >= 4.5, ratio >= 7, ratio >= 3, ratio >= 4.5, ratio >= 3};
}

namespace {

// APCA's screen luminance: a plain 2.4 power per channel, with its own weights.
double ApcaLuminance(TColor c)
{
    auto channel = [](std::uint8_t v) { return std::pow(v / 255.0, 2.4); };
    return 0.2126729 * channel(RedByte(c)) + 0.7151522 * channel(GreenByte(c)) +
           0.0721750 * channel(BlueByte(c));
}

// Near black the eye sees less contrast than luminance says: APCA lifts the darkest values smoothly.
double ApcaSoftClamp(double y)
{
    constexpr double threshold = 0.022, exponent = 1.414;
    // The added term falls to zero at the threshold, so the curve has no jump there. Black is
    // lifted from 0 to about 0.0045.
    return y > threshold ? y : y + std::pow(threshold - y, exponent);
}

} // namespace

// The result is signed: dark text on a light ground is positive, light text on a dark one
// negative. Swapping the arguments changes more than the sign, as the exponents differ: black on
// white is about 106.0, white on black about -107.9.
double ApcaContrast(TColor text, TColor background)
{
    const double txt = ApcaSoftClamp(ApcaLuminance(text)), bg = ApcaSoftClamp(ApcaLuminance(background));
    if (std::abs(bg - txt) < 0.0005)
        return 0;
    constexpr double scale = 1.14, offset = 0.027, clip = 0.1;
    if (bg > txt) {
        const double sapc = (std::pow(bg, 0.56) - std::pow(txt, 0.57)) * scale;
        // Weak contrast drops to 0 before the offset is taken off, so the smallest result other
        // than 0 is (0.1 - 0.027) * 100 = 7.3. The other branch does the same with the signs
        // turned.
        return sapc < clip ? 0 : (sapc - offset) * 100;
    }
    const double sapc = (std::pow(bg, 0.65) - std::pow(txt, 0.62)) * scale;
    return sapc > -clip ? 0 : (sapc + offset) * 100;
}

namespace {

using TMatrix3 = std::array<std::array<double, 3>, 3>;

// Machado, Oliveira and Fernandes (2009), supplementary table, severity 1.0; on linear RGB.
constexpr TMatrix3 kProtanopia{
    {{0.152286, 1.052583, -0.204868}, {0.114503, 0.786281, 0.099216}, {-0.003882, -0.048116, 1.051998}}};
constexpr TMatrix3 kDeuteranopia{
    {{0.367322, 0.860646, -0.227968}, {0.280085, 0.672501, 0.047413}, {-0.011820, 0.042940, 0.968881}}};
constexpr TMatrix3 kTritanopia{
    {{1.255528, -0.076749, -0.178779}, {-0.078411, 0.930809, 0.147602}, {0.004733, 0.691367, 0.303900}}};

// Each row of the three vision matrices adds up to 1 within a millionth, which keeps greys grey.
// The negative entries can push a saturated colour below 0 or above 1.
TLinearRgb Apply(const TMatrix3& m, const TLinearRgb& c)
{
    return {m[0][0] * c.R + m[0][1] * c.G + m[0][2] * c.B, m[1][0] * c.R + m[1][1] * c.G + m[1][2] * c.B,
            m[2][0] * c.R + m[2][1] * c.G + m[2][2] * c.B};
}

// Takes and returns linear light. The result is not clamped; that is left to the encoding step.
TLinearRgb SeenAs(const TLinearRgb& c, TColorVision vision)
{
    switch (vision) {
    case TColorVision::Protanopia: return Apply(kProtanopia, c);
    case TColorVision::Deuteranopia: return Apply(kDeuteranopia, c);
    case TColorVision::Tritanopia: return Apply(kTritanopia, c);
    case TColorVision::Achromatopsia: {
        const double y = LuminanceOf(c);
        return {y, y, y};
    }
    case TColorVision::Normal: break;
    }
    return c;
}

// A simulated colour can leave the gamut; it is shown as the nearest the screen can show.
std::uint8_t EncodeChannel(double linear)
{
    // The optional is read without a test because the clamp makes any number finite. A NaN would
    // pass through the clamp, so callers must not hand one in.
    return *ChannelFromUnit(SrgbFromLinear(std::clamp(linear, 0.0, 1.0)));
}

const std::array<double, 256>& DecodeTable()
{
    // Built once, at the first call. Pixels have only 256 values per channel, so a lookup replaces
    // a power function for each of them.
    static const std::array<double, 256> table = [] {
        std::array<double, 256> t{};
        for (int i = 0; i < 256; ++i)
            t[std::size_t(i)] = SrgbToLinear(i / 255.0);
        return t;
    }();
    return table;
}

// Entry k - 1 is the least linear value that EncodeChannel takes to k or more, found to the last bit so
// that a search in the table agrees with EncodeChannel everywhere.
const std::array<double, 255>& EncodeThresholds()
{
    static const std::array<double, 255> table = [] {
        std::array<double, 255> t{};
        for (int k = 1; k <= 255; ++k) {
            // Rounding starts code k at k - 0.5, so decoding that point gives a close first guess.
            // For k = 1 it is 0.5 / 255 / 12.92, about 0.000152.
            double x = SrgbToLinear((k - 0.5) / 255);
            // The guess can be off by the rounding of the power functions. The first loop climbs
            // until the code is reached, the second goes back down to the lowest value that still
            // reaches it.
            while (EncodeChannel(x) < k)
                x = std::nextafter(x, 2.0);
            while (EncodeChannel(std::nextafter(x, -1.0)) >= k)
                x = std::nextafter(x, -1.0);
            t[std::size_t(k - 1)] = x;
        }
        return t;
    }();
    return table;
}

// The thresholds with a direct index in front: bucket b of kBuckets equal slices of 0..1 gives how many
// thresholds lie below the slice, so that a value needs a step or two past that count rather than a
// search. A slice spans less than one code even where the curve is steepest (12.92 x 255 codes per unit).
constexpr int kBuckets = 4096;

// Does the work of EncodeChannel without a power function. Thresholds is declared before Start
// because members are set up in that order and the constructor reads it.
struct TEncoder {
    const std::array<double, 255>& Thresholds = EncodeThresholds();
    std::array<std::uint8_t, kBuckets> Start{};

    TEncoder()
    {
        // The count is taken at the lower edge of the slice, so it is never too high for a value
        // inside it; the lookup can only step upwards. Bucket 1 begins at 1 / 4096 = 0.000244,
        // past the first threshold (0.000152) but not the second (0.000455), so its count is 1.
        for (int b = 0; b < kBuckets; ++b)
            Start[std::size_t(b)] =
                std::uint8_t(std::upper_bound(Thresholds.begin(), Thresholds.end(), double(b) / kBuckets) -
                             Thresholds.begin());
    }

    // As EncodeChannel: the number of thresholds at or below v.
    std::uint32_t operator()(double v) const
    {
        // Written as a negation so that a NaN also ends here and never becomes an index. With the
        // test for 1 below, the index stays within 0 to 4095.
        if (!(v > 0))
            return 0;
        if (v >= 1)
            return 255;
        std::uint32_t code = Start[std::size_t(v * kBuckets)];
        // A value of 0.00047 falls in bucket 1 and starts at code 1; it passes 0.000455 but not
        // 0.00076, so the result is 2. The bound on code keeps the index inside the 255
        // thresholds.
        while (code < 255 && v >= Thresholds[code])
            ++code;
        return code;
    }
};

const TEncoder& Encoder()
{
    static const TEncoder encoder;
    return encoder;
}

} // namespace

TColor SimulateColorVision(TColor color, TColorVision vision)
{
    // Normal vision returns the value untouched, top byte included; the other kinds rebuild it
    // from three channels with a top byte of zero.
    if (vision == TColorVision::Normal)
        return color;
    const TLinearRgb seen = SeenAs(LinearOf(color), vision);
    return RGB(EncodeChannel(seen.R), EncodeChannel(seen.G), EncodeChannel(seen.B));
}

// Changes the pixels in place, in Qt's 0xAARRGGBB order rather than TColor's. The stride counts
// pixels, not bytes, and may exceed the width; what lies beyond the width in a row is left alone.
void SimulateColorVision(std::uint32_t* pixels, int width, int height, std::ptrdiff_t stride,
                         TColorVision vision)
{
    if (vision == TColorVision::Normal)
        return;
    const auto& decode = DecodeTable();
    const TEncoder& encode = Encoder();
    // Screens hold runs of one colour: a pixel like the one before costs a comparison.
    std::uint32_t lastIn = 0, lastOut = 0;
    // Until one pixel has been worked out, lastIn and lastOut hold only their starting values and
    // must not count as a match.
    bool any = false;
    for (int y = 0; y < height; ++y) {
        std::uint32_t* row = pixels + y * stride;
        for (int x = 0; x < width; ++x) {
            const std::uint32_t px = row[x];
            // The top byte takes no part in the comparison, since pixels that differ only there
            // have the same simulated colour.
            if (!any || (px & 0xFFFFFFu) != (lastIn & 0xFFFFFFu)) {
                const TLinearRgb seen =
                    SeenAs({decode[(px >> 16) & 0xFF], decode[(px >> 8) & 0xFF], decode[px & 0xFF]}, vision);
                lastIn = px;
                lastOut = encode(seen.R) << 16 | encode(seen.G) << 8 | encode(seen.B);
                any = true;
            }
            // The top byte comes from this pixel and not from the remembered one, so a run of one
            // colour may vary in alpha.
            row[x] = (px & 0xFF000000u) | lastOut;
        }
    }
}

// Goes from Lab to XYZ under D50, then to D65, then to linear sRGB. Nothing is clamped, so a
// colour outside sRGB shows as a channel below 0 or above 1. The first matrix has the same numbers
// as D50ToD65 further down; change both together.
TLinearRgb LinearFromLabD50(double L, double a, double b)
{
    const TXyz d50 = XyzD50FromLab(L, a, b);
    const double X50 = d50.X, Y50 = d50.Y, Z50 = d50.Z;
    const double X = 0.955473421488075 * X50 - 0.02309845494876471 * Y50 + 0.06325924320057072 * Z50;
    const double Y = -0.0283697093338637 * X50 + 1.0099953980813041 * Y50 + 0.021041441191917323 * Z50;
    const double Z = 0.012314014864481998 * X50 - 0.020507649298898964 * Y50 + 1.330365926242124 * Z50;
    return {3.2409699419045226 * X - 1.537383177570094 * Y - 0.4986107602930034 * Z,
            -0.9692436362808796 * X + 1.8759675015077202 * Y + 0.04155505740717559 * Z,
            0.05563007969699366 * X - 0.20397695888897652 * Y + 1.0569715142428786 * Z};
}

} // namespace tw

// ---- CSS Color 4: its predefined spaces, OKLab through XYZ, and gamut mapping into sRGB ----
#include <array>

namespace tw {

namespace {

using TMatrix = std::array<std::array<double, 3>, 3>;

// TXyz serves as a plain triple here: depending on the matrix its fields hold XYZ, cone responses,
// OKLab or linear RGB.
constexpr TXyz Apply(const TMatrix& m, double a, double b, double c)
{
    return {m[0][0] * a + m[0][1] * b + m[0][2] * c, m[1][0] * a + m[1][1] * b + m[1][2] * c,
            m[2][0] * a + m[2][1] * b + m[2][2] * c};
}
constexpr TXyz Apply(const TMatrix& m, const TXyz& v) { return Apply(m, v.X, v.Y, v.Z); }

// Written as the exact fractions the sample code gives, where it gives them.
constexpr TMatrix LinearSrgbToXyz{{{506752.0 / 1228815, 87881.0 / 245763, 12673.0 / 70218},
                                   {87098.0 / 409605, 175762.0 / 245763, 12673.0 / 175545},
                                   {7918.0 / 409605, 87881.0 / 737289, 1001167.0 / 1053270}}};
// The inverse of LinearSrgbToXyz. The pairs D50ToD65 and D65ToD50, XyzToLms and LmsToXyz,
// LmsToOklab and OklabToLms are tied in the same way: changing one alone makes a colour drift on
// its way there and back.
constexpr TMatrix XyzToLinearSrgb{{{12831.0 / 3959, -329.0 / 214, -1974.0 / 3959},
                                   {-851781.0 / 878810, 1648619.0 / 878810, 36519.0 / 878810},
                                   {705.0 / 12673, -2585.0 / 12673, 705.0 / 667}}};
constexpr TMatrix LinearP3ToXyz{{{608311.0 / 1250200, 189793.0 / 714400, 198249.0 / 1000160},
                                 {35783.0 / 156275, 247089.0 / 357200, 198249.0 / 2500400},
                                 {0, 32229.0 / 714400, 5220557.0 / 5000800}}};
constexpr TMatrix LinearA98ToXyz{{{573536.0 / 994567, 263643.0 / 1420810, 187206.0 / 994567},
                                  {591459.0 / 1989134, 6239551.0 / 9945670, 374412.0 / 4972835},
                                  {53769.0 / 1989134, 351524.0 / 4972835, 4929758.0 / 4972835}}};
// This one leads to XYZ under D50, so its result must go through XyzD65FromD50 before it meets the
// others.
constexpr TMatrix LinearProPhotoToXyzD50{{{0.7977666449006423, 0.13518129740053308, 0.0313477341283922},
                                          {0.2880748288194013, 0.711835234241873, 0.00008993693872564},
                                          {0, 0, 0.8251046025104602}}};
constexpr TMatrix Linear2020ToXyz{{{63426534.0 / 99577255, 20160776.0 / 139408157, 47086771.0 / 278816314},
                                   {26158966.0 / 99577255, 472592308.0 / 697040785, 8267143.0 / 139408157},
                                   {0, 19567812.0 / 697040785, 295819943.0 / 278816314}}};
constexpr TMatrix D50ToD65{{{0.955473421488075, -0.02309845494876471, 0.06325924320057072},
                            {-0.0283697093338637, 1.0099953980813041, 0.021041441191917323},
                            {0.012314014864481998, -0.020507649298898964, 1.330365926242124}}};
constexpr TMatrix D65ToD50{{{1.0479297925449969, 0.022946870601609652, -0.05019226628920524},
                            {0.02962780877005599, 0.9904344267538799, -0.017073799063418826},
                            {-0.009243040646204504, 0.015055191490298152, 0.7518742814281371}}};
constexpr TMatrix XyzToLms{{{0.819022437996703, 0.3619062600528904, -0.1288737815209879},
                            {0.0329836539323885, 0.9292868615863434, 0.0361446663506424},
                            {0.0481771893596242, 0.2642395317527308, 0.6335478284694309}}};
// The first row adds up to 1 and the other two to 0, so three equal roots, a neutral grey, give A
// and B of zero.
constexpr TMatrix LmsToOklab{{{0.210454268309314, 0.7936177747023054, -0.0040720430116193},
                              {1.9779985324311684, -2.42859224204858, 0.450593709617411},
                              {0.0259040424655478, 0.7827717124575296, -0.8086757549230774}}};
constexpr TMatrix LmsToXyz{{{1.2268798758459243, -0.5578149944602171, 0.2813910456659647},
                            {-0.0405757452148008, 1.112286803280317, -0.0717110580655164},
                            {-0.0763729366746601, -0.4214933324022432, 1.5869240198367816}}};
constexpr TMatrix OklabToLms{{{1, 0.3963377773761749, 0.2158037573099136},
                              {1, -0.1055613458156586, -0.0638541728258133},
                              {1, -0.0894841775298119, -1.2914855480194092}}};

// The curve of a channel, mirrored for negative values.
template <class Curve>
double Mirrored(double v, Curve curve)
{
    // A power with a fractional exponent is NaN for a negative base. Taking the sign out first
    // keeps channels outside the gamut usable.
    return v < 0 ? -curve(-v) : curve(v);
}

double A98ToLinear(double v)
{
    return Mirrored(v, [](double a) { return std::pow(a, 563.0 / 256); });
}
double ProPhotoToLinear(double v)
{
    // The two pieces meet exactly: 16 / 512 is 2 to the power -5, and both a / 16 and the 1.8
    // power turn it into 1 / 512.
    return Mirrored(v, [](double a) { return a <= 16.0 / 512 ? a / 16 : std::pow(a, 1.8); });
}
// Rec. 2020 as the current drafts read it: the 2.4 power of its reference display.
double Rec2020ToLinear(double v)
{
    return Mirrored(v, [](double a) { return std::pow(a, 2.4); });
}

} // namespace

// Equal to SrgbToLinear from 0 upwards but mirrored below: -0.5 gives about -0.214, where the
// other function gives -0.039.
double CssSrgbToLinear(double encoded)
{
    return Mirrored(encoded, [](double a) { return a <= 0.04045 ? a / 12.92 : std::pow((a + 0.055) / 1.055, 2.4); });
}

// Undoes CssSrgbToLinear on both sides of zero, so -0.214 comes back as about -0.5.
double CssSrgbFromLinear(double linear)
{
    return Mirrored(linear,
                    [](double a) { return a <= 0.0031308 ? 12.92 * a : 1.055 * std::pow(a, 1 / 2.4) - 0.055; });
}

// Channels are fractions, 1 being full, and may lie outside 0 to 1. Each space has its own curve
// and matrix, except that Display P3 shares the curve of sRGB and the linear space needs none.
TXyz XyzD65FromCssRgb(TCssRgbSpace space, double r, double g, double b)
{
    switch (space) {
    case TCssRgbSpace::Srgb:
        return Apply(LinearSrgbToXyz, CssSrgbToLinear(r), CssSrgbToLinear(g), CssSrgbToLinear(b));
    case TCssRgbSpace::SrgbLinear: return Apply(LinearSrgbToXyz, r, g, b);
    case TCssRgbSpace::DisplayP3:
        return Apply(LinearP3ToXyz, CssSrgbToLinear(r), CssSrgbToLinear(g), CssSrgbToLinear(b));
    case TCssRgbSpace::A98Rgb: return Apply(LinearA98ToXyz, A98ToLinear(r), A98ToLinear(g), A98ToLinear(b));
    case TCssRgbSpace::ProPhotoRgb:
        return XyzD65FromD50(
            Apply(LinearProPhotoToXyzD50, ProPhotoToLinear(r), ProPhotoToLinear(g), ProPhotoToLinear(b)));
    case TCssRgbSpace::Rec2020:
        return Apply(Linear2020ToXyz, Rec2020ToLinear(r), Rec2020ToLinear(g), Rec2020ToLinear(b));
    }
    return {};
}

TXyz XyzD65FromLinearSrgb(const TLinearRgb& c) { return Apply(LinearSrgbToXyz, c.R, c.G, c.B); }

TLinearRgb LinearSrgbFromXyzD65(const TXyz& c)
{
    const TXyz v = Apply(XyzToLinearSrgb, c);
    return {v.X, v.Y, v.Z};
}

TXyz XyzD65FromD50(const TXyz& c) { return Apply(D50ToD65, c); }
TXyz XyzD50FromD65(const TXyz& c) { return Apply(D65ToD50, c); }

TXyz XyzD50FromLab(double L, double a, double b)
{
    // The product kappa * epsilon is 8, the lightness at which the cube gives way to the straight
    // piece near black.
    constexpr double kappa = 24389.0 / 27, epsilon = 216.0 / 24389;
    const double fy = (L + 16) / 116, fx = fy + a / 500, fz = fy - b / 200;
    const double xr = fx * fx * fx > epsilon ? fx * fx * fx : (116 * fx - 16) / kappa;
    const double yr = L > kappa * epsilon ? fy * fy * fy : L / kappa;
    const double zr = fz * fz * fz > epsilon ? fz * fz * fz : (116 * fz - 16) / kappa;
    // Scales by the D50 white point, worked out from its chromaticity 0.3457, 0.3585. L = 100 with
    // a = b = 0 gives about (0.964, 1, 0.825).
    return {xr * (0.3457 / 0.3585), yr, zr * ((1 - 0.3457 - 0.3585) / 0.3585)};
}

TOklab OklabFromXyzD65(const TXyz& c)
{
    const TXyz lms = Apply(XyzToLms, c);
    // The cube root takes negative numbers, which colours far outside the gamut can produce;
    // std::pow would give NaN.
    const TXyz lab = Apply(LmsToOklab, std::cbrt(lms.X), std::cbrt(lms.Y), std::cbrt(lms.Z));
    return {lab.X, lab.Y, lab.Z};
}

TXyz XyzD65FromOklab(const TOklab& c)
{
    const TXyz lms = Apply(OklabToLms, c.L, c.A, c.B);
    return Apply(LmsToXyz, lms.X * lms.X * lms.X, lms.Y * lms.Y * lms.Y, lms.Z * lms.Z * lms.Z);
}

TOklch OklchFromOklab(const TOklab& c)
{
    // The angle comes out between -180 and 180 and is moved to 0 to 360: -90 becomes 270. For a
    // near-grey colour A and B are little more than rounding noise, and so is the hue.
    double h = std::atan2(c.B, c.A) * 180 / std::numbers::pi;
    if (h < 0)
        h += 360;
    return {c.L, std::hypot(c.A, c.B), h};
}

TOklab OklabFromOklch(const TOklch& c)
{
    // The hue is in degrees and need not be reduced first, as sine and cosine repeat.
    const double rad = c.H * std::numbers::pi / 180;
    return {c.L, c.C * std::cos(rad), c.C * std::sin(rad)};
}

TOklch CssOklchOf(TColor color)
{
    const TRgbF u = UnitsOf(color);
    return OklchFromOklab(OklabFromXyzD65(XyzD65FromCssRgb(TCssRgbSpace::Srgb, u.R, u.G, u.B)));
}

namespace {

// The result is deliberately unclamped: InSrgb has to see how far a channel lies outside before
// Clip removes it.
TRgbF SrgbFromOklch(const TOklch& c)
{
    const TLinearRgb l = LinearSrgbFromXyzD65(XyzD65FromOklab(OklabFromOklch(c)));
    return {CssSrgbFromLinear(l.R), CssSrgbFromLinear(l.G), CssSrgbFromLinear(l.B)};
}

// Only the arithmetic's own noise is forgiven: a colour a hair outside stays as it is.
bool InSrgb(const TRgbF& c)
{
    constexpr double noise = 1e-9;
    return c.R >= -noise && c.R <= 1 + noise && c.G >= -noise && c.G <= 1 + noise && c.B >= -noise &&
           c.B <= 1 + noise;
}

TRgbF Clip(const TRgbF& c) { return {std::clamp(c.R, 0.0, 1.0), std::clamp(c.G, 0.0, 1.0), std::clamp(c.B, 0.0, 1.0)}; }

// The straight-line distance in OKLab between a clipped colour and the one wanted, so it measures
// what clipping has cost.
double DeltaEOk(const TRgbF& srgb, const TOklch& to)
{
    const TOklab a = OklabFromXyzD65(XyzD65FromCssRgb(TCssRgbSpace::Srgb, srgb.R, srgb.G, srgb.B));
    const TOklab b = OklabFromOklch(to);
    return std::sqrt((a.L - b.L) * (a.L - b.L) + (a.A - b.A) * (a.A - b.A) + (a.B - b.B) * (a.B - b.B));
}

} // namespace

// The flag in the result tells whether the colour had to be changed. Lightness and hue of the
// target stay fixed during the search; only its chroma is lowered.
TGamutMapped MapIntoSrgb(const TXyz& xyzD65)
{
    const TLinearRgb lin = LinearSrgbFromXyzD65(xyzD65);
    const TRgbF origin{CssSrgbFromLinear(lin.R), CssSrgbFromLinear(lin.G), CssSrgbFromLinear(lin.B)};
    // Tested before the lightness limits, so that white and black themselves come back as
    // unchanged. Clip removes only the tolerated noise here.
    if (InSrgb(origin))
        return {Clip(origin), false};
    TOklch current = OklchFromOklab(OklabFromXyzD65(xyzD65));
    // At or beyond full lightness no chroma is left to search for: the answer is white, and below
    // it is black for zero or less.
    if (current.L >= 1)
        return {{1, 1, 1}, true};
    if (current.L <= 0)
        return {{0, 0, 0}, true};
    constexpr double jnd = 0.02, epsilon = 0.0001;
    TRgbF clipped = Clip(SrgbFromOklch(current));
    // Plain clipping is kept when it moves the colour by less than jnd, which saves the search and
    // keeps more chroma.
    if (DeltaEOk(clipped, current) < jnd)
        return {clipped, true};
    double min = 0, max = current.C;
    bool minInGamut = true;
    // Each pass halves the range, so the loop ends: a chroma of 0.4 takes 12 passes, as 0.4 / 4096
    // is just below 0.0001.
    while (max - min > epsilon) {
        const double chroma = (min + max) / 2;
        current.C = chroma;
        const TRgbF candidate = SrgbFromOklch(current);
        // While the lower end is known to be inside sRGB, a candidate that is inside too simply
        // raises it, with no distance to measure.
        if (minInGamut && InSrgb(candidate)) {
            min = chroma;
            continue;
        }
        clipped = Clip(candidate);
        const double e = DeltaEOk(clipped, current);
        if (e < jnd) {
            // The clipped colour is now as far from its target as allowed, to within epsilon, so
            // more chroma would go over the limit.
            if (jnd - e < epsilon)
                return {clipped, true};
            // The lower end now lies outside sRGB and is acceptable only once clipped, so later
            // candidates, which have more chroma, go straight to the distance test.
            minInGamut = false;
            min = chroma;
        } else {
            // Clipping would change this candidate too visibly, so the search goes on with less
            // chroma.
            max = chroma;
        }
    }
    return {clipped, true};
}

} // namespace tw
