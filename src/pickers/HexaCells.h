#pragma once
// The hexagon picker's geometry and cells: layout rectangles, cell positions and colours, arrow-key
// numbers, hit tests and the hint template. Pure arithmetic, so it is tested without a window.
#include "toolkit/Color.h"

#include <QString>
#include <array>
#include <optional>
#include <vector>

namespace tw {

// Left/top inclusive, right/bottom exclusive, as the picker's hit tests count them.
struct TIntRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;

    bool Contains(int X, int Y) const { return X >= Left && X < Right && Y >= Top && Y < Bottom; }
    bool operator==(const TIntRect&) const = default;
};

struct TCombCell {
    int X = 0; // centre, relative to the group's origin
    int Y = 0; // Y grows downwards
    TColor Color = 0;
    int KeyOrder = 0;
    bool operator==(const TCombCell&) const = default;
};
using TCombArray = std::vector<TCombCell>;

// Red, green, blue as fractions 0..1.
using TRGBFractions = std::array<float, 3>;

constexpr int HexaRingCount = 7;
constexpr int HexaColorCellCount = 127;
constexpr int HexaGreyCellCount = 17;
// The constraints of the control: below this size the radius is left as it is.
constexpr int HexaMinWidth = 93;
constexpr int HexaMinHeight = 85;

struct THexaLayout {
    int CellSize = 0; // S
    TIntRect HexRect;
    TIntRect GreyRect;
    TIntRect SliderRect;
};

THexaLayout CalculateHexaLayout(int Radius, int SliderWidth);

// The radius that fits a control of that size, or nothing when the control is below the minimum size.
std::optional<int> HexaRadiusForSize(int Width, int Height, int SliderWidth);

// The 127 colour cells round the centre (0, 0); cell colours mix the centre's grey into the six corners.
// Positions accumulate in extended precision and colours in single precision, step by step, so that
// rounding lands where the fixed cell colours expect (the outer ring's mid-point is 7F, not 80).
TCombArray BuildColorCells(int Radius, const TRGBFractions& Centre);
// White, the 15 small greys in two staggered rows, black; origin at the grey row's top-left corner.
TCombArray BuildGreyCells(int CellSize);
// The fixed arrow-key numbers (the same for every size and intensity).
void AssignKeyOrder(TCombArray& ColorCells, TCombArray& GreyCells);

// The walk of the Right and Left keys: colour cells 1..127, then the upper and lower rows of small greys.
int NextKeyOrder(int N);
int PrevKeyOrder(int N);

// Cells hit as circles; the first match in index order, -1 for none. (X, Y) relative to the group's
// origin.
int ColorCellAt(const TCombArray& ColorCells, int CellSize, int X, int Y);
int GreyCellAt(const TCombArray& GreyCells, int CellSize, int X, int Y);

// Replaces %r, %g, %b and then %h (case-sensitive) in Format.
QString FormatCellHint(const QString& Format, const QString& HexText, int Red, int Green, int Blue);

} // namespace tw
