#pragma once
// The named web colours the readout knows, and the exact-match look-up.
#include "toolkit/WebColors.h"

#include <QString>
#include <cstdint>
#include <span>

namespace tw {

// The readout's names, one a colour, in alphabetical order.
std::span<const TNamedColor> NamedColors();

// The name of the entry whose TColor ($00BBGGRR) equals C exactly; empty when there is none. A value with
// a nonzero top byte never matches.
QString ColorNameOf(std::uint32_t C);

} // namespace tw
