#pragma once
// When the sampling loop ticks and when the window shows what it sampled. The loop samples every 10 ms
// while the pointer moves; the window shows a sample at most once per refresh of its screen, always the
// latest one; after a second of stillness the loop rests, polling every 100 ms, until a device motion (or
// the slow poll) finds the pointer moving again.
#include <QString>

#include <chrono>
#include <optional>
#include <utility>

namespace tw {

class TSamplingPace {
public:
    using TClock = std::chrono::steady_clock;
    using TTime = TClock::time_point;
    using TSpan = TClock::duration;

    static constexpr std::chrono::milliseconds TickInterval{10};
    static constexpr std::chrono::milliseconds SlowPoll{100};
    static constexpr std::chrono::milliseconds RestAfter{1000};

    // `refreshHz` of the window's screen; 60 where it is unknown (0 or less). Without `canRest` (nothing
    // would wake the loop at once) it never rests.
    explicit TSamplingPace(double refreshHz = 60, bool canRest = true);

    void SetRefreshRate(double hz);
    TSpan FramePeriod() const { return FFrame; }
    void SetCanRest(bool canRest);

    // A tick ended at `now`; `moved`: it found the pointer somewhere new. The interval to the next tick.
    std::chrono::milliseconds Ticked(TTime now, bool moved);
    bool Resting() const { return FResting; }
    // A device motion, or a move of the program's own: ticking at the full rate from now.
    void Wake(TTime now);

    // A sample to show was taken at `now`: nothing when its frame is due at once, otherwise how long until
    // the frame that shows it (the window showed one less than a frame ago).
    std::optional<TSpan> FrameFor(TTime now) const;
    // The window showed the latest sample at `now`.
    void Shown(TTime now) { FShown = now; }

private:
    TSpan FFrame;
    bool FCanRest;
    bool FResting = false;
    std::optional<TTime> FStillSince;
    std::optional<TTime> FShown;
};

// When the window's caption is written. Every task bar and window manager redraws a new title, so while
// the colour keeps changing it is written at most ten times a second; a change that comes sooner waits
// for a trailing write, which carries whatever is wanted by then, so the caption always ends on the
// colour shown.
class TCaptionPace {
public:
    using TTime = TSamplingPace::TTime;
    using TSpan = TSamplingPace::TSpan;

    static constexpr std::chrono::milliseconds MinGap{100};

    struct TStep {
        enum class TDo { Nothing, WriteNow, StartTimer };
        TDo Do = TDo::Nothing;
        TSpan Wait{}; // StartTimer: until the trailing write is due
        bool operator==(const TStep&) const = default;
    };

    explicit TCaptionPace(QString written = QString()) : FWritten(std::move(written)), FWanted(FWritten) {}

    // The readout shows `caption` from `now`. WriteNow: write Written() now.
    TStep Want(TTime now, const QString& caption);
    // The timer of a StartTimer ran out at `now`: whether Written() is to be written now.
    bool TimerDue(TTime now);
    // What was last written (or is to be written at once), and what the trailing write will carry.
    const QString& Written() const { return FWritten; }
    const QString& Wanted() const { return FWanted; }
    bool TimerArmed() const { return FTimerArmed; }

private:
    QString FWritten;
    QString FWanted;
    std::optional<TTime> FLastWrite;
    bool FTimerArmed = false;
};

} // namespace tw
