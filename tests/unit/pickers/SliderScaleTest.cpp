/*
 * Checks how slider scales convert between a value and a pixel offset, pick the target of a key or
 * wheel step, and paint the gradient strip. The usable scale is the control length S less 12
 * pixels, and values are spread over it with rounding. Hue and saturation grow from the start of
 * the strip, value and luminance from its end, so the same offset or arrow key works in opposite
 * directions on the two kinds.
 */
#include "pickers/SliderScale.h"

#include <gtest/gtest.h>

#include <climits>

namespace tw {
namespace {

using enum TTrackBarAction;

struct MapCase {
    int value, position;
};

TEST(SliderScale, HueOnA267PixelSlider)
{
    const int S = 267;
    // The scale is 267 - 12 = 255 pixels for 360 degrees, so offset 127 reads 179.3 and offset 128
    // reads 180.7; both round past 180.
    for (const MapCase& c : {MapCase{0, 0}, MapCase{180, 128}, MapCase{360, 255}})
        EXPECT_EQ(HueSliderScale.OffsetOfValue(c.value, S), c.position) << c.value;
    // 180 sits at 127.5 and cannot be reached with the mouse at this size.
    for (const MapCase& c :
         {MapCase{0, 0}, MapCase{179, 127}, MapCase{181, 128}, MapCase{360, 255}, MapCase{360, 260}})
        EXPECT_EQ(HueSliderScale.ValueOfOffset(c.position, S), c.value) << c.position;
}

TEST(SliderScale, ValueRunsBackwardsOnA143PixelSlider)
{
    const int S = 143;
    // 131 usable pixels carry 255 steps: value 128 lies at 127 x 131 / 255 = 65.2. One pixel is
    // nearly two steps, so offset 1 already reads 253.
    for (const MapCase& c : {MapCase{255, 0}, MapCase{128, 65}, MapCase{0, 131}})
        EXPECT_EQ(ValueSliderScale.OffsetOfValue(c.value, S), c.position) << c.value;
    EXPECT_EQ(ValueSliderScale.ValueOfOffset(0, S), 255);
    EXPECT_EQ(ValueSliderScale.ValueOfOffset(1, S), 253);
    // Offsets past the end of the scale, up to S - 7 = 136, still read as the end value.
    for (int p = 131; p <= 136; ++p)
        EXPECT_EQ(ValueSliderScale.ValueOfOffset(p, S), 0) << p;
}

TEST(SliderScale, LuminanceAndSaturation)
{
    // With S = 252 the scale is 240 pixels for 240 steps, so both directions are exact.
    for (const MapCase& c : {MapCase{240, 0}, MapCase{120, 120}, MapCase{0, 240}}) {
        EXPECT_EQ(LuminanceSliderScale.OffsetOfValue(c.value, 252), c.position) << c.value;
        EXPECT_EQ(LuminanceSliderScale.ValueOfOffset(c.position, 252), c.value) << c.position;
    }
    EXPECT_EQ(SaturationSliderScale.OffsetOfValue(255, 267), 255);
    EXPECT_EQ(SaturationSliderScale.ValueOfOffset(255, 267), 255);
    EXPECT_EQ(SaturationSliderScale.ValueOfOffset(128, 267), 128);
}

TEST(SliderScale, OffsetsStayInsideTheControl)
{
    // Beyond the range the offset is held at S - 7 and at 0.
    EXPECT_EQ(HueSliderScale.OffsetOfValue(400, 267), 260);
    EXPECT_EQ(HueSliderScale.OffsetOfValue(-40, 267), 0);
    EXPECT_EQ(ValueSliderScale.OffsetOfValue(300, 143), 0);
}

TEST(SliderScale, DegenerateLengthsGiveValuesInRange)
{
    // Exactly 12 pixels leave no scale at all (a division by zero); shorter ones a negative scale.
    EXPECT_EQ(HueSliderScale.ValueOfOffset(0, 12), 0);
    EXPECT_EQ(HueSliderScale.ValueOfOffset(5, 12), 360);
    EXPECT_EQ(ValueSliderScale.ValueOfOffset(0, 12), 255);
    EXPECT_EQ(ValueSliderScale.ValueOfOffset(5, 12), 0);
    for (int S : {0, 5, 11, 12, 13}) {
        for (int P = -2; P < 20; ++P) {
            const int v = LuminanceSliderScale.ValueOfOffset(P, S);
            EXPECT_TRUE(v >= 0 && v <= 240) << S << "/" << P << " -> " << v;
        }
        // For S below 7 the upper limit S - 7 is itself negative (-2 for S = 5), so the lower
        // limit of 0 has to win.
        EXPECT_GE(HueSliderScale.OffsetOfValue(360, S), 0);
    }
}

TEST(SliderScale, StepTargets)
{
    struct Case {
        TTrackBarAction action;
        int hue;   // growing toward the end of the strip
        int value; // growing toward its start
    };
    // From 100 with increment 5.
    const Case cases[] = {
        {taWheelUp, 105, 105}, {taWheelDown, 95, 95}, {taUp, 95, 105},   {taCtrlUp, 0, 255},
        {taDown, 105, 95},     {taCtrlDown, 360, 0},  {taLeft, 95, 105}, {taCtrlLeft, 0, 255},
        {taRight, 105, 95},    {taCtrlRight, 360, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(HueSliderScale.StepTarget(c.action, 100, 5), c.hue) << int(c.action);
        EXPECT_EQ(ValueSliderScale.StepTarget(c.action, 100, 5), c.value) << int(c.action);
    }
    EXPECT_EQ(LuminanceSliderScale.StepTarget(taCtrlUp, 100, 5), 240);
    EXPECT_EQ(SaturationSliderScale.StepTarget(taCtrlDown, 100, 5), 255);
    for (TTrackBarAction other : {taResize, taPaint, taMouseMove, taMouseDown, taMouseUp, taLayout})
        EXPECT_FALSE(HueSliderScale.StepTarget(other, 100, 5).has_value()) << int(other);
    // A huge increment saturates instead of overflowing; the setter then clamps.
    EXPECT_EQ(HueSliderScale.StepTarget(taWheelUp, 100, INT_MAX), INT_MAX);
    // -100 - INT_MAX would fall 99 below INT_MIN.
    EXPECT_EQ(HueSliderScale.StepTarget(taWheelDown, -100, INT_MAX), INT_MIN);
}

TEST(SliderScale, GradientFillsAlongTheAxis)
{
    // Red and blue both change with i, so a reversed axis or swapped channels would fail the
    // comparison.
    const auto colorAt = [](int i) { return RGB(std::uint8_t(10 * i), 0, std::uint8_t(255 - i)); };
    QImage h;
    FillSliderGradient(h, 4, lyHorizontal, colorAt);
    ASSERT_EQ(h.size(), QSize(4, 12));
    QImage v;
    FillSliderGradient(v, 4, lyVertical, colorAt);
    ASSERT_EQ(v.size(), QSize(12, 4));
    for (int i = 0; i < 4; ++i)
        for (int across = 0; across < 12; ++across) {
            EXPECT_EQ(FromQRgb(h.pixel(i, across)), colorAt(i));
            EXPECT_EQ(FromQRgb(v.pixel(across, i)), colorAt(i));
        }
}

} // namespace
} // namespace tw
