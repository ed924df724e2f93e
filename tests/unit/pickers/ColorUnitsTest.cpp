#include "pickers/HTMLColors.h"
#include "pickers/RGBHSLUtils.h"
#include "pickers/RGBHSVUtils.h"
#include "support/HSLRanges.h"

#include <gtest/gtest.h>

#include <array>

namespace tw {
namespace {

using Triple3 = std::array<int, 3>;

Triple3 Channels(TColor c) { return {RedByte(c), GreenByte(c), BlueByte(c)}; }
Triple3 Channels(const RGBTRIPLE& t) { return {t.rgbtRed, t.rgbtGreen, t.rgbtBlue}; }
RGBTRIPLE TripleOf(const Triple3& rgb)
{
    return MakeTriple(std::uint8_t(rgb[0]), std::uint8_t(rgb[1]), std::uint8_t(rgb[2]));
}

Triple3 HSL(TColor c)
{
    int h, s, l;
    HSLFromColor(c, h, s, l);
    return {h, s, l};
}

TEST(ColorUnits, RangesStartAt239_240_240)
{
    EXPECT_EQ(HueRange, 239);
    EXPECT_EQ(SaturationRange, 240);
    EXPECT_EQ(LuminanceRange, 240);
}

TEST(ColorUnits, ColorToHexTextIsRedFirstSixUpperCaseDigits)
{
    EXPECT_EQ(ColorToHexText(0), "000000");
    EXPECT_EQ(ColorToHexText(RGB(255, 128, 0)), "FF8000");
    EXPECT_EQ(ColorToHexText(RGB(1, 2, 0xAB)), "0102AB");
    // The top byte plays no part.
    EXPECT_EQ(ColorToHexText(0xFF000000u | RGB(255, 128, 0)), "FF8000");
    EXPECT_EQ(ColorToHexText(0x12000000u), "000000");
}

TEST(ColorUnits, HSLFromColorAtBothSetsOfRanges)
{
    struct Case {
        TColor color;
        Triple3 initial; // 239, 240, 240
        Triple3 wide;    // 360, 255, 255
    };
    const Case cases[] = {
        {clRed, {0, 240, 120}, {0, 255, 128}}, // 127.5 rounds to the even 128
        {clLime, {80, 240, 120}, {120, 255, 128}},
        {clBlue, {159, 240, 120}, {240, 255, 128}},
        {clYellow, {40, 240, 120}, {60, 255, 128}},
        {clWhite, {0, 0, 240}, {0, 0, 255}},
        {clBlack, {0, 0, 0}, {0, 0, 0}},
        {clGray, {0, 0, 120}, {0, 0, 128}},
        // Blue a hair above green: the hue lies just under a full turn and rounds up to the range itself.
        {RGB(255, 0, 1), {239, 240, 120}, {360, 255, 128}},
        // The top byte is ignored.
        {0xFF000000u | clLime, {80, 240, 120}, {120, 255, 128}},
    };
    for (const Case& c : cases) {
        {
            HSLRanges ranges(239, 240, 240);
            EXPECT_EQ(HSL(c.color), c.initial) << std::hex << c.color;
        }
        HSLRanges ranges(360, 255, 255);
        EXPECT_EQ(HSL(c.color), c.wide) << std::hex << c.color;
        EXPECT_EQ(HueFromColor(c.color), c.wide[0]);
        EXPECT_EQ(SaturationFromColor(c.color), c.wide[1]);
        EXPECT_EQ(LuminanceFromColor(c.color), c.wide[2]);
    }
}

TEST(ColorUnits, ColorFromHSL)
{
    HSLRanges ranges(239, 240, 240);
    // 80/239 is not exactly a third, so a little blue comes through.
    EXPECT_EQ(Channels(ColorFromHSL(80, 240, 120)), (Triple3{0, 255, 2}));
    EXPECT_EQ(ColorFromHSL(0, 240, 120), clRed);
    // A full turn wraps round to red.
    EXPECT_EQ(ColorFromHSL(239, 240, 120), clRed);
    EXPECT_EQ(ColorFromHSL(0, 240, 240), clWhite);
    EXPECT_EQ(ColorFromHSL(0, 240, 0), clBlack);
    // Not clamped: twice the top luminance is 510, of which the channel keeps the low 8 bits.
    EXPECT_EQ(ColorFromHSL(0, 0, 480), RGB(254, 254, 254));
}

TEST(ColorUnits, GreyAtEveryHue)
{
    for (const auto& [hue, sat, lum] : {Triple3{239, 240, 240}, Triple3{360, 255, 255}}) {
        HSLRanges ranges(hue, sat, lum);
        for (int h = 0; h <= HueRange; ++h) {
            ASSERT_EQ(ColorFromHSL(h, 0, LuminanceRange), clWhite) << h;
            ASSERT_EQ(ColorFromHSL(h, 0, 0), clBlack) << h;
        }
    }
    HSLRanges ranges(239, 240, 240);
    for (int h = 0; h <= HueRange; ++h)
        ASSERT_EQ(ColorFromHSL(h, 0, 120), RGB(128, 128, 128)) << h; // 127.5 -> 128
}

TEST(ColorUnits, ClampToRangeRaisesThenLowers)
{
    struct Case {
        int value, low, high, expected;
    };
    for (const Case& c : {Case{-5, 0, 10, 0}, Case{15, 0, 10, 10}, Case{5, 0, 10, 5}, Case{5, 10, 0, 0}}) {
        int v = c.value;
        ClampToRange(v, c.low, c.high);
        EXPECT_EQ(v, c.expected) << c.value << " in " << c.low << ".." << c.high;
    }
}

TEST(ColorUnits, PixelAndTripleLayouts)
{
    EXPECT_EQ(MakePixel32(0x11, 0x22, 0x33), 0x00112233u);
    const RGBTRIPLE t = MakeTriple(0x11, 0x22, 0x33);
    EXPECT_EQ(t.rgbtRed, 0x11);
    EXPECT_EQ(t.rgbtGreen, 0x22);
    EXPECT_EQ(t.rgbtBlue, 0x33);
    // RGBTRIPLE is the 3-byte record of a bitmap row, blue first.
    static_assert(sizeof(RGBTRIPLE) == 3);
    EXPECT_EQ(reinterpret_cast<const std::uint8_t*>(&t)[0], 0x33);
    EXPECT_EQ(ColorFromTriple(t), RGB(0x11, 0x22, 0x33));
    EXPECT_EQ(TripleMaxChannel(MakeTriple(3, 9, 9)), 9);
    EXPECT_EQ(TripleMinChannel(MakeTriple(3, 9, 1)), 1);
}

TEST(ColorUnits, RangedHSVClampsAndUsesTheRanges)
{
    struct Case {
        int h, s, v;
        Triple3 rgb;
    };
    {
        HSLRanges ranges(360, 255, 255);
        const Case cases[] = {
            {400, 300, 300, {255, 0, 0}}, // clamped to 360, 255, 255; hue 360 counts as 0
            {-10, -10, -10, {0, 0, 0}},   {30, 255, 255, {255, 128, 0}},  {120, 255, 255, {0, 255, 0}},
            {240, 255, 255, {0, 0, 255}}, {300, 255, 255, {255, 0, 255}}, {77, 0, 128, {128, 128, 128}},
        };
        for (const Case& c : cases) {
            EXPECT_EQ(Channels(TripleFromRangedHSV(c.h, c.s, c.v)), c.rgb) << c.h << "," << c.s << "," << c.v;
            const std::uint32_t px = Pixel32FromRangedHSV(c.h, c.s, c.v);
            const RGBTRIPLE t = TripleOf(c.rgb);
            EXPECT_EQ(px, MakePixel32(t.rgbtRed, t.rgbtGreen, t.rgbtBlue));
        }
    }
    // At the starting ranges the fixed divisor 15300 (60 x 255) no longer matches the saturation range,
    // so full saturation at hue 0 leaves some green.
    HSLRanges ranges(239, 240, 240);
    EXPECT_EQ(Channels(TripleFromRangedHSV(0, 240, 240)), (Triple3{240, 15, 0}));
    EXPECT_EQ(Channels(TripleFromRangedHSV(239, 240, 240)), (Triple3{240, 15, 0}));
}

TEST(ColorUnits, HSVFromTripleInIntegers)
{
    struct Case {
        Triple3 rgb;
        Triple3 hsv;
    };
    const Case cases[] = {
        {{255, 0, 1}, {0, 255, 255}}, // MulDiv(60, -1, 255) rounds to 0, so no wrap to 360
        {{77, 77, 77}, {0, 0, 77}},   // grey
        {{0, 0, 0}, {0, 0, 0}},
        {{255, 128, 0}, {30, 255, 255}},
        {{0, 0, 255}, {240, 255, 255}},
        {{255, 0, 255}, {300, 255, 255}},
        {{128, 255, 0}, {90, 255, 255}},
        {{200, 81, 80}, {1, 153, 200}},   // 60/120 = 0.5 goes away from zero...
        {{200, 80, 81}, {359, 153, 200}}, // ...on both sides
    };
    for (const Case& c : cases) {
        int h, s, v;
        HSVFromTriple(TripleOf(c.rgb), h, s, v);
        EXPECT_EQ((Triple3{h, s, v}), c.hsv) << c.rgb[0] << "," << c.rgb[1] << "," << c.rgb[2];
    }
}

TEST(ColorUnits, HSVFromRGBInFloatingPoint)
{
    struct Case {
        Triple3 rgb;
        Triple3 hsv;
    };
    const Case cases[] = {
        {{255, 0, 1}, {360, 255, 255}}, // just under a full turn rounds up to 360
        {{0, 0, 0}, {0, 0, 0}},          {{50, 50, 50}, {0, 0, 50}},
        {{255, 128, 0}, {30, 255, 255}}, {{0, 255, 0}, {120, 255, 255}},
        {{0, 0, 255}, {240, 255, 255}},  {{200, 81, 80}, {0, 153, 200}}, // 0.5 rounds to the even 0 here
        {{200, 83, 80}, {2, 153, 200}},                                  // 1.5 to 2
        {{2, 1, 1}, {0, 128, 2}},                                        // saturation 127.5 to 128
    };
    for (const Case& c : cases) {
        int h, s, v;
        HSVFromRGB(c.rgb[0], c.rgb[1], c.rgb[2], h, s, v);
        EXPECT_EQ((Triple3{h, s, v}), c.hsv) << c.rgb[0] << "," << c.rgb[1] << "," << c.rgb[2];
    }
}

TEST(ColorUnits, TripleFromHSV)
{
    struct Case {
        int h, s, v;
        Triple3 rgb;
    };
    const Case cases[] = {
        {360, 255, 255, {255, 0, 0}}, // 360 is taken as 0
        {361, 255, 255, {0, 0, 0}},   // sector 6: black
        {30, 255, 255, {255, 128, 0}},
        {0, 255, 255, {255, 0, 0}},
        {120, 255, 255, {0, 255, 0}},
        {240, 255, 255, {0, 0, 255}},
        {500, 0, 77, {77, 77, 77}}, // no saturation: grey, whatever the hue
        {-60, 255, 255, {0, 0, 0}},
        // Not clamped: -30 stays in sector 0 and green wraps to its low 8 bits (255 - 382 = -127).
        {-30, 255, 255, {255, 129, 0}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Channels(TripleFromHSV(c.h, c.s, c.v)), c.rgb) << c.h << "," << c.s << "," << c.v;
        EXPECT_EQ(Channels(ColorFromHSV(c.h, c.s, c.v)), c.rgb);
    }
}

} // namespace
} // namespace tw
