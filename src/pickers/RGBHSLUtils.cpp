/*
 * Converts packed colours to and from HSL in floating point, and pixel records to and from HSV in
 * integers. The overloads without units read the program-wide ranges at the moment of the call and
 * pass them on. Both ranged HSV outputs share one clamped integer step, while the HSV analysis
 * ignores the ranges, so its figures feed back into that step unchanged only at 360/255/255.
 */
#include "pickers/RGBHSLUtils.h"

#include "toolkit/Numbers.h"

#include <algorithm>

namespace tw {

namespace {

// A channel keeps the low 8 bits of whatever was computed; nothing saturates.
std::uint8_t LowByte(std::int64_t v) { return static_cast<std::uint8_t>(v); }

// One channel as a function of hue: it climbs from M1 to M2 over the first sixth, stays at M2 up
// to a half, falls back by two thirds and then rests at M1. For pure red (H 0, M1 0, M2 1) red is
// asked for at 1/3 and gets 255, green at 0 gets 0.
std::uint8_t HueFractionToChannel(double h, double M1, double M2)
{
    // One wrap is enough because callers shift a hue of 0..1 by at most a third.
    if (h < 0)
        h = h + 1;
    else if (h > 1)
        h = h - 1;
    double v;
    if (6 * h < 1)
        v = M1 + (M2 - M1) * h * 6;
    else if (2 * h < 1)
        v = M2;
    else if (3 * h < 2)
        v = M1 + (M2 - M1) * (2.0 / 3.0 - h) * 6;
    else
        v = M1;
    return LowByte(Round(255 * v));
}

// The shared integer step of both ranged HSV syntheses. 64-bit intermediates: the inputs are clamped,
// but the ranges are program-wide and a large range must not overflow.
RGBTRIPLE RangedHSV(int Hue, int Saturation, int Value)
{
    ClampToRange(Hue, 0, HueRange);
    ClampToRange(Saturation, 0, SaturationRange);
    ClampToRange(Value, 0, LuminanceRange);
    if (Saturation == 0)
        return MakeTriple(LowByte(Value), LowByte(Value), LowByte(Value));
    // A hue equal to HueRange wraps to 0, so both ends of the range give the same colour.
    const std::int64_t h = Hue % HueRange;
    const std::int64_t f = h % 60;
    const std::int64_t sector = h / 60;
    const std::int64_t VS = std::int64_t(Value) * Saturation;
    const std::int64_t v = Value;
    const std::int64_t p = v - VS / LuminanceRange;
    // At 360/255/255, hue 30 with full saturation and value has f 30 and VS 65025; the quotient
    // 127 leaves t at 128, and sector 0 yields 255, 128, 0.
    const std::int64_t q = v - (VS * f) / 15300;
    const std::int64_t t = v - (VS * (60 - f)) / 15300;
    return TripleOfHueSector(sector, v, p, q, t);
}

} // namespace

TColor ColorFromHSL(int Hue, int Saturation, int Luminance)
{
    return ColorFromHSL(Hue, Saturation, Luminance, {HueRange, SaturationRange, LuminanceRange});
}

TColor ColorFromHSL(int Hue, int Saturation, int Luminance, THSLUnits Units)
{
    // The casts keep the fraction: 120 of 240 must become 0.5, not an integer 0.
    return ColorFromHSLFractions(double(Hue) / Units.Hue, double(Saturation) / Units.Saturation,
                                 double(Luminance) / Units.Luminance);
}

TColor ColorFromHSLFractions(double H, double S, double L)
{
    std::uint8_t r, g, b;
    if (S == 0) {
        r = g = b = LowByte(Round(255 * L));
    } else {
        // M1 and M2 lie evenly about L, as the lowest and highest channel. L 0.75 with S 1 gives
        // M2 1 and M1 0.5.
        const double M2 = L <= 0.5 ? L * (1 + S) : L + S - L * S;
        const double M1 = 2 * L - M2;
        r = HueFractionToChannel(H + 1.0 / 3.0, M1, M2);
        g = HueFractionToChannel(H, M1, M2);
        b = HueFractionToChannel(H - 1.0 / 3.0, M1, M2);
    }
    return RGB(r, g, b);
}

void HSLFromColor(TColor Color, int& Hue, int& Saturation, int& Luminance)
{
    HSLFromColor(Color, Hue, Saturation, Luminance, {HueRange, SaturationRange, LuminanceRange});
}

void HSLFromColor(TColor Color, int& Hue, int& Saturation, int& Luminance, THSLUnits Units)
{
    const double r = RedByte(Color) / 255.0;
    const double g = GreenByte(Color) / 255.0;
    const double b = BlueByte(Color) / 255.0;
    const double max = std::max({r, g, b});
    const double min = std::min({r, g, b});
    const double L = (max + min) / 2;
    double H = 0, S = 0;
    // Greys skip this block and keep hue and saturation 0; the divisions below need max and min to
    // differ.
    if (max != min) {
        const double d = max - min;
        S = L < 0.5 ? d / (max + min) : d / (2 - max - min);
        double h;
        // Counts in sixths of the circle from the dominant channel. Red wins ties, so yellow gives
        // 1 and magenta gives -1, which the wrap below turns into 5/6.
        if (r == max)
            h = (g - b) / d;
        else if (g == max)
            h = 2 + (b - r) / d;
        else
            h = 4 + (r - g) / d;
        H = h / 6;
        if (H < 0)
            H = H + 1;
    }
    // Rounding can reach the full unit: RGB 255, 0, 1 gives 359.76 of 360, hence hue 360 rather
    // than 0.
    Hue = static_cast<int>(Round(Units.Hue * H));
    Saturation = static_cast<int>(Round(Units.Saturation * S));
    Luminance = static_cast<int>(Round(Units.Luminance * L));
}

// The figure depends on the ranges of the moment: pure blue is 159 at the starting range of 239
// but 240 at 360.
int HueFromColor(TColor Color)
{
    int h, s, l;
    HSLFromColor(Color, h, s, l);
    return h;
}

int SaturationFromColor(TColor Color)
{
    int h, s, l;
    HSLFromColor(Color, h, s, l);
    return s;
}

int LuminanceFromColor(TColor Color)
{
    int h, s, l;
    HSLFromColor(Color, h, s, l);
    return l;
}

void ClampToRange(int& Value, int Low, int High)
{
    // Low is tested first, so if Low exceeds High the result is High.
    if (Value < Low)
        Value = Low;
    if (Value > High)
        Value = High;
}

std::uint32_t MakePixel32(std::uint8_t R, std::uint8_t G, std::uint8_t B)
{
    return std::uint32_t(B) | (std::uint32_t(G) << 8) | (std::uint32_t(R) << 16);
}

RGBTRIPLE TripleFromRangedHSV(int Hue, int Saturation, int Value)
{
    return RangedHSV(Hue, Saturation, Value);
}

std::uint32_t Pixel32FromRangedHSV(int Hue, int Saturation, int Value)
{
    const RGBTRIPLE t = RangedHSV(Hue, Saturation, Value);
    return MakePixel32(t.rgbtRed, t.rgbtGreen, t.rgbtBlue);
}

std::uint8_t TripleMaxChannel(const RGBTRIPLE& Triple)
{
    std::uint8_t m = Triple.rgbtRed;
    if (Triple.rgbtGreen > m)
        m = Triple.rgbtGreen;
    if (Triple.rgbtBlue > m)
        m = Triple.rgbtBlue;
    return m;
}

std::uint8_t TripleMinChannel(const RGBTRIPLE& Triple)
{
    std::uint8_t m = Triple.rgbtRed;
    if (Triple.rgbtGreen < m)
        m = Triple.rgbtGreen;
    if (Triple.rgbtBlue < m)
        m = Triple.rgbtBlue;
    return m;
}

void HSVFromTriple(const RGBTRIPLE& Triple, int& Hue, int& Saturation, int& Value)
{
    Value = TripleMaxChannel(Triple);
    const int min = TripleMinChannel(Triple);
    // Catches black as well as grey, so neither d nor Value is zero as a divisor below.
    if (Value == min) {
        Hue = 0;
        Saturation = 0;
        return;
    }
    const int d = Value - min;
    const int r = Triple.rgbtRed, g = Triple.rgbtGreen, b = Triple.rgbtBlue;
    Saturation = MulDiv(d, 255, Value);
    if (r == Value)
        Hue = MulDiv(60, g - b, d);
    else if (g == Value)
        Hue = MulDiv(60, b - r, d) + 120;
    else
        Hue = MulDiv(60, r - g, d) + 240;
    // Only the red branch goes negative, when blue exceeds green: 255, 0, 255 gives -60, stored as
    // 300.
    if (Hue < 0)
        Hue = Hue + 360;
}

} // namespace tw
