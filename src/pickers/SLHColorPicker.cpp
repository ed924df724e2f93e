#include "pickers/SLHColorPicker.h"

#include "pickers/HColorPicker.h"
#include "pickers/RGBHSLUtils.h"
#include "pickers/SLColorPicker.h"

namespace tw {

TSLHColorPicker::TSLHColorPicker(QWidget* parent) : TCompositePicker(parent, 255, 255)
{
    FHBar = new THColorPicker(this);
    FBar = FHBar;
    FHBar->SetLayout(lyVertical);
    FHBar->SetArrowPlacement(spAfter);
    FHBar->SetNewArrowStyle(true);
    FHBar->OnChange = [this](QObject*) { HBarChanged(); };
    Forward(*FHBar, true);

    // Its construction switches the program-wide HSL ranges to 360/255/255.
    FSLSquare = new TSLColorPicker(this);
    FSquare = FSLSquare;
    FSLSquare->SetSelectedColor(clRed);
    FSLSquare->OnChange = [this](QObject*) { SLSquareChanged(); };
    Forward(*FSLSquare, false);

    SetSLPickerHintFormat(QStringLiteral("S: %s L: %l\rHex: %hex"));
    SetHPickerHintFormat(QStringLiteral("Hue: %h"));
    LayOut();
    setFocusProxy(FHBar);
}

TSLHColorPicker::~TSLHColorPicker()
{
    // The children outlive this body; they must not call back into a composite being destroyed.
    FHBar->OnChange = nullptr;
    FSLSquare->OnChange = nullptr;
}

void TSLHColorPicker::SetSelectedColor(TColor value)
{
    FPickedColor = value;
    // Red is 0 here as on the Sliders page, even where the hue rounds up to 360.
    const int hue = HueFromColor(value);
    FHBar->SetHue(hue == 360 ? 0 : hue);
    FSLSquare->SetSelectedColor(value);
}

void TSLHColorPicker::SetHue(int value)
{
    FHue = value;
    FSLSquare->SetHue(value);
    FHBar->SetHue(value);
}

void TSLHColorPicker::HBarChanged()
{
    FSLSquare->SetHue(FHBar->Hue());
    UpdateValues();
}

void TSLHColorPicker::SLSquareChanged()
{
    FPickedColor = FSLSquare->SelectedColor();
    UpdateValues();
}

void TSLHColorPicker::UpdateValues()
{
    Changed(FHBar->Hue(), FSLSquare->Saturation(), FSLSquare->Luminance(), FSLSquare->SelectedColor());
}

} // namespace tw
