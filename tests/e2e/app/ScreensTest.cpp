// The real program on scaled and on several-monitor X servers: the window at the desktop's scale, the
// magnifier and the readout in device pixels, and a pick overlay on every monitor whether the server
// reports its monitors through RandR or as Xinerama heads.
#include "support/Watch.h"
#include "support/Xvfb.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <ostream>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>
#include <xcb/xcb.h>

// Failures show captions as text.
inline void PrintTo(const QString& s, std::ostream* os) { *os << s.toStdString(); }

namespace twtest {

namespace {

// A connection of the test's own, for patterns on the screen and screenshots.
class Desk {
public:
    explicit Desk(const QString& display) : FConnection(xcb_connect(display.toLatin1().constData(), nullptr))
    {
        FScreen = xcb_setup_roots_iterator(xcb_get_setup(FConnection)).data;
    }
    ~Desk() { xcb_disconnect(FConnection); }
    Desk(const Desk&) = delete;
    Desk& operator=(const Desk&) = delete;

    QSize Size() const { return {FScreen->width_in_pixels, FScreen->height_in_pixels}; }

    // An override-redirect window at `where` that shows `picture` (kept by the server as its background).
    void Show(const QRect& where, const QImage& picture)
    {
        const QImage image = picture.convertToFormat(QImage::Format_RGB32);
        const xcb_pixmap_t pixmap = xcb_generate_id(FConnection);
        xcb_create_pixmap(FConnection, FScreen->root_depth, pixmap, FScreen->root,
                          std::uint16_t(image.width()), std::uint16_t(image.height()));
        const xcb_gcontext_t gc = xcb_generate_id(FConnection);
        xcb_create_gc(FConnection, gc, pixmap, 0, nullptr);
        // In strips: a request without BIG-REQUESTS holds at most 256 kB.
        const int rows = std::max(1, 60000 / std::max(1, image.width()));
        for (int y = 0; y < image.height(); y += rows) {
            const int h = std::min(rows, image.height() - y);
            xcb_put_image(FConnection, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap, gc, std::uint16_t(image.width()),
                          std::uint16_t(h), 0, std::int16_t(y), 0, FScreen->root_depth,
                          std::uint32_t(image.bytesPerLine() * h), image.constScanLine(y));
        }
        const xcb_window_t win = xcb_generate_id(FConnection);
        const std::uint32_t values[] = {pixmap, 1};
        xcb_create_window(FConnection, XCB_COPY_FROM_PARENT, win, FScreen->root, std::int16_t(where.x()),
                          std::int16_t(where.y()), std::uint16_t(where.width()),
                          std::uint16_t(where.height()), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                          FScreen->root_visual, XCB_CW_BACK_PIXMAP | XCB_CW_OVERRIDE_REDIRECT, values);
        xcb_map_window(FConnection, win);
        xcb_free_gc(FConnection, gc);
        xcb_free_pixmap(FConnection, pixmap);
        std::free(xcb_get_input_focus_reply(FConnection, xcb_get_input_focus(FConnection), nullptr));
    }

    QImage Screenshot()
    {
        auto* r =
            xcb_get_image_reply(FConnection,
                                xcb_get_image(FConnection, XCB_IMAGE_FORMAT_Z_PIXMAP, FScreen->root, 0, 0,
                                              FScreen->width_in_pixels, FScreen->height_in_pixels, ~0u),
                                nullptr);
        if (!r)
            return {};
        QImage copy = QImage(xcb_get_image_data(r), FScreen->width_in_pixels, FScreen->height_in_pixels,
                             QImage::Format_RGB32)
                          .copy();
        std::free(r);
        return copy;
    }

private:
    xcb_connection_t* FConnection;
    xcb_screen_t* FScreen;
};

// A two by two tile, repeated: (even, even) red, (odd, even) green, (even, odd) blue, (odd, odd) white, so
// that a colour tells the parity of both coordinates of the pixel it came from.
QImage ParityTiles(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    const QRgb tile[2][2] = {{0xFFFF0000, 0xFF00FF00}, {0xFF0000FF, 0xFFFFFFFF}};
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, tile[y % 2][x % 2]);
    return image;
}

// Every pixel's colour is its own position: x in the upper twelve bits, y in the lower twelve.
QRgb PositionColor(int x, int y) { return 0xFF000000u | QRgb(x) << 12 | QRgb(y); }
QImage PositionImage(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, PositionColor(x, y));
    return image;
}

QString Caption(QRgb rgb)
{
    return QStringLiteral("Tintwise - ") +
           QStringLiteral("%1").arg(rgb & 0xFFFFFF, 6, 16, QChar(u'0')).toUpper();
}

// The program on a display, in a folder of its own, with its settings and environment.
class Program {
public:
    Program(const QString& display, const QByteArray& ini, const QProcessEnvironment& extra = {})
        : FDisplay(display)
    {
        const QString binary = qEnvironmentVariable("TINTWISE_BINARY_DIR") + QStringLiteral("/Tintwise");
        EXPECT_TRUE(QFile::copy(binary, FFolder.filePath(QStringLiteral("Tintwise"))));
        QFile palettes(FFolder.filePath(QStringLiteral("palettes.xml")));
        EXPECT_TRUE(palettes.open(QIODevice::WriteOnly) && palettes.write("<Palettes></Palettes>") > 0);
        palettes.close();
        QFile settings(FFolder.filePath(QStringLiteral("Tintwise.ini")));
        EXPECT_TRUE(settings.open(QIODevice::WriteOnly) && settings.write(ini) > 0);
        settings.close();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), display);
        env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
        for (const char* name :
             {"QT_QPA_PLATFORM", "WAYLAND_DISPLAY", "XDG_SESSION_TYPE", "QT_SCALE_FACTOR",
              "QT_SCREEN_SCALE_FACTORS", "QT_ENABLE_HIGHDPI_SCALING", "QT_USE_PHYSICAL_DPI"})
            env.remove(QString::fromLatin1(name));
        env.insert(extra);
        FProcess.setProcessEnvironment(env);
        FProcess.setProcessChannelMode(QProcess::ForwardedChannels);
        FProcess.start(FFolder.filePath(QStringLiteral("Tintwise")), {});
        EXPECT_TRUE(FProcess.waitForStarted());
        QElapsedTimer t;
        t.start();
        while (Window.isEmpty() && t.elapsed() < 20000) {
            Window = Xdo({"search", "--name", "^Tintwise - "}).section(u'\n', 0, 0);
            QThread::msleep(100);
        }
        if (!Window.isEmpty())
            Xdo({"windowfocus", "--sync", Window});
    }
    ~Program()
    {
        FProcess.kill();
        FProcess.waitForFinished();
    }

    QString Xdo(const QStringList& args)
    {
        return RunWithDisplay(FDisplay, QStringLiteral("xdotool"), args).trimmed();
    }
    QString WaitForCaption(const QString& caption, int ms = 5000)
    {
        return ReadUntil(caption, ms, 30, [&] { return Xdo({"getwindowname", Window}); });
    }
    QRect Frame() { return ShellGeometry(Xdo({"getwindowgeometry", "--shell", Window})); }
    void MoveTo(QPoint p) { Xdo({"mousemove", "--sync", QString::number(p.x()), QString::number(p.y())}); }
    // Where the server has the pointer.
    QPoint Pointer()
    {
        const QRegularExpressionMatch m =
            QRegularExpression(QStringLiteral("^x:(\\d+) y:(\\d+)")).match(Xdo({"getmouselocation"}));
        return {m.captured(1).toInt(), m.captured(2).toInt()};
    }
    // Moves the pointer towards `p` and says where it came to rest: a server may hold it back.
    QPoint MoveToward(QPoint p)
    {
        Xdo({"mousemove", QString::number(p.x()), QString::number(p.y())});
        return ReadUntil(p, 1000, 30, [&] { return Pointer(); });
    }
    // The pick overlays shown now, by their geometry.
    std::vector<QRect> Overlays()
    {
        std::vector<QRect> found;
        for (const QString& w :
             Xdo({"search", "--onlyvisible", "--name", "^Tintwise pick$"}).split(u'\n', Qt::SkipEmptyParts))
            found.push_back(ShellGeometry(Xdo({"getwindowgeometry", "--shell", w})));
        std::sort(found.begin(), found.end(), [](const QRect& a, const QRect& b) { return a.x() < b.x(); });
        return found;
    }
    std::vector<QRect> WaitForOverlays(std::size_t count)
    {
        std::vector<QRect> found;
        QElapsedTimer t;
        t.start();
        while ((found = Overlays()).size() != count && t.elapsed() < 10000)
            QThread::msleep(50);
        return found;
    }

    QString Window;

private:
    QString FDisplay;
    QTemporaryDir FFolder;
    QProcess FProcess;
};

// The most common length of the runs of one colour along the rows of `image` that alternate between
// two colours at least six times: the size of a magnified cell.
int CellSide(const QImage& image)
{
    std::map<int, int> lengths;
    for (int y = 0; y < image.height(); ++y) {
        std::vector<std::pair<QRgb, int>> runs;
        for (int x = 0; x < image.width(); ++x) {
            const QRgb c = image.pixel(x, y);
            if (runs.empty() || runs.back().first != c)
                runs.push_back({c, 0});
            ++runs.back().second;
        }
        // Inside runs only: the first and last are cut by the edges.
        for (std::size_t i = 2; i + 1 < runs.size(); ++i)
            if (runs[i].first == runs[i - 2].first && runs[i].first != runs[i - 1].first)
                ++lengths[runs[i].second];
    }
    int best = 0, count = 0;
    for (const auto& [length, n] : lengths)
        if (n > count) {
            best = length;
            count = n;
        }
    return best;
}

// The bounding box of strongly coloured pixels in `area`: the hexagon's comb while the pointer is on black
// (the swatches and glyphs elsewhere in the window are far less saturated).
QRect Comb(const QImage& screen, const QRect& area)
{
    QRect found;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = QColor::fromRgb(screen.pixel(x, y));
            if (std::max({c.red(), c.green(), c.blue()}) - std::min({c.red(), c.green(), c.blue()}) > 200)
                found |= QRect(x, y, 1, 1);
        }
    return found;
}

// What the window shows at a scale, read with the pointer on the black screen and on the tiles.
struct Look {
    QRect Frame;
    QImage Window;    // the window's pixels, the pointer on black
    QImage Comb;      // the hexagon's comb in it
    int CellSide = 0; // of the magnifier, over the tiles
};

constexpr QRect kTiles(1200, 200, 400, 400);

Look LookAt(Program& program, Desk& desk)
{
    Look look;
    look.Frame = program.Frame();
    program.MoveTo({1900, 1300});
    EXPECT_EQ(program.WaitForCaption(QStringLiteral("Tintwise - 000000")),
              QStringLiteral("Tintwise - 000000"));
    QThread::msleep(300);
    QImage screen = desk.Screenshot();
    look.Window = screen.copy(look.Frame);
    look.Comb = screen.copy(Comb(screen, look.Frame));
    // The magnifier takes the lower part of the window.
    program.MoveTo({1401, 401});
    EXPECT_EQ(program.WaitForCaption(QStringLiteral("Tintwise - FFFFFF")),
              QStringLiteral("Tintwise - FFFFFF"));
    QThread::msleep(300);
    screen = desk.Screenshot();
    const QRect frame = look.Frame;
    look.CellSide = CellSide(screen.copy(frame.adjusted(0, frame.height() * 3 / 4, 0, 0)));
    return look;
}

} // namespace

// At a doubled scale, from the environment or from the X resources: the window is twice the size in
// device pixels and drawn finer, not enlarged; the magnifier still enlarges screen pixels, and the
// readout names the pixel under the pointer wherever it stands.
TEST(ScaledScreen, TheWindowDoublesWhileTheMagnifierAndReadoutCountDevicePixels)
{
    const QByteArray ini = "[Options]\r\nX=0\r\nY=0\r\nHeight=639\r\n";
    Look plain;
    {
        XvfbServer server(2000, 1400);
        ASSERT_FALSE(server.Display().isEmpty());
        Desk desk(server.Display());
        desk.Show(kTiles, ParityTiles(kTiles.size()));
        Program program(server.Display(), ini);
        ASSERT_FALSE(program.Window.isEmpty());
        plain = LookAt(program, desk);
    }
    ASSERT_EQ(plain.CellSide, 6); // the magnification the window starts with
    ASSERT_GT(plain.Comb.width(), 100);

    struct Case {
        const char* name;
        QByteArray scaleFactor; // QT_SCALE_FACTOR, or none
        QByteArray resources;   // given to xrdb, or none
    };
    for (const Case& c : {Case{"QT_SCALE_FACTOR=2", "2", {}}, Case{"Xft.dpi: 192", {}, "Xft.dpi: 192\n"}}) {
        SCOPED_TRACE(c.name);
        XvfbServer server(2000, 1400);
        ASSERT_FALSE(server.Display().isEmpty());
        if (!c.resources.isEmpty()) {
            QTemporaryDir dir;
            QFile file(dir.filePath(QStringLiteral("resources")));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(c.resources) > 0);
            file.close();
            int status = -1;
            RunWithDisplay(server.Display(), QStringLiteral("xrdb"), {"-merge", file.fileName()}, &status);
            ASSERT_EQ(status, 0);
        }
        Desk desk(server.Display());
        desk.Show(kTiles, ParityTiles(kTiles.size()));
        QProcessEnvironment env;
        if (!c.scaleFactor.isEmpty())
            env.insert(QStringLiteral("QT_SCALE_FACTOR"), QString::fromLatin1(c.scaleFactor));
        Program program(server.Display(), ini, env);
        ASSERT_FALSE(program.Window.isEmpty());
        const Look scaled = LookAt(program, desk);

        EXPECT_EQ(scaled.Frame.size(), plain.Frame.size() * 2);
        // A screen pixel is still six device pixels a side, not twelve.
        EXPECT_EQ(scaled.CellSide, plain.CellSide);
        // The readout names the device pixel under the pointer, odd coordinates included.
        const struct {
            QPoint at;
            const char* caption;
        } pixels[] = {{{1400, 400}, "Tintwise - FF0000"},
                      {{1401, 400}, "Tintwise - 00FF00"},
                      {{1400, 401}, "Tintwise - 0000FF"},
                      {{1401, 401}, "Tintwise - FFFFFF"}};
        for (const auto& p : pixels) {
            program.MoveTo(p.at);
            EXPECT_EQ(program.WaitForCaption(QString::fromLatin1(p.caption)), QString::fromLatin1(p.caption))
                << p.at.x() << "," << p.at.y();
        }

        // Drawn anew at the finer scale: the window is not the plain one doubled pixel for pixel, nor is
        // the comb, whose cell edges follow the finer pixels.
        ASSERT_EQ(scaled.Window.size(), plain.Window.size() * 2);
        const QImage doubled = plain.Window.scaled(plain.Window.size() * 2);
        EXPECT_NE(scaled.Window, doubled);
        ASSERT_LE(std::abs(scaled.Comb.width() - 2 * plain.Comb.width()), 2);
        ASSERT_LE(std::abs(scaled.Comb.height() - 2 * plain.Comb.height()), 2);
        const QImage combDoubled = plain.Comb.scaled(scaled.Comb.size());
        int differ = 0;
        for (int y = 0; y < scaled.Comb.height(); ++y)
            for (int x = 0; x < scaled.Comb.width(); ++x)
                differ += scaled.Comb.pixel(x, y) != combDoubled.pixel(x, y);
        EXPECT_GT(differ, scaled.Comb.width() * scaled.Comb.height() / 100);
        // Nor blurred: a picture enlarged smoothly would show colours between the cells' own.
        QSet<QRgb> colours;
        for (int y = 0; y < plain.Window.height(); ++y)
            for (int x = 0; x < plain.Window.width(); ++x)
                colours.insert(plain.Window.pixel(x, y));
        int foreign = 0;
        for (int y = 0; y < scaled.Comb.height(); ++y)
            for (int x = 0; x < scaled.Comb.width(); ++x)
                foreign += !colours.contains(scaled.Comb.pixel(x, y));
        EXPECT_EQ(foreign, 0);
    }
}

namespace {

// Picks on two monitors side by side: LEFT 1280 x 800 at 0,0 and RIGHT 1024 x 768 at 1280,0, on a server
// whose every pixel shows its own position. An overlay covers each; the readout and a click name the
// exact pixel under the pointer at both monitors' edges and either side of the seam, whichever monitor
// the pick started on; the live readout follows the pointer on both. `held`: the monitor from which a
// pick start leaves the server holding the pointer back (the nested Xinerama server keeps it inside
// the right head's width on the left head while the program runs); the readout must then name the
// pixel the pointer did reach.
enum class Held { Nowhere, FromRight };
void PicksOnTwoMonitors(const QString& display, Held held)
{
    Desk desk(display);
    ASSERT_EQ(desk.Size(), QSize(2304, 800));
    desk.Show(QRect(QPoint(0, 0), desk.Size()), PositionImage(desk.Size()));
    // The window stays clear of every point picked.
    Program program(display, "[Options]\r\nX=500\r\nY=100\r\nHeight=639\r\n");
    ASSERT_FALSE(program.Window.isEmpty());
    const std::vector<QPoint> points{{0, 799},    {1278, 5}, {1279, 5},   {1279, 799}, {1280, 5},
                                     {1281, 767}, {2303, 0}, {2303, 767}, {0, 0}};
    for (const QPoint p : {QPoint(100, 750), QPoint(1279, 400), QPoint(1280, 400), QPoint(2000, 700)}) {
        const QPoint at = program.MoveToward(p);
        const QString expected = Caption(PositionColor(at.x(), at.y()));
        EXPECT_EQ(program.WaitForCaption(expected), expected) << "live at " << at.x() << "," << at.y();
    }
    // Each pick goes to a chip of its own, made current first (F1, F2).
    int chip = 1;
    for (const QPoint start : {QPoint(300, 700), QPoint(1800, 600)}) {
        SCOPED_TRACE(QStringLiteral("Ctrl+P at %1,%2").arg(start.x()).arg(start.y()).toStdString());
        const bool reachable = held == Held::Nowhere || start.x() < 1280;
        program.MoveTo(start);
        program.Xdo({"key", QStringLiteral("F%1").arg(chip++)});
        program.Xdo({"key", "ctrl+p"});
        const std::vector<QRect> overlays = program.WaitForOverlays(2);
        ASSERT_EQ(overlays.size(), 2u);
        EXPECT_EQ(overlays[0], QRect(0, 0, 1280, 800));
        EXPECT_EQ(overlays[1], QRect(1280, 0, 1024, 768));
        for (const QPoint p : points) {
            const QPoint at = program.MoveToward(p);
            if (reachable) {
                EXPECT_EQ(at, p);
            }
            const QString expected = Caption(PositionColor(at.x(), at.y()));
            EXPECT_EQ(program.WaitForCaption(expected), expected) << "at " << at.x() << "," << at.y();
        }
        const QPoint last = program.MoveToward(start.x() < 1280 ? QPoint(1280, 5) : QPoint(1279, 5));
        program.Xdo({"click", "1"});
        EXPECT_EQ(program.WaitForOverlays(0).size(), 0u);
        // Picked into the chip, which keeps it while the pointer moves on.
        program.MoveTo({700, 790});
        QThread::msleep(300);
        EXPECT_EQ(program.WaitForCaption(Caption(PositionColor(last.x(), last.y()))),
                  Caption(PositionColor(last.x(), last.y())));
        program.Xdo({"windowfocus", "--sync", program.Window});
    }
}

} // namespace

TEST(TwoMonitors, ThroughRandR)
{
    XvfbServer server(2304, 800);
    ASSERT_FALSE(server.Display().isEmpty());
    int status = -1;
    RunWithDisplay(server.Display(), QStringLiteral("xrandr"),
                   {"--setmonitor", "LEFT", "1280/338x800/211+0+0", "screen"}, &status);
    ASSERT_EQ(status, 0);
    RunWithDisplay(server.Display(), QStringLiteral("xrandr"),
                   {"--setmonitor", "RIGHT", "1024/270x768/203+1280+0", "none"}, &status);
    ASSERT_EQ(status, 0);
    const QString monitors = RunWithDisplay(server.Display(), QStringLiteral("xrandr"), {"--listmonitors"});
    ASSERT_TRUE(monitors.startsWith(QStringLiteral("Monitors: 2"))) << monitors.toStdString();
    PicksOnTwoMonitors(server.Display(), Held::Nowhere);
}

// A scale for each monitor (1 on LEFT, 2 on RIGHT): a window moved onto RIGHT is drawn again at twice the
// device pixels, while the magnifier still shows a screen pixel as six device pixels a side.
TEST(TwoMonitors, AWindowMovedToAMonitorOfAnotherScaleIsDrawnAtThatScale)
{
    XvfbServer server(2304, 800);
    ASSERT_FALSE(server.Display().isEmpty());
    for (const QStringList& args :
         {QStringList{"--setmonitor", "LEFT", "1280/338x800/211+0+0", "screen"},
          QStringList{"--setmonitor", "RIGHT", "1024/270x768/203+1280+0", "none"}}) {
        int status = -1;
        RunWithDisplay(server.Display(), QStringLiteral("xrandr"), args, &status);
        ASSERT_EQ(status, 0);
    }
    Desk desk(server.Display());
    const QRect leftTiles(800, 100, 300, 300), rightTiles(1900, 100, 300, 300);
    desk.Show(leftTiles, ParityTiles(leftTiles.size()));
    desk.Show(rightTiles, ParityTiles(rightTiles.size()));
    QProcessEnvironment env;
    env.insert(QStringLiteral("QT_SCREEN_SCALE_FACTORS"), QStringLiteral("LEFT=1;RIGHT=2"));
    // Palettes and Mixer collapsed, so that the doubled window fits the smaller monitor.
    Program program(server.Display(),
                    "[Options]\r\nX=100\r\nY=20\r\nHeight=330\r\n[Panel1]\r\nClosed=1\r\n"
                    "[Panel4]\r\nClosed=1\r\n",
                    env);
    ASSERT_FALSE(program.Window.isEmpty());
    auto cellSide = [&](QPoint over, const QRect& frame) {
        program.MoveTo(over);
        QThread::msleep(400);
        return CellSide(desk.Screenshot().copy(frame.adjusted(0, frame.height() * 3 / 4, 0, 0)));
    };
    const QRect left = program.Frame();
    ASSERT_TRUE(QRect(0, 0, 1280, 800).contains(left));
    EXPECT_EQ(cellSide(leftTiles.center(), left), 6);

    program.Xdo({"windowmove", "--sync", program.Window, "1300", "20"});
    const QSize doubled = left.size() * 2;
    const QSize now = ReadUntil(doubled, 5000, 50, [&] { return program.Frame().size(); });
    EXPECT_EQ(now, doubled);
    const QRect right = program.Frame();
    EXPECT_EQ(right.topLeft(), QPoint(1300, 20));
    EXPECT_EQ(cellSide(rightTiles.center(), right), 6);
}

TEST(TwoMonitors, ThroughXineramaHeads)
{
    XvfbServer host(2400, 900);
    ASSERT_FALSE(host.Display().isEmpty());
    // A nested server with two screens joined by Xinerama: its RandR knows one monitor at most.
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        setenv("DISPLAY", host.Display().toLatin1().constData(), 1);
        const QByteArray fd = QByteArray::number(fds[1]);
        execlp("Xephyr", "Xephyr", "-displayfd", fd.constData(), "-screen", "1280x800", "-screen", "1024x768",
               "+xinerama", "-noreset", "-nolisten", "tcp", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    // Xephyr writes its number once for each screen: the pipe stays open while it runs, or the second
    // write would end it.
    struct Reaper {
        pid_t pid;
        int fd;
        ~Reaper()
        {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
            close(fd);
        }
    } reaper{pid, fds[0]};
    char buf[32] = {};
    const ssize_t got = read(fds[0], buf, sizeof buf - 1);
    ASSERT_GT(got, 0) << "Xephyr did not start";
    const QString display = QStringLiteral(":") + QString::fromLatin1(buf).section(u'\n', 0, 0).trimmed();
    const QString heads = RunWithDisplay(display, QStringLiteral("xdpyinfo"), {"-ext", "XINERAMA"});
    ASSERT_TRUE(heads.contains(QStringLiteral("head #1: 1024x768 @ 1280,0"))) << heads.toStdString();
    PicksOnTwoMonitors(display, Held::FromRight);
}

} // namespace twtest
