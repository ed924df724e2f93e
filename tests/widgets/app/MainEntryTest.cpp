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

TEST_F(EntryTest, HexTypedIntoAGrabbedChipTakesEffectAtTheSixthCharacter)
{
    TfrmMain& f = Create(kNoPalettes);
    GrabColor(RGB(1, 2, 3));
    TypeInto(f.txtRGB, QStringLiteral("00ff0"));
    EXPECT_EQ(f.CurrentChip->Color(), RGB(1, 2, 3));
    QTest::keyClicks(f.txtRGB, QStringLiteral("0"));
    EXPECT_EQ(f.CurrentChip->Color(), RGB(0, 255, 0));
    EXPECT_EQ(f.txtRGB->Text(), QStringLiteral("00FF00"));
    EXPECT_EQ(f.pntMagnify->CurColor(), RGB(0, 255, 0));
}

TEST_F(EntryTest, TypedTextThatDoesNotConvertChangesNothing)
{
    TfrmMain& f = Create(kNoPalettes);
    for (const char* text : {"12345", "12345g", "-12345", " 1234"}) {
        GrabColor(RGB(1, 2, 3));
        TypeInto(f.txtRGB, QString::fromLatin1(text));
        EXPECT_EQ(f.CurrentChip->Color(), RGB(1, 2, 3)) << text;
    }
    EXPECT_TRUE(Errors.isEmpty());
}

TEST_F(EntryTest, ComponentAndDecimalEntry)
{
    TfrmMain& f = Create(kNoPalettes);
    GrabColor(RGB(0, 0, 0));
    TypeInto(f.txtDecR, QStringLiteral("128"));
    EXPECT_EQ(f.CurrentChip->Color(), RGB(128, 0, 0));
    for (const char* refused : {"300", "-1", "256", "x"}) {
        f.txtDecG->SetText(QString::fromLatin1(refused));
        f.txtDecPartialKeyUp();
        EXPECT_EQ(f.CurrentChip->Color(), RGB(128, 0, 0)) << refused;
    }

    struct Case {
        const char* text;
        TColor expected;
    };
    // Out of range and negative decimals are refused like text that does not convert. (Each case is the
    // whole field at one key release; typing digit by digit acts on every prefix on the way.)
    for (const Case c :
         {Case{"16711680", RGB(0, 0, 255)}, Case{"16777216", RGB(0, 0, 255)}, Case{"-1", RGB(0, 0, 255)},
          Case{"$FF", RGB(255, 0, 0)}, Case{"99999999", RGB(255, 0, 0)}, Case{"abc", RGB(255, 0, 0)},
          Case{"", RGB(255, 0, 0)}}) {
        f.txtDecRGB->SetText(QString::fromLatin1(c.text));
        f.txtDecRGBKeyUp();
        EXPECT_EQ(f.CurrentChip->Color(), c.expected) << c.text;
    }
}

TEST_F(EntryTest, AnythingTypedIntoALiveChipIsReplacedAtOnce)
{
    TfrmMain& f = Create(kNoPalettes);
    Tick();
    const TColor sampled = f.CurrentChip->Color();
    TypeInto(f.txtRGB, QStringLiteral("00ff00"));
    EXPECT_EQ(f.CurrentChip->Color(), sampled);
    EXPECT_EQ(f.txtRGB->Text(), WrittenCaption().mid(11));
    TypeInto(f.txtDecR, QStringLiteral("7"));
    EXPECT_EQ(f.CurrentChip->Color(), sampled);
}

TEST_F(EntryTest, CopyPutsTheHexOrDecimalTextOnTheClipboard)
{
    TfrmMain& f = Create(kNoPalettes);
    GrabColor(RGB(255, 128, 0));
    f.txtRGB->setFocus();
    f.cmdCopyClick();
    EXPECT_EQ(Platform.Clipboard, QStringLiteral("FF8000"));
    EXPECT_EQ(QApplication::focusWidget(), f.ChipByIndex(1));
    f.cmdHash->click();
    ASSERT_TRUE(f.cmdHash->Down());
    f.cmdCopyClick();
    EXPECT_EQ(Platform.Clipboard, QStringLiteral("#FF8000"));
    EXPECT_EQ(f.txtRGB->Text(), QStringLiteral("FF8000"));
    f.cmdHash->click();
    EXPECT_FALSE(f.cmdHash->Down());
    f.cmdCopyDecClick();
    EXPECT_EQ(Platform.Clipboard, QStringLiteral("33023"));
}

TEST_F(EntryTest, TheButtonsAcceleratorsWork)
{
    TfrmMain& f = Create(kNoPalettes);
    GrabColor(RGB(0x1E, 0x90, 0xFF));
    f.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    // Through the window system, where accelerators are looked up.
    // An accelerator presses its button visibly; the click follows a moment later.
    QTest::keyClick(f.windowHandle(), Qt::Key_C, Qt::AltModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return Platform.Clipboard == QStringLiteral("1E90FF"); }, 2000));
    QTest::keyClick(f.windowHandle(), Qt::Key_O, Qt::AltModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return Platform.Clipboard == QStringLiteral("16748574"); }, 2000));
}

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
        GrabColor(s.from);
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
    f.txtDecG->SetText(QStringLiteral("1x"));
    QTest::mouseClick(f.cmdSnap, Qt::LeftButton); // a real click: the error leaves the handler
    ASSERT_EQ(Errors.size(), 1);
    EXPECT_EQ(Errors[0], QStringLiteral("'1x' is not a valid integer value"));
    EXPECT_EQ(f.txtDecR->Text(), QStringLiteral("255")); // already snapped
    EXPECT_EQ(f.CurrentChip->Color(), RGB(250, 128, 30));
}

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
    }
}

TEST_F(EntryTest, ArrowKeysOnTheZoomSlider)
{
    TfrmMain& f = Create(kNoPalettes);
    f.trkZoom->SetPosition(5);
    f.trkZoom->setFocus();
    QTest::keyClick(f.trkZoom, Qt::Key_Right);
    EXPECT_EQ(f.trkZoom->Position(), 5);
    EXPECT_EQ(f.pntMagnify->Magnification(), 6);
    EXPECT_EQ(QApplication::focusWidget(), f.ChipByIndex(1));
    f.trkZoom->setFocus();
    QTest::keyClick(f.trkZoom, Qt::Key_Left);
    EXPECT_EQ(f.trkZoom->Position(), 3);
    EXPECT_EQ(f.pntMagnify->Magnification(), 4);
    EXPECT_EQ(QApplication::focusWidget(), f.ChipByIndex(1));
}

TEST_F(EntryTest, ThePointSliderAndTheCheckBoxes)
{
    TfrmMain& f = Create(kNoPalettes);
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

TEST_F(EntryTest, TheSwatchesAskForAColour)
{
    TfrmMain& f = Create(kNoPalettes);
    EXPECT_EQ(f.txtHiLite->Color(), clMaroon);
    EXPECT_EQ(f.txtGrid->Color(), clNavy);
    f.ColorDialog = [](TColor& c) {
        EXPECT_EQ(c, clMaroon);
        c = clLime;
        return true;
    };
    f.txtHiLiteClick();
    EXPECT_EQ(f.pntMagnify->HiLiteColor(), clLime);
    EXPECT_EQ(f.txtHiLite->Color(), clLime);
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
        image.fill(parent->palette().color(parent->backgroundRole()));
        w.render(&image, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
        return image;
    };
    for (TEdit* field : {f.txtRGB, f.txtDecRGB, f.txtDecR, f.txtHue}) {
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
            ASSERT_FALSE(field->hasFocus());
            EXPECT_EQ(field->Text(), QString::fromLatin1(text));
            EXPECT_EQ(rendered(*field), rendered(plain)) << text;
        }
    }

    // Whatever needs the line edit finds the text in it: the focus, a selection, a key.
    f.txtRGB->SetText(QStringLiteral("123456"));
    f.txtRGB->setFocus();
    EXPECT_EQ(static_cast<QLineEdit*>(f.txtRGB)->text(), QStringLiteral("123456"));
    f.txtDecR->SetText(QStringLiteral("42"));
    f.txtDecR->selectAll();
    EXPECT_EQ(f.txtDecR->selectedText(), QStringLiteral("42"));
    TEdit field(f.txtDecG->parentWidget());
    field.SetText(QStringLiteral("17"));
    QTest::keyClick(&field, Qt::Key_End);
    QTest::keyClicks(&field, QStringLiteral("3"));
    EXPECT_EQ(static_cast<QLineEdit&>(field).text(), QStringLiteral("173"));
    EXPECT_EQ(field.Text(), QStringLiteral("173"));
}

} // namespace twtest

namespace twtest {

TEST_F(EntryTest, EnterOrLeavingAFieldShowsTheHeldColourAgainWhereTheTextWasNotTaken)
{
    TfrmMain& f = Create(kNoPalettes);
    struct Case {
        TEdit* field;
        const char* typed;
        TColor held;       // what the chip holds afterwards (typing acts on every prefix on the way)
        const char* shown; // empty: the hue slider's figure
    };
    const Case cases[] = {
        {f.txtRGB, "zzzzzz", RGB(0x99, 0x99, 0x19), "999919"},
        {f.txtDecRGB, "16777216", RGB(0x99, 0x99, 0x19), "1677721"},
        {f.txtDecRGB, "$FF", RGB(15, 0, 0), "15"},
        {f.txtDecR, "300", RGB(30, 0x99, 0x19), "30"},
        {f.txtHue, "45", RGB(0x99, 0x99, 0x19), ""},
    };
    for (const bool byEnter : {true, false})
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.typed << (byEnter ? " then Enter" : " then left"));
            GrabColor(RGB(0x99, 0x99, 0x19));
            TypeInto(c.field, QString::fromLatin1(c.typed));
            ASSERT_NE(c.field->Text(), QString::fromLatin1(c.shown)); // still the refused text
            if (byEnter)
                QTest::keyClick(c.field, Qt::Key_Return);
            else
                f.FocusChip1();
            EXPECT_EQ(f.CurrentChip->Color(), c.held);
            const QString shown =
                *c.shown ? QString::fromLatin1(c.shown) : QString::number(f.HueColorPicker->Hue());
            EXPECT_EQ(c.field->Text(), shown);
            EXPECT_EQ(f.txtRGB->Text(), WrittenCaption().mid(11)); // the other fields agree
        }
}

} // namespace twtest
