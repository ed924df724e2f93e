// The heartbeat: every 10 ms while the pointer moves (every 100 ms once it rests), sample the colour under
// the pointer (or pin the grabbed chip's), show it at the screen's pace, and tell the user whether the
// window receives its keys.
#include "app/MainForm.h"

#include "app/PickMode.h"
#include "magnifier/Magnifier.h"
#include "platform/Platform.h"
#include "toolkit/Label.h"
#include "toolkit/Log.h"
#include "toolkit/StaticText.h"
#include "toolkit/Timer.h"

#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <utility>

namespace tw {

void TfrmMain::timTintwiseTimer()
{
    // Off while the tick runs, on again afterwards: the next tick comes one interval after this one ended.
    timTintwise->SetEnabled(false);
    const bool sampled = SampleCurrentColor();
    if (sampled || FFramePending || !ReadoutStillShown())
        ScheduleFrame(true);
    const bool rested = FPace.Resting();
    SetTickInterval(FPace.Ticked(Clock(), sampled));
    if (rested && !FPace.Resting())
        qCDebug(lcSampling) << "woken by the slow poll: the pointer moved without a device motion";
    // A frame left for the next tick is not left for the slow poll.
    if (FFramePending && FPace.Resting())
        ScheduleFrame(false);
    timTintwise->SetEnabled(true);
    UpdateHint();
}

void TfrmMain::ShowSample(bool Force)
{
    FFrameForced = FFrameForced || Force;
    ScheduleFrame(false);
}

void TfrmMain::ScheduleFrame(bool FromTick)
{
    // A frame already due shows this sample too.
    if (FFrameTimer->isActive())
        return;
    const auto wait = FPace.FrameFor(Clock());
    if (!wait) {
        PresentFrame();
        return;
    }
    // The next tick comes before the frame would end: it shows the sample then, with no wake-up of its own.
    if (FromTick && !FPace.Resting() && *wait <= TSamplingPace::TickInterval) {
        FFramePending = true;
        return;
    }
    FFramePending = false;
    FFrameTimer->start(std::chrono::ceil<std::chrono::milliseconds>(*wait));
}

void TfrmMain::PresentFrame()
{
    FFrameTimer->stop();
    FFramePending = false;
    if (const QScreen* s = screen())
        FPace.SetRefreshRate(s->refreshRate());
    FPace.Shown(Clock());
    UpdateColorReadout(std::exchange(FFrameForced, false));
}

void TfrmMain::SetTickInterval(std::chrono::milliseconds Interval)
{
    bool rest = FPace.Resting();
    if (rest != FWatchingMotion) {
        if (!rest) {
            FPlatform.WatchMotion(nullptr);
        } else if (!FPlatform.WatchMotion([self = QPointer<TfrmMain>(this)] {
                       // Queued by the platform: the window may be gone by then.
                       if (!self)
                           return;
                       qCDebug(lcSampling) << "woken by device motion";
                       self->WakeSampling();
                   })) {
            // Without a watch nothing would wake the loop at once: it keeps the full rate.
            FPace.SetCanRest(false);
            rest = false;
            Interval = TSamplingPace::TickInterval;
        } else {
            qCDebug(lcSampling) << "resting: the pointer stood still for" << TSamplingPace::RestAfter.count()
                                << "ms";
        }
        FWatchingMotion = rest;
        pntMagnify->SetPolledCursor(!rest);
    }
    timTintwise->SetInterval(int(Interval.count()));
}

void TfrmMain::StopResting()
{
    FPace.Wake(Clock());
    SetTickInterval(TSamplingPace::TickInterval);
}

void TfrmMain::WakeSampling()
{
    if (!FPace.Resting())
        return;
    StopResting();
    // A tick now, unless the loop is off (minimised, closed).
    if (timTintwise->Enabled())
        timTintwiseTimer();
}

void TfrmMain::UpdateHint()
{
    if (!FPlatform.CanSampleLive()) {
        lblCtrlH->SetColor(clBtnFace);
        lblCtrlH->SetFontColor(clNavy);
        lblCtrlH->SetCaption(
            QStringLiteral("Live sampling is not available here: Ctrl+P picks a Color"));
    } else if (IsOwnWindowActive() || FPick->State() != TPickMode::TState::Idle) {
        // A pick's overlay holds the keys for this window.
        lblCtrlH->SetColor(clBtnFace);
        lblCtrlH->SetFontColor(clNavy);
        lblCtrlH->SetCaption(QStringLiteral("Use Ctrl+G to grab a Color, keys F1, F2.. select color chips"));
    } else {
        lblCtrlH->SetColor(clMaroon);
        lblCtrlH->SetFontColor(clWhite);
        lblCtrlH->SetCaption(QStringLiteral("Select the Tintwise window to start grabbing colors"));
    }
}

bool TfrmMain::SamplesScreen()
{
    return FPlatform.CanSampleLive() || FPick->State() == TPickMode::TState::Picking;
}

bool TfrmMain::SampleCurrentColor()
{
    // Where the screen cannot be read, a live chip keeps the colour it has (the last pick's). A pick shows
    // what it would give even a grabbed chip, until it ends.
    const bool picking = FPick->State() == TPickMode::TState::Picking;
    if ((CurrentChip->Tag() != 0 && !picking) || !SamplesScreen()) {
        pntMagnify->SetCurColor(CurrentChip->Color());
        return false;
    }
    const std::uint64_t before = pntMagnify->Samples();
    pntMagnify->pickColor(false);
    return pntMagnify->Samples() != before;
}

void TfrmMain::StartPick() { FPick->Start(); }

void TfrmMain::ApplyPickedColor(TColor Color)
{
    SetGrabbed(true);
    CurrentChip->SetColor(Color);
    SampleCurrentColor();
    UpdateColorReadout(true);
}

bool TfrmMain::IsOwnWindowActive() { return FPlatform.IsForegroundWindow(*this); }

} // namespace tw
