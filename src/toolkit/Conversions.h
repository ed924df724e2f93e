#pragma once
// Text <-> number conversions with the rules users of the colour fields expect.
#include "toolkit/Color.h"

#include <QString>
#include <cstdint>
#include <stdexcept>

namespace tw {

class EConvertError : public std::runtime_error {
public:
    explicit EConvertError(const QString& message) : std::runtime_error(message.toStdString()) {}
    QString Message() const { return QString::fromStdString(what()); }
};

// Optional leading blanks, an optional sign, then decimal digits, or hexadecimal digits after "$", "x",
// "X", "0x" or "0X". Anything else, an empty text, and a value beyond 32 bits throw EConvertError
// "'<text>' is not a valid integer value". Hexadecimal takes up to 8 digits, so "$FFFFFFFF" is -1.
std::int32_t StrToInt(const QString& s);
// The same rules without the exception.
bool TryStrToInt(const QString& s, std::int32_t& value);

// A colour identifier ("clRed") or any text StrToInt takes; "$00FF8000" is TColor $00FF8000.
TColor StringToColor(const QString& s);

// Upper-case hexadecimal with at least `digits` digits; negative values as their 32-bit pattern.
QString IntToHex(std::int64_t value, int digits);
QString IntToStr(std::int64_t value);
// Up to 15 significant digits, no trailing zeros, "." as the decimal separator.
QString FloatToStr(double value);

} // namespace tw
