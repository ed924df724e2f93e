// The transfer curves, channel rounding and the OKLab conversions shared by every colour notation.
#include "toolkit/ColorMath.h"

#include <gtest/gtest.h>
#include <limits>

using namespace tw;

namespace {

constexpr double Inf = std::numeric_limits<double>::infinity();
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

TEST(ColorMath, TheCurveHasThePublishedFiguresAndEveryCodeComesBack)
{
    // python3 from the sRGB definition; 10 lies on the straight segment, 11 on the power one.
    const std::pair<int, double> figures[] = {{0, 0.0},
                                              {10, 0.003035269835488375},
                                              {11, 0.003346535763899161},
                                              {128, 0.21586050011389926},
                                              {255, 1.0}};
    for (const auto& [code, linear] : figures)
        EXPECT_NEAR(SrgbToLinear(code / 255.0), linear, 1e-15) << code;

    for (int c = 0; c < 256; ++c) {
        const auto u = std::uint8_t(c);
        EXPECT_NEAR(SrgbFromLinear(SrgbToLinear(c / 255.0)), c / 255.0, 1e-12) << c;
        // Each channel on its own, so a curve mixed up between channels shows.
        EXPECT_EQ(ColorFromLinear(LinearOf(RGB(u, 0, 255 - c))), RGB(u, 0, std::uint8_t(255 - c))) << c;
        EXPECT_EQ(ColorFromLinear(LinearOf(RGB(0, u, 0))), RGB(0, u, 0)) << c;
    }
}

TEST(ColorMath, ChannelsRoundHalvesUpClampAndRefuseWhatIsNotFinite)
{
    struct Case {
        double Value;
        std::optional<int> From255, FromUnit;
    };
    const Case cases[] = {
        {0.5, 1, 128}, // halves go up: 0.5 * 255 is 127.5
        {254.5, 255, 255},
        {126.5, 127, 255}, // up, not to the even neighbour
        {254.49999999999997, 254, 255},
        {0.49999999999999994, 0, 127}, // floor(v + 0.5) would make this 1
        {1.0, 1, 255},
        {-0.4, 0, 0},
        {-5, 0, 0},
        {300, 255, 255},
        {1e308, 255, 255}, // huge but finite: clamped, not overflowed into a refusal
        {-1e308, 0, 0},
        {NaN, std::nullopt, std::nullopt},
        {Inf, std::nullopt, std::nullopt},
        {-Inf, std::nullopt, std::nullopt},
    };
    auto asInt = [](std::optional<std::uint8_t> v) { return v ? std::optional<int>(*v) : std::nullopt; };
    for (const Case& c : cases) {
        EXPECT_EQ(asInt(ChannelFrom255(c.Value)), c.From255) << c.Value;
        EXPECT_EQ(asInt(ChannelFromUnit(c.Value)), c.FromUnit) << c.Value;
    }
    EXPECT_EQ(ColorFromUnits({1, 0.5, 0}), RGB(255, 128, 0));
    EXPECT_EQ(ColorFromUnits({-1, 2, 0.2}), RGB(0, 255, 51));
    for (const TRgbF bad : {TRgbF{NaN, 0, 0}, TRgbF{0, Inf, 0}, TRgbF{0, 0, -Inf}})
        EXPECT_FALSE(ColorFromUnits(bad));
}

} // namespace
