// Live sampling where the desktop lends the screen only with consent: the program's own question before
// the desktop's, No remembered and Ctrl+L asking again, a kept token starting without a question, one
// instance sharing at a time, the hint line's states, a loop that runs on what the streams send with no
// timer between, and a minimised window pausing the share.
#include "MainFixture.h"

#include "persistence/CastToken.h"
#include "toolkit/Conversions.h"
#include "toolkit/Label.h"
#include "toolkit/Timer.h"

#include <QFileInfo>
#include <QTest>

using namespace tw;

namespace twtest {

namespace {

class MainShareTest : public MainFormTest {
protected:
    QStringList Questions;
    bool Answer = false;

    // A Wayland desktop: X reads nothing; the desktop's portal decides.
    TfrmMain& CreateOnWayland(TScreenShare share = TScreenShare::Probing)
    {
        Platform.LiveSampling = false;
        Platform.Share = share;
        TfrmMain& f = Create();
        f.ShareQuestion = [this](const QString& text) {
            Questions << text;
            return Answer;
        };
        return f;
    }
    void PressCtrlL()
    {
        std::uint16_t key = 'L';
        Form->FormKeyDown(key, ssCtrl);
        QCoreApplication::processEvents();
    }
    QString Hint() const { return Form->lblCtrlH->Caption(); }
};

TEST_F(MainShareTest, TheFirstStartAsksBeforeTheDesktopDoesAndNoIsRememberedUntilCtrlL)
{
    CreateOnWayland();
    EXPECT_TRUE(Hint().contains(QStringLiteral("Looking"))) << Hint().toStdString();
    Platform.SetShare(TScreenShare::Unasked);
    QCoreApplication::processEvents();
    ASSERT_EQ(Questions.size(), 1);
    for (const char* says : {"sharing the screen", "indicator", "Nothing leaves this computer", "Ctrl+L"})
        EXPECT_TRUE(Questions[0].contains(QString::fromLatin1(says))) << says;
    EXPECT_TRUE(Platform.ShareCalls.isEmpty()) << "No starts nothing";
    EXPECT_TRUE(Hint().contains(QStringLiteral("Ctrl+L"))) << Hint().toStdString();
    EXPECT_TRUE(Hint().contains(QStringLiteral("Ctrl+P"))) << "pick mode stays";
    Form->close();
    Form.reset();
    EXPECT_TRUE(ReadFile(QStringLiteral("Tintwise.ini")).contains("[ScreenShare]\r\nDeclined=1"));

    // The next start does not ask; Ctrl+L does, and Yes starts the desktop's part.
    Questions.clear();
    CreateOnWayland();
    Platform.SetShare(TScreenShare::Unasked);
    QCoreApplication::processEvents();
    EXPECT_TRUE(Questions.isEmpty());
    Answer = true;
    PressCtrlL();
    EXPECT_EQ(Questions.size(), 1);
    EXPECT_EQ(Platform.ShareCalls, QStringList{QStringLiteral("start")});
    Form->close();
    Form.reset();
    EXPECT_FALSE(ReadFile(QStringLiteral("Tintwise.ini")).contains("Declined"));
}

TEST_F(MainShareTest, AKeptTokenStartsWithoutAQuestionAndIsKeptForTheOwnerAlone)
{
    CreateOnWayland();
    ASSERT_TRUE(Platform.ShareTokens);
    // Only the instance holding the claim keeps tokens; the first change of the share takes it.
    Platform.SetShare(TScreenShare::Unasked);
    QCoreApplication::processEvents();
    ASSERT_EQ(Questions.size(), 1);
    Platform.ShareTokens->Save(QStringLiteral("restore-me"));
    const QFileInfo kept(Dir.filePath(QStringLiteral("screencast.token")));
    ASSERT_TRUE(kept.exists());
    EXPECT_EQ(kept.permissions() & ~(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser),
              QFile::Permissions());
    EXPECT_EQ(Platform.ShareTokens->Load(), QStringLiteral("restore-me"));
    Form->close();
    Form.reset();

    Questions.clear();
    CreateOnWayland();
    Platform.SetShare(TScreenShare::Unasked);
    QCoreApplication::processEvents();
    EXPECT_TRUE(Questions.isEmpty());
    EXPECT_EQ(Platform.ShareCalls, QStringList{QStringLiteral("start")});
}

TEST_F(MainShareTest, WhileAnotherInstanceSharesThisOneSaysSoAndKeepsPickMode)
{
    TCastToken other(Dir.path());
    ASSERT_TRUE(other.Claim());
    CreateOnWayland();
    Platform.SetShare(TScreenShare::Unasked);
    QCoreApplication::processEvents();
    PressCtrlL();
    EXPECT_TRUE(Questions.isEmpty());
    EXPECT_TRUE(Platform.ShareCalls.isEmpty());
    EXPECT_TRUE(Hint().contains(QStringLiteral("Another Tintwise"))) << Hint().toStdString();
    // Nor does it read or keep a token: a token is good for one start.
    other.Save(QStringLiteral("the other's"));
    EXPECT_TRUE(Platform.ShareTokens->Load().isEmpty());
}

TEST_F(MainShareTest, TheHintLineSaysWhereTheShareStandsAndWhatTheUserCanDo)
{
    CreateOnWayland();
    struct TCase {
        TScreenShare Share;
        const char* Says;
        bool Act; // maroon: live colours need the user
    };
    for (const TCase& c : {TCase{TScreenShare::Starting, "Waiting for the desktop", false},
                           TCase{TScreenShare::Waiting, "first picture", false},
                           TCase{TScreenShare::OffShared, "not shared", true},
                           TCase{TScreenShare::Declined, "Ctrl+L asks again", true},
                           TCase{TScreenShare::Refused, "refused", true},
                           TCase{TScreenShare::Ended, "ended", true},
                           TCase{TScreenShare::Stopped, "stopped", true}}) {
        SCOPED_TRACE(c.Says);
        Platform.SetShare(c.Share);
        EXPECT_TRUE(Hint().contains(QString::fromLatin1(c.Says))) << Hint().toStdString();
        EXPECT_EQ(Form->lblCtrlH->Color(), c.Act ? clMaroon : clBtnFace);
    }
    // Live: the hint is about the keys again.
    Platform.LiveSampling = true;
    Platform.SetShare(TScreenShare::Live);
    EXPECT_TRUE(Hint().contains(QStringLiteral("Ctrl+G"))) << Hint().toStdString();
}

TEST_F(MainShareTest, ALiveShareDrivesTheLoopWithNoTimerBetweenWhatTheStreamsSend)
{
    TfrmMain& f = CreateOnWayland(TScreenShare::Live);
    Platform.LiveSampling = true;
    Platform.Streamed = true;
    Platform.Cursor = {10, 10};
    Tick();
    EXPECT_EQ(WrittenCaption(), QStringLiteral("Tintwise - ") + IntToHex(10, 2) + IntToHex(10, 2) + "40");
    EXPECT_FALSE(f.timTintwise->Enabled()) << "nothing ticks until the streams send";
    ASSERT_TRUE(Platform.MotionWatch);
    // A new picture under a still pointer: the stream wakes the loop, which reads the change.
    Platform.Screen.setPixel(10, 10, ToQRgb(RGB(1, 2, 3)));
    const int captures = Platform.Captures;
    std::function<void()> woken = std::exchange(Platform.MotionWatch, nullptr);
    woken();
    EXPECT_GT(Platform.Captures, captures);
    EXPECT_EQ(WrittenCaption(), QStringLiteral("Tintwise - 010203"));
    EXPECT_FALSE(f.timTintwise->Enabled());
    ASSERT_TRUE(Platform.MotionWatch) << "armed again for the next";
    // The desktop ends the share: the loop runs on its timer again and the hint says so at once.
    Platform.LiveSampling = false;
    Platform.SetShare(TScreenShare::Ended);
    EXPECT_TRUE(f.timTintwise->Enabled());
    EXPECT_TRUE(Hint().contains(QStringLiteral("ended"))) << Hint().toStdString();
}

TEST_F(MainShareTest, AMinimisedWindowPausesTheShareAndResumesItOnRestore)
{
    TfrmMain& f = CreateOnWayland(TScreenShare::Live);
    f.AppMinimize();
    EXPECT_EQ(Platform.ShareCalls, QStringList{QStringLiteral("pause")});
    Platform.SetShare(TScreenShare::Paused);
    f.AppRestore();
    EXPECT_EQ(Platform.ShareCalls, (QStringList{QStringLiteral("pause"), QStringLiteral("start")}));
    // Ctrl+L stops a running share for good.
    Platform.SetShare(TScreenShare::Live);
    Platform.ShareCalls.clear();
    PressCtrlL();
    EXPECT_EQ(Platform.ShareCalls, QStringList{QStringLiteral("stop")});
}

} // namespace

} // namespace twtest
