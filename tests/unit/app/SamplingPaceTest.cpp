// The loop's rhythm on a made-up clock: frames at the screen's pace, rest after a still second.
#include "app/SamplingPace.h"

#include <gtest/gtest.h>
#include <vector>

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

// The caption on a made-up clock: a burst of changes every 10 ms for a second.
TEST(CaptionPace, AtMostTenWritesASecondEndingOnTheLastCaption)
{
    using tw::TCaptionPace;
    using TDo = TCaptionPace::TStep::TDo;
    TCaptionPace pace(QStringLiteral("Tintwise"));
    std::vector<TSamplingPace::TTime> writes;
    std::optional<TSamplingPace::TTime> timerDue;
    auto runTimer = [&](TSamplingPace::TTime now) {
        if (timerDue && *timerDue <= now) {
            timerDue.reset();
            if (pace.TimerDue(now))
                writes.push_back(now);
        }
    };
    QString last;
    for (int i = 0; i < 100; ++i) {
        const auto now = At(std::chrono::milliseconds(10 * i));
        runTimer(now);
        last = QStringLiteral("Tintwise - %1").arg(i);
        const TCaptionPace::TStep step = pace.Want(now, last);
        if (step.Do == TDo::WriteNow) {
            writes.push_back(now);
        } else if (step.Do == TDo::StartTimer) {
            ASSERT_FALSE(timerDue) << i;
            ASSERT_GT(step.Wait, TSamplingPace::TSpan::zero()) << i;
            timerDue = now + step.Wait;
        }
    }
    // The first change is written at once, none later than the gap allows; the trailing write ends it.
    ASSERT_TRUE(timerDue);
    runTimer(*timerDue);
    EXPECT_EQ(pace.Written(), last);
    EXPECT_FALSE(pace.TimerArmed());
    ASSERT_FALSE(writes.empty());
    EXPECT_EQ(writes.front(), At(0us));
    for (std::size_t i = 1; i < writes.size(); ++i)
        EXPECT_GE(writes[i] - writes[i - 1], TCaptionPace::MinGap) << i;
    EXPECT_GE(writes.size(), 10u);
    EXPECT_LE(writes.size(), 11u);
}

TEST(CaptionPace, WritesOnlyWhatDiffersFromTheCaptionWritten)
{
    using tw::TCaptionPace;
    using TDo = TCaptionPace::TStep::TDo;
    TCaptionPace pace(QStringLiteral("A"));
    // The same caption again writes nothing, however late.
    EXPECT_EQ(pace.Want(At(0us), QStringLiteral("A")).Do, TDo::Nothing);
    EXPECT_EQ(pace.Want(At(0us), QStringLiteral("B")).Do, TDo::WriteNow);
    EXPECT_EQ(pace.Written(), QStringLiteral("B"));
    // A, then B again before the gap ends: the trailing write has nothing to write and spends no write,
    // so a change right after it is written at once.
    const TCaptionPace::TStep step = pace.Want(At(30ms), QStringLiteral("A"));
    EXPECT_EQ(step, (TCaptionPace::TStep{TDo::StartTimer, 70ms}));
    EXPECT_EQ(pace.Want(At(60ms), QStringLiteral("B")).Do, TDo::Nothing);
    EXPECT_FALSE(pace.TimerDue(At(100ms)));
    EXPECT_EQ(pace.Written(), QStringLiteral("B"));
    // A quiet gap: the next change is written at once.
    EXPECT_EQ(pace.Want(At(250ms), QStringLiteral("C")).Do, TDo::WriteNow);
    // After a trailing write, the gap counts from it.
    EXPECT_EQ(pace.Want(At(300ms), QStringLiteral("D")), (TCaptionPace::TStep{TDo::StartTimer, 50ms}));
    EXPECT_TRUE(pace.TimerDue(At(350ms)));
    EXPECT_EQ(pace.Written(), QStringLiteral("D"));
    EXPECT_EQ(pace.Want(At(400ms), QStringLiteral("E")), (TCaptionPace::TStep{TDo::StartTimer, 50ms}));
    EXPECT_TRUE(pace.TimerDue(At(450ms)));
    // A clock that went back holds nothing back.
    EXPECT_EQ(pace.Want(At(10ms), QStringLiteral("F")).Do, TDo::WriteNow);
}

} // namespace
