// The X11 and the portable platform against a real X server: a private Xvfb with known pixels on it.
#include "e2e/platform/Desk.h"
#include "platform/QtPlatform.h"
#include "platform/X11Platform.h"
#include "support/Files.h"
#include "support/Xvfb.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <random>

using namespace tw;
using twtest::Desk;

namespace {

constexpr int ScreenW = 1280, ScreenH = 800;
constexpr std::uint32_t RootRgb = 0x203040;

std::uint32_t Pattern(int x, int y)
{
    return std::uint32_t((x * 4) << 16 | (y * 5) << 8 | ((x + y) * 3 & 255));
}

QPoint PointerFromXdotool(const QString& display)
{
    // "x:12 y:34 screen:0 window:..."
    const QStringList words = twtest::RunWithDisplay(display, "xdotool", {"getmouselocation"}).split(' ');
    if (words.size() < 2)
        return {-1, -1};
    return {words[0].mid(2).toInt(), words[1].mid(2).toInt()};
}

class OnXvfb : public ::testing::Test {
protected:
    static inline std::unique_ptr<twtest::XvfbServer> Server;
    static inline std::unique_ptr<QApplication> App;
    static inline std::unique_ptr<Desk> Screen;
    static inline std::unique_ptr<TX11Platform> X11;

    static void SetUpTestSuite()
    {
        Server = std::make_unique<twtest::XvfbServer>(ScreenW, ScreenH);
        if (Server->Display().isEmpty())
            return;
        qputenv("DISPLAY", Server->Display().toLatin1());
        qputenv("QT_QPA_PLATFORM", "xcb");
        static int argc = 1;
        static char name[] = "e2e_platform";
        static char* argv[] = {name, nullptr};
        App = std::make_unique<QApplication>(argc, argv);
        Screen = std::make_unique<Desk>(Server->Display());
        X11 = TX11Platform::Create();
    }

    static void TearDownTestSuite()
    {
        X11.reset();
        Screen.reset();
        App.reset();
        Server.reset();
    }

    void SetUp() override
    {
        ASSERT_TRUE(X11) << "no private X server";
        ASSERT_TRUE(Screen->Connected());
        Screen->SetRootBackground(RootRgb);
    }

    QString Display() const { return Server->Display(); }

    // Every pixel of `got` (captured at `rect`) against what should be at that screen position.
    static void ExpectPixels(const QImage& got, const QRect& rect,
                             const std::function<std::uint32_t(int, int)>& want)
    {
        ASSERT_EQ(got.size(), rect.size());
        ASSERT_EQ(got.format(), QImage::Format_RGB32);
        for (int y = 0; y < rect.height(); ++y)
            for (int x = 0; x < rect.width(); ++x)
                ASSERT_EQ(got.pixel(x, y), 0xFF000000u | want(rect.x() + x, rect.y() + y))
                    << "at screen " << rect.x() + x << "," << rect.y() + y;
    }
};

TEST_F(OnXvfb, X11CaptureCopiesEveryWindowAndTheRootExactly)
{
    const QRect win(100, 80, 64, 48);
    const std::uint32_t w = Screen->PatternWindow(win, Pattern);
    const std::uint32_t top = Screen->Window(QRect(150, 120, 30, 20), 0xFF8000); // over the first one
    QImage got;
    const QRect rect(90, 70, 100, 75);
    X11->CaptureScreen(rect, got);
    ExpectPixels(got, rect, [&](int x, int y) -> std::uint32_t {
        if (QRect(150, 120, 30, 20).contains(x, y))
            return 0xFF8000;
        if (win.contains(x, y))
            return Pattern(x - win.x(), y - win.y());
        return RootRgb;
    });
    // The same image object is reused for a block of the same size.
    const uchar* bits = got.constBits();
    X11->CaptureScreen(rect.translated(1, 1), got);
    EXPECT_EQ(got.constBits(), bits);
    Screen->Destroy(top);
    Screen->Destroy(w);
}

TEST_F(OnXvfb, X11CaptureIsBlackWhereTheBlockLeavesTheScreenAndNeverFails)
{
    const auto black = [](int x, int y) -> std::uint32_t {
        return QRect(0, 0, ScreenW, ScreenH).contains(x, y) ? RootRgb : 0;
    };
    const QRect blocks[] = {
        {-10, -6, 30, 20},                 // partly off, top-left
        {ScreenW - 5, ScreenH - 3, 12, 9}, // partly off, bottom-right
        {-100, -100, 50, 50},              // wholly off
        {ScreenW + 5, 10, 20, 20},
        {10, ScreenH, 20, 5},
        {100000, -100000, 8, 8}, // beyond the protocol's 16-bit coordinates
    };
    for (const QRect& rect : blocks) {
        SCOPED_TRACE(testing::Message() << rect.x() << "," << rect.y());
        QImage got(3, 3, QImage::Format_RGB32);
        got.fill(Qt::white);
        X11->CaptureScreen(rect, got);
        ExpectPixels(got, rect, black);
    }
    // The connection is still good after all of them.
    QImage got;
    X11->CaptureScreen(QRect(0, 0, 4, 4), got);
    ExpectPixels(got, QRect(0, 0, 4, 4), black);
}

TEST(X11WideScreen, BlockAcrossTheMiddleComesBackWhole)
{
    // Xvfb places the screens of +xinerama all at the origin, and its RandR does not take user-defined
    // monitors, so the "two monitors" here are the two halves of one 1280 x 480 screen.
    twtest::XvfbServer server(1280, 480);
    ASSERT_FALSE(server.Display().isEmpty());
    Desk desk(server.Display());
    ASSERT_TRUE(desk.Connected());
    desk.SetRootBackground(RootRgb);
    const QRect win(600, 100, 80, 40);
    desk.PatternWindow(win, Pattern);
    auto x11 = TX11Platform::Create(server.Display().toLatin1());
    ASSERT_TRUE(x11);
    QImage got;
    const QRect rect(590, 90, 100, 60);
    x11->CaptureScreen(rect, got);
    for (int y = 0; y < rect.height(); ++y)
        for (int x = 0; x < rect.width(); ++x) {
            const QPoint s(rect.x() + x, rect.y() + y);
            const std::uint32_t want = win.contains(s) ? Pattern(s.x() - win.x(), s.y() - win.y()) : RootRgb;
            ASSERT_EQ(got.pixel(x, y), 0xFF000000u | want) << s.x() << "," << s.y();
        }
}

TEST(X11Depth16, CaptureWidensEachChannelToEightBits)
{
    // The later -screen 0 overrides the 24-bit one: a 5-6-5 root.
    twtest::XvfbServer server(640, 480, "-screen 0 320x200x16");
    ASSERT_FALSE(server.Display().isEmpty());
    Desk desk(server.Display());
    ASSERT_TRUE(desk.Connected());
    desk.SetRootBackground(0x001F);             // blue
    desk.Window(QRect(10, 10, 20, 20), 0xF800); // red
    desk.Window(QRect(30, 10, 20, 20), 0x8410); // 16/31, 32/63, 16/31
    auto x11 = TX11Platform::Create(server.Display().toLatin1());
    ASSERT_TRUE(x11);
    QImage got;
    x11->CaptureScreen(QRect(-2, 5, 60, 10), got);
    EXPECT_EQ(got.pixel(0, 0), qRgb(0, 0, 0));
    EXPECT_EQ(got.pixel(2, 0), qRgb(0, 0, 255));
    EXPECT_EQ(got.pixel(15, 7), qRgb(255, 0, 0));
    EXPECT_EQ(got.pixel(35, 7), qRgb(131, 129, 131));
}

TEST_F(OnXvfb, X11PointerWarpAndQuery)
{
    X11->SetCursorPos(QPoint(321, 234));
    EXPECT_EQ(X11->CursorPos(), QPoint(321, 234));
    EXPECT_EQ(PointerFromXdotool(Display()), QPoint(321, 234));
    twtest::RunWithDisplay(Display(), "xdotool", {"mousemove", "17", "19"});
    EXPECT_EQ(X11->CursorPos(), QPoint(17, 19));

    // The polled read may answer with the query sent at the call before, never with anything older: a
    // move by another program shows at the second call, our own warp and a fresh read at the first.
    EXPECT_EQ(X11->PolledCursorPos(), QPoint(17, 19));
    twtest::RunWithDisplay(Display(), "xdotool", {"mousemove", "40", "41"});
    X11->PolledCursorPos();
    EXPECT_EQ(X11->PolledCursorPos(), QPoint(40, 41));
    X11->SetCursorPos(QPoint(50, 51));
    EXPECT_EQ(X11->PolledCursorPos(), QPoint(50, 51));
    EXPECT_EQ(X11->CursorPos(), QPoint(50, 51));
    twtest::RunWithDisplay(Display(), "xdotool", {"mousemove", "60", "61"});
    EXPECT_EQ(X11->CursorPos(), QPoint(60, 61));
    EXPECT_EQ(X11->PolledCursorPos(), QPoint(60, 61));
    // An answer left waiting past a few ticks is not used.
    QThread::msleep(60);
    twtest::RunWithDisplay(Display(), "xdotool", {"mousemove", "70", "71"});
    EXPECT_EQ(X11->PolledCursorPos(), QPoint(70, 71));
}

TEST_F(OnXvfb, X11ConfinementHoldsThePointersOwnMotionUntilReleased)
{
    // The pointer is read through the test's own connection: CursorPos would put it back itself.
    ASSERT_TRUE(X11->CanConfinePointer()) << "XFixes pointer barriers missing";
    const auto moveBy = [&](int dx, int dy) {
        twtest::RunWithDisplay(Display(), "xdotool",
                               {"mousemove_relative", "--", QString::number(dx), QString::number(dy)});
        return Screen->Pointer();
    };
    X11->SetCursorPos(QPoint(50, 50));
    const QRect clip(200, 150, 100, 80); // columns 200..299, rows 150..229
    X11->ClipCursor(clip);
    EXPECT_EQ(Screen->Pointer(), QPoint(200, 150)); // brought inside

    // Relative motion is what a mouse produces; the barriers hold it at the last column and row inside,
    // from a corner and along an edge as well.
    EXPECT_EQ(moveBy(500, 300), QPoint(299, 229));
    EXPECT_EQ(moveBy(-500, -400), QPoint(200, 150));
    EXPECT_EQ(moveBy(30, 20), QPoint(230, 170));
    EXPECT_EQ(moveBy(-60, 200), QPoint(200, 229));
    EXPECT_EQ(moveBy(10, 10), QPoint(210, 229));

    // Diagonal motions from anywhere inside end on the clamped destination.
    std::mt19937 rng(5);
    for (int i = 0; i < 40; ++i) {
        const QPoint from(200 + int(rng() % 100), 150 + int(rng() % 80));
        const int dx = int(rng() % 1200) - 600, dy = int(rng() % 1200) - 600;
        X11->SetCursorPos(from);
        const QPoint want(std::clamp(from.x() + dx, 200, 299), std::clamp(from.y() + dy, 150, 229));
        ASSERT_EQ(moveBy(dx, dy), want)
            << "from " << from.x() << "," << from.y() << " by " << dx << "," << dy;
    }

    // The program's own moves are kept inside, and a warp by someone else is undone at the next read.
    X11->SetCursorPos(QPoint(5, 900));
    EXPECT_EQ(Screen->Pointer(), QPoint(200, 229));
    twtest::RunWithDisplay(Display(), "xdotool", {"mousemove", "600", "20"});
    EXPECT_EQ(X11->CursorPos(), QPoint(299, 150));
    EXPECT_EQ(Screen->Pointer(), QPoint(299, 150));

    X11->ReleaseCursor();
    EXPECT_EQ(moveBy(500, 0), QPoint(799, 150));
    X11->SetCursorPos(QPoint(5, 9));
    EXPECT_EQ(Screen->Pointer(), QPoint(5, 9));
}

TEST_F(OnXvfb, X11ConfinementToARectangleBeyondTheScreenIsClippedToIt)
{
    X11->SetCursorPos(QPoint(640, 400));
    X11->ClipCursor(QRect(ScreenW - 50, ScreenH - 40, 200, 200));
    EXPECT_EQ(X11->CursorClip(), QRect(ScreenW - 50, ScreenH - 40, 50, 40));
    EXPECT_EQ(Screen->Pointer(), QPoint(ScreenW - 50, ScreenH - 40));
    twtest::RunWithDisplay(Display(), "xdotool", {"mousemove_relative", "--", "-300", "-200"});
    EXPECT_EQ(Screen->Pointer(), QPoint(ScreenW - 50, ScreenH - 40));
    X11->ReleaseCursor();
    EXPECT_TRUE(X11->CursorClip().isEmpty());
}

TEST_F(OnXvfb, X11ForegroundIsQtsActivationStateFedByXFocus)
{
    QWidget a, b;
    a.setGeometry(50, 50, 120, 80);
    b.setGeometry(300, 50, 120, 80);
    a.show();
    b.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&a));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&b));

    a.activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return a.isActiveWindow(); }, 5000));
    EXPECT_TRUE(X11->IsForegroundWindow(a));
    EXPECT_FALSE(X11->IsForegroundWindow(b));

    b.activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return b.isActiveWindow(); }, 5000));
    EXPECT_FALSE(X11->IsForegroundWindow(a));
    EXPECT_TRUE(X11->IsForegroundWindow(b));

    // Another program takes the keyboard focus.
    const std::uint32_t other = Screen->Window(QRect(600, 50, 100, 100), 0x00FF00);
    twtest::RunWithDisplay(Display(), "xdotool", {"windowfocus", QString::number(other)});
    EXPECT_TRUE(QTest::qWaitFor([&] { return !X11->IsForegroundWindow(b); }, 5000));
    EXPECT_FALSE(X11->IsForegroundWindow(a));
    Screen->Destroy(other);
}

TEST_F(OnXvfb, X11TaskbarTitleSetsBothIconNamesAndWritesNothingWhenUnchanged)
{
    QWidget w;
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    const std::uint32_t id = std::uint32_t(w.winId());

    // The properties go out on the platform's own connection: a round trip on it (CursorPos) makes sure
    // the server has them before this client looks.
    const auto setTitle = [&](const QString& title) {
        X11->SetTaskbarTitle(w, title);
        X11->CursorPos();
    };
    setTitle(QString::fromUtf8("Tintwise - FF8000 \u00e9\u2713"));
    EXPECT_EQ(Screen->Property(id, "_NET_WM_ICON_NAME"),
              QByteArray("Tintwise - FF8000 \xc3\xa9\xe2\x9c\x93"));
    EXPECT_EQ(Screen->Property(id, "WM_ICON_NAME"), QByteArray("Tintwise - FF8000 \xe9?"));

    // Someone else changes it; the same title again must not be written.
    Screen->SetProperty(id, "_NET_WM_ICON_NAME", "UTF8_STRING", "other");
    setTitle(QString::fromUtf8("Tintwise - FF8000 \u00e9\u2713"));
    EXPECT_EQ(Screen->Property(id, "_NET_WM_ICON_NAME"), QByteArray("other"));

    setTitle("Tintwise");
    EXPECT_EQ(Screen->Property(id, "_NET_WM_ICON_NAME"), QByteArray("Tintwise"));
    EXPECT_EQ(Screen->Property(id, "WM_ICON_NAME"), QByteArray("Tintwise"));
}

TEST_F(OnXvfb, X11WindowCaptionWritesBothNamesAndLeavesTheRestToQt)
{
    QWidget w;
    // Before the window exists there is nothing to write to: the widget keeps the caption for it.
    X11->SetWindowCaption(w, "Tintwise - 123456");
    EXPECT_EQ(w.windowTitle(), "Tintwise - 123456");
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    const std::uint32_t id = std::uint32_t(w.winId());
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return Screen->Property(id, "WM_NAME") == "Tintwise - 123456"; }, 5000));

    // A Latin-1 caption goes out on the platform's own connection, with its next round trip.
    X11->SetWindowCaption(w, QString::fromUtf8("Tintwise - 00FF7F \u00e9"));
    X11->CursorPos();
    EXPECT_EQ(Screen->Property(id, "_NET_WM_NAME"), QByteArray("Tintwise - 00FF7F \xc3\xa9"));
    EXPECT_EQ(Screen->Property(id, "WM_NAME"), QByteArray("Tintwise - 00FF7F \xe9"));
    EXPECT_EQ(w.windowTitle(), "Tintwise - 123456");

    // Anything else is Qt's to encode.
    X11->SetWindowCaption(w, QString::fromUtf8("Tintwise \u2713"));
    EXPECT_EQ(w.windowTitle(), QString::fromUtf8("Tintwise \u2713"));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return Screen->Property(id, "_NET_WM_NAME") == QByteArray("Tintwise \xe2\x9c\x93"); }, 5000));
}

// Asks for the clipboard and runs the event loop until the answer comes; `longestGapMs` is the longest
// the loop went without running a 10 ms timer meanwhile.
std::optional<TClipboardText> AskClipboard(TPlatform& platform, qint64& longestGapMs)
{
    std::optional<TClipboardText> answer;
    QElapsedTimer sinceTick;
    sinceTick.start();
    longestGapMs = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout,
                     [&] { longestGapMs = std::max(longestGapMs, sinceTick.restart()); });
    ticker.start(10);
    platform.RequestClipboardText([&](const TClipboardText& a) { answer = a; });
    // No answer in time is the caller's to judge: it gets none.
    (void)QTest::qWaitFor([&] { return answer.has_value(); }, 10000);
    longestGapMs = std::max(longestGapMs, sinceTick.elapsed());
    return answer;
}

TEST_F(OnXvfb, X11ClipboardIsServedToOtherProgramsAndReadFromThemWithoutWaitingForThem)
{
    X11->SetClipboardText("#12AB34");
    EXPECT_EQ(twtest::RunWithDisplay(Display(), "xclip", {"-o", "-selection", "clipboard"}), "#12AB34");
    // A colour copied with the program's own type beside its text comes back in that type.
    {
        X11->SetClipboardColor(QStringLiteral("131072"), "#000002");
        EXPECT_EQ(twtest::RunWithDisplay(Display(), "xclip", {"-o", "-selection", "clipboard"}), "131072");
        qint64 gapMs = 0;
        const std::optional<TClipboardText> own = AskClipboard(*X11, gapMs);
        ASSERT_TRUE(own);
        EXPECT_EQ(own->Result, TClipboardText::TResult::Text);
        EXPECT_EQ(own->Own, QByteArray("#000002"));
    }

    QTemporaryDir dir;
    const auto fileOf = [&](const char* name, qint64 size) {
        QFile f(dir.filePath(QString::fromLatin1(name)));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        const QByteArray chunk(std::min<qint64>(size, 1 << 20), '7');
        for (qint64 left = size; left > 0; left -= chunk.size())
            f.write(chunk.left(int(std::min<qint64>(left, chunk.size()))));
        return f.fileName();
    };
    using R = TClipboardText::TResult;
    enum class TOwner { Self, Xclip, Silent, None };
    struct Case {
        const char* what;
        TOwner owner;
        QString file; // what xclip serves
        R result;
        const char* text;
    };
    twtest::WriteBytes(dir.filePath("short"), "16777215");
    const Case cases[] = {
        {"our own text", TOwner::Self, {}, R::Text, "#12AB34"},
        {"another program's text", TOwner::Xclip, dir.filePath("short"), R::Text, "16777215"},
        {"100 KB in one piece", TOwner::Xclip, fileOf("100k", 100'000), R::TooLarge, ""},
        // Sent in pieces (INCR): refused at the first answer, not read.
        {"100 MB", TOwner::Xclip, fileOf("100m", 100'000'000), R::TooLarge, ""},
        {"an owner that never answers", TOwner::Silent, {}, R::NoAnswer, ""},
        {"no owner", TOwner::None, {}, R::NoText, ""},
    };
    for (const Case& c : cases) {
        QProcess xclip;
        if (c.owner == TOwner::Self) {
            X11->SetClipboardText(QString::fromLatin1(c.text));
        } else {
            Screen->TakeClipboard(c.owner == TOwner::None);
            if (c.owner == TOwner::Xclip) {
                const std::uint32_t before = Screen->ClipboardOwner();
                xclip.start("xclip", {"-i", "-selection", "clipboard", "-quiet", c.file});
                ASSERT_TRUE(QTest::qWaitFor([&] { return Screen->ClipboardOwner() != before; }, 10000))
                    << c.what;
            }
        }
        qint64 longestGapMs = 0;
        const std::optional<TClipboardText> answer = AskClipboard(*X11, longestGapMs);
        ASSERT_TRUE(answer) << c.what << ": no answer at all";
        EXPECT_EQ(answer->Result, c.result) << c.what;
        EXPECT_EQ(answer->Text, QString::fromLatin1(c.text)) << c.what;
        // Liveness, with a generous limit: a read that blocked would hold the loop for the whole second
        // of the time limit, or for the whole transfer.
        EXPECT_LT(longestGapMs, 500) << c.what;
        if (xclip.state() != QProcess::NotRunning) {
            xclip.kill();
            xclip.waitForFinished(5000);
        }
    }
}

TEST_F(OnXvfb, X11OpenUrlRunsXdgOpenWithTheAddressAsItsOneArgument)
{
    QTemporaryDir bin;
    const QString log = bin.filePath("args");
    QFile script(bin.filePath("xdg-open"));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write(
        QStringLiteral("#!/bin/sh\n{ echo \"$#\"; for a in \"$@\"; do echo \"$a\"; done; } > '%1.tmp'\n"
                       "mv '%1.tmp' '%1'\n")
            .arg(log)
            .toUtf8());
    script.close();
    script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
    const QByteArray oldPath = qgetenv("PATH");
    qputenv("PATH", bin.path().toLocal8Bit() + ":" + oldPath);

    const QUrl url("https://tintwise.example/link.asp?app=Tintwise&ver=4&minorver=1&x=a b;$(touch pwned)'\"");
    X11->OpenUrl(url);
    qputenv("PATH", oldPath);
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(log); }, 5000));
    QFile f(log);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = f.readAll().split('\n');
    ASSERT_GE(lines.size(), 2);
    EXPECT_EQ(lines[0], "1");
    EXPECT_EQ(lines[1], url.toEncoded());
    EXPECT_FALSE(QFile::exists(QDir::current().filePath("pwned")));
    EXPECT_EQ(X11->ProgramFolder(), QCoreApplication::applicationDirPath());
}

// A root key grab runs the shortcut wherever the focus is; a second program asking for the same key is
// refused, and gets it once the first lets go.
TEST_F(OnXvfb, X11GlobalShortcutIsAKeyGrabThatOnlyOneProgramHolds)
{
    ASSERT_TRUE(X11);
    const QKeySequence key(QStringLiteral("Ctrl+Alt+K"));
    int pressed = 0;
    QString why;
    ASSERT_TRUE(X11->SetGlobalShortcut(
        key, [&] { ++pressed; }, nullptr, why))
        << why.toStdString();
    twtest::RunWithDisplay(Server->Display(), "xdotool", {"key", "ctrl+alt+k"});
    EXPECT_TRUE(QTest::qWaitFor([&] { return pressed == 1; }, 5000));

    std::unique_ptr<TX11Platform> other = TX11Platform::Create(Server->Display().toLatin1());
    ASSERT_TRUE(other);
    EXPECT_FALSE(other->SetGlobalShortcut(
        key, [] {}, nullptr, why));
    EXPECT_TRUE(why.contains(QStringLiteral("another program"))) << why.toStdString();
    ASSERT_TRUE(X11->SetGlobalShortcut({}, nullptr, nullptr, why));
    why.clear();
    EXPECT_TRUE(other->SetGlobalShortcut(
        key, [] {}, nullptr, why))
        << why.toStdString();
    EXPECT_TRUE(other->SetGlobalShortcut({}, nullptr, nullptr, why));
}

TEST_F(OnXvfb, X11GlobalShortcutFollowsItsKeyToANewKeyCode)
{
    ASSERT_TRUE(X11);
    const QString display = Server->Display();
    // The key code of "k" now, and a code that carries nothing.
    int from = 0, to = 0;
    for (const QString& line : twtest::RunWithDisplay(display, "xmodmap", {"-pke"}).split('\n')) {
        const QStringList words = line.simplified().split(' ');
        if (words.size() >= 3 && words[0] == QStringLiteral("keycode")) {
            if (words.size() >= 4 && words[3] == QStringLiteral("k") && from == 0)
                from = words[1].toInt();
            if (words.size() == 3 && words[1].toInt() > 200)
                to = words[1].toInt();
        }
    }
    ASSERT_NE(from, 0);
    ASSERT_NE(to, 0);
    int pressed = 0;
    QString why;
    ASSERT_TRUE(X11->SetGlobalShortcut(
        QKeySequence(QStringLiteral("Ctrl+Alt+K")), [&] { ++pressed; }, nullptr, why))
        << why.toStdString();
    twtest::RunWithDisplay(display, "xmodmap",
                           {"-e", QStringLiteral("keycode %1 = k K").arg(to), "-e",
                            QStringLiteral("keycode %1 =").arg(from)});
    QTest::qWait(200);
    twtest::RunWithDisplay(display, "xdotool", {"key", "ctrl+alt+k"});
    EXPECT_TRUE(QTest::qWaitFor([&] { return pressed == 1; }, 5000));
    twtest::RunWithDisplay(display, "xmodmap",
                           {"-e", QStringLiteral("keycode %1 = k K").arg(from), "-e",
                            QStringLiteral("keycode %1 =").arg(to)});
    EXPECT_TRUE(X11->SetGlobalShortcut({}, nullptr, nullptr, why));
}

TEST(X11Create, GivesNothingWhenNoDisplayCanBeOpened)
{
    EXPECT_EQ(TX11Platform::Create(":9999"), nullptr);
    EXPECT_EQ(TX11Platform::Create("no-such-host-really.invalid:0"), nullptr);
}

TEST_F(OnXvfb, QtPlatformCapturesMovesThePointerAndKeepsItsOwnMovesInsideAClip)
{
    TQtPlatform qt;
    const QRect win(400, 300, 40, 30);
    const std::uint32_t w = Screen->PatternWindow(win, Pattern);
    QImage got;
    const QRect rect(395, 295, 50, 40);
    qt.CaptureScreen(rect, got);
    ExpectPixels(got, rect, [&](int x, int y) {
        return win.contains(x, y) ? Pattern(x - win.x(), y - win.y()) : RootRgb;
    });
    const QRect edge(-4, -3, 10, 8);
    qt.CaptureScreen(edge, got);
    ExpectPixels(got, edge, [](int x, int y) { return x >= 0 && y >= 0 ? RootRgb : 0u; });
    Screen->Destroy(w);

    qt.SetCursorPos(QPoint(111, 222));
    EXPECT_TRUE(QTest::qWaitFor([&] { return qt.CursorPos() == QPoint(111, 222); }, 2000));
    EXPECT_EQ(X11->CursorPos(), QPoint(111, 222));
    qt.ClipCursor(QRect(100, 100, 50, 50));
    qt.SetCursorPos(QPoint(500, 10));
    EXPECT_TRUE(QTest::qWaitFor([&] { return X11->CursorPos() == QPoint(149, 100); }, 2000));
    qt.ReleaseCursor();
}

} // namespace
