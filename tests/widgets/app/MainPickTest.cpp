// Picking from a still image: where live sampling cannot work the window says so and reads nothing;
// Ctrl+P shows the image on every screen, the readout follows the sampling point, Enter or a click
// grabs the colour into the current chip, Escape or a right click puts everything back.
#include "MainFixture.h"

#include "app/PickMode.h"
#include "app/PickOverlay.h"
#include "toolkit/Conversions.h"
#include "toolkit/GroupBox.h"
#include "toolkit/Label.h"
#include "toolkit/SpeedButton.h"
#include "toolkit/TrackBar.h"

#include <QTest>
#include <QTimer>

using namespace tw;

namespace twtest {

namespace {

QString HexOf(TColor c)
{
    return IntToHex(RedByte(c), 2) + IntToHex(GreenByte(c), 2) + IntToHex(BlueByte(c), 2);
}

QString CaptionOf(TColor c) { return QStringLiteral("Tintwise - ") + HexOf(c); }

} // namespace

class MainPickTest : public MainFormTest {
protected:
    TPickMode& Pick() { return Form->PickMode(); }
    TPickOverlay& Overlay(std::size_t i = 0) { return *Pick().Overlays().at(i); }
    void CtrlP() { QTest::keyClick(Form->txtColor[0], Qt::Key_P, Qt::ControlModifier); }
    void Key(Qt::Key key) { QTest::keyClick(&Overlay(), key); }
};

TEST_F(MainPickTest, WithoutLiveSamplingTheHintSaysSoAndNothingIsReadOrMoved)
{
    Platform.LiveSampling = false;
    TfrmMain& f = Create();
    for (bool foreground : {true, false}) {
        Platform.Foreground = foreground;
        Platform.Cursor += QPoint(7, 3);
        Tick(2);
        EXPECT_EQ(
            f.lblCtrlH->Caption(),
            QStringLiteral("Live sampling is not available here: Ctrl+P picks a Color"));
        EXPECT_EQ(f.lblCtrlH->Color(), clBtnFace);
        EXPECT_EQ(f.lblCtrlH->FontColor(), clNavy);
        // The readout shows the chip (white while nothing was picked), never a failed capture's black.
        EXPECT_EQ(WrittenCaption(), QStringLiteral("Tintwise - FFFFFF"));
    }
    // The arrow nudge cannot move the real pointer there.
    Platform.Foreground = true;
    const QPoint before = Platform.Cursor;
    f.txtColor[0]->setFocus();
    QTest::keyClick(f.txtColor[0], Qt::Key_Right);
    EXPECT_EQ(Platform.Cursor, before);
}

TEST_F(MainPickTest, ThePickControlSitsInTheColorBoxWithoutOverlappingAnything)
{
    TfrmMain& f = Create();
    EXPECT_EQ(f.cmdPick->parentWidget(), static_cast<QWidget*>(f.grpColor));
    EXPECT_EQ(f.cmdPick->geometry(), QRect(120, 34, 31, 17));
    for (QObject* o : f.grpColor->children()) {
        auto* w = qobject_cast<QWidget*>(o);
        if (w && w != f.cmdPick && w != f.txtToken) {
            EXPECT_FALSE(w->geometry().intersects(f.cmdPick->geometry())) << w->objectName().toStdString();
        }
    }
    QTest::mouseClick(f.cmdPick, Qt::LeftButton);
    EXPECT_EQ(Pick().State(), TPickMode::TState::Picking);
    Key(Qt::Key_Escape);
    EXPECT_EQ(Pick().State(), TPickMode::TState::Idle);
}

TEST_F(MainPickTest, ThePointerMovesTheReadoutOverTheImageAndEnterPicks)
{
    Platform.Screens = {QRect(0, 0, 320, 480), QRect(320, 40, 320, 440)};
    TfrmMain& f = Create();
    Tick();
    CtrlP();
    ASSERT_EQ(Pick().State(), TPickMode::TState::Picking);
    ASSERT_EQ(Pick().Overlays().size(), 2u);
    EXPECT_EQ(Overlay(1).geometry(), QRect(320, 40, 320, 440));
    EXPECT_TRUE(Overlay(0).isVisible());
    // Starts at the pointer.
    EXPECT_EQ(WrittenCaption(), CaptionOf(ScreenColorAt(100, 60)));

    // The screen changes underneath: the pick reads the image taken when it started.
    Platform.Screen.fill(Qt::yellow);
    Pick().MoveTo(QPointF(400, 300));
    EXPECT_EQ(WrittenCaption(), CaptionOf(ScreenColorAt(400, 300)));
    EXPECT_EQ(f.txtRGB->Text(), HexOf(ScreenColorAt(400, 300)));
    EXPECT_EQ(f.CurrentChip->Tag(), 0);
    // Arrow keys step one image pixel.
    Key(Qt::Key_Right);
    Key(Qt::Key_Right);
    Key(Qt::Key_Up);
    EXPECT_EQ(Pick().Point(), QPoint(402, 299));
    EXPECT_EQ(WrittenCaption(), CaptionOf(ScreenColorAt(402, 299)));
    EXPECT_FALSE(Overlay(1).LoupeRect().isEmpty());
    EXPECT_TRUE(Overlay(0).LoupeRect().isEmpty());

    Key(Qt::Key_Return);
    EXPECT_EQ(Pick().State(), TPickMode::TState::Idle);
    EXPECT_TRUE(Pick().Overlays().empty());
    EXPECT_EQ(f.CurrentChip->Tag(), 1);
    EXPECT_EQ(f.CurrentChip->Caption(), QStringLiteral("Grab"));
    EXPECT_EQ(f.CurrentChip->Color(), ScreenColorAt(402, 299));
    EXPECT_EQ(WrittenCaption(), CaptionOf(ScreenColorAt(402, 299)));
    // Live again afterwards, with the chip grabbed: the yellow screen does not reach it.
    Tick(2);
    EXPECT_EQ(f.CurrentChip->Color(), ScreenColorAt(402, 299));
}

TEST_F(MainPickTest, WhilePickingTheWindowCountsAsHoldingTheKeysAndStaysAboveTheImage)
{
    // The overlay has the focus, but its keys are this window's.
    TfrmMain& f = Create();
    CtrlP();
    Platform.Foreground = false;
    Tick();
    EXPECT_EQ(f.lblCtrlH->Caption(),
              QStringLiteral("Use Ctrl+G to grab a Color, keys F1, F2.. select color chips"));
    EXPECT_EQ(f.lblCtrlH->Color(), clBtnFace);
    // A full-screen overlay (no live sampling) is given the main window as its dialog; an X11 session
    // keeps it above by stacking alone.
    EXPECT_EQ(Platform.TransientOwner, nullptr);
    Key(Qt::Key_Escape);
    Tick();
    EXPECT_EQ(f.lblCtrlH->Caption(), QStringLiteral("Select the Tintwise window to start grabbing colors"));
    EXPECT_EQ(f.lblCtrlH->Color(), clMaroon);
}

TEST_F(MainPickTest, WithoutLiveSamplingTheMainWindowIsTheOverlaysDialogWhileAPickLasts)
{
    Platform.LiveSampling = false;
    Platform.Screens = {QRect(0, 0, 320, 480), QRect(320, 0, 320, 480)};
    TfrmMain& f = Create();
    f.move(400, 10);
    CtrlP();
    ASSERT_EQ(Pick().State(), TPickMode::TState::Picking);
    EXPECT_EQ(Platform.TransientOwner, &Overlay(1));
    Key(Qt::Key_Return);
    EXPECT_EQ(Platform.TransientOwner, nullptr);
    CtrlP();
    EXPECT_NE(Platform.TransientOwner, nullptr);
    Key(Qt::Key_Escape);
    EXPECT_EQ(Platform.TransientOwner, nullptr);
}

TEST_F(MainPickTest, APreviewWaitingForItsFrameSurvivesTheTicksOfAGrabbedChipAndIsWhatEnterPicks)
{
    TfrmMain& f = Create();
    TSamplingPace::TTime now{};
    f.Clock = [&] { return now; };
    Grab();
    const TColor grabbed = f.CurrentChip->Color();
    CtrlP();
    Pick().MoveTo(QPointF(200, 100));
    // Inside the same frame: the preview waits, and the loop ticks meanwhile.
    now += std::chrono::milliseconds(2);
    Pick().MoveTo(QPointF(300, 200));
    ASSERT_TRUE(f.FrameTimer()->isActive());
    for (int i = 0; i < 3; ++i) {
        now += std::chrono::milliseconds(1);
        f.timTintwiseTimer();
    }
    // (The loop's own timer ticks meanwhile too, a grabbed chip's tick at a clock that stands.)
    EXPECT_TRUE(QTest::qWaitFor([&] { return WrittenCaption() == CaptionOf(ScreenColorAt(300, 200)); }, 1000))
        << WrittenCaption().toStdString();
    EXPECT_EQ(f.CurrentChip->Color(), ScreenColorAt(300, 200));
    Key(Qt::Key_Return);
    EXPECT_EQ(f.CurrentChip->Color(), ScreenColorAt(300, 200));
    EXPECT_NE(f.CurrentChip->Color(), grabbed);
}

TEST_F(MainPickTest, ClicksPickTheExactPixelOrCancel)
{
    TfrmMain& f = Create();
    Tick();
    const QString before = WrittenCaption();
    const TColor chipBefore = f.CurrentChip->Color();

    CtrlP();
    QTest::mouseMove(&Overlay(), QPoint(250, 130));
    EXPECT_EQ(WrittenCaption(), CaptionOf(ScreenColorAt(250, 130)));
    QTest::mouseClick(&Overlay(), Qt::RightButton, {}, QPoint(250, 130));
    EXPECT_EQ(Pick().State(), TPickMode::TState::Idle);
    EXPECT_EQ(WrittenCaption(), before);
    EXPECT_EQ(f.CurrentChip->Color(), chipBefore);
    EXPECT_EQ(f.CurrentChip->Tag(), 0);

    CtrlP();
    QTest::mouseClick(&Overlay(), Qt::LeftButton, {}, QPoint(33, 444));
    EXPECT_EQ(f.CurrentChip->Color(), ScreenColorAt(33, 444));
    EXPECT_EQ(f.CurrentChip->Tag(), 1);
    EXPECT_EQ(WrittenCaption(), CaptionOf(ScreenColorAt(33, 444)));
}

TEST_F(MainPickTest, EscapePutsBackAGrabbedChipAndItsReadout)
{
    TfrmMain& f = Create();
    Tick();
    Grab();
    const TColor grabbed = f.CurrentChip->Color();
    const QString caption = WrittenCaption(), hex = f.txtRGB->Text();
    CtrlP();
    Pick().MoveTo(QPointF(500, 400));
    // The preview shows what a pick would give, for a grabbed chip too.
    EXPECT_EQ(WrittenCaption(), CaptionOf(ScreenColorAt(500, 400)));
    Key(Qt::Key_Escape);
    EXPECT_EQ(f.CurrentChip->Color(), grabbed);
    EXPECT_EQ(f.CurrentChip->Tag(), 1);
    EXPECT_EQ(WrittenCaption(), caption);
    EXPECT_EQ(f.txtRGB->Text(), hex);
    EXPECT_TRUE(Pick().Overlays().empty());
}

// The image has twice the pointer's pixels: the pointer's pixel (x, y) is image pixel (2x, 2y), and the
// arrows still step one image pixel. A 3 x 3 point averages image pixels.
TEST_F(MainPickTest, AScaledImageMapsThePointerToItsOwnPixels)
{
    QImage image(1280, 960, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, ToQRgb(RGB(std::uint8_t(x / 4), std::uint8_t(y / 4), std::uint8_t(x % 2))));
    Platform.OnDesktopShot = [&](std::function<void(const TDesktopShot&)> done) {
        TDesktopShot shot;
        shot.Result = TDesktopShot::TResult::Image;
        shot.Image = image;
        shot.Desktop = QRect(0, 0, 640, 480);
        done(shot);
    };
    TfrmMain& f = Create();
    CtrlP();
    Pick().MoveTo(QPointF(301, 77));
    EXPECT_EQ(Pick().Point(), QPoint(602, 154));
    EXPECT_EQ(f.pntMagnify->CurColor(), RGB(150, 38, 0));
    Key(Qt::Key_Right);
    EXPECT_EQ(f.pntMagnify->CurColor(), RGB(150, 38, 1));
    f.trkPoint->SetPosition(1); // 3 x 3: columns 602..604, rows 153..155
    Pick().Step(0, 0);
    EXPECT_EQ(f.pntMagnify->CurColor(), RGB(150, 38, 0));
    Key(Qt::Key_Enter);
    EXPECT_EQ(f.CurrentChip->Color(), RGB(150, 38, 0));
}

TEST_F(MainPickTest, WhatTheDesktopAnswersInsteadOfAnImage)
{
    std::function<void(const TDesktopShot&)> answer;
    Platform.OnDesktopShot = [&](std::function<void(const TDesktopShot&)> done) { answer = std::move(done); };
    TfrmMain& f = Create();
    Tick();

    // Waiting for an answer: Ctrl+P again cancels the request, and a late answer changes nothing.
    CtrlP();
    EXPECT_EQ(Pick().State(), TPickMode::TState::Waiting);
    CtrlP();
    EXPECT_EQ(Pick().State(), TPickMode::TState::Idle);
    EXPECT_EQ(Platform.ShotCancels, 1);

    // The desktop's own picker chose a colour: the chip takes it, grabbed; the note is told once.
    CtrlP();
    TDesktopShot picked;
    picked.Result = TDesktopShot::TResult::Color;
    picked.Color = RGB(0x12, 0x34, 0x56);
    picked.Message = QStringLiteral("note");
    answer(picked);
    EXPECT_EQ(f.CurrentChip->Color(), RGB(0x12, 0x34, 0x56));
    EXPECT_EQ(f.CurrentChip->Tag(), 1);
    EXPECT_EQ(WrittenCaption(), QStringLiteral("Tintwise - 123456"));
    CtrlP();
    answer(picked);
    EXPECT_EQ(Messages, QStringList{QStringLiteral("note")});

    // Nothing at all: the message names what is missing; a cancel says nothing.
    CtrlP();
    TDesktopShot failed;
    failed.Message = QStringLiteral("no portal");
    answer(failed);
    EXPECT_EQ(Messages.last(), QStringLiteral("no portal"));
    CtrlP();
    TDesktopShot cancelled;
    cancelled.Result = TDesktopShot::TResult::Cancelled;
    answer(cancelled);
    EXPECT_EQ(Messages.size(), 2);
    EXPECT_EQ(Pick().State(), TPickMode::TState::Idle);
    EXPECT_EQ(f.CurrentChip->Color(), RGB(0x12, 0x34, 0x56));
}

TEST_F(MainPickTest, WithoutLiveSamplingAPickedChipKeepsItsColourAndTheMagnifierItsImage)
{
    Platform.LiveSampling = false;
    TfrmMain& f = Create();
    Tick();
    CtrlP();
    Pick().MoveTo(QPointF(40, 50));
    Key(Qt::Key_Return);
    EXPECT_EQ(WrittenCaption(), CaptionOf(ScreenColorAt(40, 50)));
    // Released, the chip is live but nothing live can reach it: it keeps the picked colour.
    Grab();
    f.ToggleGrab();
    Tick(3);
    EXPECT_EQ(f.CurrentChip->Color(), ScreenColorAt(40, 50));
    EXPECT_EQ(WrittenCaption(), CaptionOf(ScreenColorAt(40, 50)));
    // A zoom change draws the picked neighbourhood again and leaves the readout alone.
    f.trkZoom->SetPosition(20);
    Tick();
    EXPECT_EQ(WrittenCaption(), CaptionOf(ScreenColorAt(40, 50)));
    EXPECT_EQ(f.pntMagnify->LastX(), 40);
    // Another chip shows its own colour.
    f.SelectChip(2);
    Tick();
    EXPECT_EQ(WrittenCaption(), QStringLiteral("Tintwise - FFFFFF"));
}

} // namespace twtest

namespace twtest {

// The desktop-wide pick key: off unless Tintwise.ini names one in a section of its own, which a close
// leaves as it was; a key another program holds is refused with a message.
TEST_F(MainPickTest, TheGlobalPickKeyComesFromItsOwnSectionOfTheSettings)
{
    WriteFile(
        QStringLiteral("Tintwise.ini"),
        "[Options]\r\nHeight=639\r\n[PickShortcut]\r\nKey=Ctrl+Alt+P\r\nNote=mine\r\n[Other]\r\nA=1\r\n");
    TfrmMain& f = Create();
    EXPECT_EQ(Platform.GlobalShortcut, QKeySequence(QStringLiteral("Ctrl+Alt+P")));
    ASSERT_TRUE(Platform.GlobalShortcutPressed);
    Platform.GlobalShortcutPressed();
    EXPECT_EQ(Pick().State(), TPickMode::TState::Picking);
    Key(Qt::Key_Escape);
    f.FormClose();
    const QByteArray ini = ReadFile(QStringLiteral("Tintwise.ini"));
    EXPECT_TRUE(ini.contains("[PickShortcut]\r\nKey=Ctrl+Alt+P\r\nNote=mine\r\n")) << ini.toStdString();
    EXPECT_TRUE(ini.contains("[Other]\r\nA=1\r\n")) << ini.toStdString();
    QCoreApplication::processEvents();
    EXPECT_TRUE(Messages.isEmpty());
}

TEST_F(MainPickTest, NoGlobalPickKeyByDefaultAndARefusalIsTold)
{
    Create();
    EXPECT_TRUE(Platform.GlobalShortcut.isEmpty());
    EXPECT_FALSE(Platform.GlobalShortcutPressed);
    Form.reset();

    for (const char* key : {"Ctrl+Alt+P", "Ctrl+Alt+"}) {
        Messages.clear();
        Platform.GlobalShortcutTaken = QByteArray(key) == "Ctrl+Alt+P";
        WriteFile(QStringLiteral("Tintwise.ini"),
                  QByteArray("[Options]\r\nHeight=639\r\n[PickShortcut]\r\nKey=") + key + "\r\n");
        Create();
        QCoreApplication::processEvents();
        ASSERT_EQ(Messages.size(), 1) << key;
        EXPECT_TRUE(Messages[0].contains(QStringLiteral("another program")) ||
                    Messages[0].contains(QStringLiteral("not a key")))
            << Messages[0].toStdString();
        EXPECT_FALSE(Platform.GlobalShortcutPressed);
        Form.reset();
    }

    // A desktop that refuses later (after asking the user) is told too; the window's end lets the key go.
    Messages.clear();
    Platform.GlobalShortcutTaken = false;
    WriteFile(QStringLiteral("Tintwise.ini"),
              "[Options]\r\nHeight=639\r\n[PickShortcut]\r\nKey=Ctrl+Alt+P\r\n");
    Create();
    ASSERT_TRUE(Platform.GlobalShortcutRefused);
    Platform.GlobalShortcutRefused(QStringLiteral("The desktop refused it."));
    QCoreApplication::processEvents();
    EXPECT_EQ(Messages, QStringList{QStringLiteral("The desktop refused it.")});
    Form.reset();
    EXPECT_TRUE(Platform.GlobalShortcut.isEmpty());
    EXPECT_FALSE(Platform.GlobalShortcutPressed);
}

} // namespace twtest
