/*
 * Parses integers and colour texts, and formats numbers as text. TryStrToInt holds the whole
 * integer grammar; StrToInt turns its failure into EConvertError. StringToColor falls back on
 * StrToInt when no name matches, so an unknown name throws too.
 */
#include "toolkit/Conversions.h"

#include <array>
#include <utility>

namespace tw {

namespace {

int HexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

} // namespace

// Writes value only on success; a failed parse leaves the caller's figure as it was.
bool TryStrToInt(const QString& s, std::int32_t& value)
{
    qsizetype i = 0;
    const qsizetype n = s.size();
    while (i < n && (s[i] == u' ' || s[i] == u'\t'))
        ++i;
    bool negative = false;
    if (i < n && (s[i] == u'+' || s[i] == u'-')) {
        negative = s[i] == u'-';
        ++i;
    }
    bool hex = false;
    if (i < n && (s[i] == u'$' || s[i] == u'x' || s[i] == u'X')) {
        hex = true;
        ++i;
    } else if (i + 1 < n && s[i] == u'0' && (s[i + 1] == u'x' || s[i + 1] == u'X')) {
        hex = true;
        i += 2;
    }
    // Blanks, a sign or a prefix with no digit after it, such as "-" or "$", fail here.
    if (i >= n)
        return false;
    std::uint64_t v = 0;
    for (; i < n; ++i) {
        const int d = hex ? HexDigit(s[i]) : (s[i] >= u'0' && s[i] <= u'9' ? s[i].unicode() - '0' : -1);
        if (d < 0)
            return false;
        v = v * (hex ? 16 : 10) + std::uint64_t(d);
        // Checked after each digit, so v never exceeds 32 bits before the next multiplication and
        // the 64-bit product cannot wrap, however long the text.
        if (v > 0xFFFFFFFFull)
            return false;
    }
    if (hex) {
        // Hexadecimal is a 32-bit pattern: $FFFFFFFF is -1.
        const std::int32_t bits = static_cast<std::int32_t>(static_cast<std::uint32_t>(v));
        // Negated as unsigned, where wrapping is defined: "-$FFFFFFFF" gives 1, and "-$80000000"
        // stays -2147483648.
        value = negative ? static_cast<std::int32_t>(0u - static_cast<std::uint32_t>(bits)) : bits;
        return true;
    }
    // The negative side reaches one further: "-2147483648" passes, "2147483648" fails.
    if (negative ? v > 2147483648ull : v > 2147483647ull)
        return false;
    // Widened before negating, because 2147483648 has no positive 32-bit form.
    value =
        negative ? static_cast<std::int32_t>(-static_cast<std::int64_t>(v)) : static_cast<std::int32_t>(v);
    return true;
}

std::int32_t StrToInt(const QString& s)
{
    std::int32_t v = 0;
    if (!TryStrToInt(s, v))
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(s));
    return v;
}

TColor StringToColor(const QString& s)
{
    static constexpr std::array<std::pair<const char*, TColor>, 20> names{{
        {"clBlack", clBlack},   {"clMaroon", clMaroon},   {"clGreen", clGreen},
        {"clOlive", clOlive},   {"clNavy", clNavy},       {"clPurple", clPurple},
        {"clTeal", clTeal},     {"clGray", clGray},       {"clSilver", clSilver},
        {"clRed", clRed},       {"clLime", clLime},       {"clYellow", clYellow},
        {"clBlue", clBlue},     {"clFuchsia", clFuchsia}, {"clAqua", clAqua},
        {"clWhite", clWhite},   {"clBtnFace", clBtnFace}, {"clBtnShadow", clBtnShadow},
        {"clWindow", clWindow}, {"clNone", 0x1FFFFFFF},
    }};
    // The whole text must match, in any case: "CLRED" is clRed, " clRed" is not.
    for (const auto& [name, value] : names)
        if (s.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return value;
    return static_cast<TColor>(StrToInt(s));
}

QString IntToHex(std::int64_t value, int digits)
{
    // Narrowing keeps -1 at FFFFFFFF instead of sixteen digits; non-negative values keep all their
    // bits.
    const std::uint64_t bits =
        value < 0 ? std::uint64_t(static_cast<std::uint32_t>(value)) : std::uint64_t(value);
    return QString::number(bits, 16).toUpper().rightJustified(digits, u'0');
}

QString IntToStr(std::int64_t value) { return QString::number(value); }

QString FloatToStr(double value)
{
    // The 'g' format switches to an exponent for large or tiny values: 1e20 becomes "1E+20".
    QString s = QString::number(value, 'g', 15);
    return s.replace(u'e', u'E');
}

} // namespace tw
