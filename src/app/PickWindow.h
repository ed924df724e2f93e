#pragma once
// What pick mode reads of the main window and asks of it, and nothing more: the window's controls can
// change behind it, and pick mode can be read without knowing them.
#include "toolkit/Color.h"
#include "toolkit/ColorMath.h"

class QObject;
class QString;
class QWidget;

namespace tw {

class TPickWindow {
public:
    // The current chip and its colour when a pick starts, for a cancel to put back.
    struct TChipState {
        const QObject* Chip = nullptr;
        TColor Color = clNone;
    };
    virtual TChipState CurrentChipState() const = 0;
    // After a cancel: the chip gets its colour back if it is still the current one, and the magnifier and
    // readout show what they showed before.
    virtual void RestoreChipState(const TChipState& State) = 0;

    // The magnifier reads the colour at its sampling point; forced, it reads even where the point is where
    // it last read.
    virtual void SampleForPick(bool Force) = 0;
    virtual TColor SampledColor() const = 0;
    // The colour-vision simulation the magnifier shows, for the loupe to show the same.
    virtual TColorVision PickSimulation() const = 0;
    // The readout and the grabbed chip show the latest sample.
    virtual void ShowPickSample() = 0;
    // The current chip takes a picked colour, grabbed.
    virtual void TakePickedColor(TColor Color) = 0;
    // Tells the user; false where nobody can be told.
    virtual bool TellUser(const QString& Text) = 0;
    // The window itself, to be kept above the image and activated when the pick ends.
    virtual QWidget& PickWindow() = 0;

protected:
    ~TPickWindow() = default;
};

} // namespace tw
