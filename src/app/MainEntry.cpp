// Typed colours, clipboard copy, web snap, and the Magnify strip.
#include "app/MainForm.h"

#include "magnifier/Magnifier.h"
#include "pickers/ColorText.h"
#include "platform/Platform.h"
#include "toolkit/CheckBox.h"
#include "toolkit/Conversions.h"
#include "toolkit/Edit.h"
#include "toolkit/Label.h"
#include "toolkit/SpeedButton.h"
#include "toolkit/StaticText.h"
#include "toolkit/TrackBar.h"

#include <array>
#include <cmath>
#include <utility>

namespace tw {

namespace {

// The colours palettes.xml can store: a decimal outside 0..16777215, or a negative component, is refused
// like a text that does not convert.
bool IsStorableColor(std::int64_t v) { return v >= 0 && v <= 0xFFFFFF; }

} // namespace

void TfrmMain::WireEntryFields()
{
    const std::array<std::pair<TEdit*, void (TfrmMain::*)()>, 8> fields{
        {{txtRGB, &TfrmMain::txtRGBKeyUp},
         {txtDecRGB, &TfrmMain::txtDecRGBKeyUp},
         {txtDecR, &TfrmMain::txtDecPartialKeyUp},
         {txtDecG, &TfrmMain::txtDecPartialKeyUp},
         {txtDecB, &TfrmMain::txtDecPartialKeyUp},
         {txtHue, nullptr},
         {txtSaturation, nullptr},
         {txtValue, nullptr}}};
    for (const auto& [field, typed] : fields) {
        field->OnKeyUp = [this, handler = typed](QObject*, std::uint16_t& Key, TShiftState) {
            if (handler)
                (this->*handler)();
            if (Key == VK_RETURN)
                ShowHeldColor();
        };
        field->OnExit = [this](QObject*) { ShowHeldColor(); };
    }
}

void TfrmMain::ShowHeldColor()
{
    SampleCurrentColor();
    UpdateColorReadout(true);
}

void TfrmMain::FocusChip1() { txtColor[0]->setFocus(Qt::OtherFocusReason); }

void TfrmMain::txtRGBKeyUp()
{
    const QString s = txtRGB->Text();
    if (s.size() != 6)
        return;
    std::int32_t v = 0;
    if (!TryStrToInt(QStringLiteral("$00") + s.mid(4, 2) + s.mid(2, 2) + s.mid(0, 2), v))
        return;
    CurrentChip->SetColor(TColor(v));
    SampleCurrentColor();
    UpdateColorReadout(true);
}

void TfrmMain::txtDecRGBKeyUp()
{
    const QString s = txtDecRGB->Text();
    std::int32_t v = 0;
    if (s.isEmpty() || !TryStrToInt(s, v) || !IsStorableColor(v))
        return;
    CurrentChip->SetColor(TColor(v));
    SampleCurrentColor();
    UpdateColorReadout(true);
}

void TfrmMain::txtDecPartialKeyUp()
{
    if (txtDecR->Text().isEmpty() || txtDecG->Text().isEmpty() || txtDecB->Text().isEmpty())
        return;
    std::int32_t r = 0, g = 0, b = 0;
    if (!TryStrToInt(txtDecR->Text(), r) || r >= 256 || !TryStrToInt(txtDecG->Text(), g) || g >= 256 ||
        !TryStrToInt(txtDecB->Text(), b) || b >= 256)
        return;
    if (r < 0 || g < 0 || b < 0)
        return;
    CurrentChip->SetColor(TColor(b * 65536 + g * 256 + r));
    SampleCurrentColor();
    UpdateColorReadout(true);
}

void TfrmMain::cmdCopyClick()
{
    // After a Copy as choice other than the two hex ones, the button copies in it; the hex choices leave
    // it to the "#" toggle, as it always was.
    if (const auto format = RememberedCopyFormat();
        format && *format != TCopyFormat::HashHex && *format != TCopyFormat::Hex) {
        FPlatform.SetClipboardText(ColorToCopyText(CurrentChip->Color(), *format));
        FocusChip1();
        return;
    }
    const QString s = txtRGB->Text();
    txtRGB->SetText(cmdHash->Down() ? QStringLiteral("#") + s : s);
    txtRGB->selectAll();
    FPlatform.SetClipboardText(txtRGB->selectedText());
    txtRGB->SetText(s);
    FocusChip1();
}

void TfrmMain::cmdCopyDecClick()
{
    txtDecRGB->selectAll();
    FPlatform.SetClipboardText(txtDecRGB->selectedText());
    FocusChip1();
}

int TfrmMain::SnapComponent(int Value)
{
    const int q = Value / 51;
    const int r = Value % 51;
    return r <= 25 ? q * 51 : (q + 1) * 51;
}

void TfrmMain::cmdSnapClick()
{
    for (TEdit* field : {txtDecR, txtDecG, txtDecB})
        field->SetText(IntToStr(SnapComponent(StrToInt(field->Text()))));
    const std::int32_t r = StrToInt(txtDecR->Text()), g = StrToInt(txtDecG->Text()),
                       b = StrToInt(txtDecB->Text());
    CurrentChip->SetColor(TColor(std::int64_t(b) * 65536 + std::int64_t(g) * 256 + r));
    SampleCurrentColor();
    UpdateColorReadout(true);
    FocusChip1();
}

void TfrmMain::chkHiLiteClick()
{
    pntMagnify->SetHiLite(chkHiLite->Checked());
    FocusChip1();
}

void TfrmMain::chkGridClick()
{
    pntMagnify->SetGrid(chkGrid->Checked());
    FocusChip1();
}

void TfrmMain::txtHiLiteClick()
{
    TColor c = pntMagnify->HiLiteColor();
    if (ColorDialog && ColorDialog(c))
        pntMagnify->SetHiLiteColor(c);
    txtHiLite->SetColor(pntMagnify->HiLiteColor());
}

void TfrmMain::txtGridClick()
{
    TColor c = pntMagnify->GridColor();
    if (ColorDialog && ColorDialog(c))
        pntMagnify->SetGridColor(c);
    txtGrid->SetColor(pntMagnify->GridColor());
}

void TfrmMain::trkPointChange()
{
    const int size = trkPoint->Position() * 2 + 1;
    pntMagnify->SetPointSize(size);
    lblPoint->SetCaption(QStringLiteral("Point ") + IntToStr(size));
    FocusChip1();
}

void TfrmMain::trkZoomChange()
{
    const int m = int(std::ceil(trkZoom->Position() / 2.0)) * 2;
    pntMagnify->SetMagnification(m);
    // Rests the thumb on the odd position below; the change event that this raises finds an odd position
    // and changes nothing further.
    trkZoom->SetPosition(pntMagnify->Magnification() - 1);
    lblZoom->SetCaption(QStringLiteral("x") + IntToStr(m));
    FocusChip1();
}

} // namespace tw
