/*
 * Computes the cells of a hexagonal colour chooser and finds them again by point or key, without
 * drawing. The layout's CellSize feeds the grey strip and both hit tests, while the radius spaces
 * the colour cells around (0, 0). AssignKeyOrder recognises a cell by its index alone, so its
 * loops must run in the same order as those of the builders. Hit tests expect points in the same
 * coordinates as the cells passed to them.
 */
#include "pickers/HexaCells.h"

#include "toolkit/Numbers.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tw {

namespace {

using Extended = long double;

constexpr Extended DegToRad = std::numbers::pi_v<Extended> / 180;

Extended Cos30() { return std::cos(30 * DegToRad); }
Extended Sin30() { return std::sin(30 * DegToRad); }

// Round on extended values: going through double first could move a value that ends just above or below
// one half onto the half.
std::int64_t RoundX(Extended v) { return static_cast<std::int64_t>(std::nearbyint(v)); }

TColor ColorOfFractions(const TRGBFractions& c)
{
    // Fractions must stay within 0..1, as the cast would wrap anything else; tiny float drift is
    // absorbed by rounding. In the default rounding mode halves go to the even number: 0.5 gives
    // 127.5 and so 128.
    auto channel = [](float f) { return static_cast<std::uint8_t>(RoundX(Extended(255) * f)); };
    return RGB(channel(c[0]), channel(c[1]), channel(c[2]));
}

struct TPointX {
    Extended x = 0;
    Extended y = 0;
};

// Corners in sector order: magenta (right), red, yellow, green (left), cyan, blue.
constexpr std::array<TRGBFractions, 6> CornerColors{{
    {1, 0, 1},
    {1, 0, 0},
    {1, 1, 0},
    {0, 1, 0},
    {0, 1, 1},
    {0, 0, 1},
}};

// A colour cell's place on the ideal lattice: X in half-cell units, Y in rows (downwards).
struct TLatticePos {
    int X;
    int Y;
};

// Steps towards the six corners, in the order of CornerColors. One row down or up shifts a cell
// sideways by half a cell, hence 1 beside 2.
constexpr std::array<TLatticePos, 6> LatticeUnits{{{2, 0}, {1, 1}, {-1, 1}, {-2, 0}, {-1, -1}, {1, -1}}};

// Number of a lattice cell in reading order, 1..127: 13 rows of 7..13..7 cells.
int ReadingOrder(TLatticePos p)
{
    const int rings = HexaRingCount - 1;
    int before = 0;
    for (int row = -rings; row < p.Y; ++row)
        before += 2 * rings + 1 - std::abs(row);
    // Neighbours in a row are 2 units apart, hence the halving. For the centre (0, 0) the six rows
    // above hold 7 + 8 + 9 + 10 + 11 + 12 = 57 cells and six lie to its left, which makes it 64.
    return before + (p.X + 2 * rings - std::abs(p.Y)) / 2 + 1;
}

} // namespace

THexaLayout CalculateHexaLayout(int Radius, int SliderWidth)
{
    THexaLayout l;
    const int R = Radius;
    // A radius of 120 gives cells of 21, a hexagon rectangle from -15 to 225 in height and a grey
    // strip that ends at 267.
    l.CellSize = static_cast<int>(Round(double(R) / (HexaRingCount - 1) + 1));
    const int S = l.CellSize;
    l.HexRect = {0, -(R / 8), 2 * R, 2 * R - (R / 8)};
    l.GreyRect = {l.HexRect.Left, l.HexRect.Bottom - 4,
                  static_cast<int>(RoundX(Cos30() * 17 * S / 2)) + 6 * S, l.HexRect.Bottom + 2 * S};
    l.SliderRect = {l.HexRect.Right, S, l.HexRect.Right + 10 + SliderWidth, l.HexRect.Bottom - S};
    return l;
}

std::optional<int> HexaRadiusForSize(int Width, int Height, int SliderWidth)
{
    if (Width < HexaMinWidth || Height < HexaMinHeight)
        return std::nullopt;
    const auto byWidth = RoundX(Extended(Width - SliderWidth - 10) / 2);
    // Inverts the layout: its bottom edge is 2R - R/8 + 2(R/6 + 1) = 53R/24 + 2, and taking off 6
    // leaves 4 pixels spare. A height of 271 gives 120. The width line likewise undoes 2R + 10 +
    // SliderWidth.
    const auto byHeight = RoundX(Extended(Height - 6) * 24 / 53);
    return static_cast<int>(std::min(byWidth, byHeight));
}

TCombArray BuildColorCells(int Radius, const TRGBFractions& Centre)
{
    constexpr int L = HexaRingCount;
    TCombArray cells;
    cells.reserve(L * (L - 1) / 2 * 6 + 1);
    cells.push_back({0, 0, ColorOfFractions(Centre), 0});

    // Distance from the centre to the outermost corner cells; the rings divide it into equal
    // steps.
    const Extended D = Radius * Cos30();
    std::array<TPointX, 6> corners;
    for (int i = 0; i < 6; ++i) {
        const Extended a = (90 - 60 * i) * DegToRad;
        corners[i] = {D * std::sin(a), D * std::cos(a)};
    }

    for (int i = 0; i < 6; ++i) {
        const int next = (i + 1) % 6;
        const TPointX stepA{corners[i].x / (L - 1), corners[i].y / (L - 1)};
        const TPointX stepB{corners[next].x / (L - 1), corners[next].y / (L - 1)};
        TRGBFractions cA, cB;
        for (int k = 0; k < 3; ++k) {
            cA[k] = static_cast<float>((Extended(CornerColors[i][k]) - Centre[k]) / (L - 1));
            cB[k] = static_cast<float>((Extended(CornerColors[next][k]) - Centre[k]) / (L - 1));
        }
        TPointX a, b;
        TRGBFractions ca = Centre, cb = Centre;
        for (int j = 0; j < L; ++j) {
            // Ring 0 is the centre, already added, and would divide by zero below. It only moves a
            // and b out to ring 1.
            if (j > 0) {
                const TPointX dp{(b.x - a.x) / j, (b.y - a.y) / j};
                TRGBFractions dc;
                for (int k = 0; k < 3; ++k)
                    dc[k] = static_cast<float>((Extended(cb[k]) - ca[k]) / j);
                TPointX p = a;
                TRGBFractions c = ca;
                // Stops before reaching b, because that cell opens the same ring in the next
                // sector. Each sector thus adds 1 + 2 + ... + 6 = 21 cells, and six of them with
                // the centre make 127.
                for (int m = 0; m < j; ++m) {
                    cells.push_back({static_cast<int>(RoundX(p.x)), static_cast<int>(RoundX(p.y)),
                                     ColorOfFractions(c), 0});
                    p.x += dp.x;
                    p.y += dp.y;
                    for (int k = 0; k < 3; ++k)
                        c[k] = static_cast<float>(Extended(c[k]) + dc[k]);
                }
            }
            a.x += stepA.x;
            a.y += stepA.y;
            b.x += stepB.x;
            b.y += stepB.y;
            for (int k = 0; k < 3; ++k) {
                // Sums are formed in extended precision but stored as float at each step; keeping
                // more digits could round some channels differently.
                ca[k] = static_cast<float>(Extended(ca[k]) + cA[k]);
                cb[k] = static_cast<float>(Extended(cb[k]) + cB[k]);
            }
        }
    }
    return cells;
}

TCombArray BuildGreyCells(int CellSize)
{
    const int S = CellSize;
    const int DX = static_cast<int>(RoundX(S * Cos30() / 2));
    const int DY = static_cast<int>(RoundX(S * (Sin30() + 1) / 2));
    const int Cy = (S / 4) * 3;
    TCombArray cells;
    cells.reserve(HexaGreyCellCount);
    cells.push_back({S, S, clWhite, 0});
    for (int k = 0; k < 15; ++k) {
        const auto level = static_cast<std::uint8_t>((15 - k) * 15);
        // The greys zigzag, even k above and odd k below, and darken from 225 to 15 in steps of
        // 15. With S = 21 they are 9 pixels apart across and 16 down.
        cells.push_back({k * DX + 3 * S, k % 2 == 0 ? Cy : Cy + DY, RGB(level, level, level), 0});
    }
    cells.push_back({16 * DX + 3 * S + S, S, clBlack, 0});
    return cells;
}

void AssignKeyOrder(TCombArray& ColorCells, TCombArray& GreyCells)
{
    // Numbers are given only to a complete set, since the loops below index without further
    // checks.
    if (ColorCells.size() == HexaColorCellCount) {
        std::size_t index = 0;
        ColorCells[index++].KeyOrder = ReadingOrder({0, 0});
        for (int i = 0; i < 6; ++i) {
            const TLatticePos u = LatticeUnits[i], v = LatticeUnits[(i + 1) % 6];
            for (int j = 1; j < HexaRingCount; ++j)
                for (int m = 0; m < j; ++m)
                    ColorCells[index++].KeyOrder =
                        ReadingOrder({u.X * (j - m) + v.X * m, u.Y * (j - m) + v.Y * m});
        }
    }
    if (GreyCells.size() == HexaGreyCellCount) {
        GreyCells[0].KeyOrder = 0;
        // The upper row, at odd indices, gets -1 to -8 and the lower row -9 to -15, so stepping
        // runs along one row and then the other.
        for (int cell = 1; cell <= 15; ++cell)
            GreyCells[cell].KeyOrder = cell % 2 == 1 ? -(cell + 1) / 2 : -(8 + cell / 2);
        // The black cell shares 64 with the centre colour cell, so a number alone does not tell
        // the two arrays apart.
        GreyCells[16].KeyOrder = ReadingOrder({0, 0});
    }
}

int NextKeyOrder(int N)
{
    // The keys form a ring: 1 to 127, then -1 to -15, then 1 again. White's 0 can be left but is
    // not reached by stepping in either direction.
    if (N == HexaColorCellCount)
        return -1;
    if (N == -15)
        return 1;
    return N <= 0 ? N - 1 : N + 1;
}

int PrevKeyOrder(int N)
{
    if (N == 1)
        return -15;
    if (N == -1)
        return HexaColorCellCount;
    return N <= 0 ? N + 1 : N - 1;
}

namespace {

bool WithinCircle(const TCombCell& c, int X, int Y, int r)
{
    // Squares are compared in 64 bits, which avoids both a root and int overflow in the products.
    // A point exactly on the circle counts as inside.
    const std::int64_t dx = c.X - X, dy = c.Y - Y;
    return dx * dx + dy * dy <= std::int64_t(r) * r;
}

} // namespace

int ColorCellAt(const TCombArray& ColorCells, int CellSize, int X, int Y)
{
    // Neighbouring circles can overlap, and then the lower index wins: at radius 120 centres lie
    // about 17 apart while each circle reaches 10.
    for (std::size_t i = 0; i < ColorCells.size(); ++i)
        if (WithinCircle(ColorCells[i], X, Y, CellSize / 2))
            return static_cast<int>(i);
    return -1;
}

int GreyCellAt(const TCombArray& GreyCells, int CellSize, int X, int Y)
{
    // For an empty array this wraps to a huge value, but the loop does not run and the result is
    // -1.
    const std::size_t last = GreyCells.size() - 1;
    for (std::size_t i = 0; i < GreyCells.size(); ++i) {
        // The white and black end cells are twice as large as the greys between them.
        const int r = (i == 0 || i == last) ? CellSize : CellSize / 2;
        if (WithinCircle(GreyCells[i], X, Y, r))
            return static_cast<int>(i);
    }
    return -1;
}

QString FormatCellHint(const QString& Format, const QString& HexText, int Red, int Green, int Blue)
{
    QString s = Format;
    s.replace(QLatin1String("%r"), QString::number(Red));
    s.replace(QLatin1String("%g"), QString::number(Green));
    s.replace(QLatin1String("%b"), QString::number(Blue));
    // Only "%h" is known here: "%hex" would leave "ex" after the digits.
    s.replace(QLatin1String("%h"), HexText);
    return s;
}

} // namespace tw
