// The real program under Xwayland on a headless GNOME desktop (mutter, two monitors side by side, its
// portal and PipeWire), which desktop.sh makes: the first start asks its own question and then the
// desktop's dialog, answered as a user would; the caption follows the pixel under the pointer on both
// monitors and either side of their seam; a still pointer over a window that changes colour shows the new
// colour; a second start shares again with no dialog; and the cast ended on the desktop's side ends live
// sampling.
#include "support/Files.h"
#include "support/MutterPointer.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QElapsedTimer>
#include <QFile>
#include <QPoint>
#include <QProcess>
#include <QRect>
#include <QTemporaryDir>
#include <QThread>
#include <functional>
#include <gtest/gtest.h>
#include <vector>
#include <xcb/xcb.h>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

constexpr int MonitorWidth = 1280;
constexpr int MonitorHeight = 800;
constexpr int DesktopWidth = 2 * MonitorWidth;

// Every pixel of the desktop a colour of its own, so that a caption says which pixel was read.
std::uint32_t ColourAt(QPoint p)
{
    return std::uint32_t(p.x() & 0xFF) << 16 | std::uint32_t(p.y() & 0xFF) << 8 | 0x40u |
           std::uint32_t(p.x() >> 8) << 2 | std::uint32_t(p.y() >> 8);
}
QString Caption(std::uint32_t rgb)
{
    return QStringLiteral("Tintwise - ") + QStringLiteral("%1").arg(rgb, 6, 16, QLatin1Char('0')).toUpper();
}

QString Xdo(const QStringList& args)
{
    QProcess p;
    p.start(QStringLiteral("xdotool"), args);
    p.waitForFinished(15000);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

bool WaitUntil(const std::function<bool()>& done, int ms)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms)
            return false;
        QThread::msleep(50);
    }
    return true;
}

// An unmanaged X window over both monitors, painted with the desktop's pattern: the compositor stacks it
// above everything and leaves it where it is put.
class Pattern {
public:
    Pattern() : FConnection(xcb_connect(nullptr, nullptr))
    {
        if (xcb_connection_has_error(FConnection))
            return;
        xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(FConnection)).data;
        FGc = xcb_generate_id(FConnection);
        xcb_create_gc(FConnection, FGc, screen->root, 0, nullptr);
        const std::uint32_t maxBytes = xcb_get_maximum_request_length(FConnection) * 4 - 64;
        const int rowsPerPut = int(maxBytes / (DesktopWidth * 4));
        FPixmap = xcb_generate_id(FConnection);
        xcb_create_pixmap(FConnection, screen->root_depth, FPixmap, screen->root, DesktopWidth, MonitorHeight);
        std::vector<std::uint32_t> rows(std::size_t(DesktopWidth) * std::size_t(rowsPerPut));
        for (int y0 = 0; y0 < MonitorHeight; y0 += rowsPerPut) {
            const int n = std::min(rowsPerPut, MonitorHeight - y0);
            for (int y = 0; y < n; ++y)
                for (int x = 0; x < DesktopWidth; ++x)
                    rows[std::size_t(y * DesktopWidth + x)] = ColourAt({x, y0 + y});
            xcb_put_image(FConnection, XCB_IMAGE_FORMAT_Z_PIXMAP, FPixmap, FGc, DesktopWidth, std::uint16_t(n), 0,
                          std::int16_t(y0), 0, screen->root_depth, std::uint32_t(n * DesktopWidth * 4),
                          reinterpret_cast<const std::uint8_t*>(rows.data()));
        }
        // One window over both monitors: the compositor shades the desktop beside an unmanaged window's
        // edge, which a seam between two windows would show.
        FWindow = xcb_generate_id(FConnection);
        const std::uint32_t values[] = {FPixmap, 1};
        xcb_create_window(FConnection, XCB_COPY_FROM_PARENT, FWindow, screen->root, 0, 0, DesktopWidth,
                          MonitorHeight, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                          XCB_CW_BACK_PIXMAP | XCB_CW_OVERRIDE_REDIRECT, values);
        xcb_map_window(FConnection, FWindow);
        xcb_aux_sync();
    }
    ~Pattern() { xcb_disconnect(FConnection); }

    // Paints `r` (desktop pixels, on one monitor) in one colour, and commits it a few times: the
    // compositor may miss one change of a still window.
    void Fill(const QRect& r, std::uint32_t rgb)
    {
        const xcb_rectangle_t rect{std::int16_t(r.x()), std::int16_t(r.y()), std::uint16_t(r.width()),
                                   std::uint16_t(r.height())};
        xcb_change_gc(FConnection, FGc, XCB_GC_FOREGROUND, &rgb);
        for (int i = 0; i < 5; ++i) {
            xcb_poly_fill_rectangle(FConnection, FPixmap, FGc, 1, &rect);
            xcb_clear_area(FConnection, 0, FWindow, rect.x, rect.y, rect.width, rect.height);
            xcb_aux_sync();
            QThread::msleep(100);
        }
    }

private:
    void xcb_aux_sync() { free(xcb_get_input_focus_reply(FConnection, xcb_get_input_focus(FConnection), nullptr)); }
    xcb_connection_t* FConnection;
    xcb_gcontext_t FGc = 0;
    xcb_window_t FWindow = 0;
    xcb_pixmap_t FPixmap = 0;
};

class GnomeTest : public ::testing::Test {
protected:
    QTemporaryDir Folder;
    QProcess Program;
    QString Window;
    twtest::TMutterPointer ThePointer;

    void SetUp() override
    {
        ASSERT_FALSE(qEnvironmentVariable("WAYLAND_DISPLAY").isEmpty()) << "run this through desktop.sh gnome";
        const QString binary = qEnvironmentVariable("TINTWISE_BINARY_DIR") + QStringLiteral("/Tintwise");
        ASSERT_TRUE(QFile::copy(binary, Folder.filePath(QStringLiteral("Tintwise"))));
        twtest::WriteBytes(Folder.filePath(QStringLiteral("palettes.xml")), "<Palettes></Palettes>");
        twtest::WriteBytes(Folder.filePath(QStringLiteral("Tintwise.ini")), "[Options]\r\nX=0\r\nY=0\r\n");
        QString why;
        ASSERT_TRUE(ThePointer.Open(&why)) << qPrintable(why);
    }
    void TearDown() override
    {
        Stop();
        if (HasFailure())
            std::printf("---- the program's log\n%s\n", Log().constData());
    }
    QByteArray Log() { return twtest::ReadBytes(Folder.filePath(QStringLiteral("stderr.log"))); }

    void Start()
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("tintwise.*=true"));
        Program.setProcessEnvironment(env);
        Program.setStandardErrorFile(Folder.filePath(QStringLiteral("stderr.log")), QIODevice::Append);
        Program.setStandardOutputFile(QProcess::nullDevice());
        Program.start(Folder.filePath(QStringLiteral("Tintwise")), {});
        ASSERT_TRUE(Program.waitForStarted());
        Window.clear();
        ASSERT_TRUE(WaitUntil([&] {
            Window = Xdo({"search", "--name", "^Tintwise - "}).section(u'\n', 0, 0);
            return !Window.isEmpty();
        }, 30000)) << "the window did not appear";
    }
    void Stop()
    {
        if (Program.state() == QProcess::NotRunning)
            return;
        Program.terminate();
        if (!Program.waitForFinished(10000)) {
            Program.kill();
            Program.waitForFinished();
        }
    }
    QString CaptionNow() { return Xdo({"getwindowname", Window}); }
    // Moves the pointer to `p` until the caption names `p`'s colour.
    void ExpectCaptionFollows(QPoint p, int ms = 5000)
    {
        const QString expected = Caption(ColourAt(p));
        const bool shown = WaitUntil([&] { return ThePointer.Move(p) && CaptionNow() == expected; }, ms);
        EXPECT_TRUE(shown) << "at " << p.x() << "," << p.y() << ": " << qPrintable(CaptionNow()) << ", not "
                           << qPrintable(expected);
    }
};

TEST_F(GnomeTest, LiveSamplingFollowsThePointerOverBothMonitorsAndComesBackWithoutADialog)
{
    // The first start: the program's own question (Return takes its default, Yes), then the desktop's.
    Start();
    QString question;
    ASSERT_TRUE(WaitUntil([&] {
        question = Xdo({"search", "--name", "^Tintwise: share the screen"}).section(u'\n', 0, 0);
        return !question.isEmpty();
    }, 30000)) << "the program did not ask";
    ASSERT_TRUE(WaitUntil([&] {
        Xdo({"windowactivate", question});
        Xdo({"key", "--window", question, "Return"});
        Xdo({"key", "Return"});
        return Xdo({"search", "--name", "^Tintwise: share the screen"}).isEmpty();
    }, 20000)) << "the question stayed";
    QProcess answer;
    answer.start(QCoreApplication::applicationDirPath() + QStringLiteral("/tintwise_answer_share.py"), {"40"});
    ASSERT_TRUE(answer.waitForFinished(60000));
    ASSERT_EQ(answer.exitCode(), 0) << answer.readAll().constData();

    Pattern pattern;
    // The first picture may take seconds; then ten points on both monitors, both sides of the seam.
    ExpectCaptionFollows({640, 400}, 20000);
    for (const QPoint p : {QPoint(3, 5), QPoint(1278, 400), QPoint(1279, 400), QPoint(1280, 400),
                           QPoint(1281, 400), QPoint(1279, 799), QPoint(1280, 0), QPoint(2559, 799),
                           QPoint(1999, 555)})
        ExpectCaptionFollows(p);

    // A still pointer over a window that changes colour.
    ExpectCaptionFollows({1900, 300});
    pattern.Fill(QRect(1850, 250, 100, 100), 0x123456);
    EXPECT_TRUE(WaitUntil([&] { return CaptionNow() == Caption(0x123456); }, 5000)) << qPrintable(CaptionNow());

    // The second start restores the choice: no question, no dialog.
    Stop();
    ASSERT_TRUE(QFile::exists(Folder.filePath(QStringLiteral("screencast.token"))));
    Start();
    ExpectCaptionFollows({700, 123}, 20000);
    ExpectCaptionFollows({2222, 444});
    EXPECT_TRUE(Xdo({"search", "--name", "^Tintwise: share the screen"}).isEmpty());

    // The desktop ends the cast: its portal goes away, and with it the session it opened on the
    // compositor.
    QProcess::execute(QStringLiteral("pkill"), {QStringLiteral("-f"), QStringLiteral("xdg-desktop-portal-gnome")});
    EXPECT_TRUE(WaitUntil([&] { return Log().contains("screen share: ended"); }, 10000));
    // The caption no longer follows the pointer.
    const QString last = CaptionNow();
    ThePointer.Move({100, 100});
    QThread::msleep(500);
    EXPECT_EQ(CaptionNow(), last);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
