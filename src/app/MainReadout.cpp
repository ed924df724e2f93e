// The current colour in every notation: fields, colour box, caption and title, mixers, CMYK.
#include "app/MainForm.h"

#include "magnifier/Magnifier.h"
#include "toolkit/Application.h"
#include "toolkit/Conversions.h"
#include "toolkit/Edit.h"
#include "toolkit/Label.h"
#include "toolkit/Numbers.h"
#include "toolkit/SpeedButton.h"
#include "toolkit/StaticText.h"

#include <QTimer>
#include <algorithm>

namespace tw {

namespace {

QString Hex2(std::uint32_t v) { return IntToHex(std::int64_t(v), 2); }

} // namespace

bool TfrmMain::ReadoutStillShown() const
{
    if (!FShown.Valid || FShown.Color != pntMagnify->CurColor() || FShown.Chip != CurrentChip ||
        FShown.ChipColor != CurrentChip->Color())
        return false;
    for (const TEdit* field : {txtDecR, txtDecG, txtDecB, txtDecRGB, txtRGB, txtHue, txtSaturation, txtValue})
        if (field->isModified() && field != TypedEntryField())
            return false;
    const TApplication* app = Application();
    return !app || app->Title() == FCaption;
}

void TfrmMain::UpdateColorReadout(bool Force)
{
    // The magnifier's latest capture shows with whatever readout shows.
    pntMagnify->ShowSample();
    // 1. A grabbed chip keeps what the last forced readout showed.
    if (CurrentChip->Tag() != 0 && !Force)
        return;
    if (!Force && ReadoutStillShown())
        return;
    const std::uint32_t R = pntMagnify->Red(), G = pntMagnify->Green(), B = pntMagnify->Blue();
    const std::uint32_t C = pntMagnify->CurColor();
    // 2. - 4. The number fields, but for one the user is typing in.
    const auto show = [this](TEdit* field, const QString& text) {
        if (field != TypedEntryField())
            field->SetText(text);
    };
    show(txtDecB, IntToStr(B));
    show(txtDecG, IntToStr(G));
    show(txtDecR, IntToStr(R));
    show(txtDecRGB, IntToStr(C));
    show(txtRGB, Hex2(R) + Hex2(G) + Hex2(B));
    // 5. - 6. The chip and the colour box.
    CurrentChip->SetColor(StringToColor(QStringLiteral("$00") + Hex2(B) + Hex2(G) + Hex2(R)));
    txtColorCurrent->SetColor(CurrentChip->Color());
    // A grabbed chip's caption stays readable whatever changed its colour.
    if (CurrentChip->Tag() != 0)
        ShowGrabCaption();
    // 7. Snapping is offered for a grabbed colour that is not web-safe.
    cmdSnap->SetVisible(CurrentChip->Tag() != 0 && !pntMagnify->WebSafe());
    // 8. - 9. Name and web-safe mark.
    if (pntMagnify->WebSafe())
        txtColorCurrent->SetCaption(pntMagnify->ColorName() + QStringLiteral("\r\n\r\nWebSafe"));
    else
        txtColorCurrent->SetCaption(pntMagnify->ColorName());
    txtColorCurrent->SetFontColor(pntMagnify->DarkColor() ? clWhite : clBlack);
    // 10. Window caption and task-bar title, at most ten times a second.
    WantCaption(QStringLiteral("Tintwise - ") + Hex2(R) + Hex2(G) + Hex2(B));
    // 11. The mixers.
    SyncMixers();
    // 12. CMYK, each figure stored as a 32-bit float.
    const float cP = float(1.0 - double(R) / 255.0);
    const float mP = float(1.0 - double(G) / 255.0);
    const float yP = float(1.0 - double(B) / 255.0);
    float c, m, y, k;
    if (cP == 1.0f && mP == 1.0f && yP == 1.0f) {
        c = m = y = 0.0f;
        k = 1.0f;
    } else {
        k = std::min({cP, mP, yP});
        c = float((double(cP) - k) / (1.0 - k));
        m = float((double(mP) - k) / (1.0 - k));
        y = float((double(yP) - k) / (1.0 - k));
    }
    lblCyan->SetCaption(IntToStr(Round(double(c) * 100.0)));
    lblYellow->SetCaption(IntToStr(Round(double(y) * 100.0)));
    lblMagenta->SetCaption(IntToStr(Round(double(m) * 100.0)));
    lblBlack->SetCaption(IntToStr(Round(double(k) * 100.0)));
    // 13. The contrast with the chosen background, while its panel is open.
    FContrastReadout = C & 0xFFFFFFu;
    UpdateContrast();

    // Only a live readout repeats itself tick after tick; a grabbed chip's may differ from the next live one.
    FShown.Valid = CurrentChip->Tag() == 0;
    FShown.Color = C;
    FShown.Chip = CurrentChip;
    FShown.ChipColor = CurrentChip->Color();
}

void TfrmMain::WantCaption(const QString& caption)
{
    const TCaptionPace::TStep step = FCaptionPace.Want(Clock(), caption);
    switch (step.Do) {
    case TCaptionPace::TStep::TDo::Nothing: break;
    case TCaptionPace::TStep::TDo::WriteNow: WriteCaption(FCaptionPace.Written()); return;
    case TCaptionPace::TStep::TDo::StartTimer:
        FCaptionTimer->start(std::chrono::ceil<std::chrono::milliseconds>(step.Wait));
        break;
    }
    // The title taken back while minimised comes back with the caption as written.
    if (TApplication* app = Application(); app && !FMinimized)
        app->SetTitle(FCaption);
}

void TfrmMain::WriteDueCaption()
{
    FCaptionTimer->stop();
    if (FCaptionPace.TimerDue(Clock()))
        WriteCaption(FCaptionPace.Written());
}

void TfrmMain::WriteCaption(const QString& caption)
{
    FCaption = caption;
    FPlatform.SetWindowCaption(*this, caption);
    if (TApplication* app = Application(); app && !FMinimized)
        app->SetTitle(caption);
}

} // namespace tw
