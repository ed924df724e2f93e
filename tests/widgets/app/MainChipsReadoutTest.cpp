// The chips and the readout of the current colour.
#include "MainFixture.h"

#include "pickers/HTMLColors.h"
#include "pickers/VColorPicker.h"
#include "toolkit/GroupBox.h"
#include "toolkit/Label.h"
#include "toolkit/SpeedButton.h"

using namespace tw;

namespace twtest {

namespace {

// Paints one colour under a fake pointer, lets a tick sample it, and checks what the chips, colour
// fields, colour box, titles and CMYK labels then show. A live chip follows the screen, while a
// grabbed one keeps its colour until it is released or edited, so most tests run through show,
// grab, then edit or select. The helpers work on the form and platform held by the base fixture,
// so a test has to call Create before using them. Grab and ToggleGrab carry state from one step to
// the next, which makes the order of calls inside a test matter.
class ChipsReadoutTest : public MainFormTest {
protected:
    // Puts `c` on the screen under a pointer that has moved there, and lets one tick sample it.
    void ShowColor(TColor c)
    {
        // The counter moves the pointer to a new x on each call, from 400 to 499 and then round to
        // 400 again, so two calls in a row never leave it on the same pixel.
        const QPoint p(400 + FShown++ % 100, 400);
        Platform.Screen.setPixel(p, ToQRgb(c));
        Platform.Cursor = p;
        Tick();
    }
    int FShown = 0;
    QStringList Cmyk() const
    {
        return {Form->lblCyan->Caption(), Form->lblMagenta->Caption(), Form->lblYellow->Caption(),
                Form->lblBlack->Caption()};
    }
};

} // namespace

TEST_F(ChipsReadoutTest, OrangeInEveryNotation)
{
    TfrmMain& f = Create(kNoPalettes);
    ShowColor(RGB(255, 128, 0));
    EXPECT_EQ(f.txtRGB->Text(), QStringLiteral("FF8000"));
    // The decimal is the raw colour value with red in the low byte: 255 + 128 * 256 = 33023. The
    // hex text above puts red first instead.
    EXPECT_EQ(f.txtDecRGB->Text(), QStringLiteral("33023"));
    EXPECT_EQ(f.txtDecR->Text(), QStringLiteral("255"));
    EXPECT_EQ(f.txtDecG->Text(), QStringLiteral("128"));
    EXPECT_EQ(f.txtDecB->Text(), QStringLiteral("0"));
    EXPECT_EQ(f.Caption(), QStringLiteral("Tintwise - FF8000"));
    EXPECT_EQ(Application()->Title(), QStringLiteral("Tintwise - FF8000"));
    EXPECT_EQ(Platform.TaskbarTitle, QStringLiteral("Tintwise - FF8000"));
    EXPECT_EQ(f.CurrentChip->Color(), RGB(255, 128, 0));
    EXPECT_EQ(f.txtColorCurrent->Color(), RGB(255, 128, 0));
    // Black is 0 because the largest component is 255; magenta is (255 - 128) / 255 = 49.8 %,
    // shown as 50.
    EXPECT_EQ(Cmyk(), (QStringList{"0", "50", "100", "0"}));
}

TEST_F(ChipsReadoutTest, ColourBoxNameMarkTextColourAndCmyk)
{
    TfrmMain& f = Create(kNoPalettes);
    struct Case {
        TColor color;
        const char* box;
        TColor text;
        QStringList cmyk;
    };
    // Web-safe components are multiples of 51, so 51, 102, 153 has the mark but an empty name
    // line, 128 has a name but no mark, and 250 has neither. For 51, 102, 153 the largest
    // component is 60 % of 255, which gives black 40, cyan (153 - 51) / 153 = 67 and magenta (153
    // - 102) / 153 = 33.
    const Case cases[] = {
        {RGB(0, 0, 255), "Blue\r\n\r\nWebSafe", clWhite, {"100", "100", "0", "0"}},
        {RGB(255, 255, 0), "Yellow\r\n\r\nWebSafe", clBlack, {"0", "0", "100", "0"}},
        {RGB(51, 102, 153), "\r\n\r\nWebSafe", clWhite, {"67", "33", "0", "40"}},
        {RGB(250, 250, 250), "", clBlack, {"0", "0", "0", "2"}},
        {RGB(255, 255, 255), "White\r\n\r\nWebSafe", clBlack, {"0", "0", "0", "0"}},
        {RGB(0, 0, 0), "Black\r\n\r\nWebSafe", clWhite, {"0", "0", "0", "100"}},
        {RGB(255, 0, 0), "Red\r\n\r\nWebSafe", clBlack, {"0", "100", "100", "0"}},
        {RGB(128, 128, 128), "Gray", clBlack, {"0", "0", "0", "50"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.box);
        ShowColor(c.color);
        EXPECT_EQ(f.txtColorCurrent->Caption(), QString::fromLatin1(c.box));
        EXPECT_EQ(f.txtColorCurrent->FontColor(), c.text);
        EXPECT_EQ(Cmyk(), c.cmyk);
        // isHidden reads the button's own state, so the check does not depend on its parents being
        // visible. The cases with 250 and 128 matter here, as only their colours are not web-safe.
        EXPECT_TRUE(f.cmdSnap->isHidden()); // never offered for a live chip
    }
}

TEST_F(ChipsReadoutTest, SnapIsOfferedForAGrabbedColourThatIsNotWebSafe)
{
    TfrmMain& f = Create(kNoPalettes);
    ShowColor(RGB(250, 250, 250));
    Grab();
    EXPECT_FALSE(f.cmdSnap->isHidden());
    // Without this release the chip would keep 250, 250, 250 and the blue below would never reach
    // it.
    f.ToggleGrab();
    ShowColor(RGB(0, 0, 255));
    Grab();
    EXPECT_TRUE(f.cmdSnap->isHidden());
}

TEST_F(ChipsReadoutTest, SelectingAnotherChipWhitensALiveOneAndKeepsAGrabbedOne)
{
    TfrmMain& f = Create(kNoPalettes);
    f.SelectChip(3);
    ShowColor(RGB(10, 20, 30));
    EXPECT_EQ(f.ChipByIndex(3)->Color(), RGB(10, 20, 30));
    f.SelectChip(5);
    // A live chip's colour was only a sample of the screen, so nothing of it is kept when the
    // selection moves on.
    EXPECT_EQ(f.ChipByIndex(3)->Color(), clWhite);
    EXPECT_EQ(f.ChipByIndex(3)->BorderStyle(), TStaticBorderStyle::sbsSunken);
    EXPECT_EQ(f.ChipByIndex(5)->BorderStyle(), TStaticBorderStyle::sbsSingle);
    EXPECT_EQ(f.CurrentChip, f.ChipByIndex(5));

    f.SelectChip(3);
    ShowColor(RGB(10, 20, 30));
    Grab();
    f.SelectChip(5);
    EXPECT_EQ(f.ChipByIndex(3)->Color(), RGB(10, 20, 30));
    EXPECT_EQ(f.ChipByIndex(3)->Caption(), QStringLiteral("Grab"));
    EXPECT_TRUE(f.IsChipGrabbed(3));
    EXPECT_FALSE(f.IsChipGrabbed(5));
}

TEST_F(ChipsReadoutTest, GrabWritesGrabInAColourThatReadsOnTheChip)
{
    TfrmMain& f = Create(kNoPalettes);
    ShowColor(RGB(0, 0, 255)); // dark
    Grab();
    EXPECT_EQ(f.CurrentChip->Caption(), QStringLiteral("Grab"));
    EXPECT_EQ(f.CurrentChip->FontColor(), clWhite);
    f.ToggleGrab(); // release: caption gone, the chip follows the screen again
    EXPECT_EQ(f.CurrentChip->Caption(), QString());
    EXPECT_FALSE(f.IsChipGrabbed(1));
    ShowColor(RGB(255, 255, 0)); // light
    EXPECT_EQ(f.CurrentChip->Color(), RGB(255, 255, 0));
    Grab();
    EXPECT_EQ(f.CurrentChip->FontColor(), clBlack);
}

TEST_F(ChipsReadoutTest, ClicksAndIndexesSelectChips)
{
    TfrmMain& f = Create(kNoPalettes);
    QTest::mouseClick(f.ChipByIndex(7), Qt::LeftButton);
    EXPECT_EQ(f.CurrentChip, f.ChipByIndex(7));
    QTest::mouseClick(f.ChipByIndex(7), Qt::LeftButton);
    EXPECT_EQ(f.CurrentChip, f.ChipByIndex(7));
    // Indexes run from 1 to 16 over a zero-based array, so 16 is element 15; 0 and 17 lie outside
    // and fall back to the first chip.
    EXPECT_EQ(f.ChipByIndex(0), f.txtColor[0]);
    EXPECT_EQ(f.ChipByIndex(17), f.txtColor[0]);
    EXPECT_EQ(f.ChipByIndex(16), f.txtColor[15]);
    f.txtColorClick(f.grpChips); // any other sender selects chip 1
    EXPECT_EQ(f.CurrentChip, f.ChipByIndex(1));
}

TEST_F(ChipsReadoutTest, ClearChipsLeavesEveryChipWhiteAndLiveWithChip1Current)
{
    TfrmMain& f = Create(kNoPalettes);
    for (int i : {2, 9, 16}) {
        f.SelectChip(i);
        ShowColor(RGB(1, 2, std::uint8_t(i)));
        Grab();
    }
    f.ClearChips();
    for (int i = 1; i <= 16; ++i) {
        EXPECT_FALSE(f.IsChipGrabbed(i)) << i;
        EXPECT_EQ(f.ChipByIndex(i)->Caption(), QString()) << i;
        // Chip 1 is left out because it is current and live again, and so may show the screen's
        // colour instead of white.
        if (i > 1) {
            EXPECT_EQ(f.ChipByIndex(i)->Color(), clWhite) << i;
        }
    }
    EXPECT_EQ(f.CurrentChip, f.ChipByIndex(1));
}

TEST_F(ChipsReadoutTest, ColoursBeyondTwentyFourBitsAreShownAndNothingStops)
{
    TfrmMain& f = Create(kNoPalettes);
    // Grabbed first, so that the chip holds the values set below instead of following the screen.
    Grab();
    struct Case {
        std::uint32_t color;
        const char* hex;
        const char* dec;
    };
    // The hex text fits two digits of red, two of green and then everything from bit 16 up:
    // 0x01000000 gives 00, 00 and 100, hence seven digits. The decimal is unsigned, so all bits
    // set reads 4294967295 and not -1.
    for (const Case c :
         {Case{0xFFFFFFFFu, "FFFFFFFF", "4294967295"}, Case{0x01000000u, "0000100", "16777216"}}) {
        f.CurrentChip->SetColor(c.color);
        f.SampleCurrentColor();
        EXPECT_NO_THROW(f.UpdateColorReadout(true));
        EXPECT_EQ(f.txtRGB->Text(), QString::fromLatin1(c.hex));
        EXPECT_EQ(f.txtDecRGB->Text(), QString::fromLatin1(c.dec));
        EXPECT_EQ(f.CurrentChip->Color(), c.color);
    }
    EXPECT_TRUE(Errors.isEmpty());
}

} // namespace twtest

namespace twtest {

TEST_F(ChipsReadoutTest, TheCurrentChipsBorderShowsOnAnyColour)
{
    TfrmMain& f = Create(kNoPalettes);
    for (const TColor c : {RGB(0, 0, 0), RGB(255, 255, 255), RGB(0, 0, 128), RGB(255, 255, 0)}) {
        ShowColor(c);
        Grab();
        const QImage chip = f.CurrentChip->grab().toImage();
        // Taken near the bottom edge, inside the border and away from the caption, so that it is
        // the plain fill.
        const TColor fill = FromQRgb(chip.pixel(chip.width() / 2, chip.height() - 4));
        ASSERT_EQ(fill, c);
        // Each side of the border has a line that differs clearly from the fill.
        for (const QPoint p : {QPoint(chip.width() / 2, 1), QPoint(1, chip.height() / 2),
                               QPoint(chip.width() - 2, chip.height() / 2), QPoint(4, chip.height() - 2)}) {
            const QColor seen = chip.pixelColor(p), fillColor = ToQColor(c);
            // Lightness runs from 0 to 255. Navy is about 64 and so needs a line of at least 164,
            // while white needs one of at most 155, so no single border shade can pass for all
            // four colours.
            const int contrast = std::abs(seen.lightness() - fillColor.lightness());
            EXPECT_GE(contrast, 100) << std::hex << c << " at " << p.x() << ',' << p.y();
        }
        f.ToggleGrab();
    }
}

TEST_F(ChipsReadoutTest, GrabStaysReadableAfterEveryChangeOfAGrabbedColour)
{
    TfrmMain& f = Create(kNoPalettes);
    ShowColor(RGB(255, 0, 0));
    Grab();
    ASSERT_EQ(f.CurrentChip->FontColor(), clBlack);
    struct Step {
        const char* how;
        std::function<void()> change;
        TColor expected;
        TColor font;
    };
    // The steps build on each other: decimal 1 sets red to 1, and typing green 255 then gives 1,
    // 255, 0. The expected font alternates between white and black, so a font colour left over
    // from the step before fails.
    const Step steps[] = {
        {"typed decimal", [&] { TypeInto(f.txtDecRGB, QStringLiteral("1")); }, RGB(1, 0, 0), clWhite},
        {"typed components", [&] { TypeInto(f.txtDecG, QStringLiteral("255")); }, RGB(1, 255, 0), clBlack},
        {"typed hex", [&] { TypeInto(f.txtRGB, QStringLiteral("0000B3")); }, RGB(0, 0, 179), clWhite},
        // Dark before the snap (179 red), light after it (204 red).
        {"web snap",
         [&] {
             TypeInto(f.txtRGB, QStringLiteral("B30000"));
             // A failed ASSERT leaves only this lambda; the snap is then skipped and the checks in
             // the loop below still run.
             ASSERT_EQ(f.CurrentChip->FontColor(), clWhite);
             // 179 / 51 is about 3.5, just nearer to 4, so red snaps to 4 * 51 = 204.
             f.cmdSnapClick();
         },
         RGB(204, 0, 0), clBlack},
        {"a mixer",
         [&] {
             f.RedColorPicker->SetValue(20);
             f.GreenColorPicker->SetValue(20);
             f.BlueColorPicker->SetValue(20);
             f.ApplyRGBSliders();
         },
         RGB(20, 20, 20), clWhite},
    };
    for (const Step& s : steps) {
        s.change();
        EXPECT_EQ(f.CurrentChip->Color(), s.expected) << s.how;
        EXPECT_EQ(f.CurrentChip->Caption(), QStringLiteral("Grab")) << s.how;
        EXPECT_EQ(f.CurrentChip->FontColor(), s.font) << s.how;
    }
}

TEST_F(ChipsReadoutTest, SelectingALiveChipShowsTheColourUnderThePointerAtOnce)
{
    TfrmMain& f = Create(kNoPalettes);
    ShowColor(RGB(10, 20, 30));
    f.SelectChip(2);
    Grab();
    TypeInto(f.txtRGB, QStringLiteral("010000"));
    // The typed colour has replaced the screen's sample in the magnifier too, so a live chip that
    // merely reused the last colour would show 010000.
    ASSERT_EQ(f.pntMagnify->CurColor(), RGB(1, 0, 0));
    f.FocusChip1();
    // The pointer has not moved since: a key and a click each show the screen, not the grabbed colour.
    const TColor under = FromQRgb(Platform.Screen.pixel(Platform.Cursor));
    ASSERT_EQ(under, RGB(10, 20, 30));
    for (const auto& [how, select] : std::initializer_list<std::pair<const char*, std::function<void()>>>{
             {"F3", [&] { QTest::keyClick(f.txtColor[0], Qt::Key_F3); }},
             {"click", [&] { QTest::mouseClick(f.ChipByIndex(4), Qt::LeftButton); }}}) {
        // Returning to the grabbed chip brings 010000 back into the readout, so the click starts
        // from the same stale colour as the key did.
        f.SelectChip(2);
        ASSERT_EQ(f.txtRGB->Text(), QStringLiteral("010000"));
        select();
        EXPECT_NE(f.CurrentChip, f.ChipByIndex(2)) << how;
        EXPECT_EQ(f.CurrentChip->Color(), under) << how;
        EXPECT_EQ(f.txtRGB->Text(), ColorToHexText(under)) << how;
    }
}

} // namespace twtest
