// Window-level keys: function keys, Ctrl+G, and arrows that nudge the pointer.
#include "MainFixture.h"

#include "pickers/VColorPicker.h"
#include "toolkit/CheckBox.h"
#include "toolkit/ComboBox.h"
#include "toolkit/PageControl.h"

using namespace tw;

namespace twtest {

// Sends synthetic key events to a real main window on the fake desktop and checks what they
// change: the current chip, its grab, the pointer position and the keyboard focus. Each test
// builds its own window with Create and puts the focus on a known widget before the first key,
// because the outcome depends on where the key lands. A nudge moves the pointer at once, but a
// chip's colour is compared only after Tick has run the sampling step. The later tests cover the
// length limits of the text fields and where the focus goes when the mixer page changes.
TEST_F(MainFormTest, FunctionKeysSelectChipsWhateverTheModifiers)
{
    TfrmMain& f = Create(kNoPalettes);
    f.FocusChip1();
    QTest::keyClick(f.ChipByIndex(1), Qt::Key_F3, Qt::ShiftModifier);
    EXPECT_EQ(f.CurrentChip, f.ChipByIndex(3));
    // Sent to whichever widget has the focus now, so the test does not assume that choosing chip 3
    // left it on chip 1.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F16, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(f.CurrentChip, f.ChipByIndex(16));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F1);
    EXPECT_EQ(f.CurrentChip, f.ChipByIndex(1));
}

TEST_F(MainFormTest, FunctionKeyInThePaletteListSelectsAChipAndTheListStillGetsTheKey)
{
    TfrmMain& f = Create(kNoPalettes);
    f.cboPalettes->setFocus();
    int keysSeen = 0;
    // Counts key presses reaching the object it is installed on. Returning false lets each event
    // go on to its receiver, so the spy does not alter what is tested; the release half of a key
    // click is not counted.
    struct Spy : QObject {
        int* n;
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::KeyPress)
                ++*n;
            return false;
        }
    } spy;
    spy.n = &keysSeen;
    f.cboPalettes->installEventFilter(&spy);
    QTest::keyClick(f.cboPalettes, Qt::Key_F5);
    EXPECT_EQ(f.CurrentChip, f.ChipByIndex(5));
    EXPECT_EQ(keysSeen, 1);
}

TEST_F(MainFormTest, FunctionKeysAndCtrlGActWhileThePaletteListIsDroppedDown)
{
    TfrmMain& f = Create(kTwoPalettes);
    f.cboPalettes->setFocus();
    f.cboPalettes->showPopup();
    QCoreApplication::processEvents();
    QWidget* popup = QApplication::activePopupWidget();
    ASSERT_NE(popup, nullptr);
    // An open popup is a window of its own, so the key goes to its inner focus widget, or to the
    // popup itself when it has none.
    QWidget* target = popup->focusWidget() ? popup->focusWidget() : popup;
    QTest::keyClick(target, Qt::Key_F7);
    EXPECT_EQ(f.CurrentChip, f.ChipByIndex(7));
    // Tag 0 means not grabbed: F7 only selects the chip, and Ctrl+G then sets the Tag to 1.
    EXPECT_EQ(f.CurrentChip->Tag(), 0);
    QTest::keyClick(target, Qt::Key_G, Qt::ControlModifier);
    EXPECT_EQ(f.CurrentChip->Tag(), 1);
    f.cboPalettes->hidePopup();
}

TEST_F(MainFormTest, CtrlGTogglesTheGrabWithAnyOtherModifiersAndGAloneDoesNot)
{
    TfrmMain& f = Create(kNoPalettes);
    f.FocusChip1();
    QWidget* chip = f.ChipByIndex(1);
    QTest::keyClick(chip, Qt::Key_G);
    EXPECT_FALSE(f.IsChipGrabbed(1));
    QTest::keyClick(chip, Qt::Key_G, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(f.IsChipGrabbed(1));
    EXPECT_EQ(f.ChipByIndex(1)->Caption(), QStringLiteral("Grab"));
    QTest::keyClick(chip, Qt::Key_G, Qt::ControlModifier);
    EXPECT_FALSE(f.IsChipGrabbed(1));
    // Every auto-repeat counts.
    QTest::keyPress(chip, Qt::Key_G, Qt::ControlModifier);
    // The final argument marks the event as an auto-repeat. The first press grabs the chip and the
    // repeat releases it again; were repeats ignored, the chip would still be grabbed.
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_G, Qt::ControlModifier, QString(), true);
    QApplication::sendEvent(chip, &repeat);
    EXPECT_FALSE(f.IsChipGrabbed(1));
}

TEST_F(MainFormTest, ArrowsOnAChipNudgeThePointerAndTheNextTickShowsTheNewPixel)
{
    TfrmMain& f = Create(kNoPalettes);
    Platform.Cursor = {100, 60};
    Tick();
    f.FocusChip1();
    struct Case {
        Qt::Key key;
        QPoint to;
    };
    // The order matters: each step starts where the last one ended, round a one-pixel square from
    // (100, 60) back to it. After Down the pointer is at (101, 61), so the chip must show red 101,
    // green 61, blue 0x40.
    for (const Case c : {Case{Qt::Key_Right, {101, 60}}, Case{Qt::Key_Down, {101, 61}},
                         Case{Qt::Key_Left, {100, 61}}, Case{Qt::Key_Up, {100, 60}}}) {
        // Each arrow also moves the focus to another chip, so the target is looked up afresh.
        QTest::keyClick(QApplication::focusWidget(), c.key);
        EXPECT_EQ(Platform.Cursor, c.to);
        Tick();
        EXPECT_EQ(f.CurrentChip->Color(), ScreenColorAt(c.to.x(), c.to.y()));
    }
}

TEST_F(MainFormTest, ArrowsMoveTheFocusFromChipToChip)
{
    TfrmMain& f = Create(kNoPalettes);
    f.FocusChip1();
    QTest::keyClick(f.ChipByIndex(1), Qt::Key_Right);
    EXPECT_EQ(QApplication::focusWidget(), f.ChipByIndex(2));
    // Up steps back one chip, just as Left does.
    QTest::keyClick(f.ChipByIndex(2), Qt::Key_Up);
    EXPECT_EQ(QApplication::focusWidget(), f.ChipByIndex(1));
    QTest::keyClick(f.ChipByIndex(1), Qt::Key_Left); // wraps round to the last chip
    EXPECT_EQ(QApplication::focusWidget(), f.ChipByIndex(16));
}

TEST_F(MainFormTest, ArrowsInTheHexFieldMoveOnlyTheCaret)
{
    TfrmMain& f = Create(kNoPalettes);
    Grab();
    f.txtRGB->setFocus();
    f.txtRGB->setCursorPosition(3);
    const QPoint before = Platform.Cursor;
    QTest::keyClick(f.txtRGB, Qt::Key_Left);
    QTest::keyClick(f.txtRGB, Qt::Key_Up);
    EXPECT_EQ(Platform.Cursor, before);
    // Left takes the caret from 3 to 2, and Up leaves it there.
    EXPECT_EQ(f.txtRGB->cursorPosition(), 2);
    EXPECT_EQ(QApplication::focusWidget(), f.txtRGB);
}

TEST_F(MainFormTest, NoKeyActsWhileAnotherWindowIsInTheForeground)
{
    TfrmMain& f = Create(kNoPalettes);
    f.FocusChip1();
    // The test delivers keys straight to the chip, so they still arrive; only the platform's
    // answer about the foreground has changed. One key of each kind follows: select, grab and
    // nudge.
    Platform.Foreground = false;
    const QPoint before = Platform.Cursor;
    QTest::keyClick(f.ChipByIndex(1), Qt::Key_F4);
    QTest::keyClick(f.ChipByIndex(1), Qt::Key_G, Qt::ControlModifier);
    QTest::keyClick(f.ChipByIndex(1), Qt::Key_Right);
    EXPECT_EQ(f.CurrentChip, f.ChipByIndex(1));
    EXPECT_FALSE(f.IsChipGrabbed(1));
    EXPECT_EQ(Platform.Cursor, before);
}

} // namespace twtest

namespace twtest {

TEST_F(MainFormTest, FieldsTakeNoMoreCharactersThanTheirLimit)
{
    TfrmMain& f = Create();
    Grab();
    struct Case {
        TEdit* field;
        const char* typed;
        const char* kept;
    };
    // Each text is one character over its field's limit of 6, 3 or 8.
    for (const Case c : {Case{f.txtRGB, "1234567", "123456"}, Case{f.txtDecR, "1234", "123"},
                         Case{f.txtDecRGB, "123456789", "12345678"}}) {
        // Focus first: leaving the field before shows the held colour in every field again.
        c.field->setFocus();
        c.field->SetText(QString());
        QTest::keyClicks(c.field, QString::fromLatin1(c.typed));
        // The readout rewrites the field after each accepted key; the extra character never gets in.
        EXPECT_EQ(c.field->Text(), QString::fromLatin1(c.kept)) << c.typed;
    }
    // The program itself may write a longer text (the copy with "#").
    f.txtRGB->SetText(QStringLiteral("#FF8000"));
    // Seven characters stay in a field that takes six from the keyboard, so the limit binds typing
    // and not SetText.
    EXPECT_EQ(f.txtRGB->Text(), QStringLiteral("#FF8000"));
}

TEST_F(MainFormTest, ArrowsOnACheckBoxOrAColourSliderAcrossItsAxisNudgeThePointer)
{
    TfrmMain& f = Create();
    // A widget on a hidden page cannot take the focus, so the slider's page is opened first.
    f.pagesMixer->SetActivePageIndex(3);
    for (QWidget* w : std::initializer_list<QWidget*>{f.chkGrid, f.ValColorPicker}) {
        w->setFocus();
        ASSERT_EQ(QApplication::focusWidget(), w);
        // Read again in each round, as the previous widget's nudge has already moved the pointer
        // by one pixel.
        const QPoint before = Platform.Cursor;
        QTest::keyClick(w, Qt::Key_Right);
        EXPECT_EQ(Platform.Cursor, before + QPoint(1, 0));
        EXPECT_NE(QApplication::focusWidget(), w); // the focus moved on to a sibling
    }
    // Along its axis a colour slider keeps the key: no nudge.
    f.ValColorPicker->setFocus();
    const QPoint before = Platform.Cursor;
    QTest::keyClick(f.ValColorPicker, Qt::Key_Down);
    EXPECT_EQ(Platform.Cursor, before);
    EXPECT_EQ(QApplication::focusWidget(), f.ValColorPicker);
}

TEST_F(MainFormTest, AChangeOfMixerPageGivesTheFocusToChip1)
{
    TfrmMain& f = Create();
    // Starts the focus away from chip 1, so that the check can pass only if the page change moved
    // it.
    f.txtRGB->setFocus();
    f.pagesMixer->SetActivePageIndex(2);
    EXPECT_EQ(QApplication::focusWidget(), f.ChipByIndex(1));
}

} // namespace twtest
