#pragma once
// What the readout derives from one colour value. All of it is unsigned 32-bit arithmetic on the whole
// value: a colour with a nonzero top byte (a decimal typed beyond 16777215) keeps that byte in Blue.
#include <cstdint>

namespace tw {

constexpr std::uint32_t ColorBlue(std::uint32_t C) { return C >> 16; }
constexpr std::uint32_t ColorGreen(std::uint32_t C) { return (C >> 8) - ColorBlue(C) * 256u; }
constexpr std::uint32_t ColorRed(std::uint32_t C) { return C - ColorBlue(C) * 65536u - ColorGreen(C) * 256u; }

// Every component a multiple of 51: one of the 216 web-palette colours.
constexpr bool IsWebSafe(std::uint32_t C)
{
    return ColorRed(C) % 51u + ColorGreen(C) % 51u + ColorBlue(C) % 51u == 0;
}

// Dark enough to want light text on it. Blue has no limit of its own, so pure blue counts as dark.
constexpr bool IsDarkColor(std::uint32_t C)
{
    if (ColorRed(C) + ColorGreen(C) + ColorBlue(C) > 350u)
        return false;
    if (ColorGreen(C) > 200u)
        return false;
    if (ColorRed(C) > 200u)
        return false;
    return true;
}

} // namespace tw
