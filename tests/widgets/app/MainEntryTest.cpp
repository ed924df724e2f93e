// Typed colours, copy, web snap and the Magnify strip.
#include "MainFixture.h"

#include "pickers/HColorPicker.h"
#include "toolkit/CheckBox.h"
#include "toolkit/Label.h"
#include "toolkit/SpeedButton.h"
#include "toolkit/TrackBar.h"

using namespace tw;

namespace twtest {

namespace {

using EntryTest = MainFormTest;

} // namespace

// On a grabbed chip the hex field is applied while typing, but at five characters there is no
// complete RRGGBB value yet, so the chip keeps its colour. The sixth character completes 00ff00
// and the chip turns green before Enter is pressed.
TEST_F(EntryTest, HexTypedIntoAGrabbedChipTakesEffectAtTheSixthCharacter)
{
    TfrmMain& f = Create(kNoPalettes);
    GrabColor(RGB(1, 2, 3));
    TypeInto(f.txtRGB, QStringLiteral("00ff0"));
    EXPECT_EQ(f.CurrentChip->Color(), RGB(1, 2, 3));
    QTest::keyClicks(f.txtRGB, QStringLiteral("0"));
    EXPECT_EQ(f.CurrentChip->Color(), RGB(0, 255, 0));
    EXPECT_EQ(f.txtRGB->Text(), QStringLiteral("00ff00")); // the field is the user's until Enter
    QTest::keyClick(f.txtRGB, Qt::Key_Return);
    EXPECT_EQ(f.txtRGB->Text(), QStringLiteral("00FF00"));
    // Enter also rewrites the field in upper case, and the Magnify strip has to agree with the
    // chip by then.
    EXPECT_EQ(f.pntMagnify->CurColor(), RGB(0, 255, 0));
}

TEST_F(EntryTest, ComponentAndDecimalEntryPreviewOnAGrabbedChip)
{
    TfrmMain& f = Create(kNoPalettes);
    GrabColor(RGB(0, 0, 0));
    TypeInto(f.txtDecR, QStringLiteral("128"));
    EXPECT_EQ(f.CurrentChip->Color(), RGB(128, 0, 0));
    // Enter settles 128, 0, 0 as the chip's colour. That makes it the colour the next edit falls
    // back to, which the out-of-range step below depends on.
    QTest::keyClick(f.txtDecR, Qt::Key_Return);
    TypeInto(f.txtDecRGB, QStringLiteral("1677721"));
    // A TColor holds red in its low byte. 1677721 is 0x199999, so this preview is red 153, green
    // 153, blue 25.
    EXPECT_EQ(f.CurrentChip->Color(), TColor(1677721));
    // One more digit is out of range: the colour goes back to the one before the edit, not to a prefix's.
    QTest::keyClicks(f.txtDecRGB, QStringLiteral("6"));
    // 16777216 is 0x1000000, one more than the largest colour 0xFFFFFF. The preview of 1677721 has
    // to be undone as well, not just the last digit ignored.
    EXPECT_EQ(f.CurrentChip->Color(), RGB(128, 0, 0));
    EXPECT_EQ(f.txtDecRGB->Text(), QStringLiteral("16777216")); // still what was typed
    EXPECT_TRUE(Errors.isEmpty());
}

// On a live chip, Tag 0, typed text is held back: sampling goes on setting the colour while the
// edited field keeps its text. Enter then turns the text into the colour and grabs the chip, Tag
// 1.
TEST_F(EntryTest, TypingIntoALiveChipKeepsTheTextAcrossTicksAndEnterGrabsTheColour)
{
    TfrmMain& f = Create(kNoPalettes);
    Tick();
    ASSERT_EQ(f.CurrentChip->Tag(), 0);
    TypeInto(f.txtRGB, QStringLiteral("ff88"));
    // Several ticks with a moving pointer are needed. With a still pointer the sample would be the
    // same and an overwritten field could go unnoticed.
    for (int i = 0; i < 3; ++i) {
        Platform.Cursor += QPoint(1, 1); // the sample changes under the pointer
        Tick();
        EXPECT_EQ(f.txtRGB->Text(), QStringLiteral("ff88"));
    }
    // The four characters typed so far have not touched the chip, which still shows the sample
    // under the pointer.
    EXPECT_EQ(f.CurrentChip->Color(), ScreenColorAt(Platform.Cursor.x(), Platform.Cursor.y()));
    // While an edit is pending on a live chip, the label tells the user that Enter takes it. The
    // hint has to be gone again once the chip is grabbed.
    EXPECT_TRUE(f.lblCtrlH->Caption().contains(QStringLiteral("Enter")));
    // The other fields go on following the sample.
    EXPECT_EQ(f.txtDecR->Text(), QString::number(Platform.Cursor.x()));
    QTest::keyClicks(f.txtRGB, QStringLiteral("00"));
    Tick();
    QTest::keyClick(f.txtRGB, Qt::Key_Return);
    EXPECT_EQ(f.CurrentChip->Tag(), 1);
    EXPECT_EQ(f.CurrentChip->Color(), RGB(0xFF, 0x88, 0x00));
    EXPECT_EQ(f.txtRGB->Text(), QStringLiteral("FF8800"));
    Platform.Cursor += QPoint(5, 5);
    // The pointer has moved and three samples are due, so an unchanged colour shows that the
    // grabbed chip is no longer sampled.
    Tick(3);
    EXPECT_EQ(f.CurrentChip->Color(), RGB(0xFF, 0x88, 0x00));
    EXPECT_EQ(f.txtRGB->Text(), QStringLiteral("FF8800"));
    EXPECT_FALSE(f.lblCtrlH->Caption().contains(QStringLiteral("Enter")));
}

TEST_F(EntryTest, OnALiveChipLeavingAnEditedFieldTakesItEscapeAndTabbingThroughDoNot)
{
    TfrmMain& f = Create(kNoPalettes);
    Tick();
    // Three hex digits, taken when the field is left.
    TypeInto(f.txtRGB, QStringLiteral("f80"));
    Tick();
    // Moving the focus to a chip is what leaves the field here, and leaving commits the edit just
    // as Enter does. Each of the three digits is doubled: f80 becomes FF8800.
    f.FocusChip1();
    EXPECT_EQ(f.CurrentChip->Tag(), 1);
    EXPECT_EQ(f.CurrentChip->Color(), RGB(0xFF, 0x88, 0x00));

    // Chip 1 is grabbed by now, so the Escape case needs another chip that is still live.
    f.SelectChip(2);
    Tick();
    ASSERT_EQ(f.CurrentChip->Tag(), 0);
    // Escape: the text goes, the chip stays live and follows the pointer again.
    TypeInto(f.txtDecRGB, QStringLiteral("255"));
    Tick();
    QTest::keyClick(f.txtDecRGB, Qt::Key_Escape);
    EXPECT_EQ(f.CurrentChip->Tag(), 0);
    // The pointer moves so that the next sample is a new one; the decimal field has to follow it
    // instead of keeping the 255 typed before Escape.
    Platform.Cursor += QPoint(3, 0);
    Tick();
    EXPECT_EQ(f.CurrentChip->Color(), ScreenColorAt(Platform.Cursor.x(), Platform.Cursor.y()));
    EXPECT_EQ(f.txtDecRGB->Text(), QString::number(f.CurrentChip->Color()));

    // Passing through a field without typing grabs nothing; nor does Copy.
    f.txtDecR->setFocus();
    f.txtDecG->setFocus();
    // Copy takes the focus to the chip, as the clipboard test checks. That also leaves a field,
    // but one without an edit, so nothing may be grabbed.
    f.cmdCopyClick();
    Tick();
    EXPECT_EQ(f.CurrentChip->Tag(), 0);
}

TEST_F(EntryTest, ARejectedEntryLeavesTheColourAsItWasBeforeTheEdit)
{
    TfrmMain& f = Create(kNoPalettes);
    struct Case {
        TEdit* field;
        const char* typed;
    };
    // Each would have applied a valid prefix on the way (999919, 1E6699, 0F0000, ...).
    const Case cases[] = {
        {f.txtRGB, "zzzzzz"},      {f.txtRGB, "12345g"},   {f.txtRGB, "1234"},   {f.txtDecRGB, "16777216"},
        {f.txtDecRGB, "$FF"},      {f.txtDecRGB, "-1"},    {f.txtDecRGB, "1x"},  {f.txtDecR, "300"},
        {f.txtDecG, "256"},        {f.txtDecB, "-5"},      {f.txtDecR, "x"},     {f.txtDecG, ""},
    };
    // 336699 gives the components 51, 102 and 153. They differ from one another, so a field that
    // is restored from the wrong component shows up.
    const TColor held = RGB(0x33, 0x66, 0x99);
    // Enter and losing the focus are separate ways to end an edit, and both have to reject the
    // same entries.
    for (const bool byEnter : {true, false})
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.typed << (byEnter ? " then Enter" : " then left"));
            // Grabbing again at the start of each round sets the colour to fall back to, so a
            // failure in one case does not carry over into the next.
            GrabColor(held);
            TypeInto(c.field, QString::fromLatin1(c.typed));
            if (byEnter)
                QTest::keyClick(c.field, Qt::Key_Return);
            else
                f.FocusChip1();
            EXPECT_EQ(f.CurrentChip->Color(), held);
            // All five fields are checked, not just the edited one, because a preview of a valid
            // prefix would have changed the others too.
            EXPECT_EQ(f.txtRGB->Text(), QStringLiteral("336699"));
            EXPECT_EQ(f.txtDecRGB->Text(), QString::number(held));
            EXPECT_EQ(f.txtDecR->Text(), QStringLiteral("51"));
            EXPECT_EQ(f.txtDecG->Text(), QStringLiteral("102"));
            EXPECT_EQ(f.txtDecB->Text(), QStringLiteral("153"));
        }
    // On a live chip the chip stays live.
    f.SelectChip(2);
    Tick();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        TypeInto(c.field, QString::fromLatin1(c.typed));
        QTest::keyClick(c.field, Qt::Key_Return);
        EXPECT_EQ(f.CurrentChip->Tag(), 0);
        // mid(11) drops the caption's first eleven characters. The rest must equal the hex field,
        // so rejected text left standing there would fail.
        EXPECT_EQ(f.txtRGB->Text(), WrittenCaption().mid(11));
    }
    EXPECT_TRUE(Errors.isEmpty());
}

TEST_F(EntryTest, CopyPutsTheHexOrDecimalTextOnTheClipboard)
{
    TfrmMain& f = Create(kNoPalettes);
    GrabColor(RGB(255, 128, 0));
    // The focus starts in the field so that the later check on chip 1 proves that Copy moved it.
    f.txtRGB->setFocus();
    f.cmdCopyClick();
    EXPECT_EQ(Platform.Clipboard, QStringLiteral("FF8000"));
    EXPECT_EQ(QApplication::focusWidget(), f.ChipByIndex(1));
    f.cmdHash->click();
    ASSERT_TRUE(f.cmdHash->Down());
    f.cmdCopyClick();
    EXPECT_EQ(Platform.Clipboard, QStringLiteral("#FF8000"));
    // The hash is added to the copied text alone; the field itself stays at six digits.
    EXPECT_EQ(f.txtRGB->Text(), QStringLiteral("FF8000"));
    f.cmdHash->click();
    EXPECT_FALSE(f.cmdHash->Down());
    f.cmdCopyDecClick();
    // Red is the low byte: 255 + 128 * 256 + 0 * 65536 = 33023.
    EXPECT_EQ(Platform.Clipboard, QStringLiteral("33023"));
}

TEST_F(EntryTest, TheButtonsAcceleratorsWork)
{
    TfrmMain& f = Create(kNoPalettes);
    GrabColor(RGB(0x1E, 0x90, 0xFF));
    // Accelerators are matched against the active window, so the test stops here if the window
    // does not become active.
    f.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    // Through the window system, where accelerators are looked up.
    // An accelerator presses its button visibly; the click follows a moment later.
    QTest::keyClick(f.windowHandle(), Qt::Key_C, Qt::AltModifier);
    // The clipboard is still unchanged when keyClick returns, hence the wait with a limit of two
    // seconds instead of a direct comparison.
    EXPECT_TRUE(QTest::qWaitFor([&] { return Platform.Clipboard == QStringLiteral("1E90FF"); }, 2000));
    QTest::keyClick(f.windowHandle(), Qt::Key_O, Qt::AltModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return Platform.Clipboard == QStringLiteral("16748574"); }, 2000));
}

// Multiples of 51 lie 51 apart, so the turning point is 25.5 and no integer falls on a tie: 25
// goes to 0 and 26 to 51. The function does not clamp, as 300 gives 6 * 51 = 306.
TEST_F(EntryTest, WebSnapRoundsEachComponentToTheNearestMultipleOf51)
{
    struct Case {
        int in, out;
    };
    for (const Case c :
         {Case{0, 0}, Case{25, 0}, Case{26, 51}, Case{76, 51}, Case{77, 102}, Case{127, 102}, Case{128, 153},
          Case{178, 153}, Case{179, 204}, Case{229, 204}, Case{230, 255}, Case{255, 255}, Case{300, 306}})
        EXPECT_EQ(TfrmMain::SnapComponent(c.in), c.out) << c.in;

    TfrmMain& f = Create(kNoPalettes);
    struct Snap {
        TColor from, to;
    };
    for (const Snap s :
         {Snap{RGB(250, 128, 30), RGB(255, 153, 51)}, Snap{RGB(25, 76, 230), RGB(0, 51, 255)}}) {
        // For the first colour, 250 goes to 255, 128 to 153 and 30 to 51.
        GrabColor(s.from);
        // The snap button is offered while the colour is off the web grid and disappears once
        // snapping has put it there.
        ASSERT_FALSE(f.cmdSnap->isHidden());
        f.cmdSnapClick();
        EXPECT_EQ(f.CurrentChip->Color(), s.to);
        EXPECT_TRUE(f.cmdSnap->isHidden());
        EXPECT_EQ(QApplication::focusWidget(), f.ChipByIndex(1));
    }
}

TEST_F(EntryTest, WebSnapOfAFieldThatIsNoIntegerReportsItAndGoesOn)
{
    TfrmMain& f = Create(kNoPalettes);
    GrabColor(RGB(250, 128, 30));
    // SetText puts the bad text in place without typing, so the field is not being edited when the
    // button reads it.
    f.txtDecG->SetText(QStringLiteral("1x"));
    QTest::mouseClick(f.cmdSnap, Qt::LeftButton); // a real click: the error leaves the handler
    ASSERT_EQ(Errors.size(), 1);
    EXPECT_EQ(Errors[0], QStringLiteral("'1x' is not a valid integer value"));
    // The components are handled in order. Red has become 255 in its field before green fails to
    // convert, but the chip gets its colour after all three, so it keeps the old one.
    EXPECT_EQ(f.txtDecR->Text(), QStringLiteral("255")); // already snapped
    EXPECT_EQ(f.CurrentChip->Color(), RGB(250, 128, 30));
}

// A position is rounded up to an even magnification and the thumb is then set to one less.
// Position 8 gives x8 with the thumb at 7, and position 5 gives x6 with the thumb staying at 5.
TEST_F(EntryTest, TheZoomSliderOnlyGivesEvenMagnifications)
{
    TfrmMain& f = Create(kNoPalettes);
    EXPECT_EQ(f.pntMagnify->Magnification(), 6); // from the slider, not the design value
    EXPECT_EQ(f.lblZoom->Caption(), QStringLiteral("x6"));
    EXPECT_EQ(f.trkZoom->Position(), 5);
    struct Case {
        int position, magnification, thumb;
    };
    for (const Case c : {Case{1, 2, 1}, Case{2, 2, 1}, Case{8, 8, 7}, Case{5, 6, 5}, Case{6, 6, 5},
                         Case{35, 36, 35}, Case{36, 36, 35}}) {
        f.trkZoom->SetPosition(c.position);
        EXPECT_EQ(f.pntMagnify->Magnification(), c.magnification) << c.position;
        EXPECT_EQ(f.trkZoom->Position(), c.thumb) << c.position;
        EXPECT_EQ(f.lblZoom->Caption(), QStringLiteral("x%1").arg(c.magnification));
        // The caption ends before the slider begins.
        EXPECT_LT(f.lblZoom->x() + f.lblZoom->fontMetrics().horizontalAdvance(f.lblZoom->Caption()),
                  f.trkZoom->x());
    }
}

TEST_F(EntryTest, ArrowKeysOnTheZoomSlider)
{
    TfrmMain& f = Create(kNoPalettes);
    f.trkZoom->SetPosition(5);
    f.trkZoom->setFocus();
    // Right moves the thumb from 5 to 6, which still means x6, so the thumb returns to 5. Left
    // goes to 4, which means x4, and the thumb settles at 3.
    QTest::keyClick(f.trkZoom, Qt::Key_Right);
    EXPECT_EQ(f.trkZoom->Position(), 5);
    EXPECT_EQ(f.pntMagnify->Magnification(), 6);
    EXPECT_EQ(QApplication::focusWidget(), f.ChipByIndex(1));
    // The slider handed the focus to chip 1 after the first key, so it has to get it back before
    // the next.
    f.trkZoom->setFocus();
    QTest::keyClick(f.trkZoom, Qt::Key_Left);
    EXPECT_EQ(f.trkZoom->Position(), 3);
    EXPECT_EQ(f.pntMagnify->Magnification(), 4);
    EXPECT_EQ(QApplication::focusWidget(), f.ChipByIndex(1));
}

TEST_F(EntryTest, ThePointSliderAndTheCheckBoxes)
{
    TfrmMain& f = Create(kNoPalettes);
    // Positions 0, 1 and 2 stand for the sizes 1, 3 and 5. Zero comes last because the slider
    // starts there, and setting it first would change nothing.
    for (int pos : {1, 2, 0}) {
        f.trkPoint->SetPosition(pos);
        EXPECT_EQ(f.pntMagnify->PointSize(), pos * 2 + 1);
        EXPECT_EQ(f.lblPoint->Caption(), QStringLiteral("Point %1").arg(pos * 2 + 1));
    }
    f.chkGrid->SetChecked(true);
    EXPECT_TRUE(f.pntMagnify->Grid());
    f.chkHiLite->SetChecked(false);
    EXPECT_FALSE(f.pntMagnify->HiLite());
    EXPECT_EQ(QApplication::focusWidget(), f.ChipByIndex(1));
}

TEST_F(EntryTest, OneKeyOnThePointSliderMovesToTheNextSize)
{
    TfrmMain& f = Create(kNoPalettes);
    // The four keys walk the sizes 1, 3, 5, 3, 1, so one key press has to be enough for each step
    // in both directions.
    for (const auto& [key, size] : {std::pair{Qt::Key_Right, 3}, {Qt::Key_Right, 5}, {Qt::Key_Left, 3},
                                    {Qt::Key_Left, 1}}) {
        f.trkPoint->setFocus();
        QTest::keyClick(f.trkPoint, key);
        EXPECT_EQ(f.pntMagnify->PointSize(), size);
        EXPECT_EQ(f.lblPoint->Caption(), QStringLiteral("Point %1").arg(size));
    }
}

TEST_F(EntryTest, TheSwatchesAskForAColour)
{
    TfrmMain& f = Create(kNoPalettes);
    EXPECT_EQ(f.txtHiLite->Color(), clMaroon);
    EXPECT_EQ(f.txtGrid->Color(), clNavy);
    // The dialog is replaced by a function that receives the present colour in c, may change it
    // there and returns whether the choice was accepted.
    f.ColorDialog = [](TColor& c) {
        EXPECT_EQ(c, clMaroon);
        c = clLime;
        return true;
    };
    f.txtHiLiteClick();
    EXPECT_EQ(f.pntMagnify->HiLiteColor(), clLime);
    EXPECT_EQ(f.txtHiLite->Color(), clLime);
    // This one changes c and still returns false. The result has to decide, so the red left in c
    // must reach neither the strip nor the swatch.
    f.ColorDialog = [](TColor& c) {
        c = clRed;
        return false; // cancelled
    };
    f.txtGridClick();
    EXPECT_EQ(f.pntMagnify->GridColor(), clNavy);
    EXPECT_EQ(f.txtGrid->Color(), clNavy);
}

} // namespace twtest

namespace twtest {

TEST_F(EntryTest, AFieldWithoutTheFocusLooksAsTheLineEditWouldPaintItAndHandsItsTextOverWhenUsed)
{
    // The readout's fields paint a new text themselves while they have no focus; a plain line edit set up
    // the same way beside them is the measure of what they must look like.
    TfrmMain& f = Create(kNoPalettes);
    const auto rendered = [](QWidget& w) {
        const QWidget* parent = w.parentWidget();
        QImage image(w.size(), QImage::Format_RGB32);
        // A new QImage has undefined pixels. Filling it with the parent's background gives both
        // renderings the same start wherever the widget leaves pixels unpainted.
        image.fill(parent->palette().color(parent->backgroundRole()));
        w.render(&image, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
        return image;
    };
    for (TEdit* field : {f.txtRGB, f.txtDecRGB, f.txtDecR, f.txtHue}) {
        // The reference shares the field's parent and copies its geometry, font, palette and
        // margins, so a difference in the images comes from the painting itself. It is destroyed
        // at the end of each round.
        QLineEdit plain(field->parentWidget());
        plain.setGeometry(field->geometry());
        plain.setFont(field->font());
        plain.setPalette(field->palette());
        plain.setTextMargins(field->textMargins());
        plain.setContentsMargins(field->contentsMargins());
        for (const char* text :
             {"0", "7", "99", "255", "360", "16777215", "A0B1C2", "FFFFFF", "1l|W", "WWWWWWWWWW"}) {
            field->SetText(QString::fromLatin1(text));
            plain.setText(field->Text());
            // With the focus, the line edit would hold the text and the field's own painting would
            // not be what is compared.
            ASSERT_FALSE(field->hasFocus());
            EXPECT_EQ(field->Text(), QString::fromLatin1(text));
            EXPECT_EQ(rendered(*field), rendered(plain)) << text;
        }
    }

    // Whatever needs the line edit finds the text in it: the focus, a selection, a key.
    f.txtRGB->SetText(QStringLiteral("123456"));
    f.txtRGB->setFocus();
    // The cast calls QLineEdit's own text(), which is not virtual. It shows that the text really
    // reached the base class, where Text() alone could answer from the field's own copy.
    EXPECT_EQ(static_cast<QLineEdit*>(f.txtRGB)->text(), QStringLiteral("123456"));
    f.txtDecR->SetText(QStringLiteral("42"));
    f.txtDecR->selectAll();
    EXPECT_EQ(f.txtDecR->selectedText(), QStringLiteral("42"));
    // A fresh field that never gets the focus: the keys are sent straight to it, so the key itself
    // has to bring the text over.
    TEdit field(f.txtDecG->parentWidget());
    field.SetText(QStringLiteral("17"));
    // End puts the cursor behind 17, so the digit typed next makes 173. Had the text not been
    // handed over first, the line edit would hold just 3.
    QTest::keyClick(&field, Qt::Key_End);
    QTest::keyClicks(&field, QStringLiteral("3"));
    EXPECT_EQ(static_cast<QLineEdit&>(field).text(), QStringLiteral("173"));
    EXPECT_EQ(field.Text(), QStringLiteral("173"));
}

} // namespace twtest

