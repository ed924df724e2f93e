#pragma once
// Colour text for hints and readouts.
#include "toolkit/Color.h"

#include <QString>

namespace tw {

// Six upper-case hexadecimal digits, red first, no "#"; the top byte of Color is ignored.
QString ColorToHexText(TColor Color);

} // namespace tw
