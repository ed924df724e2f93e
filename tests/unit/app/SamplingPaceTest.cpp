// The loop's rhythm on a made-up clock: frames at the screen's pace, rest after a still second.
#include "app/SamplingPace.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using tw::TSamplingPace;

namespace {

TSamplingPace::TTime At(std::chrono::microseconds t) { return TSamplingPace::TTime(t); }

TEST(SamplingPace, AFrameAtMostOncePerRefreshShowingTheLatestSample)
{
    struct Case {
        double hz;
        std::chrono::microseconds period;
    };
    for (const Case c : {Case{60, 16666us}, Case{144, 6944us}, Case{0, 16666us}, Case{-5, 16666us}}) {
        TSamplingPace pace(c.hz);
        EXPECT_NEAR(double(std::chrono::duration_cast<std::chrono::microseconds>(pace.FramePeriod()).count()),
                    double(c.period.count()), 1.0)
            << c.hz;
        // The first sample shows at once; the next, 10 ms later, waits for the rest of its frame.
        EXPECT_FALSE(pace.FrameFor(At(0us)));
        pace.Shown(At(0us));
        const auto wait = pace.FrameFor(At(1000us));
        ASSERT_TRUE(wait) << c.hz;
        EXPECT_NEAR(double(std::chrono::duration_cast<std::chrono::microseconds>(*wait).count()),
                    double((c.period - 1000us).count()), 1.0);
        // A sample a full frame later shows at once.
        EXPECT_FALSE(pace.FrameFor(At(c.period + 1us)));
    }
}

TEST(SamplingPace, TicksAt10msUntilTheSecondStillThenPollsSlowlyUntilWoken)
{
    TSamplingPace pace;
    auto t = At(0us);
    EXPECT_EQ(pace.Ticked(t, true), 10ms);
    // Moving now and then keeps the full rate.
    for (int i = 0; i < 300; ++i) {
        t += 10ms;
        EXPECT_EQ(pace.Ticked(t, i % 90 == 0), 10ms) << i;
    }
    for (t += 10ms; pace.Ticked(t, false) == 10ms; t += 10ms)
        ASSERT_LT(t, At(10s));
    EXPECT_TRUE(pace.Resting());
    EXPECT_EQ(pace.Ticked(t + 100ms, false), 100ms);
    // A device motion wakes it; stillness rests it again a second later.
    pace.Wake(t + 150ms);
    EXPECT_FALSE(pace.Resting());
    EXPECT_EQ(pace.Ticked(t + 160ms, false), 10ms);
    EXPECT_EQ(pace.Ticked(t + 1149ms, false), 10ms);
    EXPECT_EQ(pace.Ticked(t + 1150ms, false), 100ms);
    // So does a move the slow poll finds (a warp by another program makes no device motion).
    EXPECT_EQ(pace.Ticked(t + 1250ms, true), 10ms);
    EXPECT_FALSE(pace.Resting());
}

TEST(SamplingPace, WithNothingToWakeItTheLoopNeverRests)
{
    TSamplingPace pace(60, false);
    auto t = At(0us);
    for (int i = 0; i < 500; ++i, t += 10ms)
        EXPECT_EQ(pace.Ticked(t, false), 10ms);
    pace.SetCanRest(true);
    EXPECT_EQ(pace.Ticked(t, false), 100ms);
    pace.SetCanRest(false);
    EXPECT_FALSE(pace.Resting());
    EXPECT_EQ(pace.Ticked(t + 10ms, false), 10ms);
}

} // namespace
