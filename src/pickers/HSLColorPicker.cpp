#include "pickers/HSLColorPicker.h"

#include "pickers/HSColorPicker.h"
#include "pickers/LColorPicker.h"
#include "pickers/RGBHSLUtils.h"

namespace tw {

THSLColorPicker::THSLColorPicker(QWidget* parent) : TCompositePicker(parent, 240, 120)
{
    FHSSquare = new THSColorPicker(this);
    FSquare = FHSSquare;
    FHSSquare->OnChange = [this](QObject*) { HSSquareChanged(); };
    Forward(*FHSSquare, false);

    FLBar = new TLColorPicker(this);
    FBar = FLBar;
    FLBar->SetArrowPlacement(spAfter);
    FLBar->SetNewArrowStyle(true);
    FLBar->OnChange = [this](QObject*) { LBarChanged(); };
    Forward(*FLBar, true);

    SetLuminanceIncrement(1);
    SetHSPickerHintFormat(QStringLiteral("H: %h S: %s\rHex: %hex"));
    SetLPickerHintFormat(QStringLiteral("Luminance: %l"));
    LayOut();
    setFocusProxy(FHSSquare);
}

THSLColorPicker::~THSLColorPicker()
{
    // The children outlive this body; they must not call back into a composite being destroyed.
    FHSSquare->OnChange = nullptr;
    FLBar->OnChange = nullptr;
}

void THSLColorPicker::SetSelectedColor(TColor value)
{
    int h, s, l;
    HSLFromColor(value, h, s, l, StartingHSLUnits);
    FLBar->SetHue(h);
    FLBar->SetSaturation(s);
    FLBar->SetLuminance(l);
    // The colour given is the colour held, though the bar's whole units only come near it (pure blue lies
    // between hues 159 and 160): the mixer gives back what it was given until the user moves it.
    FPickedColor = value;
    FRed = RedByte(value);
    FGreen = GreenByte(value);
    FBlue = BlueByte(value);
    FHSSquare->SetSelectedColor(value);
}

void THSLColorPicker::SetLuminance(int value)
{
    FLuminance = value;
    FLBar->SetLuminance(value);
}

void THSLColorPicker::SetLuminanceIncrement(int value)
{
    FLuminanceIncrement = value;
    FLBar->SetIncrement(value);
}

void THSLColorPicker::HSSquareChanged()
{
    FLBar->SetHue(FHSSquare->HueValue());
    FLBar->SetSaturation(FHSSquare->SaturationValue());
    UpdateValues();
}

void THSLColorPicker::LBarChanged()
{
    FHSSquare->SetHintLuminance(FLBar->Luminance());
    FPickedColor = FLBar->SelectedColor();
    UpdateValues();
}

void THSLColorPicker::UpdateValues()
{
    Changed(FLBar->Hue(), FLBar->Saturation(), FLBar->Luminance(), FPickedColor);
}

} // namespace tw
