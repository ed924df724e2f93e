#include "app/SamplingPace.h"

namespace tw {

namespace {

TSamplingPace::TSpan PeriodOf(double hz)
{
    // Below 1 Hz a screen's figure is no refresh rate anyone would want to wait for.
    const double rate = hz >= 1 ? hz : 60;
    return std::chrono::duration_cast<TSamplingPace::TSpan>(std::chrono::duration<double>(1.0 / rate));
}

} // namespace

TSamplingPace::TSamplingPace(double refreshHz, bool canRest) : FFrame(PeriodOf(refreshHz)), FCanRest(canRest)
{
}

void TSamplingPace::SetRefreshRate(double hz) { FFrame = PeriodOf(hz); }

void TSamplingPace::SetCanRest(bool canRest)
{
    FCanRest = canRest;
    if (!canRest)
        FResting = false;
}

std::chrono::milliseconds TSamplingPace::Ticked(TTime now, bool moved)
{
    if (moved || !FStillSince) {
        FStillSince = now;
        FResting = false;
    } else if (FCanRest && now - *FStillSince >= RestAfter) {
        FResting = true;
    }
    return FResting ? SlowPoll : TickInterval;
}

void TSamplingPace::Wake(TTime now)
{
    FResting = false;
    FStillSince = now;
}

std::optional<TSamplingPace::TSpan> TSamplingPace::FrameFor(TTime now) const
{
    if (!FShown || now - *FShown >= FFrame)
        return std::nullopt;
    return *FShown + FFrame - now;
}

TCaptionPace::TStep TCaptionPace::Want(TTime now, const QString& caption)
{
    FWanted = caption;
    // A trailing write is due anyway: it takes the latest caption.
    if (FTimerArmed || caption == FWritten)
        return {};
    // A clock that went back (one swapped for another) never holds a caption back longer than the gap.
    if (!FLastWrite || now - *FLastWrite >= MinGap || now < *FLastWrite) {
        FWritten = caption;
        FLastWrite = now;
        return {TStep::TDo::WriteNow};
    }
    FTimerArmed = true;
    return {TStep::TDo::StartTimer, *FLastWrite + MinGap - now};
}

bool TCaptionPace::TimerDue(TTime now)
{
    FTimerArmed = false;
    // Back where it was by then (A, B, A): nothing to write, and no write spent.
    if (FWanted == FWritten)
        return false;
    FWritten = FWanted;
    FLastWrite = now;
    return true;
}

} // namespace tw
