// The real program on a private X server: real pixels under a real pointer, real keys, the real
// clipboard, and the two files on disk after a close the way a window manager asks for it.
#include "support/Files.h"
#include "support/Watch.h"
#include "support/WindowClose.h"
#include "support/Xvfb.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <cmath>
#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <optional>
#include <sys/file.h>
#include <unistd.h>
#include <xcb/xcb.h>

namespace twtest {

namespace {

// A connection of the test's own: solid colour blocks on the screen and window-manager messages.
class XClient {
public:
    explicit XClient(const QString& display)
        : FConnection(xcb_connect(display.toLatin1().constData(), nullptr))
    {
        FScreen = xcb_setup_roots_iterator(xcb_get_setup(FConnection)).data;
    }
    ~XClient() { xcb_disconnect(FConnection); }

    // An override-redirect window of one colour (0xRRGGBB), above everything else.
    void Block(int x, int y, int w, int h, std::uint32_t rgb)
    {
        const xcb_window_t win = xcb_generate_id(FConnection);
        const std::uint32_t values[] = {rgb, 1};
        xcb_create_window(FConnection, XCB_COPY_FROM_PARENT, win, FScreen->root, std::int16_t(x),
                          std::int16_t(y), std::uint16_t(w), std::uint16_t(h), 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, FScreen->root_visual,
                          XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
        xcb_map_window(FConnection, win);
        xcb_flush(FConnection);
    }

    // Dodger blue and orange side by side: x 600 to 699 and 700 to 799, y 300 to 399.
    void TwoBlocks()
    {
        Block(600, 300, 100, 100, 0x1E90FF);
        Block(700, 300, 100, 100, 0xFF8000);
    }

    // The screen as the X server holds it (24-bit depth, 32 bits per pixel).
    QImage Screenshot()
    {
        auto* r =
            xcb_get_image_reply(FConnection,
                                xcb_get_image(FConnection, XCB_IMAGE_FORMAT_Z_PIXMAP, FScreen->root, 0, 0,
                                              FScreen->width_in_pixels, FScreen->height_in_pixels, ~0u),
                                nullptr);
        if (!r)
            return {};
        const QImage view(xcb_get_image_data(r), FScreen->width_in_pixels, FScreen->height_in_pixels,
                          QImage::Format_RGB32);
        QImage copy = view.copy();
        free(r);
        return copy;
    }

    // What a window manager sends when the user closes a window.
    void RequestClose(xcb_window_t window) { twtest::RequestClose(FConnection, window); }

private:
    xcb_connection_t* FConnection;
    xcb_screen_t* FScreen;
};

class ProgramTest : public ::testing::Test {
protected:
    XvfbServer Server{1280, 800};
    QTemporaryDir Folder;
    QProcess Program;
    QString Window; // X id of the main window, in decimal
    QProcessEnvironment ExtraEnv; // given to the program on top of the test's own
    bool KeepErrors = false;      // the program's standard error is read by the test, not shown
    QString Errors;

    void SetUp() override
    {
        ASSERT_FALSE(Server.Display().isEmpty()) << "Xvfb did not start";
        const QString binary = qEnvironmentVariable("TINTWISE_BINARY_DIR") + QStringLiteral("/Tintwise");
        ASSERT_TRUE(QFile::copy(binary, Folder.filePath(QStringLiteral("Tintwise"))));
    }

    void TearDown() override
    {
        if (Program.state() != QProcess::NotRunning) {
            Program.kill();
            Program.waitForFinished();
        }
    }

    void Write(const QString& name, const QByteArray& bytes) { WriteBytes(Folder.filePath(name), bytes); }
    QByteArray Read(const QString& name) { return ReadBytes(Folder.filePath(name)); }

    QString Tool(const QString& program, const QStringList& args)
    {
        return RunWithDisplay(Server.Display(), program, args).trimmed();
    }
    QString Xdo(const QStringList& args) { return Tool(QStringLiteral("xdotool"), args); }

    // The orange block (a test draws it at 700,300) grabbed into the first chip, and the pointer moved off
    // it: a chip the close must save.
    void GrabOrange()
    {
        Xdo({"mousemove", "--sync", "750", "350"});
        ASSERT_EQ(WaitForCaption(QStringLiteral("Tintwise - FF8000")), QStringLiteral("Tintwise - FF8000"));
        Xdo({"key", "ctrl+g"});
        Xdo({"mousemove", "--sync", "900", "600"});
        QThread::msleep(300);
    }

    void Start()
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), Server.Display());
        env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        // An X11 session unless a test says otherwise, whatever desktop runs the tests.
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        env.remove(QStringLiteral("XDG_SESSION_TYPE"));
        env.insert(ExtraEnv);
        Program.setProcessEnvironment(env);
        Program.setProcessChannelMode(KeepErrors ? QProcess::ForwardedOutputChannel
                                                 : QProcess::ForwardedChannels);
        Program.start(Folder.filePath(QStringLiteral("Tintwise")), {});
        ASSERT_TRUE(Program.waitForStarted());
        QElapsedTimer t;
        t.start();
        while (Window.isEmpty() && t.elapsed() < 20000) {
            Window = Xdo({"search", "--name", "^Tintwise - "}).section(u'\n', 0, 0);
            QThread::msleep(100);
        }
        ASSERT_FALSE(Window.isEmpty()) << "the window did not appear";
        // No window manager here: give our window the keyboard as a click would.
        Xdo({"windowfocus", "--sync", Window});
    }

    // Waits until the program's standard error holds `text` `times` times; how many times it does.
    int WaitForErrors(const QString& text, int times, int ms = 5000)
    {
        QElapsedTimer t;
        t.start();
        do {
            Program.waitForReadyRead(50);
            Errors += QString::fromLocal8Bit(Program.readAllStandardError());
        } while (Errors.count(text) < times && t.elapsed() < ms);
        return int(Errors.count(text));
    }

    // Waits until the window caption reads `caption`; returns the last caption seen.
    QString WaitForCaption(const QString& caption, int ms = 5000)
    {
        return ReadUntil(caption, ms, 30, [&] { return Xdo({"getwindowname", Window}); });
    }
    // Waits until the clipboard holds `expected`; returns what it last held.
    QString Clipboard(const QString& expected)
    {
        return ReadUntil(expected, 5000, 50, [&] {
            return Tool(QStringLiteral("xclip"), {"-o", "-selection", "clipboard"});
        });
    }
    // The main window's frame on the screen.
    QRect Frame() { return ShellGeometry(Xdo({"getwindowgeometry", "--shell", Window})); }

    // Closes `window` as a window manager does, asking again while `process` runs on: a request that
    // arrives while a loaded machine is still starting the window up may come too early to be heard.
    void CloseLikeAWindowManager(QProcess& process, const QString& window)
    {
        XClient wm(Server.Display());
        for (int i = 0; i < 10 && process.state() != QProcess::NotRunning; ++i) {
            wm.RequestClose(xcb_window_t(window.toULong()));
            process.waitForFinished(3000);
        }
    }
};

} // namespace

TEST_F(ProgramTest, TheCaptionFollowsThePointerAndTheKeysWork)
{
    Write(QStringLiteral("palettes.xml"), "<Palettes></Palettes>");
    Write(QStringLiteral("Tintwise.ini"), "[Options]\r\nX=0\r\nY=0\r\nHeight=639\r\n");
    XClient x(Server.Display());
    x.TwoBlocks();
    Start();

    Xdo({"mousemove", "--sync", "650", "350"});
    EXPECT_EQ(WaitForCaption(QStringLiteral("Tintwise - 1E90FF")), QStringLiteral("Tintwise - 1E90FF"));
    Xdo({"mousemove", "--sync", "750", "350"});
    EXPECT_EQ(WaitForCaption(QStringLiteral("Tintwise - FF8000")), QStringLiteral("Tintwise - FF8000"));

    // Right nudges the real pointer one pixel, over the edge between the blocks.
    Xdo({"mousemove", "--sync", "699", "350"});
    ASSERT_EQ(WaitForCaption(QStringLiteral("Tintwise - 1E90FF")), QStringLiteral("Tintwise - 1E90FF"));
    Xdo({"key", "Right"});
    EXPECT_EQ(WaitForCaption(QStringLiteral("Tintwise - FF8000")), QStringLiteral("Tintwise - FF8000"));
    EXPECT_TRUE(Xdo({"getmouselocation"}).startsWith(QStringLiteral("x:700 y:350")));

    // Ctrl+G freezes the caption while the pointer moves; F2 makes chip 2 current, which follows again.
    Xdo({"key", "ctrl+g"});
    Xdo({"mousemove", "--sync", "650", "350"});
    QThread::msleep(300);
    EXPECT_EQ(Xdo({"getwindowname", Window}), QStringLiteral("Tintwise - FF8000"));
    Xdo({"key", "F2"});
    EXPECT_EQ(WaitForCaption(QStringLiteral("Tintwise - 1E90FF")), QStringLiteral("Tintwise - 1E90FF"));

    // Copy as hexadecimal and as decimal, through the buttons' accelerators.
    Xdo({"key", "alt+c"});
    EXPECT_EQ(Clipboard(QStringLiteral("1E90FF")), QStringLiteral("1E90FF"));
    Xdo({"key", "alt+o"});
    EXPECT_EQ(Clipboard(QStringLiteral("16748574")), QStringLiteral("16748574"));
    // With "#" down (a click on it, after grabbing so that the pointer may leave the colour).
    Xdo({"key", "ctrl+g"});
    Xdo({"mousemove", "--sync", "161", "181", "click", "1"});
    Xdo({"mousemove", "--sync", "750", "350"});
    Xdo({"key", "alt+c"});
    EXPECT_EQ(Clipboard(QStringLiteral("#1E90FF")), QStringLiteral("#1E90FF"));
}

// The middle of the solid 5 x 5 patches of one colour (a hexagon cell, not a one-pixel frame), or none.
static std::optional<QPoint> SolidPatchOf(const QImage& screen, QRect area, QRgb rgb)
{
    auto is = [&](int x, int y) {
        return screen.rect().contains(x, y) && (screen.pixel(x, y) & 0xFFFFFF) == (rgb & 0xFFFFFF);
    };
    QPoint sum;
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            bool solid = true;
            for (int dy = -2; dy <= 2 && solid; ++dy)
                for (int dx = -2; dx <= 2 && solid; ++dx)
                    solid = is(x + dx, y + dy);
            if (solid) {
                sum += QPoint(x, y);
                ++n;
            }
        }
    if (n == 0)
        return std::nullopt;
    return sum / n;
}

static QString Hex(QRgb rgb)
{
    return QStringLiteral("%1").arg(rgb & 0xFFFFFF, 6, 16, QLatin1Char('0')).toUpper();
}

TEST_F(ProgramTest, AClickOnTheHexagonOrTheRainbowSquareGivesTheChipThatColour)
{
    Write(QStringLiteral("palettes.xml"), "<Palettes></Palettes>");
    Write(QStringLiteral("Tintwise.ini"), "[Options]\r\nX=0\r\nY=0\r\nHeight=639\r\n");
    XClient x(Server.Display());
    // Mid luminance (120 of the bar's 240): the Rainbow page's bar then stands where its square is painted.
    x.Block(600, 300, 100, 100, 0x808080);
    Start();
    const QRect frame = Frame();
    ASSERT_GT(frame.width(), 200);

    // The Hex page shows at start; its pure red corner cell is the only pure red in the window while the
    // pointer rests on the black screen.
    Xdo({"mousemove", "--sync", "900", "600"});
    ASSERT_EQ(WaitForCaption(QStringLiteral("Tintwise - 000000")), QStringLiteral("Tintwise - 000000"));
    QThread::msleep(200);
    const std::optional<QPoint> red = SolidPatchOf(x.Screenshot(), frame, 0xFF0000);
    ASSERT_TRUE(red.has_value()) << "no pure red cell";
    const QPoint cell = *red;
    Xdo({"mousemove", "--sync", QString::number(cell.x()), QString::number(cell.y())});
    QThread::msleep(100);
    Xdo({"click", "1"});
    EXPECT_EQ(WaitForCaption(QStringLiteral("Tintwise - FF0000")), QStringLiteral("Tintwise - FF0000"));
    // Grabbed: the pointer leaving the cell does not change the colour.
    Xdo({"mousemove", "--sync", "900", "600"});
    QThread::msleep(300);
    EXPECT_EQ(Xdo({"getwindowname", Window}), QStringLiteral("Tintwise - FF0000"));

    // The hexagon has the focus; Ctrl+Tab shows the Rainbow page. A live chip over the grey block gives
    // the page its luminance, and Ctrl+G keeps it while the pointer goes to the square.
    Xdo({"key", "ctrl+Tab"});
    Xdo({"key", "ctrl+g"});
    Xdo({"mousemove", "--sync", "650", "350"});
    ASSERT_EQ(WaitForCaption(QStringLiteral("Tintwise - 808080")), QStringLiteral("Tintwise - 808080"));
    Xdo({"key", "ctrl+g"});
    QThread::msleep(300);
    // The square is the only strongly coloured thing in the window now (the bar shows the grey's
    // luminance); the number fields cover its top rows.
    const QImage screen = x.Screenshot();
    QRect square;
    for (int y = frame.top(); y <= frame.bottom(); ++y)
        for (int x0 = frame.left(); x0 <= frame.right(); ++x0) {
            const QColor c = QColor::fromRgb(screen.pixel(x0, y));
            const int spread =
                std::max({c.red(), c.green(), c.blue()}) - std::min({c.red(), c.green(), c.blue()});
            if (spread > 150)
                square |= QRect(x0, y, 1, 1);
        }
    ASSERT_GT(square.width(), 60) << "the Rainbow page did not show";
    ASSERT_GT(square.height(), 60);
    const QPoint click = square.topLeft() + QPoint(square.width() / 3, square.height() / 4);
    const QRgb painted = screen.pixel(click);
    ASSERT_NE(painted & 0xFFFFFF, 0x808080u);
    Xdo({"mousemove", "--sync", QString::number(click.x()), QString::number(click.y()), "click", "1"});
    const QString expected = QStringLiteral("Tintwise - ") + Hex(painted);
    EXPECT_EQ(WaitForCaption(expected), expected);
}

// The colour a caption "Tintwise - RRGGBB" names.
static QRgb CaptionColor(const QString& caption) { return QRgb(caption.mid(11).toUInt(nullptr, 16)); }

static bool Near(QRgb a, QRgb b, int most)
{
    return std::abs(qRed(a) - qRed(b)) <= most && std::abs(qGreen(a) - qGreen(b)) <= most &&
           std::abs(qBlue(a) - qBlue(b)) <= most;
}

// The area of strongly coloured pixels inside `frame`: a mixer's square while the rest of the window is grey.
static QRect StronglyColoured(const QImage& screen, QRect frame)
{
    QRect found;
    for (int y = frame.top(); y <= frame.bottom(); ++y)
        for (int x = frame.left(); x <= frame.right(); ++x) {
            const QColor c = QColor::fromRgb(screen.pixel(x, y));
            if (std::max({c.red(), c.green(), c.blue()}) - std::min({c.red(), c.green(), c.blue()}) > 150)
                found |= QRect(x, y, 1, 1);
        }
    return found;
}

TEST_F(ProgramTest, AReleaseElsewhereOnEachMixerLeavesTheChipOnItsSelection)
{
    Write(QStringLiteral("palettes.xml"), "<Palettes></Palettes>");
    Write(QStringLiteral("Tintwise.ini"), "[Options]\r\nX=0\r\nY=0\r\nHeight=639\r\n");
    XClient x(Server.Display());
    Start();
    const QRect frame = Frame();
    ASSERT_GT(frame.width(), 200);
    auto drag = [&](QPoint from, QPoint to) {
        Xdo({"mousemove", "--sync", QString::number(from.x()), QString::number(from.y())});
        QThread::msleep(100);
        Xdo({"mousedown", "1"});
        QThread::msleep(150);
        // One move to the other place and the button comes up there, as a quick drag does.
        Xdo({"mousemove", "--sync", QString::number(to.x()), QString::number(to.y())});
        Xdo({"mouseup", "1"});
    };

    // The hexagon: from the red corner cell to another full colour.
    Xdo({"mousemove", "--sync", "900", "600"});
    ASSERT_EQ(WaitForCaption(QStringLiteral("Tintwise - 000000")), QStringLiteral("Tintwise - 000000"));
    QThread::msleep(200);
    QImage screen = x.Screenshot();
    const std::optional<QPoint> red = SolidPatchOf(screen, frame, 0xFF0000);
    ASSERT_TRUE(red.has_value()) << "no pure red cell";
    std::optional<QPoint> other;
    QRgb otherColor = 0;
    for (const QRgb c : {0x00FF00u, 0x0000FFu, 0xFFFF00u, 0x00FFFFu, 0xFF00FFu})
        if (!other && (other = SolidPatchOf(screen, frame, c)))
            otherColor = c;
    ASSERT_TRUE(other.has_value()) << "no other full colour cell";
    drag(*red, *other);
    const QString hexWant = QStringLiteral("Tintwise - ") + Hex(otherColor);
    EXPECT_EQ(WaitForCaption(hexWant), hexWant);

    // The Rainbow page (the hexagon has the focus; Ctrl+Tab shows the next page). The chip's full colour
    // has the middle luminance, where the square is painted.
    Xdo({"key", "ctrl+Tab"});
    Xdo({"mousemove", "--sync", "900", "600"});
    QThread::msleep(400);
    screen = x.Screenshot();
    // Below the Color panel, whose chip and colour box now show the full colour too.
    const QRect square = StronglyColoured(screen, QRect(frame.left(), frame.top() + 205, frame.width(), 185));
    ASSERT_GT(square.width(), 60) << "the Rainbow page did not show";
    ASSERT_GT(square.height(), 60);
    // Its top left is the square's first row below the number fields; the bar lies further right.
    const QPoint a = square.topLeft() + QPoint(10, 5);
    const QPoint b = square.topLeft() + QPoint(90, 30);
    const QRgb atA = screen.pixel(a), atB = screen.pixel(b);
    ASSERT_FALSE(Near(atA, atB, 40)) << Hex(atA).toStdString() << ' ' << Hex(atB).toStdString();
    drag(a, b);
    QThread::msleep(300);
    QString now = Xdo({"getwindowname", Window});
    EXPECT_TRUE(Near(CaptionColor(now), atB, 3)) << now.toStdString() << " for " << Hex(atB).toStdString();

    // The Hue page: the same place on the page, its square of the chip's hue.
    Xdo({"key", "ctrl+Tab"});
    Xdo({"mousemove", "--sync", "900", "600"});
    QThread::msleep(400);
    screen = x.Screenshot();
    const QPoint c = square.topLeft() + QPoint(15, 10);
    const QPoint d = square.topLeft() + QPoint(100, 60);
    const QRgb atC = screen.pixel(c), atD = screen.pixel(d);
    ASSERT_FALSE(Near(atC, atD, 40)) << Hex(atC).toStdString() << ' ' << Hex(atD).toStdString();
    drag(c, d);
    QThread::msleep(300);
    now = Xdo({"getwindowname", Window});
    // The square is its plane stretched: what is painted at a point and the colour of the point may differ
    // by a step, far less than the two places differ.
    EXPECT_TRUE(Near(CaptionColor(now), atD, 6)) << now.toStdString() << " for " << Hex(atD).toStdString();
}

TEST_F(ProgramTest, AFirstStartWithTheShippedPalettesFollowsThePointerAndSavesIntoTheUsersPalette)
{
    QFile shipped(QStringLiteral(TINTWISE_SHIPPED_PALETTES));
    ASSERT_TRUE(shipped.open(QIODevice::ReadOnly));
    const QByteArray original = shipped.readAll();
    const QByteArray empty = "<Palette name=\"My colours\"></Palette>";
    ASSERT_TRUE(original.contains(empty));
    Write(QStringLiteral("palettes.xml"), original);
    XClient x(Server.Display());
    x.TwoBlocks();
    Start();
    for (const auto& [x, hex] : {std::pair{"650", "1E90FF"}, std::pair{"750", "FF8000"}}) {
        Xdo({"mousemove", "--sync", x, "350"});
        const QString want = QStringLiteral("Tintwise - ") + QLatin1String(hex);
        EXPECT_EQ(WaitForCaption(want), want);
    }
    Xdo({"key", "ctrl+g"});
    Xdo({"mousemove", "--sync", "650", "350"});
    QThread::msleep(300);
    EXPECT_EQ(Xdo({"getwindowname", Window}), QStringLiteral("Tintwise - FF8000"));

    CloseLikeAWindowManager(Program, Window);
    ASSERT_EQ(Program.state(), QProcess::NotRunning);
    // The grabbed colour went into the user's palette; every sample palette is as shipped.
    QByteArray expected = original;
    expected.replace(empty, "<Palette name=\"My colours\"><Color COLOR=\"#FF8000\"></Color></Palette>");
    EXPECT_EQ(Read(QStringLiteral("palettes.xml")), expected);
}

TEST_F(ProgramTest, AFirstStartAndAStartWithTheMagnifierCollapsedBothFollowThePointer)
{
    struct Launch {
        const char* Name;
        QByteArray Ini; // empty: no settings file at all
    };
    const Launch starts[] = {
        {"first start", QByteArray()},
        {"magnify panel collapsed", "[Options]\r\nHeight=449\r\n[Panel5]\r\nClosed=1\r\n"}};
    Write(QStringLiteral("palettes.xml"), "<Palettes></Palettes>");
    XClient x(Server.Display());
    x.TwoBlocks();
    for (const Launch& s : starts) {
        SCOPED_TRACE(s.Name);
        QFile::remove(Folder.filePath(QStringLiteral("Tintwise.ini")));
        if (!s.Ini.isEmpty())
            Write(QStringLiteral("Tintwise.ini"), s.Ini);
        Window.clear();
        Start();
        // Six hexadecimal digits from the first caption on.
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^Tintwise - [0-9A-F]{6}$"))
                        .match(Xdo({"getwindowname", Window}))
                        .hasMatch());
        for (const auto& [x, hex] : {std::pair{"650", "1E90FF"}, std::pair{"750", "FF8000"}}) {
            Xdo({"mousemove", "--sync", x, "350"});
            const QString want = QStringLiteral("Tintwise - ") + QLatin1String(hex);
            EXPECT_EQ(WaitForCaption(want), want);
        }
        Program.terminate();
        Program.waitForFinished(5000);
        if (Program.state() != QProcess::NotRunning) {
            Program.kill();
            Program.waitForFinished();
        }
    }
}

TEST_F(ProgramTest, ClosingKeepsPalettesAndSettingsOnDisk)
{
    Write(QStringLiteral("palettes.xml"),
          "<?xml version=\"1.0\"?>\r\n<!-- mine -->\r\n<Palettes>\r\n"
          "  <Palette name=\"Kept\">\r\n    <Color COLOR=\"#102030\"/>\r\n  </Palette>\r\n</Palettes>\r\n");
    Write(QStringLiteral("Tintwise.ini"),
          "[Mine]\r\nkey=\xe9t\xe9\r\n\r\n[Options]\r\nX=10\r\nY=20\r\nHeight=500\r\n");
    Start();
    Xdo({"mousemove", "--sync", "900", "600"});
    CloseLikeAWindowManager(Program, Window);
    ASSERT_EQ(Program.state(), QProcess::NotRunning);
    EXPECT_EQ(Program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(Program.exitCode(), 0);

    // The loaded palette was stored back from its grabbed chip; what stood before the root is gone.
    EXPECT_EQ(
        Read(QStringLiteral("palettes.xml")),
        QByteArray("<Palettes>\r\n  <Palette name=\"Kept\"><Color COLOR=\"#102030\"></Color></Palette>\r\n"
                   "</Palettes>\r\n"));
    const QByteArray ini = Read(QStringLiteral("Tintwise.ini"));
    EXPECT_TRUE(ini.startsWith(
        "[Mine]\r\nkey=\xe9t\xe9\r\n\r\n[Options]\r\nX=10\r\nY=20\r\nHeight=500\r\nWidth=284\r\n"))
        << ini.toStdString();
    EXPECT_TRUE(ini.contains("[Panel5]\r\nClosed=0\r\n\r\n"));
}

// The end of a session (or Ctrl+C, or a closed terminal) saves as a close does: the chip grabbed since the
// palette was chosen is in the palette, and the settings are written.
TEST_F(ProgramTest, EndingTheSessionSavesLikeAClose)
{
    XClient x(Server.Display());
    x.Block(700, 300, 100, 100, 0xFF8000);
    for (const auto& [signal, name] :
         {std::pair{SIGTERM, "SIGTERM"}, {SIGHUP, "SIGHUP"}, {SIGINT, "SIGINT"}}) {
        SCOPED_TRACE(name);
        Write(QStringLiteral("palettes.xml"), "<Palettes><Palette name=\"Mine\"></Palette></Palettes>");
        Write(QStringLiteral("Tintwise.ini"), "[Options]\r\nX=0\r\nY=0\r\nHeight=639\r\n");
        Window.clear();
        Start();
        ASSERT_NO_FATAL_FAILURE(GrabOrange());
        ASSERT_EQ(::kill(pid_t(Program.processId()), signal), 0);
        ASSERT_TRUE(Program.waitForFinished(10000));
        EXPECT_EQ(Program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(Read(QStringLiteral("palettes.xml")),
                  QByteArray("<Palettes><Palette name=\"Mine\"><Color COLOR=\"#FF8000\"></Color></Palette>"
                             "</Palettes>\r\n"));
        const QByteArray ini = Read(QStringLiteral("Tintwise.ini"));
        EXPECT_TRUE(ini.startsWith("[Options]\r\nX=0\r\nY=0\r\nHeight=639\r\nWidth=284\r\n"))
            << ini.toStdString();
        EXPECT_TRUE(ini.contains("[Panel5]\r\nClosed=0\r\n")) << ini.toStdString();
    }
}

// The end of a session when palettes.xml cannot be written: no message waits for anyone, the settings are
// saved, the palettes go into a recovery copy beside the file, and the next start names it, once.
TEST_F(ProgramTest, ASignalWithUnsavablePalettesEndsAndKeepsThemInARecoveryCopy)
{
    XClient x(Server.Display());
    x.Block(700, 300, 100, 100, 0xFF8000);
    const QByteArray palettes = "<Palettes><Palette name=\"Mine\"></Palette></Palettes>";
    Write(QStringLiteral("palettes.xml"), palettes);
    ASSERT_TRUE(QFile::setPermissions(Folder.filePath(QStringLiteral("palettes.xml")), QFile::ReadOwner));
    Write(QStringLiteral("Tintwise.ini"), "[Options]\r\nX=0\r\nY=0\r\nHeight=639\r\n");
    KeepErrors = true;
    Start();
    ASSERT_NO_FATAL_FAILURE(GrabOrange());
    ASSERT_EQ(::kill(pid_t(Program.processId()), SIGTERM), 0);
    ASSERT_TRUE(Program.waitForFinished(10000)) << "the close waits for someone";
    EXPECT_EQ(Program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(Program.exitCode(), 0);
    Errors += QString::fromLocal8Bit(Program.readAllStandardError());

    EXPECT_EQ(Read(QStringLiteral("palettes.xml")), palettes);
    const auto copies = [&] {
        return QDir(Folder.path()).entryList({QStringLiteral("palettes.recovered-*.xml")}, QDir::Files);
    };
    ASSERT_EQ(copies().size(), 1) << QDir(Folder.path()).entryList().join(u' ').toStdString();
    const QString copy = copies().first();
    EXPECT_EQ(Read(copy), QByteArray("<Palettes><Palette name=\"Mine\"><Color COLOR=\"#FF8000\"></Color>"
                                     "</Palette></Palettes>\r\n"));
    EXPECT_TRUE(Errors.contains(QStringLiteral("could not be saved"))) << Errors.toStdString();
    EXPECT_TRUE(Errors.contains(Folder.filePath(copy))) << Errors.toStdString();
    QByteArray ini = Read(QStringLiteral("Tintwise.ini"));
    EXPECT_TRUE(ini.startsWith("[Options]\r\nX=0\r\nY=0\r\nHeight=639\r\nWidth=284\r\n"))
        << ini.toStdString();
    EXPECT_TRUE(ini.contains("[Palettes]\r\nRecovered=" + copy.toLatin1() + "\r\n")) << ini.toStdString();

    // The next start says where the palettes are; nothing changed in it, so no second copy is made.
    Window.clear();
    Errors.clear();
    Start();
    QElapsedTimer t;
    t.start();
    QString message;
    while (message.isEmpty() && t.elapsed() < 10000) {
        message =
            Xdo({"search", "--all", "--pid", QString::number(Program.processId()), "--name", "^Tintwise$"});
        QThread::msleep(100);
    }
    EXPECT_FALSE(message.isEmpty()) << "the recovery copy was not named";
    ASSERT_EQ(::kill(pid_t(Program.processId()), SIGTERM), 0);
    ASSERT_TRUE(Program.waitForFinished(10000));
    ini = Read(QStringLiteral("Tintwise.ini"));
    EXPECT_FALSE(ini.contains("Recovered")) << ini.toStdString();
    EXPECT_EQ(copies(), QStringList{copy});
}

// Holds the lock that instances sharing the folder take turns at, so that a save waits.
class FolderLock {
public:
    explicit FolderLock(const QString& folder)
        : FFd(::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
    {
        Held = FFd >= 0 && ::flock(FFd, LOCK_EX) == 0;
    }
    ~FolderLock() { Release(); }
    void Release()
    {
        if (FFd >= 0)
            ::close(FFd);
        FFd = -1;
    }
    bool Held = false;

private:
    int FFd;
};

// A logout's burst of signals, sent while the close waits for the folder's lock: the first signal closes
// the window as the user would, the others change nothing, and every save is made.
TEST_F(ProgramTest, ABurstOfSignalsDuringTheCloseLosesNoSave)
{
    XClient x(Server.Display());
    x.Block(700, 300, 100, 100, 0xFF8000);
    Write(QStringLiteral("palettes.xml"), "<Palettes><Palette name=\"Mine\"></Palette></Palettes>");
    Write(QStringLiteral("Tintwise.ini"), "[Options]\r\nX=0\r\nY=0\r\nHeight=639\r\n");
    Start();
    ASSERT_NO_FATAL_FAILURE(GrabOrange());
    FolderLock lock(Folder.path());
    ASSERT_TRUE(lock.Held);
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(::kill(pid_t(Program.processId()), i % 10 == 9 ? SIGHUP : SIGTERM), 0);
    QThread::msleep(500);
    lock.Release();
    ASSERT_TRUE(Program.waitForFinished(10000));
    EXPECT_EQ(Program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(Program.exitCode(), 0);
    EXPECT_EQ(Read(QStringLiteral("palettes.xml")),
              QByteArray("<Palettes><Palette name=\"Mine\"><Color COLOR=\"#FF8000\"></Color></Palette>"
                         "</Palettes>\r\n"));
    EXPECT_TRUE(Read(QStringLiteral("Tintwise.ini")).contains("[Panel5]\r\nClosed=0\r\n"));
}

// A person pressing Ctrl+C again while the close waits (here for the folder's lock) ends the program at
// once, before the saves.
TEST_F(ProgramTest, ASecondInterruptDuringTheCloseEndsTheProgramAtOnce)
{
    const QByteArray palettes = "<Palettes><Palette name=\"Mine\"></Palette></Palettes>";
    Write(QStringLiteral("palettes.xml"), palettes);
    Write(QStringLiteral("Tintwise.ini"), "[Options]\r\nX=0\r\nY=0\r\nHeight=639\r\n");
    Start();
    Xdo({"key", "ctrl+g"});
    QThread::msleep(300);
    FolderLock lock(Folder.path());
    ASSERT_TRUE(lock.Held);
    ASSERT_EQ(::kill(pid_t(Program.processId()), SIGINT), 0);
    QThread::msleep(300);
    ASSERT_EQ(::kill(pid_t(Program.processId()), SIGINT), 0);
    ASSERT_TRUE(Program.waitForFinished(10000));
    EXPECT_EQ(Program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(Program.exitCode(), 128 + SIGINT);
    EXPECT_EQ(Read(QStringLiteral("palettes.xml")), palettes);
}

// Two instances on one folder, each adding palettes in turn through the New button's dialog: after both
// close, the file holds every palette of both.
TEST_F(ProgramTest, TwoInstancesOnOneFolderKeepEachOthersPalettes)
{
    Write(QStringLiteral("palettes.xml"), "<Palettes><Palette name=\"Shared\"></Palette></Palettes>");
    Write(QStringLiteral("Tintwise.ini"), "[Options]\r\nX=0\r\nY=0\r\nHeight=639\r\n");
    Start();
    const QString first = Window;
    QProcess second;
    second.setProcessEnvironment(Program.processEnvironment());
    second.setProcessChannelMode(QProcess::ForwardedChannels);
    second.start(Folder.filePath(QStringLiteral("Tintwise")), {});
    ASSERT_TRUE(second.waitForStarted());
    QString other;
    QElapsedTimer shown;
    shown.start();
    while (other.isEmpty() && shown.elapsed() < 20000) {
        other =
            Xdo({"search", "--all", "--pid", QString::number(second.processId()), "--name", "^Tintwise - "})
                .section(u'\n', 0, 0);
        if (other.isEmpty())
            QThread::msleep(100);
    }
    ASSERT_FALSE(other.isEmpty()) << "the second window did not appear";

    const auto addPalette = [&](const QString& window, const QString& name) {
        Xdo({"windowfocus", "--sync", window});
        Xdo({"key", "alt+n"});
        // The name dialog takes the keyboard when it shows.
        QElapsedTimer t;
        t.start();
        while (Xdo({"getwindowfocus"}) == window && t.elapsed() < 10000)
            QThread::msleep(50);
        ASSERT_NE(Xdo({"getwindowfocus"}), window) << "no dialog for " << name.toStdString();
        Xdo({"type", name});
        Xdo({"key", "Return"});
        t.restart();
        while (!Read(QStringLiteral("palettes.xml")).contains(name.toUtf8()) && t.elapsed() < 10000)
            QThread::msleep(50);
        ASSERT_TRUE(Read(QStringLiteral("palettes.xml")).contains(name.toUtf8())) << name.toStdString();
    };
    addPalette(first, QStringLiteral("FromFirstA"));
    addPalette(other, QStringLiteral("FromSecondA"));
    addPalette(first, QStringLiteral("FromFirstB"));
    addPalette(other, QStringLiteral("FromSecondB"));

    for (const auto& [process, window] : {std::pair{&Program, first}, std::pair{&second, other}}) {
        CloseLikeAWindowManager(*process, window);
        EXPECT_EQ(process->state(), QProcess::NotRunning);
    }
    if (second.state() != QProcess::NotRunning) {
        second.kill();
        second.waitForFinished();
    }
    const QByteArray file = Read(QStringLiteral("palettes.xml"));
    for (const char* name : {"Shared", "FromFirstA", "FromSecondA", "FromFirstB", "FromSecondB"})
        EXPECT_TRUE(file.contains(QByteArray("<Palette name=\"") + name + "\">"))
            << name << " in " << file.toStdString();
    EXPECT_FALSE(file.contains("changed elsewhere")) << file.toStdString();
}

// A damaged Tintwise.ini: no height to show the window in, and a position that X11's 16-bit coordinates
// would wrap round to far off the screen.
TEST_F(ProgramTest, ABadSettingsFileStillOpensAVisibleWindow)
{
    Write(QStringLiteral("palettes.xml"), "<Palettes></Palettes>");
    Write(QStringLiteral("Tintwise.ini"), "[Options]\r\nX=-100000\r\nHeight=28\r\n");
    Start();
    EXPECT_TRUE(
        Tool(QStringLiteral("xwininfo"), {"-id", Window}).contains(QStringLiteral("Map State: IsViewable")));
    const QString geometry = Xdo({"getwindowgeometry", Window});
    EXPECT_TRUE(geometry.contains(QStringLiteral("Position: 0,150"))) << geometry.toStdString();
    // The least height: every caption and the status bar (the Contrast panel collapsed, as at a first start).
    EXPECT_TRUE(geometry.contains(QStringLiteral("Geometry: 276x432"))) << geometry.toStdString();

    CloseLikeAWindowManager(Program, Window);
    ASSERT_EQ(Program.state(), QProcess::NotRunning);
    // Saved as corrected.
    const QByteArray ini = Read(QStringLiteral("Tintwise.ini"));
    EXPECT_TRUE(ini.startsWith("[Options]\r\nX=0\r\nHeight=460\r\nY=150\r\nWidth=284\r\n"))
        << ini.toStdString();
}

// Pick mode over a known pattern: the readout follows the still image, not the screen as it changes
// after the pick started; the main window stays above the image; a click picks the exact pixel; Escape
// puts back a grabbed chip and the caption.
TEST_F(ProgramTest, APickReadsTheStillImageAndAClickPicksTheExactPixel)
{
    Write(QStringLiteral("palettes.xml"), "<Palettes></Palettes>");
    Write(QStringLiteral("Tintwise.ini"), "[Options]\r\nX=0\r\nY=0\r\nHeight=639\r\n");
    XClient x(Server.Display());
    x.TwoBlocks();
    Start();
    auto overlayShown = [&] {
        QElapsedTimer t;
        t.start();
        QString found;
        while (found.isEmpty() && t.elapsed() < 10000) {
            found = Xdo({"search", "--onlyvisible", "--name", "^Tintwise pick$"});
            QThread::msleep(50);
        }
        return !found.isEmpty();
    };
    // Gone, and the keyboard back with the main window (the program asks for it on a connection of its
    // own, so a key sent at once could still reach the overlay).
    auto overlayGone = [&] {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 5000) {
            if (Xdo({"search", "--onlyvisible", "--name", "^Tintwise pick$"}).isEmpty() &&
                Xdo({"getwindowfocus"}) == Window)
                return true;
            QThread::msleep(50);
        }
        return false;
    };

    Xdo({"mousemove", "--sync", "650", "350"});
    ASSERT_EQ(WaitForCaption(QStringLiteral("Tintwise - 1E90FF")), QStringLiteral("Tintwise - 1E90FF"));
    Xdo({"key", "ctrl+g"});
    Xdo({"key", "ctrl+p"});
    ASSERT_TRUE(overlayShown()) << "no pick overlay";
    Xdo({"mousemove", "--sync", "750", "350"});
    EXPECT_EQ(WaitForCaption(QStringLiteral("Tintwise - FF8000")), QStringLiteral("Tintwise - FF8000"));
    // The main window is above the image: its colour box shows the preview, which the image cannot.
    const QRect frame = Frame();
    QThread::msleep(200);
    EXPECT_TRUE(SolidPatchOf(x.Screenshot(), frame, 0xFF8000).has_value());
    Xdo({"key", "Escape"});
    EXPECT_EQ(WaitForCaption(QStringLiteral("Tintwise - 1E90FF")), QStringLiteral("Tintwise - 1E90FF"));
    EXPECT_TRUE(overlayGone());

    // Chip 2 follows the live screen again (from the next move); a new pick, and then the screen changes
    // underneath.
    Xdo({"key", "F2"});
    Xdo({"mousemove", "--sync", "751", "350"});
    ASSERT_EQ(WaitForCaption(QStringLiteral("Tintwise - FF8000")), QStringLiteral("Tintwise - FF8000"));
    Xdo({"key", "ctrl+p"});
    ASSERT_TRUE(overlayShown()) << "no pick overlay";
    x.Block(600, 300, 200, 100, 0x00FF00);
    Xdo({"mousemove", "--sync", "699", "350"});
    EXPECT_EQ(WaitForCaption(QStringLiteral("Tintwise - 1E90FF")), QStringLiteral("Tintwise - 1E90FF"));
    Xdo({"mousemove", "--sync", "700", "350"});
    EXPECT_EQ(WaitForCaption(QStringLiteral("Tintwise - FF8000")), QStringLiteral("Tintwise - FF8000"));
    Xdo({"click", "1"});
    EXPECT_TRUE(overlayGone());
    // Picked and grabbed: the live green under the pointer does not reach the chip.
    Xdo({"mousemove", "--sync", "650", "340"});
    QThread::msleep(300);
    EXPECT_EQ(Xdo({"getwindowname", Window}), QStringLiteral("Tintwise - FF8000"));
    // Chip 3 is live: it reads the changed screen.
    Xdo({"key", "F3"});
    Xdo({"mousemove", "--sync", "651", "340"});
    EXPECT_EQ(WaitForCaption(QStringLiteral("Tintwise - 00FF00")), QStringLiteral("Tintwise - 00FF00"));
}

// A session the program takes for Wayland: it reads nothing live, says so, and never shows black.
TEST_F(ProgramTest, WithoutLiveSamplingTheCaptionIsNeverAFailedCapture)
{
    Write(QStringLiteral("palettes.xml"), "<Palettes></Palettes>");
    Write(QStringLiteral("Tintwise.ini"), "[Options]\r\nX=0\r\nY=0\r\nHeight=639\r\n");
    ExtraEnv.insert(QStringLiteral("XDG_SESSION_TYPE"), QStringLiteral("wayland"));
    XClient x(Server.Display());
    x.Block(600, 300, 100, 100, 0x1E90FF);
    Start();
    for (const char* at : {"650", "900"}) {
        Xdo({"mousemove", "--sync", at, "350"});
        QThread::msleep(200);
        EXPECT_EQ(Xdo({"getwindowname", Window}), QStringLiteral("Tintwise - FFFFFF"));
    }
    // Nor is the pointer moved by the arrows.
    Xdo({"key", "Right"});
    QThread::msleep(100);
    EXPECT_TRUE(Xdo({"getmouselocation"}).startsWith(QStringLiteral("x:900 y:350")));
}

} // namespace twtest

namespace twtest {

TEST(ProgramWithoutDisplay, SaysSoPlainlyAndExitsNonZero)
{
    QTemporaryDir folder;
    const QString binary = qEnvironmentVariable("TINTWISE_BINARY_DIR") + QStringLiteral("/Tintwise");
    for (const QString& display : {QStringLiteral(":987"), QString()}) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), display);
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(folder.path());
        p.start(binary, {});
        ASSERT_TRUE(p.waitForFinished(20000));
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit) << display.toStdString();
        EXPECT_EQ(p.exitCode(), 1);
        const QString err = QString::fromLocal8Bit(p.readAllStandardError());
        EXPECT_TRUE(err.contains(QStringLiteral("X display"))) << err.toStdString();
    }
}

} // namespace twtest

namespace twtest {

// The command line is read before any display is needed.
TEST(ProgramCommandLine, HelpVersionAndRefusals)
{
    struct Case {
        QStringList args;
        int status;
        const char* says;
    };
    const Case cases[] = {
        {{"--help"}, 0, "--version"},
        {{"-h"}, 0, "Shows this help"},
        {{"--version"}, 0, "Tintwise "},
        {{"--bogus"}, 2, "Unknown option 'bogus'"},
        {{"stray"}, 2, "Unexpected argument 'stray'"},
        {{"--version", "stray"}, 2, "Unexpected argument 'stray'"},
    };
    const QString binary = qEnvironmentVariable("TINTWISE_BINARY_DIR") + QStringLiteral("/Tintwise");
    for (const Case& c : cases) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), QString());
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(binary, c.args);
        ASSERT_TRUE(p.waitForFinished(20000));
        const QString out = QString::fromLocal8Bit(p.readAll());
        EXPECT_EQ(p.exitCode(), c.status) << c.args.join(u' ').toStdString();
        EXPECT_TRUE(out.contains(QLatin1String(c.says))) << out.toStdString();
        EXPECT_FALSE(out.contains(QStringLiteral("X display"))) << out.toStdString();
    }
}

TEST_F(ProgramTest, AtRestADeviceMotionWakesTheLoopAndAWarpIsFoundByTheSlowPoll)
{
    Write(QStringLiteral("palettes.xml"), "<Palettes></Palettes>");
    Write(QStringLiteral("Tintwise.ini"), "[Options]\r\nX=0\r\nY=0\r\nHeight=639\r\n");
    XClient x(Server.Display());
    x.TwoBlocks();
    ExtraEnv.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("tintwise.sampling.debug=true"));
    KeepErrors = true;
    Start();
    const QString resting = QStringLiteral("resting"), motion = QStringLiteral("woken by device motion"),
                  poll = QStringLiteral("woken by the slow poll");
    Xdo({"mousemove", "--sync", "650", "350"});
    ASSERT_EQ(WaitForCaption(QStringLiteral("Tintwise - 1E90FF")), QStringLiteral("Tintwise - 1E90FF"));
    ASSERT_EQ(WaitForErrors(resting, 1), 1);
    // A device motion (XTest, as a mouse gives) wakes the loop through its raw event.
    Xdo({"mousemove_relative", "--sync", "100", "0"});
    EXPECT_EQ(WaitForCaption(QStringLiteral("Tintwise - FF8000")), QStringLiteral("Tintwise - FF8000"));
    EXPECT_EQ(WaitForErrors(motion, 1), 1);
    EXPECT_EQ(Errors.count(poll), 0);
    // A warp makes no device motion: the slow poll finds it.
    ASSERT_EQ(WaitForErrors(resting, 2), 2);
    Xdo({"mousemove", "--sync", "650", "350"});
    EXPECT_EQ(WaitForCaption(QStringLiteral("Tintwise - 1E90FF")), QStringLiteral("Tintwise - 1E90FF"));
    EXPECT_EQ(WaitForErrors(poll, 1), 1);
    EXPECT_EQ(Errors.count(motion), 1);
}

// The Contrast panel opened, a chip's colour taken as the background with Ctrl+B, and the pointer over
// two known colours: the line the panel copies holds the ratio as WCAG defines it (worked out here) and
// the Lc that APCA's reference package gives (its table, computed outside the program).
TEST_F(ProgramTest, TheContrastPanelShowsRatioAndLcOfThePointersColourOnAChipsColour)
{
    Write(QStringLiteral("palettes.xml"),
          "<Palettes><Palette name=\"Paper\"><Color COLOR=\"#FFFFE0\"></Color></Palette></Palettes>");
    Write(QStringLiteral("Tintwise.ini"),
          "[Options]\r\nX=0\r\nY=0\r\nHeight=650\r\n[Panel6]\r\nClosed=0\r\n");
    XClient x(Server.Display());
    x.TwoBlocks();
    Start();
    // Chip 1 holds the palette's colour: it becomes the background; chip 2 follows the pointer.
    Xdo({"key", "F1"});
    ASSERT_EQ(WaitForCaption(QStringLiteral("Tintwise - FFFFE0")), QStringLiteral("Tintwise - FFFFE0"));
    Xdo({"key", "ctrl+b"});
    Xdo({"key", "F2"});

    auto linear = [](int v) {
        const double c = v / 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    auto luminance = [&](QRgb c) {
        return 0.2126 * linear(qRed(c)) + 0.7152 * linear(qGreen(c)) + 0.0722 * linear(qBlue(c));
    };
    std::map<QString, double> apca;
    QFile table(QStringLiteral(TINTWISE_APCA_TABLE));
    ASSERT_TRUE(table.open(QIODevice::ReadOnly));
    for (const QByteArray& line : table.readAll().split('\n')) {
        const QList<QByteArray> f = line.split('\t');
        if (f.size() == 3)
            apca[QString::fromLatin1(f[0] + " on " + f[1])] = f[2].toDouble();
    }
    const QRgb paper = 0xFFFFE0;
    for (const auto& [px, rgb] : {std::pair{"650", QRgb(0x1E90FF)}, std::pair{"750", QRgb(0xFF8000)}}) {
        const QString hex = QStringLiteral("%1").arg(rgb, 6, 16, QLatin1Char('0')).toUpper();
        SCOPED_TRACE(hex.toStdString());
        Xdo({"mousemove", "--sync", px, "350"});
        ASSERT_EQ(WaitForCaption(QStringLiteral("Tintwise - ") + hex), QStringLiteral("Tintwise - ") + hex);
        const double ratio = (luminance(paper) + 0.05) / (luminance(rgb) + 0.05);
        const int hundredths = int(std::floor(ratio * 100));
        const QString ratioText =
            QStringLiteral("%1.%2:1").arg(hundredths / 100).arg(hundredths % 100, 2, 10, QLatin1Char('0'));
        ASSERT_TRUE(apca.count(hex + QStringLiteral(" on FFFFE0")));
        const QString lc = QString::number(apca.at(hex + QStringLiteral(" on FFFFE0")), 'f', 1);
        Xdo({"key", "alt+y"});
        const QString start = QStringLiteral("#") + hex + QStringLiteral(" on #FFFFE0");
        QString line;
        QElapsedTimer t;
        t.start();
        do {
            line = Tool(QStringLiteral("xclip"), {"-o", "-selection", "clipboard"});
            if (!line.startsWith(start))
                QThread::msleep(50);
        } while (!line.startsWith(start) && t.elapsed() < 5000);
        const QRegularExpressionMatch m =
            QRegularExpression(QStringLiteral("^#(\\w{6}) on #FFFFE0: (\\S+), .*; APCA Lc (\\S+)$"))
                .match(line);
        ASSERT_TRUE(m.hasMatch()) << line.toStdString();
        EXPECT_EQ(m.captured(1), hex);
        EXPECT_EQ(m.captured(2), ratioText) << ratio;
        EXPECT_EQ(m.captured(3), lc);
    }
    // The sample text stands on the background: the panel's preview, under the four upper panels.
    const QRect frame = Frame();
    const QRect preview(frame.x() + 1 + 8, frame.y() + 1 + 41 + 97 + 58 + 195 + 14, 118, 72);
    EXPECT_TRUE(SolidPatchOf(x.Screenshot(), preview, paper).has_value());
}

} // namespace twtest
