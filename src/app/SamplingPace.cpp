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

} // namespace tw
