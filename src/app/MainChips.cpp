// The sixteen colour chips and the current chip.
#include "app/MainForm.h"

#include "magnifier/Magnifier.h"
#include "toolkit/StaticText.h"

namespace tw {

TStaticText* TfrmMain::ChipByIndex(int Index) const
{
    return (Index >= 1 && Index <= 16) ? txtColor[size_t(Index - 1)] : txtColor[0];
}

void TfrmMain::SelectChip(int Index)
{
    CurrentChip->SetBorderStyle(TStaticBorderStyle::sbsSunken);
    if (CurrentChip->Tag() == 0)
        CurrentChip->SetColor(clWhite);
    CurrentChip = ChipByIndex(Index);
    CurrentChip->SetBorderStyle(TStaticBorderStyle::sbsSingle);
    // A live chip shows the screen under the pointer at once: the magnifier may still hold the colour of
    // the chip selected before, when the pointer has not moved since.
    if (CurrentChip->Tag() == 0 && FReadoutHeld == 0 && SamplesScreen())
        pntMagnify->pickColor(true);
    else
        SampleCurrentColor();
    if (FReadoutHeld == 0)
        UpdateColorReadout(true);
}

bool TfrmMain::IsChipGrabbed(int Index) const { return ChipByIndex(Index)->Tag() == 1; }

void TfrmMain::SetGrabbed(bool Grab)
{
    if (Grab) {
        CurrentChip->SetTag(1);
        pntMagnify->SetCurColor(CurrentChip->Color());
        ShowGrabCaption();
    } else {
        CurrentChip->SetTag(0);
        CurrentChip->SetCaption(QString());
    }
}

void TfrmMain::ShowGrabCaption()
{
    CurrentChip->SetFontColor(pntMagnify->DarkColor() ? clWhite : clBlack);
    CurrentChip->SetCaption(QStringLiteral("Grab"));
}

void TfrmMain::ToggleGrab() { SetGrabbed(CurrentChip->Tag() == 0); }

void TfrmMain::ClearChips()
{
    {
        const TReadoutHold hold(FReadoutHeld);
        for (int i = 1; i <= 16; ++i) {
            SelectChip(i);
            CurrentChip->SetColor(clWhite);
            SetGrabbed(false);
        }
    }
    SelectChip(1);
}

void TfrmMain::txtColorClick(QObject* Sender)
{
    for (int i = 2; i <= 16; ++i)
        if (Sender == txtColor[size_t(i - 1)]) {
            SelectChip(i);
            return;
        }
    SelectChip(1);
}

} // namespace tw
