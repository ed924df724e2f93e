// The 10 ms heartbeat: sample the colour under the pointer (or pin the grabbed chip's), refresh the
// readout, and tell the user whether the window receives its keys.
#include "app/MainForm.h"

#include "app/PickMode.h"
#include "magnifier/Magnifier.h"
#include "platform/Platform.h"
#include "toolkit/Label.h"
#include "toolkit/StaticText.h"
#include "toolkit/Timer.h"

namespace tw {

void TfrmMain::timTintwiseTimer()
{
    // Off while the tick runs, on again afterwards: the next tick comes one interval after this one ended.
    timTintwise->SetEnabled(false);
    SampleCurrentColor();
    UpdateColorReadout(false);
    timTintwise->SetEnabled(true);
    if (!FPlatform.CanSampleLive()) {
        lblCtrlH->SetColor(clBtnFace);
        lblCtrlH->SetFontColor(clNavy);
        lblCtrlH->SetCaption(
            QStringLiteral("Live sampling is not available here: Ctrl+P picks a Color"));
    } else if (IsOwnWindowActive()) {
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

void TfrmMain::SampleCurrentColor()
{
    // Where the screen cannot be read, a live chip keeps the colour it has (the last pick's).
    if (CurrentChip->Tag() != 0 || !SamplesScreen())
        pntMagnify->SetCurColor(CurrentChip->Color());
    else
        pntMagnify->pickColor(false);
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
