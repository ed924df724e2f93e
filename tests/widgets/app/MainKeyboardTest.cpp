// Window-level keys: function keys, Ctrl+G, and arrows that nudge the pointer.
#include "MainFixture.h"

#include "toolkit/ComboBox.h"

using namespace tw;

namespace twtest {


TEST_F(MainFormTest, FunctionKeysSelectChipsWhateverTheModifiers)
{
    TfrmMain& f = Create(kNoPalettes);
    f.FocusChip1();
    QTest::keyClick(f.ChipByIndex(1), Qt::Key_F3, Qt::ShiftModifier);
    EXPECT_EQ(f.CurrentChip, f.ChipByIndex(3));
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
    for (const Case c : {Case{Qt::Key_Right, {101, 60}}, Case{Qt::Key_Down, {101, 61}}, Case{Qt::Key_Left, {100, 61}},
                         Case{Qt::Key_Up, {100, 60}}}) {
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
    EXPECT_EQ(f.txtRGB->cursorPosition(), 2);
    EXPECT_EQ(QApplication::focusWidget(), f.txtRGB);
}

TEST_F(MainFormTest, NoKeyActsWhileAnotherWindowIsInTheForeground)
{
    TfrmMain& f = Create(kNoPalettes);
    f.FocusChip1();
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
