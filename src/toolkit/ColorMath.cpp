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

// ---- CSS Color 4: its predefined spaces, OKLab through XYZ, and gamut mapping into sRGB ----
#include <array>

namespace tw {

namespace {

using TMatrix = std::array<std::array<double, 3>, 3>;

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
constexpr TMatrix XyzToLinearSrgb{{{12831.0 / 3959, -329.0 / 214, -1974.0 / 3959},
                                   {-851781.0 / 878810, 1648619.0 / 878810, 36519.0 / 878810},
                                   {705.0 / 12673, -2585.0 / 12673, 705.0 / 667}}};
constexpr TMatrix LinearP3ToXyz{{{608311.0 / 1250200, 189793.0 / 714400, 198249.0 / 1000160},
                                 {35783.0 / 156275, 247089.0 / 357200, 198249.0 / 2500400},
                                 {0, 32229.0 / 714400, 5220557.0 / 5000800}}};
constexpr TMatrix LinearA98ToXyz{{{573536.0 / 994567, 263643.0 / 1420810, 187206.0 / 994567},
                                  {591459.0 / 1989134, 6239551.0 / 9945670, 374412.0 / 4972835},
                                  {53769.0 / 1989134, 351524.0 / 4972835, 4929758.0 / 4972835}}};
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
    return v < 0 ? -curve(-v) : curve(v);
}

double A98ToLinear(double v)
{
    return Mirrored(v, [](double a) { return std::pow(a, 563.0 / 256); });
}
double ProPhotoToLinear(double v)
{
    return Mirrored(v, [](double a) { return a <= 16.0 / 512 ? a / 16 : std::pow(a, 1.8); });
}
// Rec. 2020 as the current drafts read it: the 2.4 power of its reference display.
double Rec2020ToLinear(double v)
{
    return Mirrored(v, [](double a) { return std::pow(a, 2.4); });
}

} // namespace

double CssSrgbToLinear(double encoded)
{
    return Mirrored(encoded, [](double a) { return a <= 0.04045 ? a / 12.92 : std::pow((a + 0.055) / 1.055, 2.4); });
}

double CssSrgbFromLinear(double linear)
{
    return Mirrored(linear,
                    [](double a) { return a <= 0.0031308 ? 12.92 * a : 1.055 * std::pow(a, 1 / 2.4) - 0.055; });
}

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
    constexpr double kappa = 24389.0 / 27, epsilon = 216.0 / 24389;
    const double fy = (L + 16) / 116, fx = fy + a / 500, fz = fy - b / 200;
    const double xr = fx * fx * fx > epsilon ? fx * fx * fx : (116 * fx - 16) / kappa;
    const double yr = L > kappa * epsilon ? fy * fy * fy : L / kappa;
    const double zr = fz * fz * fz > epsilon ? fz * fz * fz : (116 * fz - 16) / kappa;
    return {xr * (0.3457 / 0.3585), yr, zr * ((1 - 0.3457 - 0.3585) / 0.3585)};
}

TOklab OklabFromXyzD65(const TXyz& c)
{
    const TXyz lms = Apply(XyzToLms, c);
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
    double h = std::atan2(c.B, c.A) * 180 / std::numbers::pi;
    if (h < 0)
        h += 360;
    return {c.L, std::hypot(c.A, c.B), h};
}

TOklab OklabFromOklch(const TOklch& c)
{
    const double rad = c.H * std::numbers::pi / 180;
    return {c.L, c.C * std::cos(rad), c.C * std::sin(rad)};
}

TOklch CssOklchOf(TColor color)
{
    const TRgbF u = UnitsOf(color);
    return OklchFromOklab(OklabFromXyzD65(XyzD65FromCssRgb(TCssRgbSpace::Srgb, u.R, u.G, u.B)));
}

namespace {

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

double DeltaEOk(const TRgbF& srgb, const TOklch& to)
{
    const TOklab a = OklabFromXyzD65(XyzD65FromCssRgb(TCssRgbSpace::Srgb, srgb.R, srgb.G, srgb.B));
    const TOklab b = OklabFromOklch(to);
    return std::sqrt((a.L - b.L) * (a.L - b.L) + (a.A - b.A) * (a.A - b.A) + (a.B - b.B) * (a.B - b.B));
}

} // namespace

TGamutMapped MapIntoSrgb(const TXyz& xyzD65)
{
    const TLinearRgb lin = LinearSrgbFromXyzD65(xyzD65);
    const TRgbF origin{CssSrgbFromLinear(lin.R), CssSrgbFromLinear(lin.G), CssSrgbFromLinear(lin.B)};
    if (InSrgb(origin))
        return {Clip(origin), false};
    TOklch current = OklchFromOklab(OklabFromXyzD65(xyzD65));
    if (current.L >= 1)
        return {{1, 1, 1}, true};
    if (current.L <= 0)
        return {{0, 0, 0}, true};
    constexpr double jnd = 0.02, epsilon = 0.0001;
    TRgbF clipped = Clip(SrgbFromOklch(current));
    if (DeltaEOk(clipped, current) < jnd)
        return {clipped, true};
    double min = 0, max = current.C;
    bool minInGamut = true;
    while (max - min > epsilon) {
        const double chroma = (min + max) / 2;
        current.C = chroma;
        const TRgbF candidate = SrgbFromOklch(current);
        if (minInGamut && InSrgb(candidate)) {
            min = chroma;
            continue;
        }
        clipped = Clip(candidate);
        const double e = DeltaEOk(clipped, current);
        if (e < jnd) {
            if (jnd - e < epsilon)
                return {clipped, true};
            minInGamut = false;
            min = chroma;
        } else {
            max = chroma;
        }
    }
    return {clipped, true};
}

} // namespace tw
