// The Mixer panel: the pages and the six sliders of the Sliders page.
#include "app/MainForm.h"

#include "pickers/HColorPicker.h"
#include "pickers/HSLColorPicker.h"
#include "pickers/HexaColorPicker.h"
#include "pickers/SColorPicker.h"
#include "pickers/SLHColorPicker.h"
#include "pickers/VColorPicker.h"
#include "platform/Platform.h"
#include "toolkit/PageControl.h"

namespace tw {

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

void TfrmMain::pagesMixerChange() { FocusChip1(); }

// The mixers follow the current colour once they are wired to the chips; until then the readout's call
// here has nothing to give them.
void TfrmMain::SyncMixers() {}

} // namespace tw
