#pragma once
// The named web colours: one list, from which both the readout's names and the CSS names that paste
// reads come, so the two can never drift apart.
#include <cstdint>
#include <span>

namespace tw {

struct TNamedColor {
    const char* Name;
    std::uint32_t RRGGBB; // red in the high byte, as the colour is written in hexadecimal text
};

// An entry of the list, in the alphabetical order of the CSS names.
struct TWebColor {
    // How the readout shows the colour; null where the readout shows it under another entry's name.
    const char* Readout;
    std::uint32_t RRGGBB;
    // The CSS name where it is not the readout's spelling in lower case.
    const char* Css = nullptr;
};

std::span<const TWebColor> WebColors();
// The readout's names, one a colour, alphabetical.
std::span<const TNamedColor> ReadoutColorNames();
// The CSS Color 4 names, lower case, alphabetical; entry i of WebColors() is entry i here.
std::span<const TNamedColor> CssColorNames();

} // namespace tw
