#pragma once
// The 3-byte pixel record of a 24-bit bitmap row (blue first, then green, then red), and the small
// helpers that both HSV syntheses use, so that neither colour unit depends on the other.
#include "toolkit/Color.h"

#include <cstdint>

namespace tw {

struct RGBTRIPLE {
    std::uint8_t rgbtBlue = 0;
    std::uint8_t rgbtGreen = 0;
    std::uint8_t rgbtRed = 0;

    friend bool operator==(const RGBTRIPLE&, const RGBTRIPLE&) = default;
};

constexpr RGBTRIPLE MakeTriple(std::uint8_t R, std::uint8_t G, std::uint8_t B) { return {B, G, R}; }

constexpr TColor ColorFromTriple(const RGBTRIPLE& Triple)
{
    return RGB(Triple.rgbtRed, Triple.rgbtGreen, Triple.rgbtBlue);
}

// The last step of an integer HSV synthesis: red, green and blue of hue sector 0..5 from the value V
// and its lowered levels P, Q and T; black for any other sector. Each channel keeps its low 8 bits.
constexpr RGBTRIPLE TripleOfHueSector(std::int64_t Sector, std::int64_t V, std::int64_t P, std::int64_t Q,
                                      std::int64_t T)
{
    const auto make = [](std::int64_t R, std::int64_t G, std::int64_t B) {
        return MakeTriple(static_cast<std::uint8_t>(R), static_cast<std::uint8_t>(G),
                          static_cast<std::uint8_t>(B));
    };
    switch (Sector) {
    case 0: return make(V, T, P);
    case 1: return make(Q, V, P);
    case 2: return make(P, V, T);
    case 3: return make(P, Q, V);
    case 4: return make(T, P, V);
    case 5: return make(V, P, Q);
    default: return MakeTriple(0, 0, 0);
    }
}

} // namespace tw
