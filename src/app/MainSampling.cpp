// The heartbeat: every 10 ms while the pointer moves (every 100 ms once it rests), sample the colour under
// the pointer (or pin the grabbed chip's), also when the screen changes under a still one, show it at the
// screen's pace, and tell the user whether the window receives its keys.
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
#include <optional>

namespace tw {

void TfrmMain::timTintwiseTimer()
{
    // Off while the tick runs, on again afterwards: the next tick comes one interval after this one ended.
    timTintwise->SetEnabled(false);
    const QPoint before(pntMagnify->LastX(), pntMagnify->LastY());
    const bool sampled = SampleCurrentColor();
    if (sampled || FSampling.FramePending() || !ReadoutStillShown())
        ShowFrame(FSampling.TickHasSample(Clock()));
    // Only the pointer's moves keep the loop awake: a screen that changes under a still pointer (a video)
    // is shown at the slow poll once the loop rests.
    const bool moved = sampled && QPoint(pntMagnify->LastX(), pntMagnify->LastY()) != before;
    const TSamplingState::TRhythm rhythm = FSampling.Ticked(Clock(), moved);
    if (rhythm.Watch == TSamplingState::TRhythm::TWatch::Drop)
        qCDebug(lcSampling) << "woken by the slow poll: the pointer moved without a device motion";
    FollowRhythm(rhythm);
    // A streamed source wakes the loop itself when it sends something.
    timTintwise->SetEnabled(!FStreamRest);
    UpdateHint();
}

void TfrmMain::ShowSample(bool Force) { ShowFrame(FSampling.SampleTaken(Clock(), Force)); }

void TfrmMain::ShowFrame(TSamplingState::TFrame Frame)
{
    switch (Frame.Do) {
    case TSamplingState::TFrame::TDo::Nothing: return;
    case TSamplingState::TFrame::TDo::ShowNow: PresentFrame(); return;
    case TSamplingState::TFrame::TDo::StartTimer:
        FFrameTimer->start(std::chrono::ceil<std::chrono::milliseconds>(Frame.Wait));
        return;
    }
}

void TfrmMain::PresentFrame()
{
    FFrameTimer->stop();
    std::optional<double> refreshHz;
    if (const QScreen* s = screen())
        refreshHz = s->refreshRate();
    UpdateColorReadout(FSampling.FrameShown(Clock(), refreshHz));
}

void TfrmMain::FollowRhythm(TSamplingState::TRhythm Rhythm)
{
    using TWatch = TSamplingState::TRhythm::TWatch;
    if (Rhythm.Watch == TWatch::Arm) {
        if (FPlatform.WatchMotion([self = QPointer<TfrmMain>(this)] {
                // Queued by the platform: the window may be gone by then.
                if (!self)
                    return;
                qCDebug(lcSampling) << "woken by device motion";
                self->WakeSampling();
            })) {
            qCDebug(lcSampling) << "resting: the pointer stood still for" << TSamplingPace::RestAfter.count()
                                << "ms";
            Rhythm = FSampling.MotionWatchArmed(Clock());
        } else {
            Rhythm = FSampling.MotionWatchRefused();
        }
    } else if (Rhythm.Watch == TWatch::Drop) {
        FPlatform.WatchMotion(nullptr);
    }
    FStreamRest = Rhythm.Interval.count() == 0;
    if (FStreamRest)
        timTintwise->SetEnabled(false);
    else
        timTintwise->SetInterval(int(Rhythm.Interval.count()));
    ShowFrame(Rhythm.Frame);
}

void TfrmMain::StopResting() { FollowRhythm(FSampling.Woken(Clock())); }

void TfrmMain::WakeSampling()
{
    if (!FSampling.Resting())
        return;
    // A tick now, unless the loop is off (minimised, closed); a loop waiting on a stream is on.
    const bool on = timTintwise->Enabled() || FStreamRest;
    StopResting();
    if (on)
        timTintwiseTimer();
}

void TfrmMain::FollowPickAndSource()
{
    // Neither the platform nor the pick mode tells when these change: the loop looks before it reads.
    using TSource = TSamplingState::TSource;
    const auto source = !FPlatform.CanSampleLive() ? TSource::None
                        : FPlatform.LiveIsStreamed() ? TSource::ScreenCast
                                                     : TSource::X11;
    if (source != FSampling.Source())
        FSampling.SourceChanged(source);
    const bool picking = FPick->State() == TPickMode::TState::Picking;
    if (picking && !FSampling.Picking())
        FSampling.PickStarted();
    else if (!picking && FSampling.Picking())
        FSampling.PickEnded();
}

void TfrmMain::UpdateHint()
{
    FollowPickAndSource();
    if (const QString share = ScreenShareHint(); !share.isEmpty()) {
        // Said in navy while it is on its way, in maroon when the user must act for live colours.
        const TScreenShare state = FPlatform.ScreenShare();
        const bool waiting = state == TScreenShare::Probing || state == TScreenShare::Starting ||
                             state == TScreenShare::Waiting || state == TScreenShare::Paused;
        lblCtrlH->SetColor(waiting ? clBtnFace : clMaroon);
        lblCtrlH->SetFontColor(waiting ? clNavy : clWhite);
        lblCtrlH->SetCaption(share);
    } else if (FSampling.Source() == TSamplingState::TSource::None) {
        lblCtrlH->SetColor(clBtnFace);
        lblCtrlH->SetFontColor(clNavy);
        lblCtrlH->SetCaption(QStringLiteral("Live sampling is not available here: Ctrl+P picks a Color"));
    } else if (EditingLiveChip()) {
        lblCtrlH->SetColor(clBtnFace);
        lblCtrlH->SetFontColor(clNavy);
        lblCtrlH->SetCaption(QStringLiteral("Enter takes the typed Color and grabs the chip; Esc goes back"));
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
    FollowPickAndSource();
    return FSampling.ReadsScreen();
}

bool TfrmMain::SampleCurrentColor()
{
    FollowPickAndSource();
    if (FSampling.TickReads(CurrentChip->Tag() != 0) == TSamplingState::TRead::Chip) {
        pntMagnify->SetCurColor(CurrentChip->Color());
        return false;
    }
    const std::uint64_t before = pntMagnify->Samples();
    const auto read =
        FSampling.AsksPointerAhead() ? TMagnifier::TPointerRead::AskedAhead : TMagnifier::TPointerRead::Fresh;
    const auto still = FSampling.RecapturesStill() ? TMagnifier::TStill::Recapture : TMagnifier::TStill::Skip;
    pntMagnify->pickColor(false, read, still);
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

TPickWindow::TChipState TfrmMain::CurrentChipState() const { return {CurrentChip, CurrentChip->Color()}; }

void TfrmMain::RestoreChipState(const TChipState& State)
{
    if (CurrentChip == State.Chip)
        CurrentChip->SetColor(State.Color);
    SampleCurrentColor();
    UpdateColorReadout(true);
}

void TfrmMain::SampleForPick(bool Force) { pntMagnify->pickColor(Force); }
TColor TfrmMain::SampledColor() const { return pntMagnify->CurColor(); }
TColorVision TfrmMain::PickSimulation() const { return pntMagnify->Simulation(); }
void TfrmMain::ShowPickSample() { ShowSample(true); }
void TfrmMain::TakePickedColor(TColor Color) { ApplyPickedColor(Color); }

bool TfrmMain::TellUser(const QString& Text)
{
    if (!MessageDialog)
        return false;
    MessageDialog(Text);
    return true;
}

bool TfrmMain::IsOwnWindowActive() { return FPlatform.IsForegroundWindow(*this); }

} // namespace tw
