#pragma once
// The 3-byte pixel record of a 24-bit bitmap row: blue first, then green, then red.
#include <cstdint>

namespace tw {

struct RGBTRIPLE {
    std::uint8_t rgbtBlue = 0;
    std::uint8_t rgbtGreen = 0;
    std::uint8_t rgbtRed = 0;

    friend bool operator==(const RGBTRIPLE&, const RGBTRIPLE&) = default;
};

} // namespace tw
