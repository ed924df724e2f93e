#include "toolkit/ColorMath.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tw {

double SrgbToLinear(double encoded)
{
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
    return ChannelFrom255(std::clamp(unit, 0.0, 1.0) * 255);
}

TRgbF UnitsOf(TColor color)
{
    return {RedByte(color) / 255.0, GreenByte(color) / 255.0, BlueByte(color) / 255.0};
}

TLinearRgb LinearOf(TColor color) { return ToLinear(UnitsOf(color)); }

std::optional<TColor> ColorFromUnits(const TRgbF& c)
{
    const auto r = ChannelFromUnit(c.R), g = ChannelFromUnit(c.G), b = ChannelFromUnit(c.B);
    if (!r || !g || !b)
        return std::nullopt;
    return RGB(*r, *g, *b);
}

std::optional<TColor> ColorFromLinear(const TLinearRgb& c) { return ColorFromUnits(FromLinear(c)); }

TOklab OklabFromLinear(const TLinearRgb& c)
{
    const double l = std::cbrt(0.4122214708 * c.R + 0.5363325363 * c.G + 0.0514459929 * c.B);
    const double m = std::cbrt(0.2119034982 * c.R + 0.6806995451 * c.G + 0.1073969566 * c.B);
    const double s = std::cbrt(0.0883024619 * c.R + 0.2817188376 * c.G + 0.6299787005 * c.B);
    return {0.2104542553 * l + 0.7936177850 * m - 0.0040720468 * s,
            1.9779984951 * l - 2.4285922050 * m + 0.4505937099 * s,
            0.0259040371 * l + 0.7827717662 * m - 0.8086757660 * s};
}

TLinearRgb LinearFromOklab(const TOklab& c)
{
    const double l1 = c.L + 0.3963377774 * c.A + 0.2158037573 * c.B;
    const double m1 = c.L - 0.1055613458 * c.A - 0.0638541728 * c.B;
    const double s1 = c.L - 0.0894841775 * c.A - 1.2914855480 * c.B;
    const double l = l1 * l1 * l1, m = m1 * m1 * m1, s = s1 * s1 * s1;
    return {4.0767416621 * l - 3.3077115913 * m + 0.2309699292 * s,
            -1.2684380046 * l + 2.6097574011 * m - 0.3413193965 * s,
            -0.0041960863 * l - 0.7034186147 * m + 1.7076147010 * s};
}

TOklch OklchOf(TColor color)
{
    const TOklab lab = OklabFromLinear(LinearOf(color));
    double h = std::atan2(lab.B, lab.A) * 180 / std::numbers::pi;
    if (h < 0)
        h += 360;
    return {lab.L, std::hypot(lab.A, lab.B), h};
}

std::optional<TColor> ColorFromOklch(double L, double C, double H)
{
    L = std::clamp(L, 0.0, 1.0);
    C = std::max(C, 0.0);
    const double rad = H * std::numbers::pi / 180;
    return ColorFromLinear(LinearFromOklab({L, C * std::cos(rad), C * std::sin(rad)}));
}

TLinearRgb LinearFromLabD50(double L, double a, double b)
{
    constexpr double kappa = 24389.0 / 27, epsilon = 216.0 / 24389;
    const double fy = (L + 16) / 116, fx = fy + a / 500, fz = fy - b / 200;
    const double xr = fx * fx * fx > epsilon ? fx * fx * fx : (116 * fx - 16) / kappa;
    const double yr = L > kappa * epsilon ? fy * fy * fy : L / kappa;
    const double zr = fz * fz * fz > epsilon ? fz * fz * fz : (116 * fz - 16) / kappa;
    const double X50 = xr * (0.3457 / 0.3585), Y50 = yr, Z50 = zr * ((1 - 0.3457 - 0.3585) / 0.3585);
    const double X = 0.955473421488075 * X50 - 0.02309845494876471 * Y50 + 0.06325924320057072 * Z50;
    const double Y = -0.0283697093338637 * X50 + 1.0099953980813041 * Y50 + 0.021041441191917323 * Z50;
    const double Z = 0.012314014864481998 * X50 - 0.020507649298898964 * Y50 + 1.330365926242124 * Z50;
    return {3.2409699419045226 * X - 1.537383177570094 * Y - 0.4986107602930034 * Z,
            -0.9692436362808796 * X + 1.8759675015077202 * Y + 0.04155505740717559 * Z,
            0.05563007969699366 * X - 0.20397695888897652 * Y + 1.0569715142428786 * Z};
}

} // namespace tw
