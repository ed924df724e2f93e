// The Mixer panel: its pages, the mixers' handlers that give the current chip their colour, and the sync
// that gives every readout's colour back to the mixers.
#include "app/MainForm.h"

#include "magnifier/Magnifier.h"
#include "pickers/HColorPicker.h"
#include "pickers/HSLColorPicker.h"
#include "pickers/HexaColorPicker.h"
#include "pickers/RGBHSLUtils.h"
#include "pickers/SColorPicker.h"
#include "pickers/SLHColorPicker.h"
#include "pickers/VColorPicker.h"
#include "platform/Platform.h"
#include "toolkit/Application.h"
#include "toolkit/Conversions.h"
#include "toolkit/Edit.h"
#include "toolkit/PageControl.h"
#include "toolkit/StaticText.h"

#include <QApplication>
#include <QScopedValueRollback>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <utility>

namespace tw {

namespace {

enum TMixerPage { mpHex = 0, mpRainbow = 1, mpHue = 2, mpSliders = 3 };

bool IsArrowKey(std::uint16_t Key) { return Key >= VK_LEFT && Key <= VK_DOWN; }

// A slider takes only the arrows along its axis; the others go on to the window, which nudges the
// pointer with them, so they are no mixer step.
bool ArrowLeftToWindow(std::uint16_t Key)
{
    const auto* slider = qobject_cast<const TkvTrackBarPicker*>(QApplication::focusWidget());
    if (!slider)
        return false;
    const bool alongVertical = Key == VK_UP || Key == VK_DOWN;
    return alongVertical != (slider->Layout() == lyVertical);
}

template <class Apply>
void ArrowKeyDown(bool& Tracking, std::uint16_t Key, Apply apply)
{
    if (!IsArrowKey(Key)) {
        Tracking = false;
        return;
    }
    if (ArrowLeftToWindow(Key))
        return;
    Tracking = true;
    apply();
}

// One step per wheel event, whatever the size of the turn; forward is a positive delta.
template <class Step, class Apply>
void WheelStep(bool& Tracking, int WheelDelta, int Forward, Step step, Apply apply, bool& Handled)
{
    if (WheelDelta == 0)
        return;
    {
        // Put back as it was, even when Apply fails: a flag left set would keep the family from ever
        // following the colour again, and a step nested inside another (Apply processes pending
        // messages) must not clear the outer step's flag, or the outer readout would throw the sliders
        // back to the colour's own figures (hue 360 to 0) in the middle of its step.
        const QScopedValueRollback hold(Tracking, true);
        step(WheelDelta > 0 ? Forward : -Forward);
        apply();
    }
    Handled = true;
}

// A mixer acts on a release after telling its owner (the hexagon selects the cell then), and a square or
// bar reports its colour when it paints, which the window system may hold back for a frame: once the
// release is done the mixer paints at once, and the chip takes the colour it then shows. The family counts
// as operated meanwhile, so the readout does not write the colour back into it. A chip selected in between
// is left alone.
void AfterRelease(QWidget* Mixer, TStaticText* const& Current, bool& Tracking,
                  std::function<TColor()> Selected, std::function<void()> Apply)
{
    QTimer::singleShot(0, Mixer,
                       [Mixer, &Current, chip = Current, &Tracking, Selected = std::move(Selected),
                        Apply = std::move(Apply)] {
                           Mixer->repaint();
                           if (Current != chip)
                               return;
                           const QScopedValueRollback hold(Tracking, true);
                           const TColor c = Selected();
                           if (c != clNone && c != chip->Color())
                               Apply();
                       });
}

} // namespace

void TfrmMain::CreateHexPage()
{
    HexColorPicker = new THexaColorPicker(tabHex);
    HexColorPicker->setGeometry(17, 31, 142, 138);
    HexColorPicker->SetHintFormat(QStringLiteral("RGB(%r, %g, %b)\rHex: %h"));
}

void TfrmMain::CreateRainbowPage()
{
    HSLColorPicker = new THSLColorPicker(tabRainbow);
    HSLColorPicker->setGeometry(10, 26, 169, 143);
    HSLColorPicker->SetHSPickerHintFormat(QStringLiteral("H: %h S: %s\rHex: %hex"));
    HSLColorPicker->SetLPickerHintFormat(QStringLiteral("Luminance: %l"));
    HSLColorPicker->SetPointer(&FPlatform);
}

void TfrmMain::CreateHuePage()
{
    SLHColorPicker = new TSLHColorPicker(tabHue);
    SLHColorPicker->setGeometry(10, 26, 169, 143);
    SLHColorPicker->SetSelectedColor(clFuchsia);
    SLHColorPicker->SetHPickerHintFormat(QStringLiteral("Hue: %h"));
    SLHColorPicker->SetSLPickerHintFormat(QStringLiteral("S: %s L: %l\rHex: %hex"));
    SLHColorPicker->SetPointer(&FPlatform);
}

void TfrmMain::CreateSlidersPage()
{
    auto place = [this](TkvTrackBarPicker* slider, int left, const QString& hint) {
        slider->setGeometry(left, 26, 26, 143);
        slider->SetLayout(lyVertical);
        slider->SetNewArrowStyle(true);
        slider->SetHintFormat(hint);
        slider->SetPointer(&FPlatform);
    };
    HueColorPicker = new THColorPicker(tabSliders);
    place(HueColorPicker, 10, QStringLiteral("Hue: %h"));
    SatColorPicker = new TSColorPicker(tabSliders);
    place(SatColorPicker, 41, QStringLiteral("Saturation: %s"));
    SatColorPicker->SetSaturation(0);
    SatColorPicker->SetSelectedColor(clWhite);
    ValColorPicker = new TVColorPicker(tabSliders);
    place(ValColorPicker, 72, QStringLiteral("Value: %v"));
    ValColorPicker->SetSelectedColor(clWhite);
    const std::array<std::pair<TVColorPicker**, int>, 3> channels{
        {{&RedColorPicker, 0}, {&GreenColorPicker, 120}, {&BlueColorPicker, 240}}};
    int left = 103;
    for (const auto& [slider, hue] : channels) {
        *slider = new TVColorPicker(tabSliders);
        place(*slider, left, QStringLiteral("Value: %v"));
        (*slider)->SetHue(hue);
        (*slider)->SetSaturation(255);
        left += 31;
    }
}

void TfrmMain::WireMixers()
{
    using namespace std::placeholders;
    HexColorPicker->OnMouseDown = std::bind(&TfrmMain::HexColorPickerMouseDown, this, _1, _2, _3, _4, _5);
    HexColorPicker->OnMouseMove = std::bind(&TfrmMain::HexColorPickerMouseMove, this, _1, _2, _3, _4);
    HexColorPicker->OnMouseUp = std::bind(&TfrmMain::HexColorPickerMouseUp, this, _1, _2, _3, _4, _5);
    HexColorPicker->OnKeyDown = std::bind(&TfrmMain::HexColorPickerKeyDown, this, _1, _2, _3);
    HexColorPicker->OnKeyUp = std::bind(&TfrmMain::HexColorPickerKeyUp, this, _1, _2, _3);
    HexColorPicker->OnMouseWheel = std::bind(&TfrmMain::HexColorPickerMouseWheel, this, _1, _2, _3, _4, _5);
    HSLColorPicker->OnMouseDown = std::bind(&TfrmMain::HSLColorPickerMouseDown, this, _1, _2, _3, _4, _5);
    HSLColorPicker->OnMouseMove = std::bind(&TfrmMain::HSLColorPickerMouseMove, this, _1, _2, _3, _4);
    HSLColorPicker->OnMouseUp = std::bind(&TfrmMain::HSLColorPickerMouseUp, this, _1, _2, _3, _4, _5);
    HSLColorPicker->OnKeyDown = std::bind(&TfrmMain::HSLColorPickerKeyDown, this, _1, _2, _3);
    HSLColorPicker->OnKeyUp = std::bind(&TfrmMain::HSLColorPickerKeyUp, this, _1, _2, _3);
    HSLColorPicker->OnMouseWheel = std::bind(&TfrmMain::HSLColorPickerMouseWheel, this, _1, _2, _3, _4, _5);
    SLHColorPicker->OnMouseDown = std::bind(&TfrmMain::SLHColorPickerMouseDown, this, _1, _2, _3, _4, _5);
    SLHColorPicker->OnMouseMove = std::bind(&TfrmMain::SLHColorPickerMouseMove, this, _1, _2, _3, _4);
    SLHColorPicker->OnMouseUp = std::bind(&TfrmMain::SLHColorPickerMouseUp, this, _1, _2, _3, _4, _5);
    SLHColorPicker->OnKeyDown = std::bind(&TfrmMain::SLHColorPickerKeyDown, this, _1, _2, _3);
    SLHColorPicker->OnKeyUp = std::bind(&TfrmMain::SLHColorPickerKeyUp, this, _1, _2, _3);
    SLHColorPicker->OnMouseWheel = std::bind(&TfrmMain::SLHColorPickerMouseWheel, this, _1, _2, _3, _4, _5);
    for (TVColorPicker* s : {RedColorPicker, GreenColorPicker, BlueColorPicker}) {
        s->OnMouseDown = std::bind(&TfrmMain::RGBSliderMouseDown, this, _1, _2, _3, _4, _5);
        s->OnMouseMove = std::bind(&TfrmMain::RGBSliderMouseMove, this, _1, _2, _3, _4);
        s->OnMouseUp = std::bind(&TfrmMain::RGBSliderMouseUp, this, _1, _2, _3, _4, _5);
        s->OnKeyDown = std::bind(&TfrmMain::RGBSliderKeyDown, this, _1, _2, _3);
        s->OnKeyUp = std::bind(&TfrmMain::RGBSliderKeyUp, this, _1, _2, _3);
        s->OnMouseWheel = std::bind(&TfrmMain::RGBSliderMouseWheel, this, _1, _2, _3, _4, _5);
    }
    for (TColorSliderPicker* s :
         std::initializer_list<TColorSliderPicker*>{HueColorPicker, SatColorPicker, ValColorPicker}) {
        s->OnMouseDown = std::bind(&TfrmMain::HSLSliderMouseDown, this, _1, _2, _3, _4, _5);
        s->OnMouseMove = std::bind(&TfrmMain::HSLSliderMouseMove, this, _1, _2, _3, _4);
        s->OnMouseUp = std::bind(&TfrmMain::HSLSliderMouseUp, this, _1, _2, _3, _4, _5);
        s->OnKeyDown = std::bind(&TfrmMain::HSLSliderKeyDown, this, _1, _2, _3);
        s->OnKeyUp = std::bind(&TfrmMain::HSLSliderKeyUp, this, _1, _2, _3);
    }
    HueColorPicker->OnMouseWheel = std::bind(&TfrmMain::HueColorPickerMouseWheel, this, _1, _2, _3, _4, _5);
    SatColorPicker->OnMouseWheel = std::bind(&TfrmMain::SatColorPickerMouseWheel, this, _1, _2, _3, _4, _5);
    ValColorPicker->OnMouseWheel = std::bind(&TfrmMain::ValColorPickerMouseWheel, this, _1, _2, _3, _4, _5);

    pagesMixer->SetPageOnShow(mpHex, [this](QObject*) { tabHexShow(); });
    pagesMixer->SetPageOnShow(mpRainbow, [this](QObject*) { tabRainbowShow(); });
    pagesMixer->SetPageOnShow(mpHue, [this](QObject*) { tabHueShow(); });
    pagesMixer->SetPageOnShow(mpSliders, [this](QObject*) { tabSlidersShow(); });
}

// ---- Apply: grab the current chip and give it the family's colour ----

void TfrmMain::ApplyHexColorPicker()
{
    // With no cell selected (an intensity change left nothing, a press between cells) the hexagon holds
    // no colour; the chip keeps its own.
    if (HexColorPicker->SelectedColor() == clNone)
        return;
    SetGrabbed(true);
    CurrentChip->SetColor(HexColorPicker->SelectedColor());
    SampleCurrentColor();
    UpdateColorReadout(true);
}

void TfrmMain::ApplyHSLColorPicker()
{
    SetGrabbed(true);
    CurrentChip->SetColor(HSLColorPicker->SelectedColor());
    SampleCurrentColor();
    UpdateColorReadout(true);
}

void TfrmMain::ApplySLHColorPicker()
{
    TApplication::ProcessMessages();
    SetGrabbed(true);
    CurrentChip->SetColor(SLHColorPicker->SelectedColor());
    SampleCurrentColor();
    UpdateColorReadout(true);
}

void TfrmMain::ApplyRGBSliders()
{
    SetGrabbed(true);
    CurrentChip->SetColor(TColor(BlueColorPicker->Value()) * 65536 + TColor(GreenColorPicker->Value()) * 256 +
                          TColor(RedColorPicker->Value()));
    SampleCurrentColor();
    TApplication::ProcessMessages();
    UpdateColorReadout(true);
}

void TfrmMain::ApplyHSLSliders()
{
    SetGrabbed(true);
    ValColorPicker->SetSaturation(SatColorPicker->Saturation());
    ValColorPicker->SetHue(HueColorPicker->Hue());
    CurrentChip->SetColor(ValColorPicker->SelectedColor());
    SampleCurrentColor();
    TApplication::ProcessMessages();
    UpdateColorReadout(true);
}

// ---- the hexagon ----

void TfrmMain::HexColorPickerMouseDown(QObject*, TMouseButton, TShiftState, int, int)
{
    TrackingHexColorPicker = true;
    // The hexagon reports the press before it selects the cell itself: the chip takes the cell under
    // the pointer at once.
    if (HexColorPicker->IsOverCells() && HexColorPicker->GetHoverColor() != clNone)
        HexColorPicker->SetSelectedColor(HexColorPicker->GetHoverColor());
    ApplyHexColorPicker();
}

void TfrmMain::HexColorPickerMouseMove(QObject*, TShiftState, int, int)
{
    if (TrackingHexColorPicker && CurrentChip->Color() != HexColorPicker->SelectedColor())
        ApplyHexColorPicker();
}

void TfrmMain::HexColorPickerMouseUp(QObject*, TMouseButton, TShiftState, int, int)
{
    if (!std::exchange(TrackingHexColorPicker, false))
        return;
    AfterRelease(
        HexColorPicker, CurrentChip, TrackingHexColorPicker,
        [this] { return HexColorPicker->SelectedColor(); }, [this] { ApplyHexColorPicker(); });
}

void TfrmMain::HexColorPickerKeyDown(QObject*, std::uint16_t& Key, TShiftState)
{
    ArrowKeyDown(TrackingHexColorPicker, Key, [this] { ApplyHexColorPicker(); });
}

void TfrmMain::HexColorPickerKeyUp(QObject*, std::uint16_t&, TShiftState) { TrackingHexColorPicker = false; }

void TfrmMain::HexColorPickerMouseWheel(QObject*, TShiftState, int WheelDelta, QPoint, bool& Handled)
{
    WheelStep(
        TrackingHexColorPicker, WheelDelta, +1,
        [this](int d) { HexColorPicker->SetIntensity(HexColorPicker->Intensity() + d); },
        [this] { ApplyHexColorPicker(); }, Handled);
}

// ---- the Rainbow page ----

void TfrmMain::HSLColorPickerMouseDown(QObject*, TMouseButton, TShiftState, int, int)
{
    TrackingHSLColorPicker = true;
    // The square reports its new colour when it paints.
    TApplication::ProcessMessages();
    ApplyHSLColorPicker();
}

void TfrmMain::HSLColorPickerMouseMove(QObject*, TShiftState, int, int)
{
    if (TrackingHSLColorPicker && CurrentChip->Color() != HSLColorPicker->SelectedColor())
        ApplyHSLColorPicker();
}

void TfrmMain::HSLColorPickerMouseUp(QObject*, TMouseButton, TShiftState, int, int)
{
    if (!std::exchange(TrackingHSLColorPicker, false))
        return;
    AfterRelease(
        HSLColorPicker, CurrentChip, TrackingHSLColorPicker,
        [this] { return HSLColorPicker->SelectedColor(); }, [this] { ApplyHSLColorPicker(); });
}

void TfrmMain::HSLColorPickerKeyDown(QObject*, std::uint16_t& Key, TShiftState)
{
    // As on a press: the square's new colour arrives with its paint, so the chip would lag a key behind.
    ArrowKeyDown(TrackingHSLColorPicker, Key, [this] {
        TApplication::ProcessMessages();
        ApplyHSLColorPicker();
    });
}

void TfrmMain::HSLColorPickerKeyUp(QObject*, std::uint16_t&, TShiftState) { TrackingHSLColorPicker = false; }

void TfrmMain::HSLColorPickerMouseWheel(QObject*, TShiftState, int WheelDelta, QPoint, bool& Handled)
{
    WheelStep(
        TrackingHSLColorPicker, WheelDelta, +1,
        // The cached luminance keeps a write the bar clamps: clamped here, a spin past the end does not
        // take as many notches back before the bar moves again.
        [this](int d) {
            HSLColorPicker->SetLuminance(
                std::clamp(HSLColorPicker->Luminance() + d, 0, StartingHSLUnits.Luminance));
        },
        [this] { ApplyHSLColorPicker(); }, Handled);
}

// ---- the Hue page ----

void TfrmMain::SLHColorPickerMouseDown(QObject*, TMouseButton, TShiftState, int, int)
{
    TrackingSLHColorPicker = true;
    ApplySLHColorPicker();
}

void TfrmMain::SLHColorPickerMouseMove(QObject*, TShiftState, int, int)
{
    if (TrackingSLHColorPicker && CurrentChip->Color() != SLHColorPicker->SelectedColor())
        ApplySLHColorPicker();
}

void TfrmMain::SLHColorPickerMouseUp(QObject*, TMouseButton, TShiftState, int, int)
{
    if (!std::exchange(TrackingSLHColorPicker, false))
        return;
    AfterRelease(
        SLHColorPicker, CurrentChip, TrackingSLHColorPicker,
        [this] { return SLHColorPicker->SelectedColor(); }, [this] { ApplySLHColorPicker(); });
}

void TfrmMain::SLHColorPickerKeyDown(QObject*, std::uint16_t& Key, TShiftState)
{
    ArrowKeyDown(TrackingSLHColorPicker, Key, [this] { ApplySLHColorPicker(); });
}

void TfrmMain::SLHColorPickerKeyUp(QObject*, std::uint16_t&, TShiftState) { TrackingSLHColorPicker = false; }

void TfrmMain::SLHColorPickerMouseWheel(QObject*, TShiftState, int WheelDelta, QPoint, bool& Handled)
{
    // The hue bar runs downwards, so turning the wheel away from the user moves the arrow up.
    WheelStep(
        TrackingSLHColorPicker, WheelDelta, -1,
        [this](int d) { SLHColorPicker->SetHue(std::clamp(SLHColorPicker->Hue() + d, 0, 360)); },
        [this] { ApplySLHColorPicker(); }, Handled);
}

// ---- the red, green and blue sliders ----

void TfrmMain::RGBSliderMouseDown(QObject*, TMouseButton, TShiftState, int, int)
{
    TrackingRGBSliders = true;
    ApplyRGBSliders();
}

void TfrmMain::RGBSliderMouseMove(QObject* Sender, TShiftState, int, int)
{
    if (!TrackingRGBSliders)
        return;
    const auto* slider = qobject_cast<const TVColorPicker*>(Sender);
    if (slider && slider->SelectedColor() != CurrentChip->Color())
        ApplyRGBSliders();
}

void TfrmMain::RGBSliderMouseUp(QObject*, TMouseButton, TShiftState, int, int) { TrackingRGBSliders = false; }

void TfrmMain::RGBSliderKeyDown(QObject*, std::uint16_t& Key, TShiftState)
{
    ArrowKeyDown(TrackingRGBSliders, Key, [this] { ApplyRGBSliders(); });
}

void TfrmMain::RGBSliderKeyUp(QObject*, std::uint16_t&, TShiftState) { TrackingRGBSliders = false; }

void TfrmMain::RGBSliderMouseWheel(QObject* Sender, TShiftState, int WheelDelta, QPoint, bool& Handled)
{
    auto* slider = qobject_cast<TVColorPicker*>(Sender);
    if (!slider)
        return;
    WheelStep(
        TrackingRGBSliders, WheelDelta, +1, [slider](int d) { slider->SetValue(slider->Value() + d); },
        [this] { ApplyRGBSliders(); }, Handled);
}

// ---- the hue, saturation and value sliders ----

void TfrmMain::HSLSliderMouseDown(QObject*, TMouseButton, TShiftState, int, int)
{
    TrackingHSLSliders = true;
    ApplyHSLSliders();
}

void TfrmMain::HSLSliderMouseMove(QObject*, TShiftState, int, int)
{
    if (TrackingHSLSliders)
        ApplyHSLSliders();
}

void TfrmMain::HSLSliderMouseUp(QObject*, TMouseButton, TShiftState, int, int) { TrackingHSLSliders = false; }

void TfrmMain::HSLSliderKeyDown(QObject*, std::uint16_t& Key, TShiftState)
{
    ArrowKeyDown(TrackingHSLSliders, Key, [this] { ApplyHSLSliders(); });
}

void TfrmMain::HSLSliderKeyUp(QObject*, std::uint16_t&, TShiftState) { TrackingHSLSliders = false; }

void TfrmMain::HueColorPickerMouseWheel(QObject*, TShiftState, int WheelDelta, QPoint, bool& Handled)
{
    // The hue strip runs downwards, so turning the wheel away from the user moves the arrow up.
    WheelStep(
        TrackingHSLSliders, WheelDelta, -1,
        [this](int d) { HueColorPicker->SetHue(HueColorPicker->Hue() + d); }, [this] { ApplyHSLSliders(); },
        Handled);
}

void TfrmMain::SatColorPickerMouseWheel(QObject*, TShiftState, int WheelDelta, QPoint, bool& Handled)
{
    WheelStep(
        TrackingHSLSliders, WheelDelta, -1,
        [this](int d) { SatColorPicker->SetSaturation(SatColorPicker->Saturation() + d); },
        [this] { ApplyHSLSliders(); }, Handled);
}

void TfrmMain::ValColorPickerMouseWheel(QObject*, TShiftState, int WheelDelta, QPoint, bool& Handled)
{
    WheelStep(
        TrackingHSLSliders, WheelDelta, +1,
        [this](int d) { ValColorPicker->SetValue(ValColorPicker->Value() + d); },
        [this] { ApplyHSLSliders(); }, Handled);
}

// ---- the sync run by every readout ----

template <class Picker>
void TfrmMain::SyncPicker(Picker& Mixer, TMixerSync& Last)
{
    const TColor c = CurrentChip->Color();
    if (Last.Given == c && Mixer.SelectedColor() == Last.Held)
        return;
    Mixer.SetSelectedColor(c);
    Last = {c, Mixer.SelectedColor()};
}

void TfrmMain::SyncMixers()
{
    // The HSV sliders and numbers, whatever page is showing. While the user drags one of them they keep
    // their own figures: a grey colour would otherwise throw the hue back to 0 under the mouse.
    if (!TrackingHSLSliders) {
        HueColorPicker->SetSelectedColor(CurrentChip->Color());
        SatColorPicker->SetSelectedColor(CurrentChip->Color());
        ValColorPicker->SetSelectedColor(CurrentChip->Color());
    }
    // Each gradient shows the colours reachable from the current one.
    ValColorPicker->SetHue(HueColorPicker->Hue());
    ValColorPicker->SetSaturation(SatColorPicker->Saturation());
    SatColorPicker->SetHue(HueColorPicker->Hue());
    SatColorPicker->SetValue(ValColorPicker->Value());
    HueColorPicker->SetSaturation(SatColorPicker->Saturation());
    HueColorPicker->SetValue(ValColorPicker->Value());
    txtHue->SetText(IntToStr(HueColorPicker->Hue()));
    txtSaturation->SetText(IntToStr(SatColorPicker->Saturation()));
    txtValue->SetText(IntToStr(ValColorPicker->Value()));

    // Hidden pages catch up when they are shown.
    switch (pagesMixer->ActivePageIndex()) {
    case mpSliders:
        RedColorPicker->SetValue(int(pntMagnify->Red()));
        GreenColorPicker->SetValue(int(pntMagnify->Green()));
        BlueColorPicker->SetValue(int(pntMagnify->Blue()));
        break;
    case mpHue:
        if (!TrackingSLHColorPicker)
            SyncPicker(*SLHColorPicker, FSLHSync);
        break;
    case mpRainbow:
        if (!TrackingHSLColorPicker)
            SyncPicker(*HSLColorPicker, FHSLSync);
        break;
    case mpHex:
        if (!TrackingHexColorPicker)
            SyncPicker(*HexColorPicker, FHexSync);
        break;
    default: break;
    }
}

// ---- pages ----

void TfrmMain::pagesMixerChange() { FocusChip1(); }

void TfrmMain::tabHexShow() { HexColorPicker->SetSelectedColor(CurrentChip->Color()); }

void TfrmMain::tabRainbowShow() { HSLColorPicker->SetSelectedColor(CurrentChip->Color()); }

void TfrmMain::tabHueShow() { SLHColorPicker->SetSelectedColor(CurrentChip->Color()); }

void TfrmMain::tabSlidersShow()
{
    RedColorPicker->SetValue(int(pntMagnify->Red()));
    GreenColorPicker->SetValue(int(pntMagnify->Green()));
    BlueColorPicker->SetValue(int(pntMagnify->Blue()));
}

} // namespace tw
