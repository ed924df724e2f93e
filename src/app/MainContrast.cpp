// The Contrast panel: the readout's colour against a background taken from a chip, as a WCAG 2.x ratio
// with its passes and as APCA Lc, with sample text; and the magnifier's colour-vision simulations.
#include "app/MainForm.h"

#include "app/ContrastPreview.h"
#include "magnifier/Magnifier.h"
#include "pickers/HTMLColors.h"
#include "platform/Platform.h"
#include "toolkit/Font.h"
#include "toolkit/GroupBox.h"
#include "toolkit/Label.h"
#include "toolkit/SpeedButton.h"
#include "toolkit/StaticText.h"

#include <QActionGroup>
#include <QMenu>

namespace tw {

namespace {

const QString kArial = QStringLiteral("Arial");

QString HashHex(TColor c) { return QStringLiteral("#") + ColorToHexText(c); }

// "4.54:1": truncated, as WCAG figures are given.
QString RatioText(double ratio)
{
    // With h = 405 the quotient is 4 and the remainder 5; the field two wide, padded with zeros,
    // writes 4.05:1 where a plain number would give 4.5:1.
    const int h = ContrastHundredths(ratio);
    return QStringLiteral("%1.%2:1").arg(h / 100).arg(h % 100, 2, 10, QLatin1Char('0'));
}

// QString::number writes a decimal point whatever the user's locale, so the copied line reads the
// same on every desktop; the sign is kept because it tells dark on light from light on dark.
QString LcText(double lc) { return QString::number(lc, 'f', 1); }

// The five verdicts in the order of lblContrastPass, with what each label and the copied line call them.
struct TPassKind {
    // Label is short because its row in the panel already says Normal, Large or UI; Line has no
    // row beside it and must name the size itself. Pass points at the verdict's member, so one
    // loop can serve all five.
    const char* Label;
    const char* Line;
    bool TWcagVerdict::*Pass;
};
// The order is a contract with CreateContrastPanel and UpdateContrast, which pair entry i with
// lblContrastPass[i]: two for the Normal row, two for the Large row, one for UI. A new entry needs
// a label and a position at the same index.
constexpr TPassKind kPasses[] = {{"AA", "AA", &TWcagVerdict::AA},
                                 {"AAA", "AAA", &TWcagVerdict::AAA},
                                 {"AA", "AA large", &TWcagVerdict::AALarge},
                                 {"AAA", "AAA large", &TWcagVerdict::AAALarge},
                                 {"3:1", "UI", &TWcagVerdict::UI}};

QString PassWord(bool pass) { return pass ? QStringLiteral("pass") : QStringLiteral("fail"); }

// SimulationMenu lists these in this order; each ampersand marks a different letter, so every
// entry keeps a key of its own.
constexpr std::pair<TColorVision, const char*> kVisionItems[] = {
    {TColorVision::Normal, "&Normal vision"},
    {TColorVision::Protanopia, "&Protanopia (no red cones)"},
    {TColorVision::Deuteranopia, "&Deuteranopia (no green cones)"},
    {TColorVision::Tritanopia, "&Tritanopia (no blue cones)"},
    {TColorVision::Achromatopsia, "&Achromatopsia (no colour)"}};

} // namespace

// Builds the panel's controls as children of grpContrast, at positions relative to it, and wires
// the magnifier's menu, so grpContrast and pntMagnify must exist before the call. The figures
// start empty; UpdateContrast fills them.
void TfrmMain::CreateContrastPanel()
{
    // Hands back the control with its own type, so that a creation and its placing fit in one
    // expression.
    auto place = [](auto* control, int left, int top, int width, int height) {
        control->setGeometry(left, top, width, height);
        return control;
    };
    auto makeLabel = [&](const QString& caption, int left, int top, int width, int height = 13) {
        auto* l = place(new TLabel(grpContrast), left, top, width, height);
        l->setFont(MakeFont(kArial, -11));
        l->SetCaption(caption);
        return l;
    };
    auto makeSwatch = [&](int left, const QString& hint) {
        auto* s = place(new TStaticText(grpContrast), left, 15, 13, 13);
        s->SetBorderStyle(TStaticBorderStyle::sbsSunken);
        s->setToolTip(hint);
        return s;
    };
    auto makeButton = [&](const QString& caption, const QString& hint, int left, int top, int width) {
        auto* b = place(new TSpeedButton(grpContrast), left, top, width, 15);
        b->SetCaption(caption);
        b->setToolTip(hint);
        b->setFont(MakeFont(kArial, -9));
        return b;
    };

    panContrastPreview = place(new TContrastPreview(grpContrast), 8, 14, 118, 72);
    txtContrastText = makeSwatch(132, QStringLiteral("The text colour"));
    makeLabel(QStringLiteral("Text"), 147, 14, 28);
    cmdContrastSwap =
        makeButton(QStringLiteral("S&wap"), QStringLiteral("Swap text and background (Alt+W)"), 175, 13, 36);
    cmdContrastSwap->OnClick = [this](QObject*) { cmdContrastSwapClick(); };
    txtContrastBack =
        makeSwatch(215, QStringLiteral("The background: Ctrl+B, or Use as background on a chip's menu"));
    makeLabel(QStringLiteral("Back"), 230, 14, 36);

    lblContrastRatio = makeLabel(QString(), 132, 31, 72, 18);
    lblContrastRatio->setFont(MakeFont(kArial, -15, true));
    lblContrastRatio->setToolTip(QStringLiteral("WCAG 2 contrast ratio, truncated to two decimals"));
    lblContrastApca = makeLabel(QString(), 204, 34, 64);
    lblContrastApca->SetAlignment(Qt::AlignRight | Qt::AlignTop);
    lblContrastApca->setToolTip(
        QStringLiteral("APCA lightness contrast Lc: positive for dark text on a light "
                       "background, negative for light text on a dark one"));

    makeLabel(QStringLiteral("Normal"), 132, 51, 40)
        ->setToolTip(QStringLiteral("Text under 18 pt (14 pt bold)"));
    makeLabel(QStringLiteral("Large"), 132, 64, 40)
        ->setToolTip(QStringLiteral("Text of 18 pt, or 14 pt bold"));
    makeLabel(QStringLiteral("UI"), 132, 77, 40)
        ->setToolTip(QStringLiteral("User-interface components and graphics"));
    // Positions in the order of kPasses: entry 1 (AAA, normal text) lands at 220,51, right of
    // entry 0 and on the Normal row. Reordering one list without the other would put a verdict on
    // the wrong row.
    const std::array<QPoint, 5> at{QPoint(172, 51), QPoint(220, 51), QPoint(172, 64), QPoint(220, 64),
                                   QPoint(172, 77)};
    for (std::size_t i = 0; i < at.size(); ++i)
        lblContrastPass[i] = makeLabel(QString(), at[i].x(), at[i].y(), 48);

    cmdContrastCopy =
        makeButton(QStringLiteral("Cop&y"), QStringLiteral("Copy the contrast as one line of text (Alt+Y)"),
                   222, 77, 44);
    cmdContrastCopy->OnClick = [this](QObject*) { cmdContrastCopyClick(); };

    // The magnifier's colour vision: its own menu, from the mouse or (focused) from the keyboard.
    pntMagnify->setFocusPolicy(Qt::StrongFocus);
    // With this policy Qt emits the signal below for a right click or the menu key, and hands over
    // a position in the magnifier's own coordinates.
    pntMagnify->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(pntMagnify, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { PopupSimulationMenu(pos); });
}

// The two colours keep their places and the flag alone decides their roles. With a black readout
// and a white background a swap gives white on black, and a later change of the readout then
// changes the background shown.
TfrmMain::TContrastShown TfrmMain::ContrastPair() const
{
    return FContrastSwapped ? TContrastShown{FContrastBack, FContrastReadout}
                            : TContrastShown{FContrastReadout, FContrastBack};
}

// Brings the whole panel in line with ContrastPair. The check for a collapsed panel comes before
// FContrastShown is touched, so a change made while it is closed still counts as a difference at
// the first call after it opens.
void TfrmMain::UpdateContrast()
{
    // Nothing to show while collapsed; the panel catches up when it opens.
    if (grpContrast->height() == CollapsedHeight)
        return;
    const TContrastShown pair = ContrastPair();
    // An unchanged pair leaves every control alone, which makes repeated calls cheap.
    if (pair == FContrastShown)
        return;
    FContrastShown = pair;
    txtContrastText->SetColor(pair.Text);
    txtContrastBack->SetColor(pair.Back);
    panContrastPreview->SetColors(pair.Text, pair.Back);
    const double ratio = ContrastRatio(pair.Text, pair.Back);
    lblContrastRatio->SetCaption(RatioText(ratio));
    lblContrastApca->SetCaption(QStringLiteral("Lc ") + LcText(ApcaContrast(pair.Text, pair.Back)));
    // Judged from the ratio itself and not from the caption. Truncation keeps the two in step:
    // 4.499 reads 4.49:1 beside a failed AA, where rounding would show 4.50:1.
    const TWcagVerdict verdict = WcagVerdict(ratio);
    for (std::size_t i = 0; i < lblContrastPass.size(); ++i) {
        const bool pass = verdict.*kPasses[i].Pass;
        lblContrastPass[i]->SetCaption(QString::fromLatin1(kPasses[i].Label) + u' ' + PassWord(pass));
        // The colour only repeats what the word says, so the verdict can be read without telling
        // green from maroon.
        lblContrastPass[i]->SetFontColor(pass ? clGreen : clMaroon);
    }
}

// "#767676 on #FFFFFF: 4.54:1, AA pass, AAA fail, AA large pass, AAA large pass, UI pass; APCA Lc 71.6":
// text colour, background, the truncated ratio, the five verdicts, and Lc to one decimal with its sign.
QString TfrmMain::ContrastLine() const
{
    // Worked out afresh and not taken from FContrastShown, which is out of date while the panel is
    // collapsed.
    const TContrastShown pair = ContrastPair();
    const double ratio = ContrastRatio(pair.Text, pair.Back);
    const TWcagVerdict verdict = WcagVerdict(ratio);
    QString line = HashHex(pair.Text) + QStringLiteral(" on ") + HashHex(pair.Back) + QStringLiteral(": ") +
                   RatioText(ratio);
    for (const TPassKind& kind : kPasses)
        line += QStringLiteral(", ") + QString::fromLatin1(kind.Line) + u' ' + PassWord(verdict.*kind.Pass);
    return line + QStringLiteral("; APCA Lc ") + LcText(ApcaContrast(pair.Text, pair.Back));
}

void TfrmMain::SetContrastBackground(TColor Color)
{
    // Keeps the three colour bytes only, so 0x02FFFFFF is stored as 0xFFFFFF and two equal colours
    // cannot differ in their upper bits when pairs are compared.
    FContrastBack = Color & 0xFFFFFFu;
    UpdateContrast();
}

// Takes the chip's colour as it is now; the background does not follow the chip afterwards.
void TfrmMain::UseChipAsBackground() { SetContrastBackground(CurrentChip->Color()); }

void TfrmMain::cmdContrastSwapClick()
{
    // Only the roles change, so a second click restores the first pair exactly.
    FContrastSwapped = !FContrastSwapped;
    UpdateContrast();
    FocusChip1();
}

void TfrmMain::cmdContrastCopyClick()
{
    FPlatform.SetClipboardText(ContrastLine());
    FocusChip1();
}

// CopyAsMenu's entries, plus one for the chips. The menu deletes itself when it closes, so a
// caller shows it and does not keep the pointer.
QMenu* TfrmMain::ChipMenu(QWidget* Source)
{
    QMenu* menu = CopyAsMenu(Source);
    auto* chip = qobject_cast<TStaticText*>(Source);
    // The cast accepts any TStaticText; the search in txtColor is what limits the entry to the
    // sixteen chips. The chip under the menu is used, whether or not it is the current one.
    if (chip && std::find(txtColor.begin(), txtColor.end(), chip) != txtColor.end()) {
        menu->addSeparator();
        // The colour the chip holds when the entry is chosen.
        connect(menu->addAction(QStringLiteral("Use as &background")), &QAction::triggered, this,
                [this, chip] { SetContrastBackground(chip->Color()); });
    }
    return menu;
}

// Built anew for each opening, so the check mark shows the simulation in force at that moment.
// Closing deletes the menu, and its action group with it.
QMenu* TfrmMain::SimulationMenu()
{
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setTitle(QStringLiteral("Colour vision"));
    // An action group is exclusive by default, which leaves one entry checked at a time.
    auto* group = new QActionGroup(menu);
    for (const auto& [vision, caption] : kVisionItems) {
        QAction* action = menu->addAction(QString::fromUtf8(caption));
        action->setCheckable(true);
        action->setChecked(pntMagnify->Simulation() == vision);
        group->addAction(action);
        // The init capture copies the value: before C++20 a lambda cannot capture a structured
        // binding by its name.
        connect(action, &QAction::triggered, this, [this, v = vision] { SetSimulation(v); });
    }
    return menu;
}

// popup returns at once and the choice arrives later through the action's signal.
void TfrmMain::PopupSimulationMenu(QPoint Local) { SimulationMenu()->popup(pntMagnify->mapToGlobal(Local)); }

void TfrmMain::SetSimulation(TColorVision Vision)
{
    // An entry that is already checked still emits triggered; choosing it again changes nothing.
    if (Vision != pntMagnify->Simulation())
        pntMagnify->SetSimulation(Vision);
}

} // namespace tw
