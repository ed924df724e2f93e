#pragma once
// The 138 named web colours the readout knows, and the exact-match look-up.
#include <QString>
#include <cstddef>
#include <cstdint>
#include <span>

namespace tw {

struct TNamedColor {
    const char* Name;
    std::uint32_t RRGGBB; // red in the high byte, as the colour is written in hexadecimal text
};

// The table in alphabetical order of the names.
std::span<const TNamedColor> NamedColors();

// The name of the entry whose TColor ($00BBGGRR) equals C exactly; empty when there is none. A value with
// a nonzero top byte never matches.
QString ColorNameOf(std::uint32_t C);

} // namespace tw
