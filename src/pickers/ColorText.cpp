#include "pickers/ColorText.h"

#include "pickers/HTMLColors.h"

#include <QStringList>
#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace tw {

namespace {

constexpr TCopyFormatInfo Formats[] = {
    {TCopyFormat::HashHex, "#hex", "#RRGGBB"},      {TCopyFormat::Hex, "hex", "RRGGBB"},
    {TCopyFormat::Rgb, "rgb", "rgb(R, G, B)"},      {TCopyFormat::Hsl, "hsl", "hsl(H, S%, L%)"},
    {TCopyFormat::Oklch, "oklch", "oklch(L% C H)"}, {TCopyFormat::Hex0x, "0x", "0xRRGGBB"},
    {TCopyFormat::Decimal, "decimal", "Decimal"},
};

// p / q rounded half up, for p >= 0 and q > 0: exact, where a double could land either side of a half.
int RoundHalfUp(long long p, long long q) { return int((2 * p + q) / (2 * q)); }

// Fixed decimals with the trailing zeros (and a bare point) dropped; never "-0".
QString Trimmed(double value, int decimals)
{
    QString s = QString::number(value, 'f', decimals);
    if (s.contains(u'.')) {
        while (s.endsWith(u'0'))
            s.chop(1);
        if (s.endsWith(u'.'))
            s.chop(1);
    }
    return s == QStringLiteral("-0") ? QStringLiteral("0") : s;
}

QString HslText(TColor color)
{
    const int r = RedByte(color), g = GreenByte(color), b = BlueByte(color);
    const int max = std::max({r, g, b}), min = std::min({r, g, b}), d = max - min;
    int h = 0, s = 0;
    if (d > 0) {
        long long n;
        if (max == r)
            n = 60LL * (g - b) + (g < b ? 360LL * d : 0);
        else if (max == g)
            n = 60LL * (b - r) + 120LL * d;
        else
            n = 60LL * (r - g) + 240LL * d;
        h = RoundHalfUp(n, d) % 360;
        s = RoundHalfUp(100LL * d, 255 - std::abs(max + min - 255));
    }
    const int l = RoundHalfUp(100LL * (max + min), 510);
    return QStringLiteral("hsl(%1, %2%, %3%)").arg(h).arg(s).arg(l);
}

QString OklchText(TColor color)
{
    const TOklch c = OklchOf(color);
    // A grey's hue is noise of the arithmetic, not a hue.
    const bool grey = c.C < 0.00005;
    QString h = grey ? QStringLiteral("0") : Trimmed(c.H, 2);
    if (h == QStringLiteral("360"))
        h = QStringLiteral("0");
    return QStringLiteral("oklch(%1% %2 %3)").arg(Trimmed(c.L * 100, 2), Trimmed(c.C, 4), h);
}

// ---- reading ----

enum class TUnit { None, Percent, Deg, Rad, Grad, Turn };

struct TValue {
    double Number = 0;
    TUnit Unit = TUnit::None;
};

bool IsAngle(TUnit u)
{
    return u == TUnit::None || u == TUnit::Deg || u == TUnit::Rad || u == TUnit::Grad || u == TUnit::Turn;
}

// A CSS number with an optional unit, or "none" (which counts as 0).
std::optional<TValue> ParseValue(const QString& s)
{
    if (s == QStringLiteral("none"))
        return TValue{};
    qsizetype i = 0;
    const qsizetype n = s.size();
    auto digits = [&] {
        const qsizetype from = i;
        while (i < n && s[i].isDigit() && s[i].unicode() < 128)
            ++i;
        return i - from;
    };
    if (i < n && (s[i] == u'+' || s[i] == u'-'))
        ++i;
    qsizetype count = digits();
    if (i < n && s[i] == u'.') {
        ++i;
        count += digits();
    }
    if (count == 0)
        return std::nullopt;
    if (i + 1 < n && (s[i] == u'e') &&
        (s[i + 1].isDigit() || ((s[i + 1] == u'+' || s[i + 1] == u'-') && i + 2 < n && s[i + 2].isDigit()))) {
        i += 2;
        digits();
    }
    bool ok = false;
    TValue v;
    v.Number = s.left(i).toDouble(&ok);
    if (!ok || !std::isfinite(v.Number))
        return std::nullopt;
    const QString unit = s.mid(i);
    if (unit.isEmpty())
        v.Unit = TUnit::None;
    else if (unit == QStringLiteral("%"))
        v.Unit = TUnit::Percent;
    else if (unit == QStringLiteral("deg"))
        v.Unit = TUnit::Deg;
    else if (unit == QStringLiteral("rad"))
        v.Unit = TUnit::Rad;
    else if (unit == QStringLiteral("grad"))
        v.Unit = TUnit::Grad;
    else if (unit == QStringLiteral("turn"))
        v.Unit = TUnit::Turn;
    else
        return std::nullopt;
    return v;
}

// The three components of a colour function and whether the alpha (read, then dropped) was valid.
std::optional<std::array<TValue, 3>> ParseArguments(const QString& inner)
{
    QStringList parts;
    if (inner.contains(u',')) {
        parts = inner.split(u',');
        for (QString& p : parts) {
            p = p.trimmed();
            if (p.isEmpty() || p.contains(u' ') || p.contains(u'/'))
                return std::nullopt;
        }
        if (parts.size() == 4)
            parts.insert(3, QStringLiteral("/"));
    } else {
        QString spaced = inner;
        spaced.replace(u'/', QStringLiteral(" / "));
        parts = spaced.simplified().split(u' ', Qt::SkipEmptyParts);
    }
    if (!(parts.size() == 3 || (parts.size() == 5 && parts[3] == QStringLiteral("/"))))
        return std::nullopt;
    std::array<TValue, 3> values;
    for (int i = 0; i < 3; ++i) {
        const auto v = ParseValue(parts[i]);
        if (!v)
            return std::nullopt;
        values[size_t(i)] = *v;
    }
    if (parts.size() == 5) {
        const auto alpha = ParseValue(parts[4]);
        if (!alpha || (alpha->Unit != TUnit::None && alpha->Unit != TUnit::Percent))
            return std::nullopt;
    }
    return values;
}

// None when a huge angle in radians or turns overflows on the way to degrees: an infinite hue is no hue.
std::optional<double> Degrees(const TValue& v)
{
    double d = v.Number;
    switch (v.Unit) {
    case TUnit::Rad: d = v.Number * 180 / std::numbers::pi; break;
    case TUnit::Grad: d = v.Number * 0.9; break;
    case TUnit::Turn: d = v.Number * 360; break;
    default: break;
    }
    return std::isfinite(d) ? std::optional(d) : std::nullopt;
}

std::optional<TColor> FromRgb(const std::array<TValue, 3>& v)
{
    std::uint8_t c[3];
    for (int i = 0; i < 3; ++i) {
        std::optional<std::uint8_t> channel;
        if (v[size_t(i)].Unit == TUnit::None)
            channel = ChannelFrom255(v[size_t(i)].Number);
        else if (v[size_t(i)].Unit == TUnit::Percent)
            channel = ChannelFromUnit(v[size_t(i)].Number / 100);
        if (!channel)
            return std::nullopt;
        c[i] = *channel;
    }
    return RGB(c[0], c[1], c[2]);
}

std::optional<TColor> FromHsl(const std::array<TValue, 3>& v)
{
    if (!IsAngle(v[0].Unit))
        return std::nullopt;
    for (size_t i : {1, 2})
        if (v[i].Unit != TUnit::Percent && v[i].Unit != TUnit::None)
            return std::nullopt;
    const auto degrees = Degrees(v[0]);
    if (!degrees)
        return std::nullopt;
    double h = std::fmod(*degrees, 360);
    if (h < 0)
        h += 360;
    const double s = std::clamp(v[1].Number, 0.0, 100.0) / 100, l = std::clamp(v[2].Number, 0.0, 100.0) / 100;
    const double a = s * std::min(l, 1 - l);
    auto f = [&](double n) {
        const double k = std::fmod(n + h / 30, 12);
        return l - a * std::max(-1.0, std::min({k - 3, 9 - k, 1.0}));
    };
    return ColorFromUnits({f(0), f(8), f(4)});
}

std::optional<TColor> FromOklch(const std::array<TValue, 3>& v)
{
    if (!IsAngle(v[2].Unit))
        return std::nullopt;
    double l = v[0].Number, c = v[1].Number;
    if (v[0].Unit == TUnit::Percent)
        l /= 100;
    else if (v[0].Unit != TUnit::None)
        return std::nullopt;
    if (v[1].Unit == TUnit::Percent)
        c = c / 100 * 0.4; // 100% is 0.4
    else if (v[1].Unit != TUnit::None)
        return std::nullopt;
    const auto h = Degrees(v[2]);
    if (!h)
        return std::nullopt;
    return ColorFromOklch(l, c, *h);
}

bool IsHexDigits(const QString& s)
{
    return std::all_of(s.begin(), s.end(),
                       [](QChar ch) { return (ch >= u'0' && ch <= u'9') || (ch >= u'a' && ch <= u'f'); });
}

TColor FromRrggbb(std::uint32_t v)
{
    return RGB(std::uint8_t(v >> 16), std::uint8_t(v >> 8), std::uint8_t(v));
}

std::optional<TColor> FromHexDigits(const QString& digits)
{
    if (!IsHexDigits(digits))
        return std::nullopt;
    const std::uint32_t v = digits.toUInt(nullptr, 16);
    switch (digits.size()) {
    case 3:
    case 4: {
        // #RGB(A): each digit doubled.
        const std::uint32_t top = digits.size() == 4 ? v >> 4 : v;
        const std::uint32_t r = (top >> 8) & 0xF, g = (top >> 4) & 0xF, b = top & 0xF;
        return RGB(std::uint8_t(r * 17), std::uint8_t(g * 17), std::uint8_t(b * 17));
    }
    case 6: return FromRrggbb(v);
    case 8: return FromRrggbb(v >> 8);
    default: return std::nullopt;
    }
}

} // namespace

std::span<const TCopyFormatInfo> CopyFormats() { return Formats; }

const TCopyFormatInfo& CopyFormatInfo(TCopyFormat format)
{
    return *std::find_if(std::begin(Formats), std::end(Formats),
                         [&](const TCopyFormatInfo& f) { return f.Format == format; });
}

std::optional<TCopyFormat> CopyFormatFromKey(const QString& key)
{
    for (const TCopyFormatInfo& f : Formats)
        if (key.compare(QLatin1String(f.Key), Qt::CaseInsensitive) == 0)
            return f.Format;
    return std::nullopt;
}

QString ColorToCopyText(TColor color, TCopyFormat format)
{
    color &= 0xFFFFFF;
    switch (format) {
    case TCopyFormat::HashHex: return QStringLiteral("#") + ColorToHexText(color);
    case TCopyFormat::Hex: return ColorToHexText(color);
    case TCopyFormat::Rgb:
        return QStringLiteral("rgb(%1, %2, %3)")
            .arg(RedByte(color))
            .arg(GreenByte(color))
            .arg(BlueByte(color));
    case TCopyFormat::Hsl: return HslText(color);
    case TCopyFormat::Oklch: return OklchText(color);
    case TCopyFormat::Hex0x: return QStringLiteral("0x") + ColorToHexText(color);
    case TCopyFormat::Decimal: return QString::number(color);
    }
    return QString();
}

std::span<const TCssNamedColor> CssNamedColors() { return CssColorNames(); }

QString CssNameOf(TColor color)
{
    const std::uint32_t rrggbb =
        (std::uint32_t(RedByte(color)) << 16) | (std::uint32_t(GreenByte(color)) << 8) | BlueByte(color);
    for (const TCssNamedColor& c : CssColorNames())
        if (c.RRGGBB == rrggbb)
            return QLatin1String(c.Name);
    return QString();
}

QString SwatchNameOf(TColor color)
{
    const QString name = CssNameOf(color);
    return name.isEmpty() ? ColorToHexText(color) : name;
}

std::optional<TColor> ColorFromText(const QString& text)
{
    const QString s = text.trimmed().toLower();
    if (s.isEmpty())
        return std::nullopt;
    if (s.startsWith(u'#'))
        return FromHexDigits(s.mid(1));
    if (s.startsWith(QStringLiteral("0x"))) {
        if (s.size() == 8 && IsHexDigits(s.mid(2)))
            return FromRrggbb(s.mid(2).toUInt(nullptr, 16));
        return std::nullopt;
    }
    if (s.size() == 6 && IsHexDigits(s))
        return FromRrggbb(s.toUInt(nullptr, 16));
    if (s.size() <= 8 && std::all_of(s.begin(), s.end(), [](QChar ch) { return ch >= u'0' && ch <= u'9'; })) {
        const std::uint32_t v = s.toUInt();
        return v <= 0xFFFFFF ? std::optional<TColor>(v) : std::nullopt;
    }
    const qsizetype open = s.indexOf(u'(');
    if (open > 0 && s.endsWith(u')')) {
        const QString name = s.left(open);
        const auto args = ParseArguments(s.mid(open + 1, s.size() - open - 2));
        if (!args)
            return std::nullopt;
        if (name == QStringLiteral("rgb") || name == QStringLiteral("rgba"))
            return FromRgb(*args);
        if (name == QStringLiteral("hsl") || name == QStringLiteral("hsla"))
            return FromHsl(*args);
        if (name == QStringLiteral("oklch"))
            return FromOklch(*args);
        return std::nullopt;
    }
    for (const TCssNamedColor& c : CssColorNames())
        if (s == QLatin1String(c.Name))
            return FromRrggbb(c.RRGGBB);
    return std::nullopt;
}

} // namespace tw
