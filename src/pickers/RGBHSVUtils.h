#pragma once
// HSV with fixed ranges (hue 0..360, saturation and value 0..255): analysis in floating point,
// synthesis in integers. Independent of the program-wide ranges of RGBHSLUtils.
#include "pickers/RGBTriple.h"
#include "toolkit/Color.h"

namespace tw {

// R, G, B 0..255. Hue comes out 0..360 (360 for a red just past magenta), saturation and value 0..255.
void HSVFromRGB(int R, int G, int B, int& Hue, int& Saturation, int& Value);
// Not clamped: hue 360 counts as 0, a hue outside -59..360 gives black.
RGBTRIPLE TripleFromHSV(int Hue, int Saturation, int Value);
TColor ColorFromHSV(int Hue, int Saturation, int Value);

} // namespace tw
