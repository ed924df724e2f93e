#pragma once
// TColor: the colour value every control holds, laid out $00BBGGRR (red in the low byte).
#include <QColor>
#include <cstdint>

namespace tw {

using TColor = std::uint32_t;

constexpr TColor clBlack = 0x000000;
constexpr TColor clMaroon = 0x000080;
constexpr TColor clGreen = 0x008000;
constexpr TColor clOlive = 0x008080;
constexpr TColor clNavy = 0x800000;
constexpr TColor clPurple = 0x800080;
constexpr TColor clTeal = 0x808000;
constexpr TColor clGray = 0x808080;
constexpr TColor clSilver = 0xC0C0C0;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clLime = 0x00FF00;
constexpr TColor clYellow = 0x00FFFF;
constexpr TColor clBlue = 0xFF0000;
constexpr TColor clFuchsia = 0xFF00FF;
constexpr TColor clAqua = 0xFFFF00;
constexpr TColor clWhite = 0xFFFFFF;
// "No colour": no cell or point under the pointer, nothing selected.
constexpr TColor clNone = 0x1FFFFFFF;
// System colours have fixed values here: the window must look the same on every desktop theme.
constexpr TColor clBtnFace = 0xF0F0F0;
constexpr TColor clBtnShadow = 0xA0A0A0;
constexpr TColor clWindow = 0xFFFFFF;

constexpr std::uint8_t RedByte(TColor c) { return static_cast<std::uint8_t>(c); }
constexpr std::uint8_t GreenByte(TColor c) { return static_cast<std::uint8_t>(c >> 8); }
constexpr std::uint8_t BlueByte(TColor c) { return static_cast<std::uint8_t>(c >> 16); }
constexpr TColor RGB(std::uint8_t r, std::uint8_t g, std::uint8_t b)
{
    return TColor(r) | (TColor(g) << 8) | (TColor(b) << 16);
}

// Qt's 0xAARRGGBB pixels (QImage::Format_RGB32/ARGB32) and TColor, both ways; the top byte of a TColor
// plays no part in what is drawn.
constexpr std::uint32_t ToQRgb(TColor c)
{
    return 0xFF000000u | (std::uint32_t(RedByte(c)) << 16) | (std::uint32_t(GreenByte(c)) << 8) | BlueByte(c);
}
constexpr TColor FromQRgb(std::uint32_t p)
{
    return RGB(static_cast<std::uint8_t>(p >> 16), static_cast<std::uint8_t>(p >> 8),
               static_cast<std::uint8_t>(p));
}
inline QColor ToQColor(TColor c) { return QColor(RedByte(c), GreenByte(c), BlueByte(c)); }
inline TColor FromQColor(const QColor& c)
{
    return RGB(static_cast<std::uint8_t>(c.red()), static_cast<std::uint8_t>(c.green()),
               static_cast<std::uint8_t>(c.blue()));
}

} // namespace tw
