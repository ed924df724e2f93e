// The 10 ms heartbeat: sample the colour under the pointer (or pin the grabbed chip's), refresh the
// readout, and tell the user whether the window receives its keys.
#include "app/MainForm.h"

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
    if (IsOwnWindowActive()) {
        lblCtrlH->SetColor(clBtnFace);
        lblCtrlH->SetFontColor(clNavy);
        lblCtrlH->SetCaption(QStringLiteral("Use Ctrl+G to grab a Color, keys F1, F2.. select color chips"));
    } else {
        lblCtrlH->SetColor(clMaroon);
        lblCtrlH->SetFontColor(clWhite);
        lblCtrlH->SetCaption(QStringLiteral("Select the Tintwise window to start grabbing colors"));
    }
}

void TfrmMain::SampleCurrentColor()
{
    if (CurrentChip->Tag() != 0)
        pntMagnify->SetCurColor(CurrentChip->Color());
    else
        pntMagnify->pickColor(false);
}

bool TfrmMain::IsOwnWindowActive() { return FPlatform.IsForegroundWindow(*this); }

} // namespace tw
