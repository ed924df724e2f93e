// The sampling loop: the caption follows the pixel under the pointer, the hint line follows the
// foreground, a grabbed chip pins the colour, and a still pointer costs no work.
#include "MainFixture.h"

#include "toolkit/Conversions.h"
#include "toolkit/GroupBox.h"
#include "toolkit/Label.h"
#include "toolkit/PageControl.h"
#include "toolkit/Timer.h"

#include <QPaintEvent>
#include <QTest>
#include <QTimer>
#include <functional>
#include <map>
#include <optional>
#include <ranges>

using namespace tw;

namespace twtest {

namespace {

QString HexOf(TColor c)
{
    return IntToHex(RedByte(c), 2) + IntToHex(GreenByte(c), 2) + IntToHex(BlueByte(c), 2);
}

// Counts the paint events of a set of widgets.
class PaintCounter : public QObject {
public:
    std::map<QObject*, int> Paints;
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::Paint)
            ++Paints[o];
        return false;
    }
    int Total() const
    {
        int n = 0;
        for (const auto& [o, c] : Paints)
            n += c;
        return n;
    }
};

} // namespace

TEST_F(MainFormTest, EachTickShowsThePixelUnderThePointerInTheCaption)
{
    TfrmMain& f = Create();
    for (const QPoint p : {QPoint(100, 60), QPoint(255, 17), QPoint(3, 200)}) {
        Platform.Cursor = p;
        Tick();
        EXPECT_EQ(WrittenCaption(), QStringLiteral("Tintwise - ") + HexOf(ScreenColorAt(p.x(), p.y())));
        EXPECT_EQ(f.CurrentChip->Color(), ScreenColorAt(p.x(), p.y()));
    }
    EXPECT_EQ(Application()->Title(), WrittenCaption());
}

TEST_F(MainFormTest, TheHintLineSaysWhetherTheWindowReceivesKeys)
{
    TfrmMain& f = Create();
    Platform.Foreground = false;
    Platform.Cursor = {10, 20};
    Tick();
    EXPECT_EQ(f.lblCtrlH->Color(), clMaroon);
    EXPECT_EQ(f.lblCtrlH->FontColor(), clWhite);
    EXPECT_EQ(f.lblCtrlH->Caption(), QStringLiteral("Select the Tintwise window to start grabbing colors"));
    // Sampling goes on in the background.
    EXPECT_EQ(f.CurrentChip->Color(), ScreenColorAt(10, 20));
    Platform.Foreground = true;
    Tick();
    EXPECT_EQ(f.lblCtrlH->Color(), clBtnFace);
    EXPECT_EQ(f.lblCtrlH->FontColor(), clNavy);
    EXPECT_EQ(f.lblCtrlH->Caption(),
              QStringLiteral("Use Ctrl+G to grab a Color, keys F1, F2.. select color chips"));
}

TEST_F(MainFormTest, AGrabbedChipPinsTheColourAndTheView)
{
    TfrmMain& f = Create();
    Tick();
    Grab();
    const QString caption = WrittenCaption();
    const TColor pinned = f.CurrentChip->Color();
    const int captures = Platform.Captures;
    const QString hex = f.txtRGB->Text(), dec = f.txtDecRGB->Text(), red = f.txtDecR->Text();
    Platform.Cursor = {300, 300};
    Tick(3);
    EXPECT_EQ(WrittenCaption(), caption);
    EXPECT_EQ(f.txtRGB->Text(), hex);
    EXPECT_EQ(f.txtDecRGB->Text(), dec);
    EXPECT_EQ(f.txtDecR->Text(), red);
    EXPECT_EQ(f.pntMagnify->CurColor(), pinned);
    EXPECT_EQ(Platform.Captures, captures);
}

TEST_F(MainFormTest, AStillPointerOverAChangingScreenShowsTheChange)
{
    TfrmMain& f = Create();
    Tick();
    Platform.Screen.fill(Qt::yellow);
    Tick();
    EXPECT_EQ(WrittenCaption(), QStringLiteral("Tintwise - FFFF00"));
    EXPECT_EQ(f.CurrentChip->Color(), RGB(255, 255, 0));
}

TEST_F(MainFormTest, TheTimerIsOffWhileATickSamples)
{
    TfrmMain& f = Create();
    EXPECT_EQ(f.timTintwise->Interval(), 10);
    std::vector<bool> enabledWhileSampling;
    Platform.OnCursorRead = [&] { enabledWhileSampling.push_back(f.timTintwise->Enabled()); };
    Platform.Cursor = {5, 5};
    Tick();
    Platform.OnCursorRead = nullptr;
    ASSERT_FALSE(enabledWhileSampling.empty());
    for (bool enabled : enabledWhileSampling)
        EXPECT_FALSE(enabled);
    EXPECT_TRUE(f.timTintwise->Enabled());
}

TEST_F(MainFormTest, AHundredStillTicksPaintNothing)
{
    TfrmMain& f = Create();
    Tick(2);
    QCoreApplication::processEvents();
    PaintCounter counter;
    std::vector<QWidget*> watched{f.txtColorCurrent, f.txtDecRGB, f.txtRGB,   f.txtDecR,
                                  f.txtDecG,         f.txtDecB,   f.lblCyan,  f.lblMagenta,
                                  f.lblYellow,       f.lblBlack,  f.lblCtrlH, f.pntMagnify};
    for (TStaticText* chip : f.txtColor)
        watched.push_back(chip);
    for (QWidget* w : watched)
        w->installEventFilter(&counter);
    for (int i = 0; i < 100; ++i) {
        Tick();
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(counter.Total(), 0);
    // The counter does see paints: a pointer move repaints the readout.
    Platform.Cursor += QPoint(1, 1);
    Tick();
    QCoreApplication::processEvents();
    EXPECT_GT(counter.Total(), 0);
}

TEST_F(MainFormTest, AStillTickMendsWhateverElseChangedTheReadout)
{
    TfrmMain& f = Create();
    Platform.Cursor = {40, 70};
    Tick();
    const QString caption = WrittenCaption(), hex = f.txtRGB->Text(), red = f.txtDecR->Text();
    const TColor live = f.CurrentChip->Color();
    struct Change {
        const char* what;
        std::function<void()> make;
    };
    const Change changes[] = {
        {"a field typed in", [&] { QTest::keyClicks(f.txtRGB, QStringLiteral("12")); }},
        {"a number typed in", [&] { QTest::keyClicks(f.txtDecR, QStringLiteral("7")); }},
        {"the chip coloured", [&] { f.CurrentChip->SetColor(clRed); }},
        {"the title taken back", [&] { Application()->SetTitle(QStringLiteral("Tintwise")); }},
    };
    for (const Change& c : changes) {
        c.make();
        Tick();
        EXPECT_EQ(f.txtRGB->Text(), hex) << c.what;
        EXPECT_EQ(f.txtDecR->Text(), red) << c.what;
        EXPECT_EQ(f.CurrentChip->Color(), live) << c.what;
        EXPECT_EQ(Application()->Title(), caption) << c.what;
    }
}

// Which widgets a tick paints, by class and name.
std::map<std::string, int> PaintsOfATick(TfrmMain& f, PaintCounter& counter)
{
    counter.Paints.clear();
    f.timTintwiseTimer();
    QCoreApplication::processEvents();
    std::map<std::string, int> painted;
    for (const auto& [o, n] : counter.Paints)
        painted[std::string(o->metaObject()->className()) + " " + o->objectName().toStdString()] += n;
    return painted;
}

TEST_F(MainFormTest, ATickPaintsOnlyTheControlsWhoseValueChangedAndNothingBeneathThem)
{
    TfrmMain& f = Create();
    Tick(2);
    QCoreApplication::processEvents();
    PaintCounter counter;
    for (QWidget* w : f.findChildren<QWidget*>())
        w->installEventFilter(&counter);
    f.installEventFilter(&counter);
    f.txtDecG->setObjectName(QStringLiteral("txtDecG"));
    f.txtDecB->setObjectName(QStringLiteral("txtDecB"));

    // Only red changes (the screen's red is x mod 256): green, blue and their fields stay.
    Platform.Cursor = {101, 60};
    const std::map<std::string, int> painted = PaintsOfATick(f, counter);
    EXPECT_EQ(f.txtDecR->Text(), QStringLiteral("101"));
    EXPECT_GT(counter.Paints[f.txtDecR], 0);
    EXPECT_GT(counter.Paints[f.txtRGB], 0);
    EXPECT_GT(counter.Paints[f.pntMagnify], 0);
    EXPECT_EQ(counter.Paints[f.txtDecG], 0);
    EXPECT_EQ(counter.Paints[f.txtDecB], 0);
    std::string beneath;
    for (QObject* o : counter.Paints | std::views::keys)
        // (The strip of HSV and RGB numbers lies over the mixer page: when the page's mixer repaints, the
        // strip must be painted again on top of it, so it is not counted here.)
        if (counter.Paints[o] > 0 && (o == &f || qobject_cast<TGroupBox*>(o) ||
                                      qobject_cast<TPageControl*>(o) || o->parent() == f.pagesMixer))
            beneath += std::string(o->metaObject()->className()) + " ";
    EXPECT_EQ(beneath, "");
    for (const auto& [o, n] : counter.Paints)
        EXPECT_LE(n, 1) << o->metaObject()->className() << " painted more than once in one tick";

    // A move onto a pixel of the same colour changes only the view.
    Platform.Cursor = {101 + 256, 60};
    PaintsOfATick(f, counter);
    int others = 0;
    for (const auto& [o, n] : counter.Paints)
        others += o == f.pntMagnify ? 0 : n;
    EXPECT_GT(counter.Paints[f.pntMagnify], 0);
    EXPECT_EQ(others, 0);
}

} // namespace twtest

namespace twtest {

// The loop's pace on a clock the test moves by hand.
class MainPaceTest : public MainFormTest {
protected:
    TSamplingPace::TTime Now{};
    TfrmMain& CreatePaced()
    {
        TfrmMain& f = Create();
        f.Clock = [this] { return Now; };
        return f;
    }
    // A tick `ms` after the last.
    void TickAfter(int ms)
    {
        Now += std::chrono::milliseconds(ms);
        Form->timTintwiseTimer();
    }
    // Still ticks 10 ms apart until the loop rests; false when it never does.
    bool RestByStillTicks()
    {
        for (int i = 0; i < 300; ++i) {
            TickAfter(10);
            if (Form->timTintwise->Interval() == 100)
                return true;
        }
        return false;
    }
    QString CaptionAt(int x, int y) { return QStringLiteral("Tintwise - ") + HexOf(ScreenColorAt(x, y)); }
};

TEST_F(MainPaceTest, AtMostOnePaintAFrameHoweverManySamplesAndTheFrameShowsTheLatest)
{
    TfrmMain& f = CreatePaced();
    Platform.Cursor = {10, 10};
    TickAfter(100);
    QCoreApplication::processEvents();
    PaintCounter counter;
    for (QWidget* w : std::initializer_list<QWidget*>{f.pntMagnify, f.txtRGB, f.txtDecR})
        w->installEventFilter(&counter);
    const int captures = Platform.Captures;
    // Five samples inside one 60 Hz frame: each one is taken, none is shown yet.
    for (int i = 1; i <= 5; ++i) {
        Platform.Cursor = {10 + i, 10};
        TickAfter(2);
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(Platform.Captures, captures + 5);
    EXPECT_EQ(counter.Total(), 0);
    EXPECT_EQ(WrittenCaption(), CaptionAt(10, 10));
    ASSERT_TRUE(f.FrameTimer()->isActive());
    // The frame comes once: with the last sample, one paint of each control that changed.
    Now += std::chrono::milliseconds(7);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !f.FrameTimer()->isActive(); }, 1000));
    QCoreApplication::processEvents();
    EXPECT_EQ(WrittenCaption(), CaptionAt(15, 10));
    EXPECT_EQ(f.txtDecR->Text(), QString::number(15));
    for (QWidget* w : std::initializer_list<QWidget*>{f.pntMagnify, f.txtRGB, f.txtDecR})
        EXPECT_EQ(counter.Paints[w], 1) << w->metaObject()->className();
    // A sample a whole frame after the last shown one shows at once.
    Platform.Cursor = {40, 10};
    TickAfter(20);
    EXPECT_EQ(WrittenCaption(), CaptionAt(40, 10));
    EXPECT_FALSE(f.FrameTimer()->isActive());
}

TEST_F(MainPaceTest, TicksTenMillisecondsApartOnASixtyHertzScreenShowEverySecondSampleAtTheTick)
{
    TfrmMain& f = CreatePaced();
    Platform.Cursor = {10, 10};
    TickAfter(100);
    for (int i = 1; i <= 6; ++i) {
        Platform.Cursor = {10 + i, 10};
        TickAfter(10);
        // The frame would end before the next tick: that tick shows it, with no timer of its own.
        EXPECT_FALSE(f.FrameTimer()->isActive()) << i;
        EXPECT_EQ(WrittenCaption(), CaptionAt(i % 2 ? 10 + i - 1 : 10 + i, 10)) << i;
    }
    // The pointer stops: the next tick shows what the last one took.
    Platform.Cursor = {30, 10};
    TickAfter(10);
    EXPECT_EQ(WrittenCaption(), CaptionAt(16, 10));
    TickAfter(10);
    EXPECT_EQ(WrittenCaption(), CaptionAt(30, 10));
}

TEST_F(MainPaceTest, AForcedReadoutInsideAFrameIsNotHeldBack)
{
    TfrmMain& f = CreatePaced();
    Platform.Cursor = {10, 10};
    TickAfter(100);
    Platform.Cursor = {20, 10};
    TickAfter(2);
    ASSERT_TRUE(f.FrameTimer()->isActive());
    // F2: a command forces the readout at once, with the latest sample.
    QTest::keyClick(f.txtColor[0], Qt::Key_F2);
    EXPECT_EQ(f.CurrentChip, f.txtColor[1]);
    EXPECT_EQ(WrittenCaption(), CaptionAt(20, 10));
}

TEST_F(MainPaceTest, TheLoopRestsAfterAStillSecondAndADeviceMotionWakesItAtOnce)
{
    TfrmMain& f = CreatePaced();
    Platform.Cursor = {10, 10};
    TickAfter(10);
    EXPECT_EQ(f.timTintwise->Interval(), 10);
    EXPECT_FALSE(Platform.MotionWatch);
    ASSERT_TRUE(RestByStillTicks());
    EXPECT_GE(Now - TSamplingPace::TTime{}, std::chrono::milliseconds(1000));
    ASSERT_TRUE(Platform.MotionWatch);
    EXPECT_EQ(f.timTintwise->Interval(), 100);
    // A slow poll reads the pointer afresh each time; the 10 ms rhythm takes the answer asked for ahead.
    int polled = 0;
    Platform.OnPolledCursorRead = [&] { ++polled; };
    TickAfter(100);
    EXPECT_EQ(polled, 0);
    // A device motion: the pointer is read and shown at once, and the loop ticks every 10 ms again.
    Platform.Cursor = {30, 10};
    Now += std::chrono::milliseconds(40);
    const std::function<void()> moved = Platform.MotionWatch;
    moved();
    EXPECT_EQ(WrittenCaption(), CaptionAt(30, 10));
    EXPECT_EQ(f.timTintwise->Interval(), 10);
    EXPECT_FALSE(Platform.MotionWatch);
    // The program's own nudge wakes it too.
    ASSERT_TRUE(RestByStillTicks());
    f.txtColor[0]->setFocus();
    QTest::keyClick(f.txtColor[0], Qt::Key_Right);
    EXPECT_EQ(f.timTintwise->Interval(), 10);
    EXPECT_EQ(WrittenCaption(), CaptionAt(31, 10));
}

TEST_F(MainPaceTest, AWarpWhileRestingIsCaughtByTheSlowPoll)
{
    TfrmMain& f = CreatePaced();
    ASSERT_TRUE(RestByStillTicks());
    // Another program warps the pointer: no device motion, so the next slow tick finds it.
    Platform.Cursor = {50, 20};
    TickAfter(100);
    EXPECT_EQ(WrittenCaption(), CaptionAt(50, 20));
    EXPECT_EQ(f.timTintwise->Interval(), 10);
    EXPECT_FALSE(Platform.MotionWatch);
}

TEST_F(MainPaceTest, AScreenChangingUnderAStillPointerShowsAtEachTickThenAtTheSlowPollAndTheLoopStillRests)
{
    TfrmMain& f = CreatePaced();
    Platform.Cursor = {10, 10};
    TickAfter(100);
    const TSamplingPace::TTime still = Now;
    bool rested = false;
    for (int i = 0; i < 150 && !rested; ++i) {
        Platform.Screen.fill(QColor(i, 255 - i, 7));
        TickAfter(20);
        EXPECT_EQ(f.CurrentChip->Color(), RGB(std::uint8_t(i), std::uint8_t(255 - i), 7)) << i;
        rested = f.timTintwise->Interval() == 100;
    }
    ASSERT_TRUE(rested);
    EXPECT_LE(Now - still, std::chrono::milliseconds(1100));
    // Resting, the slow poll shows the next change and the loop keeps resting.
    Platform.Screen.fill(Qt::yellow);
    TickAfter(100);
    EXPECT_EQ(WrittenCaption(), QStringLiteral("Tintwise - FFFF00"));
    EXPECT_EQ(f.timTintwise->Interval(), 100);
    EXPECT_TRUE(Platform.MotionWatch);
}

TEST_F(MainPaceTest, RestingTheHintFollowsTheFocusAndWithoutAMotionWatchTheLoopNeverRests)
{
    TfrmMain& f = CreatePaced();
    ASSERT_TRUE(RestByStillTicks());
    Platform.Foreground = false;
    QEvent change(QEvent::ActivationChange);
    QCoreApplication::sendEvent(&f, &change);
    EXPECT_EQ(f.lblCtrlH->Color(), clMaroon);
    Platform.Foreground = true;
    QCoreApplication::sendEvent(&f, &change);
    EXPECT_EQ(f.lblCtrlH->Color(), clBtnFace);

    Platform.CanWatchMotion = false;
    Platform.Cursor += QPoint(1, 0);
    TickAfter(100);
    EXPECT_FALSE(RestByStillTicks());
    EXPECT_EQ(f.timTintwise->Interval(), 10);
}

TEST_F(MainPaceTest, ABurstOfColoursWritesTheTitleAtMostTenTimesASecondAndEndsOnTheLast)
{
    TfrmMain& f = CreatePaced();
    Platform.Cursor = {10, 10};
    TickAfter(100);
    int captions = 0;
    QObject::connect(&f, &QWidget::windowTitleChanged, &f, [&] { ++captions; });
    const int titles = Platform.TaskbarTitles;
    // A second of a moving pointer, a new colour every tick; the caption timer runs when it is due.
    std::optional<TSamplingPace::TTime> due;
    for (int i = 1; i <= 100; ++i) {
        Now += std::chrono::milliseconds(10);
        if (due && *due <= Now) {
            due.reset();
            f.WriteDueCaption();
        }
        Platform.Cursor = {10 + i, 10};
        f.timTintwiseTimer();
        if (!due && f.CaptionTimer()->isActive())
            due = Now + std::chrono::milliseconds(f.CaptionTimer()->interval());
    }
    EXPECT_GE(captions, 5);
    EXPECT_LE(captions, 11);
    EXPECT_EQ(Platform.TaskbarTitles - titles, captions);
    // The trailing write ends on the colour shown, in the title bar and the task bar alike.
    ASSERT_TRUE(due);
    Now = *due;
    ASSERT_TRUE(QTest::qWaitFor([&] { return !f.CaptionTimer()->isActive(); }, 1000));
    EXPECT_EQ(f.txtRGB->Text(), HexOf(ScreenColorAt(110, 10)));
    EXPECT_EQ(f.Caption(), CaptionAt(110, 10));
    EXPECT_EQ(f.windowTitle(), f.Caption());
    EXPECT_EQ(Platform.TaskbarTitle, f.Caption());
    EXPECT_LE(captions, 12);
}

} // namespace twtest
