/*
 * Takes 0..255 channels apart into HSV with floating point and builds them again with 64-bit
 * integers, against fixed ranges. The two directions meet at hue 360, which the analysis can
 * return and the synthesis accepts as 0.
 */
#include "pickers/RGBHSVUtils.h"

#include "toolkit/Numbers.h"

#include <algorithm>
#include <cstdint>

namespace tw {

namespace {

// 60 x 255: one hue sector times full saturation.
constexpr std::int64_t HSVDivisor = 15300;

std::uint8_t LowByte(std::int64_t v) { return static_cast<std::uint8_t>(v); }

} // namespace

void HSVFromRGB(int R, int G, int B, int& Hue, int& Saturation, int& Value)
{
    Value = std::max({R, G, B});
    const int min = std::min({R, G, B});
    const int d = Value - min;
    const double s = Value == 0 ? 0.0 : double(d) / Value;
    double hue = 0;
    // Zero saturation means black or grey: d is 0 there, so the hue stays 0 and nothing is
    // divided.
    if (s != 0) {
        if (R == Value)
            hue = double(G - B) * 60 / d;
        else if (G == Value)
            hue = double(B - R) * 60 / d + 120;
        else if (B == Value)
            hue = double(R - G) * 60 / d + 240;
        if (hue < 0)
            hue = hue + 360;
    }
    // A hue just below the full circle rounds up: 255, 0, 1 gives 359.76 and so 360.
    Hue = static_cast<int>(Round(hue));
    Saturation = static_cast<int>(Round(s * 255));
}

RGBTRIPLE TripleFromHSV(int Hue, int Saturation, int Value)
{
    if (Saturation == 0)
        return MakeTriple(LowByte(Value), LowByte(Value), LowByte(Value));
    if (Hue == 360)
        Hue = 0;
    // 64-bit products: nothing here is clamped, and an overflow must not be undefined.
    const std::int64_t f = Hue % 60;
    // Hue 90 is sector 1 with f 30; hue 361 would be sector 6, which comes out black.
    const int sector = Hue / 60;
    const std::int64_t v = Value;
    const std::int64_t VS = v * Saturation;
    const std::int64_t p = v - VS / 255;
    const std::int64_t q = v - (VS * f) / HSVDivisor;
    const std::int64_t t = v - (VS * (60 - f)) / HSVDivisor;
    return TripleOfHueSector(sector, v, p, q, t);
}

TColor ColorFromHSV(int Hue, int Saturation, int Value)
{
    return ColorFromTriple(TripleFromHSV(Hue, Saturation, Value));
}

} // namespace tw
