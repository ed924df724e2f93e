#pragma once
// HSL in floating point and an integer ("ranged") HSV, both scaled by the program-wide ranges below,
// plus an integer HSV analysis of a pixel record.
#include "pickers/RGBTriple.h"
#include "toolkit/Color.h"

#include <cstdint>

namespace tw {

// Program-wide ranges of the HSL and ranged-HSV conversions, read afresh by every call. They start at
// 239/240/240; the saturation/luminance square sets 360/255/255 when it is created. They are divisors,
// so they must stay positive.
inline int HueRange = 239;
inline int SaturationRange = 240;
inline int LuminanceRange = 240;

// A fixed set of units for a control that must not follow the program-wide ranges.
struct THSLUnits {
    int Hue;
    int Saturation;
    int Luminance;
};
// The units the program starts with, which the Rainbow mixer (square and luminance bar) keeps for good:
// at 360/255/255 its 239 columns would miss the hues above 239 degrees.
inline constexpr THSLUnits StartingHSLUnits{239, 240, 240};

// Hue, saturation and luminance in range units; not clamped (beyond the range a channel keeps only its
// low 8 bits).
TColor ColorFromHSL(int Hue, int Saturation, int Luminance);
TColor ColorFromHSL(int Hue, int Saturation, int Luminance, THSLUnits Units);
// H, S, L each a fraction 0..1.
TColor ColorFromHSLFractions(double H, double S, double L);
void HSLFromColor(TColor Color, int& Hue, int& Saturation, int& Luminance);
void HSLFromColor(TColor Color, int& Hue, int& Saturation, int& Luminance, THSLUnits Units);
int HueFromColor(TColor Color);
int SaturationFromColor(TColor Color);
int LuminanceFromColor(TColor Color);

void ClampToRange(int& Value, int Low, int High);

// A pixel of a 32-bit bitmap row: blue in the low byte, then green, then red, 0 on top.
std::uint32_t MakePixel32(std::uint8_t R, std::uint8_t G, std::uint8_t B);

// Integer HSV in range units (value runs 0..LuminanceRange); inputs are clamped to their ranges.
RGBTRIPLE TripleFromRangedHSV(int Hue, int Saturation, int Value);
std::uint32_t Pixel32FromRangedHSV(int Hue, int Saturation, int Value);

std::uint8_t TripleMaxChannel(const RGBTRIPLE& Triple);
std::uint8_t TripleMinChannel(const RGBTRIPLE& Triple);
// Hue 0..359, saturation and value 0..255, whatever the ranges hold.
void HSVFromTriple(const RGBTRIPLE& Triple, int& Hue, int& Saturation, int& Value);

} // namespace tw
