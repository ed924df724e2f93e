// The sampling loop's state on a made-up clock: each case is a run of the loop's events and what the
// state asked the window to do after each one. Several are runs that once went wrong.
#include "app/SamplingState.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace std::chrono_literals;
using tw::TSamplingState;

namespace {

using us = std::chrono::microseconds;

enum class TEvent { Sample, ForcedSample, TickHasSample, Shown, Tick, TickMoved, Armed, Refused, Woken };

struct TStep {
    TEvent Event;
    us At;
    // What the window is told: a frame ("-" nothing, "next tick", "show", "timer <wait>us"), whether the
    // frame shown is forced, or the rhythm ("arm"/"drop", the interval, "resting", then the frame if any).
    std::string Told;
};

std::string FrameText(const TSamplingState& s, const TSamplingState::TFrame& f)
{
    switch (f.Do) {
    case TSamplingState::TFrame::TDo::Nothing: return s.FramePending() ? "next tick" : "-";
    case TSamplingState::TFrame::TDo::ShowNow: return "show";
    case TSamplingState::TFrame::TDo::StartTimer:
        return "timer " + std::to_string(std::chrono::duration_cast<us>(f.Wait).count()) + "us";
    }
    return "?";
}

std::string RhythmText(const TSamplingState& s, const TSamplingState::TRhythm& r)
{
    using TWatch = TSamplingState::TRhythm::TWatch;
    std::string t = r.Watch == TWatch::Arm ? "arm " : r.Watch == TWatch::Drop ? "drop " : "";
    t += std::to_string(r.Interval.count()) + "ms";
    if (s.Resting())
        t += " resting";
    if (r.Frame.Do != TSamplingState::TFrame::TDo::Nothing)
        t += " " + FrameText(s, r.Frame);
    return t;
}

std::string Apply(TSamplingState& s, const TStep& step)
{
    const TSamplingState::TTime now(step.At);
    switch (step.Event) {
    case TEvent::Sample: return FrameText(s, s.SampleTaken(now, false));
    case TEvent::ForcedSample: return FrameText(s, s.SampleTaken(now, true));
    case TEvent::TickHasSample: return FrameText(s, s.TickHasSample(now));
    case TEvent::Shown: return s.FrameShown(now, std::nullopt) ? "forced" : "unforced";
    case TEvent::Tick: return RhythmText(s, s.Ticked(now, false));
    case TEvent::TickMoved: return RhythmText(s, s.Ticked(now, true));
    case TEvent::Armed: return RhythmText(s, s.MotionWatchArmed(now));
    case TEvent::Refused: return RhythmText(s, s.MotionWatchRefused());
    case TEvent::Woken: return RhythmText(s, s.Woken(now));
    }
    return "?";
}

struct TCase {
    const char* Name;
    std::vector<TStep> Steps;
    TSamplingState::TSource Source = TSamplingState::TSource::X11;
};

TEST(SamplingState, EventsInTheOrderTheyMeetAndWhatTheWindowIsTold)
{
    using enum TEvent;
    // On a 60 Hz screen a frame lasts 16666 us.
    const std::vector<TCase> cases = {
        {"the first sample shows at once, unforced",
         {{TickHasSample, 0us, "show"}, {Shown, 0us, "unforced"}}},
        {"samples inside a frame share one timer, and one forced request forces that frame only",
         {{Shown, 0us, "unforced"},
          {Sample, 2ms, "timer 14666us"},
          {ForcedSample, 5ms, "-"},
          {TickHasSample, 8ms, "-"},
          {Shown, 16666us, "forced"},
          {Sample, 30ms, "timer 3332us"},
          {Shown, 33333us, "unforced"},
          {Sample, 60ms, "show"}}},
        // Each 10 ms tick used to start a timer of its own: two wake-ups a tick.
        {"ticks 10 ms apart leave a frame that ends before the next tick to that tick",
         {{Shown, 0us, "unforced"},
          {TickHasSample, 10ms, "next tick"},
          {TickHasSample, 20ms, "show"},
          {Shown, 20ms, "unforced"}}},
        {"a command's sample goes to the timer even when the next tick would come first",
         {{Shown, 0us, "unforced"},
          {TickHasSample, 10ms, "next tick"},
          {ForcedSample, 12ms, "timer 4666us"},
          {TickHasSample, 14ms, "-"},
          {Shown, 16666us, "forced"}}},
        // The tick that rests the loop used to leave its frame to the slow poll, 100 ms later.
        {"a frame left to the tick that rests the loop goes to the timer once the watch is armed",
         {{TickMoved, 0us, "10ms"},
          {Shown, 993ms, "unforced"},
          {TickHasSample, 1000ms, "next tick"},
          {Tick, 1000ms, "arm 100ms"},
          {Armed, 1000ms, "100ms resting timer 9666us"}}},
        {"without a watch that frame waits for the next tick, which comes at the full rate",
         {{TickMoved, 0us, "10ms"},
          {Shown, 993ms, "unforced"},
          {TickHasSample, 1000ms, "next tick"},
          {Tick, 1000ms, "arm 100ms"},
          {Refused, 1000ms, "10ms"},
          {TickHasSample, 1010ms, "show"}}},
        // The loop used to count as resting before the watch was armed, and went on asking for the
        // pointer ahead of the slow poll.
        {"it rests only once the watch is armed, and a move the slow poll finds drops the watch",
         {{TickMoved, 0us, "10ms"},
          {Tick, 999ms, "10ms"},
          {Tick, 1000ms, "arm 100ms"},
          {Armed, 1000ms, "100ms resting"},
          {Tick, 1100ms, "100ms resting"},
          {TickMoved, 1200ms, "drop 10ms"},
          {Tick, 2199ms, "10ms"},
          {Tick, 2200ms, "arm 100ms"}}},
        {"a refused watch keeps the full rate for good",
         {{TickMoved, 0us, "10ms"},
          {Tick, 1000ms, "arm 100ms"},
          {Refused, 1000ms, "10ms"},
          {Tick, 2000ms, "10ms"},
          {Tick, 9000ms, "10ms"}}},
        {"a device motion drops the watch, and the still second counts again from it",
         {{TickMoved, 0us, "10ms"},
          {Tick, 1000ms, "arm 100ms"},
          {Armed, 1000ms, "100ms resting"},
          {Woken, 1150ms, "drop 10ms"},
          {Woken, 1160ms, "10ms"},
          {Tick, 2149ms, "10ms"},
          {Tick, 2160ms, "arm 100ms"}}},
        {"a sample shown while resting waits on the timer, never for the slow poll",
         {{TickMoved, 0us, "10ms"},
          {Tick, 1000ms, "arm 100ms"},
          {Armed, 1000ms, "100ms resting"},
          {Shown, 1093ms, "unforced"},
          {TickHasSample, 1100ms, "timer 9666us"}}},
        {"a streamed source: every tick waits for the streams with no timer, and leaves no frame to a tick",
         {{TickMoved, 0us, "arm 0ms"},
          {Armed, 0us, "0ms resting"},
          {Shown, 3ms, "unforced"},
          {TickHasSample, 10ms, "timer 9666us"},
          {Woken, 12ms, "drop 10ms"},
          {Tick, 12ms, "arm 0ms"}},
         TSamplingState::TSource::ScreenCast},
    };
    for (const TCase& c : cases) {
        TSamplingState state(c.Source);
        std::string told, expected;
        for (const TStep& step : c.Steps) {
            told += Apply(state, step) + " | ";
            expected += step.Told + " | ";
        }
        EXPECT_EQ(told, expected) << c.Name;
    }
}

TEST(SamplingState, WhatATickReadsFollowsTheSourceThePickAndTheChip)
{
    using TSource = TSamplingState::TSource;
    using TRead = TSamplingState::TRead;
    struct Case {
        TSource source;
        bool picking;
        bool grabbed;
        TRead read;
        bool readsScreen;
    };
    for (const Case c : {
             Case{TSource::X11, false, false, TRead::Screen, true},
             Case{TSource::X11, false, true, TRead::Chip, true},
             // A grabbed chip's tick used to overwrite a pick's preview that waited for its frame.
             Case{TSource::X11, true, true, TRead::Screen, true},
             Case{TSource::None, false, false, TRead::Chip, false},
             Case{TSource::None, true, false, TRead::Screen, true},
             Case{TSource::None, true, true, TRead::Screen, true},
         }) {
        TSamplingState state(c.source);
        if (c.picking)
            state.PickStarted();
        EXPECT_EQ(state.TickReads(c.grabbed), c.read)
            << int(c.source) << " picking " << c.picking << " grabbed " << c.grabbed;
        EXPECT_EQ(state.ReadsScreen(), c.readsScreen) << int(c.source) << " picking " << c.picking;
    }

    // Live sampling lost in the middle of a pick: the pick reads its image to the end, then the chip.
    TSamplingState state;
    state.PickStarted();
    state.SourceChanged(TSource::None);
    EXPECT_EQ(state.TickReads(false), TRead::Screen);
    state.PickEnded();
    EXPECT_EQ(state.TickReads(false), TRead::Chip);
    state.SourceChanged(TSource::X11);
    EXPECT_EQ(state.TickReads(false), TRead::Screen);
}

} // namespace
