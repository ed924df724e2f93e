#pragma once
// The sampling loop's state between ticks, beside its pace: whether it rests (with a device-motion watch
// armed to wake it), whether a sample waits for its frame (on the frame timer, or for the next tick) and
// whether that frame is forced, whether a pick's still image is being read, and where live samples come
// from. Each of the loop's events is a method that says what the window must do; the window does that and
// keeps no flags of its own, so the order in which events meet is decided here, once.
#include "app/SamplingPace.h"

#include <chrono>
#include <optional>

namespace tw {

class TSamplingState {
public:
    using TTime = TSamplingPace::TTime;
    using TSpan = TSamplingPace::TSpan;

    // Where live samples come from. None: the desktop lets nothing read the screen at will (only a pick's
    // still image can be read). ScreenCast: a desktop's streams, which send a picture or a pointer move
    // when there is one; the loop then runs on what they send and keeps no timer of its own.
    enum class TSource { None, X11, ScreenCast };

    // What to do about the frame that is to show the latest sample.
    struct TFrame {
        enum class TDo { Nothing, ShowNow, StartTimer };
        TDo Do = TDo::Nothing;
        TSpan Wait{}; // StartTimer: until the frame is due
        bool operator==(const TFrame&) const = default;
    };

    // What the loop's rhythm needs after an event that may change it.
    struct TRhythm {
        // Arm: the loop would rest; the window tries to arm the watch and says how that went
        // (MotionWatchArmed or MotionWatchRefused), which gives the rhythm to follow instead.
        enum class TWatch { Keep, Arm, Drop };
        TWatch Watch = TWatch::Keep;
        // Until the next tick; zero: no tick until the watch wakes the loop (a streamed source).
        std::chrono::milliseconds Interval = TSamplingPace::TickInterval;
        TFrame Frame;
        bool operator==(const TRhythm&) const = default;
    };

    // What a tick brings into the magnifier.
    enum class TRead { Screen, Chip };

    explicit TSamplingState(TSource source = TSource::X11) : FSource(source) {}

    const TSamplingPace& Pace() const { return FPace; }

    // ---- frames ----
    // A new sample to show, from a command or a pick's preview; `force` makes the frame it falls in forced.
    TFrame SampleTaken(TTime now, bool force);
    // The tick has something to show: a new sample, a frame left to it, or a readout out of date.
    TFrame TickHasSample(TTime now);
    // The next tick is to show a sample taken since the last frame.
    bool FramePending() const { return FPending; }
    bool FrameTimerArmed() const { return FTimerArmed; }
    // The frame is being shown at `now`, on a screen refreshing `refreshHz` times a second when that is
    // known. Whether it is forced.
    bool FrameShown(TTime now, std::optional<double> refreshHz);

    // ---- rhythm ----
    // A tick ended at `now`; `moved`: it read the screen anew.
    TRhythm Ticked(TTime now, bool moved);
    TRhythm MotionWatchArmed(TTime now);
    // Nothing would wake a resting loop at once: it keeps the full rate for good.
    TRhythm MotionWatchRefused();
    // A device motion, a move of the program's own, or the loop switched off or on: the full rate again.
    TRhythm Woken(TTime now);
    // Only with a watch armed that ends the rest.
    bool Resting() const { return FWatching; }
    bool WatchingMotion() const { return FWatching; }
    // Whether a tick may take the answer to a pointer query sent at the tick before, as a steady 10 ms
    // rhythm can; a slow poll asks afresh, since a query sent ahead would be stale by then and its answer
    // would wake the program between polls.
    bool AsksPointerAhead() const { return !FWatching; }

    // ---- what a tick reads ----
    void PickStarted() { FPicking = true; }
    void PickEnded() { FPicking = false; }
    bool Picking() const { return FPicking; }
    void SourceChanged(TSource source) { FSource = source; }
    TSource Source() const { return FSource; }
    // The screen can be read: live, or a pick's still image.
    bool ReadsScreen() const { return FSource != TSource::None || FPicking; }
    TRead TickReads(bool chipGrabbed) const;
    // Whether a tick reads a still pointer's pixels again: another program may change what lies under it,
    // so the ticks of the first still second and then the slow poll look again. A pick's still image
    // does not change.
    bool RecapturesStill() const { return FSource != TSource::None && !FPicking; }
    // Live samples arrive as the source sends them, with no timer between.
    bool Streamed() const { return FSource == TSource::ScreenCast && !FPicking; }

private:
    TFrame ScheduleFrame(TTime now, bool fromTick);

    TSamplingPace FPace;
    bool FTimerArmed = false;
    bool FPending = false;
    bool FForced = false;
    bool FWatching = false;
    bool FPicking = false;
    TSource FSource;
};

} // namespace tw
