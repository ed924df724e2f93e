#include "app/SamplingState.h"

#include <utility>

namespace tw {

TSamplingState::TFrame TSamplingState::SampleTaken(TTime now, bool force)
{
    FForced = FForced || force;
    return ScheduleFrame(now, false);
}

TSamplingState::TFrame TSamplingState::TickHasSample(TTime now) { return ScheduleFrame(now, true); }

TSamplingState::TFrame TSamplingState::ScheduleFrame(TTime now, bool fromTick)
{
    // A frame already due shows this sample too.
    if (FTimerArmed)
        return {};
    const auto wait = FPace.FrameFor(now);
    if (!wait)
        return {TFrame::TDo::ShowNow};
    // The next tick comes before the frame would end: it shows the sample then, with no wake-up of its own.
    // A streamed source promises no next tick.
    if (fromTick && !FPace.Resting() && !Streamed() && *wait <= TSamplingPace::TickInterval) {
        FPending = true;
        return {};
    }
    FPending = false;
    FTimerArmed = true;
    return {TFrame::TDo::StartTimer, *wait};
}

bool TSamplingState::FrameShown(TTime now, std::optional<double> refreshHz)
{
    FTimerArmed = false;
    FPending = false;
    if (refreshHz)
        FPace.SetRefreshRate(*refreshHz);
    FPace.Shown(now);
    return std::exchange(FForced, false);
}

TSamplingState::TRhythm TSamplingState::Ticked(TTime now, bool moved)
{
    TRhythm rhythm;
    if (Streamed()) {
        // Each tick answers what the streams sent; the next one waits for them.
        rhythm.Interval = std::chrono::milliseconds(0);
        if (!FWatching)
            rhythm.Watch = TRhythm::TWatch::Arm;
        return rhythm;
    }
    rhythm.Interval = FPace.Ticked(now, moved);
    const bool rest = FPace.Resting();
    // The loop rests only once a watch is armed that will wake it.
    if (rest && !FWatching) {
        rhythm.Watch = TRhythm::TWatch::Arm;
        return rhythm;
    }
    if (!rest && FWatching) {
        FWatching = false;
        rhythm.Watch = TRhythm::TWatch::Drop;
    }
    return rhythm;
}

TSamplingState::TRhythm TSamplingState::MotionWatchArmed(TTime now)
{
    FWatching = true;
    TRhythm rhythm;
    rhythm.Interval = Streamed() ? std::chrono::milliseconds(0) : TSamplingPace::SlowPoll;
    // A frame left for the next tick is not left for the slow poll.
    if (FPending)
        rhythm.Frame = ScheduleFrame(now, false);
    return rhythm;
}

TSamplingState::TRhythm TSamplingState::MotionWatchRefused()
{
    FPace.SetCanRest(false);
    FWatching = false;
    return {};
}

TSamplingState::TRhythm TSamplingState::Woken(TTime now)
{
    FPace.Wake(now);
    TRhythm rhythm;
    if (FWatching) {
        FWatching = false;
        rhythm.Watch = TRhythm::TWatch::Drop;
    }
    return rhythm;
}

TSamplingState::TRead TSamplingState::TickReads(bool chipGrabbed) const
{
    // A pick shows what it would give even a grabbed chip, until it ends; where nothing can be read, a chip
    // keeps the colour it has (the last pick's).
    if ((chipGrabbed && !FPicking) || !ReadsScreen())
        return TRead::Chip;
    return TRead::Screen;
}

} // namespace tw
