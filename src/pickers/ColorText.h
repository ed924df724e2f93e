#pragma once
// A colour as the text designers and developers exchange: the copy formats (hex, rgb(), hsl(), oklch(),
// 0x and the decimal value) and the reader that takes any of them, CSS colour functions and CSS named
// colours back in.
#include "toolkit/Color.h"
#include "toolkit/ColorMath.h"
#include "toolkit/WebColors.h"

#include <QByteArray>
#include <QString>
#include <optional>
#include <span>

namespace tw {

enum class TCopyFormat { HashHex, Hex, Rgb, Hsl, Oklch, Hex0x, Decimal };

struct TCopyFormatInfo {
    TCopyFormat Format;
    const char* Key;     // how Tintwise.ini names it
    const char* Caption; // how the Copy as menu shows it
};

// Every format, in menu order.
std::span<const TCopyFormatInfo> CopyFormats();
const TCopyFormatInfo& CopyFormatInfo(TCopyFormat format);
// The format of a key as CopyFormats() names it; none for anything else (case ignored).
std::optional<TCopyFormat> CopyFormatFromKey(const QString& key);

// The colour (only its three low bytes) as text in `format`. Hex digits are upper case; hsl() holds
// integers rounded half up; oklch() is reached through XYZ as CSS Color 4 has it, with L in percent to
// two decimals, C to five and H in degrees to two, trailing zeros dropped, and hue 0 for a grey.
QString ColorToCopyText(TColor color, TCopyFormat format);

// A CSS Color 4 named colour (the 148 of the standard, lower case, alphabetical).
using TCssNamedColor = TNamedColor;
std::span<const TCssNamedColor> CssNamedColors();
// The first CSS name of the colour in alphabetical order ("aqua" rather than "cyan"); empty when none.
QString CssNameOf(TColor color);

// What a colour is called in a palette file: its CSS name, otherwise its six hex digits.
QString SwatchNameOf(TColor color);

// What a colour text gave on reading.
struct TColorReading {
    std::optional<TColor> Color;
    bool AlphaDropped = false; // it had an alpha below 1, which a colour here cannot hold
    bool Mapped = false;       // it lay outside sRGB and was brought in
    QString Refusal;           // why a text CSS takes as a colour gives none here; empty for other failures
};

// Reads a colour from text as it may come off the clipboard: any copy format; "#RGB", "#RGBA",
// "#RRGGBBAA"; the CSS Color 4 functions rgb(), rgba(), hsl(), hsla(), hwb(), lab(), lch(), oklab(),
// oklch() and color() with its predefined spaces, with "none" and calc(); the CSS named colours. Blanks
// around it and case are ignored. A colour outside sRGB is brought in by CSS Color 4's gamut mapping.
// Six hex digits are RRGGBB; other all-digit texts up to 16777215 are the decimal value as the Decimal
// field shows it (blue byte first).
TColorReading ReadColorText(const QString& text);
std::optional<TColor> ColorFromText(const QString& text);

// What Copy as puts on the clipboard in the program's own type (TPlatform::ColorMimeType) beside the
// text, so that every copy pastes back as the very colour, whatever its text can hold: "#RRGGBB".
QByteArray ColorClipboardData(TColor color);
// What paste makes of the clipboard: the own type when it holds a colour, otherwise the text.
TColorReading ReadClipboardColor(const QString& text, const QByteArray& own);

} // namespace tw
