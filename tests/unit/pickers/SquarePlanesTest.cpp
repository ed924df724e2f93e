// The planes, marker points, point colours and composite layout of the square pickers.
#include "pickers/SquarePlanes.h"
#include "pickers/RGBHSLUtils.h"
#include "support/HSLRanges.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace tw {
namespace {

using Triple3 = std::array<int, 3>;

Triple3 Rgb(QRgb p) { return {qRed(p), qGreen(p), qBlue(p)}; }

struct PixelCase {
    int x, y;
    Triple3 rgb;
};

TEST(SquarePlanes, HSPlaneAtTheStartingRanges)
{
    const HSLRanges ranges(239, 240, 240);
    const QImage plane = CreateHSPlane();
    ASSERT_EQ(plane.size(), QSize(239, 240));
    const PixelCase cases[] = {
        {0, 0, {255, 0, 0}},       // hue 0, saturation 240
        {80, 0, {0, 255, 2}},      // 80 / 239 is not exactly a third
        {0, 239, {128, 127, 127}}, // saturation 1: the bottom row is nearly grey
        {238, 0, {255, 0, 6}},     // the last column stops one hue short of red again
        {40, 120, {191, 191, 64}}, // yellow at half saturation
    };
    for (const PixelCase& c : cases)
        EXPECT_EQ(Rgb(plane.pixel(c.x, c.y)), c.rgb) << c.x << "," << c.y;
}

TEST(SquarePlanes, HSPlaneKeepsTheStartingUnitsWhateverTheRanges)
{
    const HSLRanges ranges(360, 255, 255);
    const QImage plane = CreateHSPlane();
    // As at the starting ranges: full red in the first column, green at 80 of 239, and the magentas
    // (300 degrees, column 199) still on the plane.
    EXPECT_EQ(Rgb(plane.pixel(0, 0)), (Triple3{255, 0, 0}));
    EXPECT_EQ(Rgb(plane.pixel(80, 0)), (Triple3{0, 255, 2}));
    const Triple3 magenta = Rgb(plane.pixel(199, 0));
    EXPECT_GT(magenta[0], 240);
    EXPECT_LT(magenta[1], 15);
    EXPECT_GT(magenta[2], 240);
}

TEST(SquarePlanes, HSMarkerUsesFixedScales)
{
    struct Case {
        int hue, sat, w, h;
        QPoint marker;
    };
    const Case cases[] = {
        {0, 240, 239, 240, {0, 0}},     {238, 1, 239, 240, {238, 239}},
        {0, 255, 239, 240, {0, -15}},   // red at the 360/255/255 ranges; painting clamps it
        {120, 120, 127, 127, {64, 64}}, // 63.766 and 63.5, the half to the even 64
        {239, 0, 127, 127, {127, 127}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HSMarkerOf(c.hue, c.sat, c.w, c.h), c.marker) << c.hue << "," << c.sat;
}

TEST(SquarePlanes, StretchedHSPlaneKeepsItsCorners)
{
    const HSLRanges ranges(239, 240, 240);
    const QImage plane = CreateHSPlane();
    EXPECT_EQ(StretchHSPlane(plane, plane.size()), plane);
    const QImage small = StretchHSPlane(plane, {127, 127});
    ASSERT_EQ(small.size(), QSize(127, 127));
    EXPECT_EQ(small.pixel(0, 0), plane.pixel(0, 0));
    EXPECT_EQ(small.pixel(126, 0), plane.pixel(238, 0));
    EXPECT_EQ(small.pixel(0, 126), plane.pixel(0, 239));
    EXPECT_EQ(small.pixel(126, 126), plane.pixel(238, 239));
    EXPECT_TRUE(StretchHSPlane(plane, {0, 10}).isNull());
}

TEST(SquarePlanes, SLPlaneRowsOfOneHue)
{
    const HSLRanges ranges(360, 255, 255);
    QImage plane;
    FillSLPlane(plane, 0);
    ASSERT_EQ(plane.size(), QSize(256, 256));
    const PixelCase red[] = {
        {0, 0, {255, 255, 255}},                            // top left white
        {255, 0, {255, 0, 0}},                              // top right the pure hue
        {0, 255, {0, 0, 0}},                                // bottom row black
        {255, 255, {0, 0, 0}},   {128, 127, {128, 64, 64}}, // integer arithmetic: 128 - 16384 div 255
    };
    for (const PixelCase& c : red)
        EXPECT_EQ(Rgb(plane.pixel(c.x, c.y)), c.rgb) << c.x << "," << c.y;
    FillSLPlane(plane, 30);
    EXPECT_EQ(Rgb(plane.pixel(255, 0)), (Triple3{255, 128, 0}));
    FillSLPlane(plane, 360); // the top of the range counts as 0
    EXPECT_EQ(Rgb(plane.pixel(255, 0)), (Triple3{255, 0, 0}));
    EXPECT_EQ(qAlpha(plane.pixel(100, 100)), 255);
}

// At the ranges the square sets, the plane is filled by a path of its own; every pixel must still be the
// ranged HSV pixel. The hues cover every step within a sector in every sector, and the range's ends.
TEST(SquarePlanes, SLPlaneIsTheRangedHSVPixel)
{
    const HSLRanges ranges(360, 255, 255);
    std::vector<int> hues{-1, 359, 360, 361};
    for (int f = 0; f < 60; ++f)
        hues.push_back(f + 60 * (f % 6));
    QImage plane;
    for (const int hue : hues) {
        FillSLPlane(plane, hue);
        for (int y = 0; y < 256; ++y) {
            const auto* row = reinterpret_cast<const std::uint32_t*>(plane.constScanLine(y));
            for (int x = 0; x < 256; ++x)
                if ((row[x] & 0xFFFFFFu) != Pixel32FromRangedHSV(hue, x, 255 - y))
                    FAIL() << "hue " << hue << " at " << x << "," << y;
        }
    }
}

TEST(SquarePlanes, SLMarkerAndPointMapping)
{
    struct Case {
        int sat, val, w, h;
        QPoint marker;
    };
    const Case markers[] = {
        {0, 255, 255, 255, {0, 0}},
        {254, 255, 255, 255, {254, 0}},
        {255, 0, 255, 255, {255, 255}},
        {128, 128, 127, 127, {64, 63}}, // 63.75 and 63.25
    };
    for (const Case& c : markers)
        EXPECT_EQ(SLMarkerOf(c.sat, c.val, c.w, c.h), c.marker) << c.sat << "," << c.val;
    EXPECT_EQ(SLSaturationAt(254, 255), 254);
    EXPECT_EQ(SLSaturationAt(1, 6), 43); // 42.5, the half away from zero
    EXPECT_EQ(SLValueAt(0, 255), 255);
    EXPECT_EQ(SLValueAt(254, 255), 1);
    EXPECT_EQ(SLValueAt(126, 127), 2);

    const HSLRanges ranges(360, 255, 255);
    EXPECT_EQ(SLColorAtPoint(0, 254, 0, 255, 255), RGB(255, 1, 1));
    EXPECT_EQ(SLColorAtPoint(240, 126, 0, 127, 127), RGB(2, 2, 255)); // saturation 253 of a stretched square
    EXPECT_EQ(SLColorAtPoint(0, 0, 0, 255, 255), clWhite);
}

TEST(SquarePlanes, IsMostlyDarkCountsBytesAt190OrBelow)
{
    struct Case {
        TColor c;
        bool dark;
    };
    const Case cases[] = {
        {clYellow, false},          {clWhite, false},          {clBlack, true},
        {RGB(190, 190, 255), true}, {RGB(191, 191, 0), false}, {RGB(190, 255, 255), false},
        {RGB(0, 255, 100), true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsMostlyDark(c.c), c.dark) << std::hex << c.c;
}

TEST(SquarePlanes, CompositeLayoutAnchorsSquareAndBar)
{
    const TCompositeLayout def = CompositeLayoutOf(CompositeDefaultSize);
    EXPECT_EQ(def.Square, QRect(0, 8, 255, 255));
    EXPECT_EQ(def.Bar, QRect(257, 0, 26, 271));
    const TCompositeLayout page = CompositeLayoutOf({169, 143});
    EXPECT_EQ(page.Square, QRect(0, 8, 127, 127));
    EXPECT_EQ(page.Bar, QRect(129, 0, 26, 143));
}

} // namespace
} // namespace tw
