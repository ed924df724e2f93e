/*
 * Pins the geometry, colours, key numbering and hit testing of a hexagonal colour picker to exact
 * figures. The layout turns a radius into rectangles and a cell size; one builder makes the colour
 * cells from the radius, the other the grey cells from the cell size. AssignKeyOrder then numbers
 * both finished arrays, and the next and previous key functions walk those numbers without needing
 * the cells. Colour cells are placed relative to the centre cell at 0,0, so half of them have
 * negative coordinates.
 */
#include "pickers/HexaCells.h"

#include "pickers/HTMLColors.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace tw {
namespace {

const TRGBFractions Full{1.0f, 1.0f, 1.0f};

TEST(HexaCells, LayoutForBothStandardSizes)
{
    struct Case {
        int radius, cellSize;
        TIntRect hex, grey, slider;
    };
    // Rectangles read left, top, right, bottom. The hexagon's box is a square of twice the radius
    // moved up, hence the negative top: -11 to 169 is 180 for radius 90. The grey strip starts 4
    // above that box's bottom, so the two overlap.
    const Case cases[] = {
        {90, 16, {0, -11, 180, 169}, {0, 165, 214, 201}, {180, 16, 202, 153}},
        {60, 11, {0, -7, 120, 113}, {0, 109, 147, 135}, {120, 11, 142, 102}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.radius);
        const THexaLayout l = CalculateHexaLayout(c.radius, 12);
        EXPECT_EQ(l.CellSize, c.cellSize);
        EXPECT_EQ(l.HexRect, c.hex);
        EXPECT_EQ(l.GreyRect, c.grey);
        EXPECT_EQ(l.SliderRect, c.slider);
    }
}

TEST(HexaCells, RadiusFromControlSizeAndBelowTheMinimum)
{
    // The width cases agree with (width - slider - 10) / 2: (142 - 12 - 10) / 2 = 60, or 51 with a
    // slider of 30.
    EXPECT_EQ(HexaRadiusForSize(142, 138, 12), 60); // min(60, Round(59.77))
    EXPECT_EQ(HexaRadiusForSize(204, 206, 12), 91);
    EXPECT_EQ(HexaRadiusForSize(93, 85, 12), 36);   // Round(35.5) is even 36
    EXPECT_EQ(HexaRadiusForSize(400, 138, 12), 60); // the height limits
    EXPECT_EQ(HexaRadiusForSize(142, 400, 30), 51); // the width limits
    // One pixel under the accepted 93 by 85, in either direction, gives an empty result and not a
    // smaller radius.
    EXPECT_EQ(HexaRadiusForSize(92, 206, 12), std::nullopt);
    EXPECT_EQ(HexaRadiusForSize(204, 84, 12), std::nullopt);
}

TEST(HexaCells, GreyRowOfTheMainWindowInstance)
{
    const TCombArray g = BuildGreyCells(11);
    ASSERT_EQ(g.size(), 17u);
    EXPECT_EQ(g[0].X, 11);
    EXPECT_EQ(g[0].Y, 11);
    EXPECT_EQ(g[0].Color, clWhite);
    // Small cell k sits at index k + 1, after the large white cell. Levels fall from 225 to 15 in
    // steps of 15, leaving pure white and black to the large cells.
    for (int k = 0; k < 15; ++k) {
        SCOPED_TRACE(k);
        const std::uint8_t level = (15 - k) * 15;
        EXPECT_EQ(g[k + 1].X, 33 + 5 * k);          // DX = 5
        EXPECT_EQ(g[k + 1].Y, k % 2 == 0 ? 6 : 14); // Cy = 6, DY = 8
        EXPECT_EQ(g[k + 1].Color, RGB(level, level, level));
    }
    EXPECT_EQ(g[16].X, 124);
    EXPECT_EQ(g[16].Y, 11);
    EXPECT_EQ(g[16].Color, clBlack);
}

TEST(HexaCells, ColourCellsAtFullIntensity)
{
    const TCombArray c = BuildColorCells(60, Full);
    ASSERT_EQ(c.size(), 127u);
    EXPECT_EQ(c[0], (TCombCell{0, 0, clWhite, 0}));
    EXPECT_EQ(c[1].X, 9);
    EXPECT_EQ(c[1].Y, 0);
    // A sixth of the way from white to fuchsia: green is 255 x 5/6 = 212.5, expected as 212.
    EXPECT_EQ(c[1].Color, RGB(255, 212, 255));

    // The outer ring from red to yellow along the bottom; its mid-point comes out 7F by the accumulation.
    const char* ring[] = {"FF0000", "FF2A00", "FF5500", "FF7F00", "FFAA00", "FFD400"};
    for (int m = 0; m < 6; ++m)
        EXPECT_EQ(ColorToHexText(c[37 + m].Color), ring[m]) << "cell " << 37 + m;

    struct Corner {
        int index, x, y;
        TColor color;
    };
    // The cells after the centre form six sectors of 21 (1 + 2 + ... + 6). A sector's sixth row
    // starts 15 cells in, at a corner, so the corners are 16 and every 21st index after it. Y
    // grows downward.
    const Corner corners[] = {{16, 52, 0, clFuchsia}, {37, 26, 45, clRed},     {58, -26, 45, clYellow},
                              {79, -52, 0, clLime},   {100, -26, -45, clAqua}, {121, 26, -45, clBlue}};
    for (const Corner& k : corners) {
        SCOPED_TRACE(k.index);
        EXPECT_EQ(c[k.index].X, k.x);
        EXPECT_EQ(c[k.index].Y, k.y);
        EXPECT_EQ(c[k.index].Color, k.color);
    }
}

TEST(HexaCells, CentreAndFirstCellFollowTheIntensity)
{
    struct Case {
        float intensity;
        TColor centre, cell1;
    };
    const Case cases[] = {
        {0.5f, RGB(128, 128, 128), RGB(149, 106, 149)}, // 127.5 rounds to even
        {0.0f, clBlack, RGB(43, 0, 43)},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.intensity);
        const TCombArray c = BuildColorCells(60, {k.intensity, k.intensity, k.intensity});
        EXPECT_EQ(c[0].Color, k.centre);
        EXPECT_EQ(c[1].Color, k.cell1);
        EXPECT_EQ(c[37].Color, clRed); // corners stay pure
    }
}

TEST(HexaCells, KeyOrderIsReadingOrderWhateverTheSize)
{
    for (int radius : {36, 60, 90}) {
        SCOPED_TRACE(radius);
        TCombArray c = BuildColorCells(radius, Full);
        TCombArray g = BuildGreyCells(CalculateHexaLayout(radius, 12).CellSize);
        AssignKeyOrder(c, g);
        struct Case {
            int index, order;
        };
        // The rows hold 7, 8, ... 13, ... 8, 7 cells. The six above the middle hold 57, so the
        // middle row runs from 58 (cell 79) through the centre at 64 to 70 (cell 16).
        const Case cases[] = {{0, 64},  {1, 65},  {2, 66},  {3, 78},   {4, 67},  {100, 1},
                              {121, 7}, {79, 58}, {16, 70}, {58, 121}, {37, 127}};
        for (const Case& k : cases)
            EXPECT_EQ(c[k.index].KeyOrder, k.order) << "cell " << k.index;

        std::set<int> orders;
        for (const TCombCell& cell : c)
            orders.insert(cell.KeyOrder);
        EXPECT_EQ(orders.size(), 127u);
        EXPECT_EQ(*orders.begin(), 1);
        EXPECT_EQ(*orders.rbegin(), 127);
        // Reading order: the next number is further right on the same row or on a lower row.
        TCombArray sorted = c;
        std::sort(sorted.begin(), sorted.end(),
                  [](const TCombCell& a, const TCombCell& b) { return a.KeyOrder < b.KeyOrder; });
        for (std::size_t i = 1; i < sorted.size(); ++i) {
            const TCombCell &a = sorted[i - 1], &b = sorted[i];
            EXPECT_TRUE((std::abs(a.Y - b.Y) <= 1 && a.X < b.X) || b.Y > a.Y + 1) << "order " << b.KeyOrder;
        }

        // The upper small greys take -1 to -8 and the lower ones -9 to -15, which alternate here
        // because the array zigzags between the rows. The large cells stay out of the negative
        // numbers: white has 0, and black has 64, the same number as the centre colour cell.
        const int greys[] = {0, -1, -9, -2, -10, -3, -11, -4, -12, -5, -13, -6, -14, -7, -15, -8, 64};
        for (int i = 0; i < 17; ++i)
            EXPECT_EQ(g[i].KeyOrder, greys[i]) << "grey " << i;
    }
}

TEST(HexaCells, KeyWalkRunsThroughColoursThenBothGreyRows)
{
    const int next[][2] = {{127, -1}, {-15, 1}, {64, 65}, {-1, -2}, {-8, -9}};
    for (const auto& k : next)
        EXPECT_EQ(NextKeyOrder(k[0]), k[1]) << k[0];
    const int prev[][2] = {{1, -15}, {-1, 127}, {-15, -14}, {-9, -8}, {65, 64}};
    for (const auto& k : prev)
        EXPECT_EQ(PrevKeyOrder(k[0]), k[1]) << k[0];

    // One full cycle visits 127 colour cells and 15 small greys, and Left undoes Right at every step.
    std::set<int> seen;
    int n = 1;
    do {
        seen.insert(n);
        EXPECT_EQ(PrevKeyOrder(NextKeyOrder(n)), n);
        n = NextKeyOrder(n);
    } while (n != 1 && seen.size() < 200);
    EXPECT_EQ(seen.size(), 142u);
}

TEST(HexaCells, HitTestsTreatCellsAsCircles)
{
    const TCombArray c = BuildColorCells(60, Full);
    // Every cell's own centre finds that cell: no earlier cell lies within S div 2 of it.
    for (int i = 0; i < 127; ++i)
        ASSERT_EQ(ColorCellAt(c, 11, c[i].X, c[i].Y), i);
    EXPECT_EQ(ColorCellAt(c, 11, 3, 4), 0);    // distance 5 = S div 2
    EXPECT_EQ(ColorCellAt(c, 11, 80, 80), -1); // outside the hexagon

    const TCombArray g = BuildGreyCells(11);
    struct Case {
        int x, y, cell;
    };
    // A distance equal to the radius still hits: 22,11 is 11 from the white centre at 11,11, while
    // 11,23 is 12 away.
    const Case cases[] = {
        {22, 11, 0},  // large white cell: radius S
        {11, 23, -1}, // just beyond it
        {33, 1, 1},   // small cell: radius S div 2
        {33, 0, -1},  // just beyond it
        {38, 14, 2},  // lower row
        {124, 0, 16}, // large black cell
        {103, 6, 15},
    };
    for (const Case& k : cases)
        EXPECT_EQ(GreyCellAt(g, 11, k.x, k.y), k.cell) << k.x << "," << k.y;
}

TEST(HexaCells, CellHintTemplate)
{
    EXPECT_EQ(
        FormatCellHint(QStringLiteral("RGB(%r, %g, %b)\rHex: %h"), QStringLiteral("787878"), 120, 120, 120),
        QStringLiteral("RGB(120, 120, 120)\rHex: 787878"));
    // Placeholders are case-sensitive and may repeat: both %r are filled, %R and %H stay as they
    // are.
    EXPECT_EQ(FormatCellHint(QStringLiteral("%h/%r/%r %R %H"), QStringLiteral("FF0000"), 255, 0, 0),
              QStringLiteral("FF0000/255/255 %R %H"));
}

} // namespace
} // namespace tw
