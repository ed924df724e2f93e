/*
 * Writes a colour as text in several copy formats and reads pasted text back into a colour.
 * ReadColorText lowers the text, tries the plain forms in a fixed order and hands text with a
 * parenthesis to FromFunction. There Tokenize splits it, ParseArgs gathers three components and an
 * alpha through TArgParser, and one converter per colour function yields sRGB channels or D65 XYZ,
 * which are mapped into sRGB where needed. A reading with neither colour nor refusal means the
 * text was not understood. TColor keeps red in its lowest byte, so RRGGBB numbers are reordered on
 * the way in and out.
 */
#include "pickers/ColorText.h"

#include "pickers/HTMLColors.h"

#include <QStringList>
#include <vector>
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
    {TCopyFormat::Decimal, "decimal", "Decimal value, blue byte first (red is 255)"},
};

// p / q rounded half up, for p >= 0 and q > 0: exact, where a double could land either side of a half.
int RoundHalfUp(long long p, long long q) { return int((2 * p + q) / (2 * q)); }

// Fixed decimals with the trailing zeros (and a bare point) dropped; never "-0".
QString Trimmed(double value, int decimals)
{
    QString s = QString::number(value, 'f', decimals);
    // Without a point the zeros are significant: "100" has to stay "100", while "50.00" becomes
    // "50".
    if (s.contains(u'.')) {
        while (s.endsWith(u'0'))
            s.chop(1);
        if (s.endsWith(u'.'))
            s.chop(1);
    }
    return s == QStringLiteral("-0") ? QStringLiteral("0") : s;
}

// Works in whole numbers up to the final rounding. For 255, 128, 0 the spread d is 255, n is 60 *
// 128 = 7680 and 7680 / 255 rounds to 30, giving hsl(30, 100%, 50%).
QString HslText(TColor color)
{
    const int r = RedByte(color), g = GreenByte(color), b = BlueByte(color);
    const int max = std::max({r, g, b}), min = std::min({r, g, b}), d = max - min;
    int h = 0, s = 0;
    if (d > 0) {
        long long n;
        // A red with more blue than green would give a negative n, which RoundHalfUp does not
        // take, so a full turn is added.
        if (max == r)
            n = 60LL * (g - b) + (g < b ? 360LL * d : 0);
        else if (max == g)
            n = 60LL * (b - r) + 120LL * d;
        else
            n = 60LL * (r - g) + 240LL * d;
        // The remainder catches a hue that rounds up to a full turn: 255, 0, 1 gives 91740 / 255 =
        // 359.76, which becomes 360 and then 0.
        h = RoundHalfUp(n, d) % 360;
        // The divisor is 0 only for black and for white, and d > 0 has ruled both out.
        s = RoundHalfUp(100LL * d, 255 - std::abs(max + min - 255));
    }
    const int l = RoundHalfUp(100LL * (max + min), 510);
    return QStringLiteral("hsl(%1, %2%, %3%)").arg(h).arg(s).arg(l);
}

// The fewest decimals that bring every 8-bit colour back through a CSS Color 4 parser: L in percent with
// two, C with five, H with two. One fewer loses colours: 57,510 in every seventh for L, 1,435 there for C,
// 504,016 of all for H.
constexpr int OklchLDecimals = 2, OklchCDecimals = 5, OklchHDecimals = 2;

QString OklchText(TColor color)
{
    const TOklch c = CssOklchOf(color);
    // The grey test below looks at the printed chroma, so a chroma too small to survive five
    // decimals also drops its hue.
    const QString chroma = Trimmed(c.C, OklchCDecimals);
    // A grey's hue is noise of the arithmetic, not a hue.
    QString h = chroma == u"0" ? QStringLiteral("0") : Trimmed(c.H, OklchHDecimals);
    // A hue such as 359.996 prints as 360 after rounding and is written as 0, the same angle.
    if (h == u"360")
        h = QStringLiteral("0");
    return QStringLiteral("oklch(%1% %2 %3)").arg(Trimmed(c.L * 100, OklchLDecimals), chroma, h);
}

// ---- reading ----

struct TToken {
    enum class TKind { Number, Ident, Function, Open, Close, Comma, Slash, Delim, End };
    TKind Kind = TKind::End;
    double Number = 0;
    QString Text; // a number's unit, an ident's or a function's name, a delimiter
};

// Only lower-case letters count, which is why the text must be lowered before it is tokenized.
bool IsNameStart(QChar c) { return (c >= u'a' && c <= u'z') || c == u'_'; }
bool IsNameChar(QChar c) { return IsNameStart(c) || (c >= u'0' && c <= u'9') || c == u'-'; }
bool IsDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// The text (lower case, trimmed) as CSS tokens, whitespace dropped; none where a token is malformed.
std::optional<std::vector<TToken>> Tokenize(const QString& s)
{
    std::vector<TToken> tokens;
    const qsizetype n = s.size();
    qsizetype i = 0;
    // Past the end this gives a null character, which fits none of the character classes, so the
    // look-ahead below needs no bounds checks.
    auto at = [&](qsizetype k) { return k < n ? s[k] : QChar(); };
    while (i < n) {
        const QChar c = s[i];
        if (c.isSpace()) {
            ++i;
            continue;
        }
        // A sign belongs to the number when a digit, or a point and a digit, follows directly. So
        // "1 - 2" is a number, an operator and a number, while "1 -2" and "1-2" are two numbers
        // with no operator between them.
        const bool signedNumber = (c == u'+' || c == u'-') &&
                                  (IsDigit(at(i + 1)) || (at(i + 1) == u'.' && IsDigit(at(i + 2))));
        if (IsDigit(c) || (c == u'.' && IsDigit(at(i + 1))) || signedNumber) {
            const qsizetype from = i;
            if (signedNumber)
                ++i;
            while (IsDigit(at(i)))
                ++i;
            // A point counts only with a digit after it; in "1." it is left over and fails as an
            // unknown character.
            if (at(i) == u'.' && IsDigit(at(i + 1))) {
                ++i;
                while (IsDigit(at(i)))
                    ++i;
            }
            // The e is an exponent only if digits follow, with or without a sign; otherwise it
            // starts a unit, as in "1em". The jump of two passes the e and the sign or first
            // digit.
            if (at(i) == u'e' && (IsDigit(at(i + 1)) || ((at(i + 1) == u'+' || at(i + 1) == u'-') && IsDigit(at(i + 2))))) {
                i += 2;
                while (IsDigit(at(i)))
                    ++i;
            }
            TToken t;
            t.Kind = TToken::TKind::Number;
            bool ok = false;
            t.Number = s.mid(from, i - from).toDouble(&ok);
            if (!ok || !std::isfinite(t.Number))
                return std::nullopt;
            if (at(i) == u'%') {
                t.Text = QStringLiteral("%");
                ++i;
            } else if (IsNameStart(at(i))) {
                const qsizetype unit = i;
                // Any name is accepted as a unit here; AngleDegrees later turns down those that
                // are not angles, such as "px".
                while (IsNameChar(at(i)))
                    ++i;
                t.Text = s.mid(unit, i - unit);
            }
            tokens.push_back(t);
            continue;
        }
        if (IsNameStart(c) || (c == u'-' && IsNameStart(at(i + 1)))) {
            const qsizetype from = i;
            ++i;
            while (IsNameChar(at(i)))
                ++i;
            TToken t;
            // The parenthesis must touch the name, so "rgb (1 2 3)" starts with an ident and is
            // not read as a function. It is swallowed with the name, and no Open token follows.
            t.Kind = at(i) == u'(' ? TToken::TKind::Function : TToken::TKind::Ident;
            t.Text = s.mid(from, i - from);
            if (t.Kind == TToken::TKind::Function)
                ++i;
            tokens.push_back(t);
            continue;
        }
        TToken t;
        switch (c.unicode()) {
        case '(': t.Kind = TToken::TKind::Open; break;
        case ')': t.Kind = TToken::TKind::Close; break;
        case ',': t.Kind = TToken::TKind::Comma; break;
        case '/': t.Kind = TToken::TKind::Slash; break;
        case '+':
        case '-':
        case '*':
            t.Kind = TToken::TKind::Delim;
            t.Text = c;
            break;
        default: return std::nullopt;
        }
        tokens.push_back(t);
        ++i;
    }
    // The closing End token keeps the list from ever being empty and gives the parser a place to
    // stop.
    tokens.push_back(TToken{});
    return tokens;
}

// A component: a number, a percentage, an angle in degrees, or "none".
struct TComp {
    // None stays apart from a number 0 because the comma syntax has to reject it, although Scalar
    // and Hue both read it as 0.
    enum class TKind { Number, Percent, Angle, None };
    TKind Kind = TKind::Number;
    double Value = 0;
};

// Turns an angle into degrees: 0.5turn is 180 and 100grad is 90. An unknown unit gives nothing,
// which makes the component fail.
std::optional<double> AngleDegrees(double v, const QString& unit)
{
    double d;
    if (unit == u"deg")
        d = v;
    else if (unit == u"rad")
        d = v * 180 / std::numbers::pi;
    else if (unit == u"grad")
        d = v * 0.9;
    else if (unit == u"turn")
        d = v * 360;
    else
        return std::nullopt;
    // A huge angle in radians or turns overflows on the way to degrees: an infinite hue is no hue.
    return std::isfinite(d) ? std::optional(d) : std::nullopt;
}

// Reads the tokens from left to right without going back: a failed step gives up the whole parse.
// Inside calc(), Sum calls Product and Product calls Term, which makes * and / bind tighter than +
// and -. The token list must end with End.
class TArgParser {
public:
    explicit TArgParser(std::vector<TToken> tokens) : FTokens(std::move(tokens)) {}

    const TToken& Peek() const { return FTokens[FAt]; }
    bool Take(TToken::TKind kind)
    {
        if (Peek().Kind != kind)
            return false;
        // End must not be asked for here, since taking it would step past the last token;
        // ParseArgs checks for it with Peek.
        ++FAt;
        return true;
    }
    // At the End token the position stays put, so reading on after the text has run out keeps
    // returning End.
    const TToken& Next() { return FTokens[FAt < FTokens.size() - 1 ? FAt++ : FAt]; }

    std::optional<TComp> Component()
    {
        const TToken& t = Next();
        switch (t.Kind) {
        case TToken::TKind::Number: return FromNumber(t);
        case TToken::TKind::Ident:
            if (t.Text == u"none")
                return TComp{TComp::TKind::None, 0};
            return std::nullopt;
        case TToken::TKind::Function:
            if (t.Text == u"calc") {
                auto v = Sum(0);
                // The closing parenthesis of calc() is required, unlike that of the colour
                // function around it. Infinity is checked on the final value alone: 1 / 0 fails,
                // but 1 / (1 / 0) comes to 0 and passes.
                if (!v || !Take(TToken::TKind::Close) || !std::isfinite(v->Value))
                    return std::nullopt;
                return v;
            }
            return std::nullopt;
        default: return std::nullopt;
        }
    }

private:
    static std::optional<TComp> FromNumber(const TToken& t)
    {
        if (t.Text.isEmpty())
            return TComp{TComp::TKind::Number, t.Number};
        if (t.Text == u"%")
            return TComp{TComp::TKind::Percent, t.Number};
        if (const auto d = AngleDegrees(t.Number, t.Text))
            return TComp{TComp::TKind::Angle, *d};
        return std::nullopt;
    }

    // calc(): sums of products of numbers, percentages and angles, in parentheses or nested calc() too.
    static constexpr int MaxDepth = 32;

    std::optional<TComp> Sum(int depth)
    {
        auto left = Product(depth);
        // Looping here groups from the left, so 10 - 3 - 2 is 5.
        while (left && Peek().Kind == TToken::TKind::Delim && (Peek().Text == u"+" || Peek().Text == u"-")) {
            const bool minus = Next().Text == u"-";
            const auto right = Product(depth);
            // Both sides must be of one kind: 50% + 10 fails. Angles are already in degrees, so
            // 90deg + 0.25turn gives 180.
            if (!right || right->Kind != left->Kind)
                return std::nullopt;
            left->Value += minus ? -right->Value : right->Value;
        }
        return left;
    }

    std::optional<TComp> Product(int depth)
    {
        auto left = Term(depth);
        while (left && ((Peek().Kind == TToken::TKind::Delim && Peek().Text == u"*") ||
                        Peek().Kind == TToken::TKind::Slash)) {
            // A slash is division in here; the one before the alpha is met only after calc() has
            // closed.
            const bool divide = Next().Kind == TToken::TKind::Slash;
            const auto right = Term(depth);
            if (!right)
                return std::nullopt;
            if (divide) {
                // Dividing by a percentage or an angle has no meaning as a component, so the
                // divisor must be a plain number.
                if (right->Kind != TComp::TKind::Number)
                    return std::nullopt;
                left->Value /= right->Value;
            } else if (left->Kind == TComp::TKind::Number) {
                // The product takes the kind of the side that is not a plain number: 2 * 30% and
                // 30% * 2 are both 60%. Two sides that both carry a unit or a percent sign are
                // refused.
                left = TComp{right->Kind, left->Value * right->Value};
            } else if (right->Kind == TComp::TKind::Number) {
                left->Value *= right->Value;
            } else {
                return std::nullopt;
            }
        }
        return left;
    }

    std::optional<TComp> Term(int depth)
    {
        // Limits the recursion, so a long run of pasted parentheses cannot exhaust the stack: 32
        // levels inside the outer calc() are read, a 33rd fails.
        if (depth > MaxDepth)
            return std::nullopt;
        const TToken& t = Next();
        switch (t.Kind) {
        case TToken::TKind::Number: return FromNumber(t);
        case TToken::TKind::Ident:
            // The constants are known only inside calc(), while "none" is known only outside it.
            if (t.Text == u"pi")
                return TComp{TComp::TKind::Number, std::numbers::pi};
            if (t.Text == u"e")
                return TComp{TComp::TKind::Number, std::numbers::e};
            return std::nullopt;
        case TToken::TKind::Open:
        case TToken::TKind::Function: {
            if (t.Kind == TToken::TKind::Function && t.Text != u"calc")
                return std::nullopt;
            auto v = Sum(depth + 1);
            if (!v || !Take(TToken::TKind::Close))
                return std::nullopt;
            return v;
        }
        default: return std::nullopt;
        }
    }

    std::vector<TToken> FTokens;
    // Index of the next token to read; it must stay within FTokens, because Peek does not check
    // it.
    std::size_t FAt = 0;
};

// What a colour function's arguments hold.
struct TArgs {
    QString Space; // color()'s
    std::array<TComp, 3> C;
    std::optional<TComp> Alpha;
    bool Legacy = false; // separated by commas
};

// Reads the arguments after the function's name up to the end of the text. The range and kind of
// each component are left to the converters, and so is whether the colour space is known.
std::optional<TArgs> ParseArgs(TArgParser& p, bool takesSpace, bool legacyAllowed)
{
    TArgs a;
    if (takesSpace) {
        const TToken& t = p.Next();
        if (t.Kind != TToken::TKind::Ident)
            return std::nullopt;
        a.Space = t.Text;
    }
    const auto first = p.Component();
    if (!first)
        return std::nullopt;
    a.C[0] = *first;
    // The separator after the first component settles the syntax for the rest: "rgb(1, 2 3)" fails
    // at the missing comma. Where commas are not allowed, as in oklch(), the comma is read as a
    // component and fails.
    a.Legacy = legacyAllowed && p.Peek().Kind == TToken::TKind::Comma;
    for (std::size_t i : {1, 2}) {
        if (a.Legacy && !p.Take(TToken::TKind::Comma))
            return std::nullopt;
        const auto c = p.Component();
        if (!c)
            return std::nullopt;
        a.C[i] = *c;
    }
    // The alpha follows a comma in the comma syntax and a slash otherwise; the wrong one stays
    // unread and trips the End check below.
    if (p.Take(a.Legacy ? TToken::TKind::Comma : TToken::TKind::Slash)) {
        a.Alpha = p.Component();
        if (!a.Alpha || a.Alpha->Kind == TComp::TKind::Angle)
            return std::nullopt;
    }
    // CSS closes a function the text ends in, as it does at the end of a style sheet.
    p.Take(TToken::TKind::Close);
    // Text after the closing parenthesis, such as a second value, makes the whole reading fail.
    if (p.Peek().Kind != TToken::TKind::End)
        return std::nullopt;
    // The comma syntax of CSS Color 3 knows no "none".
    if (a.Legacy)
        for (const TComp& c : a.C)
            if (c.Kind == TComp::TKind::None)
                return std::nullopt;
    if (a.Legacy && a.Alpha && a.Alpha->Kind == TComp::TKind::None)
        return std::nullopt;
    return a;
}

// A number or a percentage of `full`; none for anything else. "none" is 0.
std::optional<double> Scalar(const TComp& c, double full)
{
    switch (c.Kind) {
    case TComp::TKind::Number: return c.Value;
    case TComp::TKind::Percent: return c.Value / 100 * full;
    case TComp::TKind::None: return 0.0;
    default: return std::nullopt;
    }
}

std::optional<double> Hue(const TComp& c)
{
    if (c.Kind == TComp::TKind::Percent)
        return std::nullopt;
    return c.Value; // a number is degrees; "none" is 0
}

// What a colour function gives before it meets the sRGB gamut.
struct TRaw {
    bool IsSrgb = true; // Rgb holds sRGB-encoded channels, perhaps beyond 0..1; otherwise Xyz
    TRgbF Rgb;
    TXyz Xyz;
};

std::optional<TRaw> FromRgbArgs(const TArgs& a)
{
    // The comma syntax takes all numbers or all percentages.
    if (a.Legacy && (a.C[0].Kind != a.C[1].Kind || a.C[1].Kind != a.C[2].Kind))
        return std::nullopt;
    double v[3];
    for (std::size_t i = 0; i < 3; ++i) {
        // Numbers and percentages meet on the 0..255 scale, so 50% is 127.5 and then 0.5. Nothing
        // is clamped: 300 becomes about 1.18 and is left to the gamut mapping in FromFunction.
        const auto s = Scalar(a.C[i], 255);
        if (!s)
            return std::nullopt;
        v[i] = *s / 255;
    }
    return TRaw{true, {v[0], v[1], v[2]}, TXyz{}};
}

// Takes the hue in degrees and saturation and lightness as fractions. Each channel is the same
// curve read at another offset n: for hue 0, saturation 1 and lightness 0.5, f(0) is 1 while f(8)
// and f(4) are 0, which is red.
TRgbF SrgbFromHsl(double h, double s, double l)
{
    h = std::fmod(h, 360);
    // fmod keeps the sign of its argument, so -30 has to be lifted to 330.
    if (h < 0)
        h += 360;
    const double a = s * std::min(l, 1 - l);
    auto f = [&](double n) {
        const double k = std::fmod(n + h / 30, 12);
        return l - a * std::max(-1.0, std::min({k - 3, 9 - k, 1.0}));
    };
    return {f(0), f(8), f(4)};
}

std::optional<TRaw> FromHslArgs(const TArgs& a)
{
    // The comma syntax takes percentages for saturation and lightness.
    if (a.Legacy && (a.C[1].Kind != TComp::TKind::Percent || a.C[2].Kind != TComp::TKind::Percent))
        return std::nullopt;
    // With 100 as the full scale, 50 and 50% mean the same saturation or lightness.
    const auto h = Hue(a.C[0]), s = Scalar(a.C[1], 100), l = Scalar(a.C[2], 100);
    if (!h || !s || !l)
        return std::nullopt;
    // Only a saturation below 0 is clamped, as CSS Color 4 has it.
    return TRaw{true, SrgbFromHsl(*h, std::max(*s, 0.0) / 100, *l / 100), TXyz{}};
}

std::optional<TRaw> FromHwbArgs(const TArgs& a)
{
    const auto h = Hue(a.C[0]), wp = Scalar(a.C[1], 100), bp = Scalar(a.C[2], 100);
    if (!h || !wp || !bp)
        return std::nullopt;
    const double w = *wp / 100, b = *bp / 100;
    // Whiteness and blackness that fill the whole leave no room for the hue, and their ratio gives
    // the grey: 60% and 60% make 0.5. This also keeps the factor 1 - w - b below positive.
    if (w + b >= 1) {
        const double grey = w / (w + b);
        return TRaw{true, {grey, grey, grey}, TXyz{}};
    }
    TRgbF c = SrgbFromHsl(*h, 1, 0.5);
    // Squeezes the pure hue into the span from w to 1 - b: with w = 0.2 and b = 0.3, a channel of
    // 1 becomes 0.7 and one of 0 becomes 0.2.
    for (double* v : {&c.R, &c.G, &c.B})
        *v = *v * (1 - w - b) + w;
    return TRaw{true, c, TXyz{}};
}

std::optional<TRaw> FromLabArgs(const TArgs& a, bool polar)
{
    const auto L = Scalar(a.C[0], 100);
    // A percentage has a different full scale in each form: 100% is a chroma of 150 in lch() but
    // 125 on an axis of lab().
    const auto second = Scalar(a.C[1], polar ? 150 : 125);
    if (!L || !second)
        return std::nullopt;
    double A = *second, B = 0;
    if (polar) {
        const auto h = Hue(a.C[2]);
        if (!h)
            return std::nullopt;
        const double c = std::max(*second, 0.0), rad = *h * std::numbers::pi / 180;
        A = c * std::cos(rad);
        B = c * std::sin(rad);
    } else {
        const auto b = Scalar(a.C[2], 125);
        if (!b)
            return std::nullopt;
        B = *b;
    }
    // Clamping comes before the test for black and white, so a lightness of 120 counts as white
    // too.
    const double l = std::clamp(*L, 0.0, 100.0);
    // Black and white have no hue or chroma to speak of: CSS takes them as powerless.
    if (l == 0 || l == 100)
        A = B = 0;
    TRaw raw;
    raw.IsSrgb = false;
    // Lab values are relative to the D50 white point, while TRaw carries D65, hence the
    // adaptation.
    raw.Xyz = XyzD65FromD50(XyzD50FromLab(l, A, B));
    return raw;
}

std::optional<TRaw> FromOklabArgs(const TArgs& a, bool polar)
{
    // Lightness runs from 0 to 1 here, not to 100: 50% and 0.5 agree, but a bare 50 is clamped to
    // 1 and reads as white.
    const auto L = Scalar(a.C[0], 1);
    const auto second = Scalar(a.C[1], 0.4);
    if (!L || !second)
        return std::nullopt;
    TOklab lab{std::clamp(*L, 0.0, 1.0), *second, 0};
    if (polar) {
        const auto h = Hue(a.C[2]);
        if (!h)
            return std::nullopt;
        lab = OklabFromOklch({lab.L, std::max(*second, 0.0), *h});
    } else {
        const auto b = Scalar(a.C[2], 0.4);
        if (!b)
            return std::nullopt;
        lab.B = *b;
    }
    // Comparing exactly is enough, because clamp returns the bound itself for a value beyond it.
    if (lab.L == 0 || lab.L == 1)
        lab.A = lab.B = 0; // powerless, as in lab() and lch()
    TRaw raw;
    raw.IsSrgb = false;
    raw.Xyz = XyzD65FromOklab(lab);
    return raw;
}

std::optional<TRaw> FromColorArgs(const TArgs& a)
{
    double v[3];
    for (std::size_t i = 0; i < 3; ++i) {
        const auto s = Scalar(a.C[i], 1);
        if (!s)
            return std::nullopt;
        v[i] = *s;
    }
    static const std::pair<const char*, TCssRgbSpace> spaces[] = {
        {"srgb", TCssRgbSpace::Srgb},           {"srgb-linear", TCssRgbSpace::SrgbLinear},
        {"display-p3", TCssRgbSpace::DisplayP3}, {"a98-rgb", TCssRgbSpace::A98Rgb},
        {"prophoto-rgb", TCssRgbSpace::ProPhotoRgb}, {"rec2020", TCssRgbSpace::Rec2020},
    };
    // sRGB channels are passed on as written, so a colour within 0..1 avoids a trip through XYZ
    // and its rounding.
    if (a.Space == u"srgb")
        return TRaw{true, {v[0], v[1], v[2]}, TXyz{}};
    TRaw raw;
    raw.IsSrgb = false;
    // A plain "xyz" means the D65 white point; only "xyz-d50" needs adapting.
    if (a.Space == u"xyz" || a.Space == u"xyz-d65")
        raw.Xyz = {v[0], v[1], v[2]};
    else if (a.Space == u"xyz-d50")
        raw.Xyz = XyzD65FromD50({v[0], v[1], v[2]});
    else {
        const auto* space = std::find_if(std::begin(spaces), std::end(spaces),
                                         [&](const auto& s) { return a.Space == QLatin1String(s.first); });
        if (space == std::end(spaces))
            return std::nullopt;
        raw.Xyz = XyzD65FromCssRgb(space->second, v[0], v[1], v[2]);
    }
    return raw;
}

// Keywords that CSS takes for a colour but that carry none a paste could hold.
const char* const SystemColors[] = {
    "accentcolor", "accentcolortext", "activeborder", "activecaption", "activetext", "appworkspace",
    "background", "buttonborder", "buttonface", "buttonhighlight", "buttonshadow", "buttontext", "canvas",
    "canvastext", "captiontext", "field", "fieldtext", "graytext", "highlight", "highlighttext",
    "inactiveborder", "inactivecaption", "inactivecaptiontext", "infobackground", "infotext", "linktext",
    "mark", "marktext", "menu", "menutext", "scrollbar", "selecteditem", "selecteditemtext",
    "threeddarkshadow", "threedface", "threedhighlight", "threedlightshadow", "threedshadow", "visitedtext",
    "window", "windowframe", "windowtext"};

// Gives a reading without a colour but with a reason, for text that is recognized yet holds no
// usable colour.
TColorReading Refused(const QString& why)
{
    TColorReading r;
    r.Refusal = why;
    return r;
}

TColorReading FromFunction(const QString& s)
{
    auto tokens = Tokenize(s);
    // front() exists even for text without tokens of its own, thanks to the End token.
    if (!tokens || tokens->front().Kind != TToken::TKind::Function)
        return {};
    const QString name = tokens->front().Text;
    TArgParser p(std::move(*tokens));
    // Steps over the function's name, so that ParseArgs starts at the first argument.
    p.Next();
    const bool rgb = name == u"rgb" || name == u"rgba", hsl = name == u"hsl" || name == u"hsla";
    const auto args = ParseArgs(p, name == u"color", rgb || hsl);
    if (!args)
        return {};
    std::optional<TRaw> raw;
    if (rgb)
        raw = FromRgbArgs(*args);
    else if (hsl)
        raw = FromHslArgs(*args);
    else if (name == u"hwb")
        raw = FromHwbArgs(*args);
    else if (name == u"lab" || name == u"lch")
        raw = FromLabArgs(*args, name == u"lch");
    else if (name == u"oklab" || name == u"oklch")
        raw = FromOklabArgs(*args, name == u"oklch");
    else if (name == u"color")
        raw = FromColorArgs(*args);
    // An unknown function name ends up here, since its arguments may parse but no converter takes
    // them.
    if (!raw)
        return {};
    TColorReading r;
    if (args->Alpha) {
        const auto alpha = Scalar(*args->Alpha, 1);
        if (!alpha)
            return {};
        // The alpha is not applied to the colour, only reported as lost when it is below 1. "none"
        // counts as 0 and is therefore reported.
        r.AlphaDropped = *alpha < 1;
    }
    TRgbF c = raw->Rgb;
    // Finite components can still overflow when scaled: 1e308% of 255 is beyond a double. Such a
    // colour is refused before the mapping sees it.
    const bool finite = raw->IsSrgb ? std::isfinite(c.R) && std::isfinite(c.G) && std::isfinite(c.B)
                                    : std::isfinite(raw->Xyz.X) && std::isfinite(raw->Xyz.Y) &&
                                          std::isfinite(raw->Xyz.Z);
    if (!finite)
        return {};
    // Channels already within sRGB skip the mapping and keep their exact values; a colour held as
    // XYZ goes through it even when it would fit.
    const bool inside = raw->IsSrgb && c.R >= 0 && c.R <= 1 && c.G >= 0 && c.G <= 1 && c.B >= 0 && c.B <= 1;
    if (!inside) {
        const TGamutMapped m =
            MapIntoSrgb(raw->IsSrgb ? XyzD65FromCssRgb(TCssRgbSpace::Srgb, c.R, c.G, c.B) : raw->Xyz);
        c = m.Rgb;
        r.Mapped = m.Mapped;
    }
    r.Color = ColorFromUnits(c);
    if (!r.Color)
        return {};
    return r;
}

bool IsHexDigits(const QString& s)
{
    // An empty string passes this test, so callers have to check the length themselves.
    return std::all_of(s.begin(), s.end(),
                       [](QChar ch) { return (ch >= u'0' && ch <= u'9') || (ch >= u'a' && ch <= u'f'); });
}

// Reorders a number with red on top into a TColor: 0xFF0000 becomes 255. The casts drop anything
// above 24 bits.
TColor FromRrggbb(std::uint32_t v)
{
    return RGB(std::uint8_t(v >> 16), std::uint8_t(v >> 8), std::uint8_t(v));
}

TColorReading FromHexDigits(const QString& digits)
{
    TColorReading r;
    if (!IsHexDigits(digits))
        return r;
    // More than eight digits may not fit and would give 0, but the switch on the length turns them
    // away.
    const std::uint32_t v = digits.toUInt(nullptr, 16);
    switch (digits.size()) {
    case 3:
    case 4: {
        // #RGB(A): each digit doubled.
        const std::uint32_t top = digits.size() == 4 ? v >> 4 : v;
        const std::uint32_t R = (top >> 8) & 0xF, G = (top >> 4) & 0xF, B = top & 0xF;
        // Multiplying by 17 repeats a hex digit: 0xA * 17 is 170, or 0xAA.
        r.Color = RGB(std::uint8_t(R * 17), std::uint8_t(G * 17), std::uint8_t(B * 17));
        r.AlphaDropped = digits.size() == 4 && (v & 0xF) != 0xF;
        break;
    }
    case 6: r.Color = FromRrggbb(v); break;
    case 8:
        // The last two digits are the alpha, so they are shifted out before the colour is read.
        r.Color = FromRrggbb(v >> 8);
        r.AlphaDropped = (v & 0xFF) != 0xFF;
        break;
    default: break;
    }
    return r;
}
} // namespace

std::span<const TCopyFormatInfo> CopyFormats() { return Formats; }

const TCopyFormatInfo& CopyFormatInfo(TCopyFormat format)
{
    // The result is used without a check, so each copy format needs its row in Formats.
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
    // Drops any bits above the three colour bytes, which would otherwise show up in the decimal
    // text.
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
    // The first match wins where names share a value, as aqua and cyan do in CSS.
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

// The order of the tests decides ambiguous text: "123456" is six hex digits before it could be a
// decimal value, while "255" is decimal and gives red, since short hex needs its "#".
TColorReading ReadColorText(const QString& text)
{
    const QString s = text.trimmed().toLower();
    if (s.isEmpty())
        return {};
    if (s.startsWith(u'#'))
        return FromHexDigits(s.mid(1));
    TColorReading r;
    if (s.startsWith(QStringLiteral("0x"))) {
        // After "0x" exactly six digits are needed; anything else gives an empty reading without
        // trying the other forms.
        if (s.size() == 8 && IsHexDigits(s.mid(2)))
            r.Color = FromRrggbb(s.mid(2).toUInt(nullptr, 16));
        return r;
    }
    if (s.size() == 6 && IsHexDigits(s)) {
        r.Color = FromRrggbb(s.toUInt(nullptr, 16));
        return r;
    }
    // Eight digits are enough for the largest colour, 16777215, and cannot overflow the
    // conversion; larger values such as 99999999 are left without a colour.
    if (s.size() <= 8 && std::all_of(s.begin(), s.end(), [](QChar ch) { return ch >= u'0' && ch <= u'9'; })) {
        // The decimal value as the Decimal field shows it, blue byte first.
        if (const std::uint32_t v = s.toUInt(); v <= 0xFFFFFF)
            r.Color = v;
        return r;
    }
    if (s.contains(u'('))
        return FromFunction(s);
    // The comparison is exact against the lowered text, so a table name matches only if it is
    // stored in lower case.
    for (const TCssNamedColor& c : CssColorNames())
        if (s == QLatin1String(c.Name)) {
            r.Color = FromRrggbb(c.RRGGBB);
            return r;
        }
    if (s == u"transparent")
        return Refused(QStringLiteral("\"transparent\" is no colour, only a fully transparent alpha: nothing pasted"));
    if (s == u"currentcolor")
        return Refused(
            QStringLiteral("\"currentColor\" is the colour of the text around it, which was not copied: nothing pasted"));
    // The message repeats the name as it was pasted, with its capitals, not the lowered form used
    // for matching.
    for (const char* name : SystemColors)
        if (s == QLatin1String(name))
            return Refused(QStringLiteral("\"%1\" is a system colour that each browser and theme sets as it "
                                          "likes: nothing pasted")
                               .arg(text.trimmed()));
    return r;
}

std::optional<TColor> ColorFromText(const QString& text) { return ReadColorText(text).Color; }

QByteArray ColorClipboardData(TColor color) { return ColorToCopyText(color, TCopyFormat::HashHex).toLatin1(); }

// Prefers the program's own clipboard data, as ColorClipboardData writes it, and falls back to the
// text when that data is absent or not "#" with six hex digits. The digits are lowered first
// because IsHexDigits accepts no capitals.
TColorReading ReadClipboardColor(const QString& text, const QByteArray& own)
{
    const QString data = QString::fromLatin1(own).trimmed();
    if (data.size() == 7 && data.startsWith(u'#')) {
        TColorReading r = FromHexDigits(data.mid(1).toLower());
        if (r.Color)
            return r;
    }
    return ReadColorText(text);
}

} // namespace tw
