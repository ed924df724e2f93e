#pragma once
// The HSL ranges are program-wide: a test states the ones it needs and this puts the old ones back.
#include "pickers/RGBHSLUtils.h"

#include <array>

namespace tw {

class HSLRanges {
public:
    HSLRanges(int hue, int sat, int lum) : FOld{HueRange, SaturationRange, LuminanceRange}
    {
        HueRange = hue;
        SaturationRange = sat;
        LuminanceRange = lum;
    }
    ~HSLRanges()
    {
        HueRange = FOld[0];
        SaturationRange = FOld[1];
        LuminanceRange = FOld[2];
    }
    HSLRanges(const HSLRanges&) = delete;
    HSLRanges& operator=(const HSLRanges&) = delete;

private:
    std::array<int, 3> FOld;
};

} // namespace tw
