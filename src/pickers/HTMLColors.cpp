/*
 * Writes a colour as hex text, taking the high half of each byte before the low, so a byte of 10
 * gives "0A".
 */
#include "pickers/HTMLColors.h"

namespace tw {

QString ColorToHexText(TColor Color)
{
    if (Color == 0)
        return QStringLiteral("000000");
    static constexpr char Digits[] = "0123456789ABCDEF";
    const std::uint8_t channels[3] = {RedByte(Color), GreenByte(Color), BlueByte(Color)};
    QString text;
    text.reserve(6);
    for (std::uint8_t c : channels) {
        text += QLatin1Char(Digits[c >> 4]);
        text += QLatin1Char(Digits[c & 0xF]);
    }
    return text;
}

} // namespace tw
