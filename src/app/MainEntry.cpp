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

#include <algorithm>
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
        field->OnKeyUp = [this, field = field, handler = typed](QObject*, std::uint16_t& Key, TShiftState) {
            if (Key == VK_RETURN)
                FinishTypedEntry(field, true);
            else if (Key == VK_ESCAPE)
                FinishTypedEntry(field, false);
            else if (handler && field->isModified() && field->hasFocus())
                (this->*handler)();
        };
        field->OnExit = [this, field = field](QObject*) { FinishTypedEntry(field, true); };
    }
}

void TfrmMain::ShowHeldColor()
{
    SampleCurrentColor();
    UpdateColorReadout(true);
}

void TfrmMain::FocusChip1() { txtColor[0]->setFocus(Qt::OtherFocusReason); }

bool TfrmMain::EditingLiveChip() const { return FTypedEntry && FTypedEntry->WasLive; }

const TEdit* TfrmMain::TypedEntryField() const { return FTypedEntry ? FTypedEntry->Field : nullptr; }

std::optional<TColor> TfrmMain::TypedColor(const TEdit* Field) const
{
    std::int32_t v = 0;
    if (Field == txtRGB) {
        // Six hex digits, or three that each stand for a doubled digit (f80 is FF8800).
        QString s = txtRGB->Text();
        if (s.size() == 3)
            s = QString(s[0]) + s[0] + s[1] + s[1] + s[2] + s[2];
        if (s.size() != 6 || !TryStrToInt(QStringLiteral("$00") + s.mid(4, 2) + s.mid(2, 2) + s.mid(0, 2), v))
            return std::nullopt;
        return TColor(v);
    }
    if (Field == txtDecRGB) {
        // Decimal digits only ("$FF" is no decimal), and a colour palettes.xml can store: 0..16777215.
        const QString s = txtDecRGB->Text().trimmed();
        if (s.isEmpty() || !std::all_of(s.begin(), s.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }) ||
            !TryStrToInt(s, v) || !IsStorableColor(v))
            return std::nullopt;
        return TColor(v);
    }
    if (Field == txtDecR || Field == txtDecG || Field == txtDecB) {
        std::int32_t c[3];
        const TEdit* parts[3] = {txtDecR, txtDecG, txtDecB};
        for (int i = 0; i < 3; ++i)
            if (!TryStrToInt(parts[i]->Text(), c[i]) || c[i] < 0 || c[i] > 255)
                return std::nullopt;
        return TColor(c[2] * 65536 + c[1] * 256 + c[0]);
    }
    return std::nullopt;
}

void TfrmMain::BeginTypedEntry(TEdit* Field)
{
    // Another field's entry ends as if its field were left.
    if (FTypedEntry && FTypedEntry->Field != Field)
        FinishTypedEntry(FTypedEntry->Field, true);
    if (!FTypedEntry)
        FTypedEntry = TTypedEntry{Field, CurrentChip, CurrentChip->Color(), CurrentChip->Color(),
                                  CurrentChip->Tag() == 0};
}

void TfrmMain::PreviewTypedEntry(TEdit* Field)
{
    BeginTypedEntry(Field);
    // A live chip takes the colour only when the entry is done: the next tick would take it back anyway.
    if (FTypedEntry->WasLive)
        return;
    // A text refused on the way shows the colour from before the edit, not one from a prefix.
    const TColor shown = TypedColor(Field).value_or(FTypedEntry->Before);
    if (CurrentChip->Color() == shown)
        return;
    CurrentChip->SetColor(shown);
    FTypedEntry->Shown = shown;
    SampleCurrentColor();
    UpdateColorReadout(true);
}

void TfrmMain::FinishTypedEntry(TEdit* Field, bool Take)
{
    std::optional<TTypedEntry> entry = std::exchange(FTypedEntry, std::nullopt);
    if (entry && entry->Field != Field)
        entry.reset();
    // Another command that changed the colour meanwhile (a snap, a mixer, another chip) has the last word.
    if (entry && (CurrentChip != entry->Chip || (entry->WasLive ? CurrentChip->Tag() != 0
                                                                : CurrentChip->Color() != entry->Shown)))
        entry.reset();
    const std::optional<TColor> typed = entry && Take ? TypedColor(Field) : std::nullopt;
    Field->setModified(false);
    if (typed) {
        // The typed colour is the user's: a live chip is grabbed, so that the next tick keeps it.
        if (CurrentChip->Tag() == 0)
            SetGrabbed(true);
        CurrentChip->SetColor(*typed);
    } else if (entry && !entry->WasLive) {
        CurrentChip->SetColor(entry->Before);
    }
    ShowHeldColor();
}

void TfrmMain::txtRGBKeyUp() { PreviewTypedEntry(txtRGB); }

void TfrmMain::txtDecRGBKeyUp() { PreviewTypedEntry(txtDecRGB); }

void TfrmMain::txtDecPartialKeyUp()
{
    const QObject* sender = QObject::sender();
    TEdit* field = txtDecR;
    if (FTypedEntry && (FTypedEntry->Field == txtDecG || FTypedEntry->Field == txtDecB))
        field = FTypedEntry->Field;
    for (TEdit* f : {txtDecR, txtDecG, txtDecB})
        if (f == sender || f->hasFocus())
            field = f;
    PreviewTypedEntry(field);
}

void TfrmMain::cmdCopyClick()
{
    // After a Copy as choice other than the two hex ones, the button copies in it; the hex choices leave
    // it to the "#" toggle, as it always was.
    if (const auto format = RememberedCopyFormat();
        format && *format != TCopyFormat::HashHex && *format != TCopyFormat::Hex) {
        FPlatform.SetClipboardColor(ColorToCopyText(CurrentChip->Color(), *format),
                                    ColorClipboardData(CurrentChip->Color()));
        FocusChip1();
        return;
    }
    // From the held colour: the field may hold a text being typed.
    const TColor color = CurrentChip->Color();
    FPlatform.SetClipboardColor(ColorToCopyText(color, cmdHash->Down() ? TCopyFormat::HashHex : TCopyFormat::Hex),
                                ColorClipboardData(color));
    FocusChip1();
}

void TfrmMain::cmdCopyDecClick()
{
    txtDecRGB->selectAll();
    FPlatform.SetClipboardColor(ColorToCopyText(CurrentChip->Color(), TCopyFormat::Decimal),
                                ColorClipboardData(CurrentChip->Color()));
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
