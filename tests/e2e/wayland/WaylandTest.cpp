// The real program under Xwayland on a headless Wayland desktop that desktop.sh makes: a background of one
// colour drawn by a Wayland client, an X11 window of another, a pointer of our own, keys through XTest
// and the desktop portal. X cannot read the screen there, so the program says so and picks from a
// portal screenshot instead.
#include "support/Files.h"
#include "support/Watch.h"
#include "support/WindowClose.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <QUuid>
#include <gtest/gtest.h>
#include <optional>
#include <xcb/xcb.h>

// Readable captions in failure messages.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

constexpr int ScreenWidth = 1280;
constexpr int ScreenHeight = 800;
// The X11 window's colour and place (desktop.sh places it); the background's colour comes from there too.
constexpr std::uint32_t WindowColour = 0xC8553D;
const QRect Block(1000, 100, 200, 200);
const QPoint OnBlock(1100, 200);
const QPoint OnBackground(100, 700);

QString Hex(std::uint32_t rgb) { return QStringLiteral("%1").arg(rgb, 6, 16, QLatin1Char('0')).toUpper(); }
QString Caption(std::uint32_t rgb) { return QStringLiteral("Tintwise - ") + Hex(rgb); }

// Runs a tool of the desktop (its environment is ours) and returns its standard output.
QByteArray RunTool(const QString& program, const QStringList& args, int* exitCode = nullptr)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::SeparateChannels);
    p.start(program, args);
    if (!p.waitForFinished(15000)) {
        p.kill();
        p.waitForFinished();
        ADD_FAILURE() << qPrintable(program) << " did not finish";
    }
    if (exitCode)
        *exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return p.readAllStandardOutput();
}
QString Xdo(const QStringList& args)
{
    return QString::fromUtf8(RunTool(QStringLiteral("xdotool"), args)).trimmed();
}

// The whole output as the compositor shows it.
QImage Grim()
{
    QImage image;
    image.loadFromData(
        RunTool(QStringLiteral("grim"), {QStringLiteral("-t"), QStringLiteral("png"), QStringLiteral("-")}),
        "PNG");
    return image.convertToFormat(QImage::Format_RGB32);
}

std::uint32_t Pixel(const QImage& image, QPoint p) { return image.pixel(p) & 0xFFFFFF; }

// The compositor's only pointer: a client of ours on the wlroots virtual-pointer protocol.
class Pointer {
public:
    Pointer()
    {
        FProcess.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // Beside this test: desktop.sh runs both from its stage.
        FProcess.start(QCoreApplication::applicationDirPath() + QStringLiteral("/tintwise_virtual_pointer"),
                       {QString::number(ScreenWidth), QString::number(ScreenHeight)});
        FReady = FProcess.waitForStarted() && Answer() == "ready";
    }
    ~Pointer()
    {
        FProcess.write("quit\n");
        FProcess.closeWriteChannel();
        if (!FProcess.waitForFinished(3000)) {
            FProcess.kill();
            FProcess.waitForFinished();
        }
    }
    bool Ready() const { return FReady; }
    bool Move(QPoint p) { return Command(QStringLiteral("move %1 %2").arg(p.x()).arg(p.y())); }
    bool Click() { return Command(QStringLiteral("click")); }

private:
    bool Command(const QString& line)
    {
        FProcess.write(line.toLatin1() + '\n');
        return Answer() == "ok";
    }
    QByteArray Answer()
    {
        QElapsedTimer t;
        t.start();
        while (!FProcess.canReadLine() && t.elapsed() < 5000)
            FProcess.waitForReadyRead(100);
        return FProcess.readLine().trimmed();
    }
    QProcess FProcess;
    bool FReady = false;
};

// An X11 window of one colour, as an application's window: the compositor manages it, places it where
// desktop.sh's rule for its title says and gives it the keyboard. It reports the buttons and keys it
// receives. (An unmanaged one would lie above the pick overlay in the compositor's stacking, which no
// X11 window can change.)
class XBlock {
public:
    XBlock(const QRect& place, std::uint32_t rgb) : FConnection(xcb_connect(nullptr, nullptr))
    {
        if (xcb_connection_has_error(FConnection))
            return;
        xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(FConnection)).data;
        FWindow = xcb_generate_id(FConnection);
        const std::uint32_t values[] = {rgb, XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE |
                                                 XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_EXPOSURE};
        xcb_create_window(FConnection, XCB_COPY_FROM_PARENT, FWindow, screen->root, 0, 0,
                          std::uint16_t(place.width()), std::uint16_t(place.height()), 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                          XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
        const char title[] = "tintwise-e2e-block";
        xcb_change_property(FConnection, XCB_PROP_MODE_REPLACE, FWindow, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                            sizeof title - 1, title);
        xcb_map_window(FConnection, FWindow);
        xcb_flush(FConnection);
        // Shown once exposed and moved to its place.
        if (!WaitFor(XCB_EXPOSE, 5000))
            return;
        QElapsedTimer t;
        t.start();
        do {
            auto* r = xcb_translate_coordinates_reply(
                FConnection, xcb_translate_coordinates(FConnection, FWindow, screen->root, 0, 0), nullptr);
            FShown = r && QPoint(r->dst_x, r->dst_y) == place.topLeft();
            free(r);
            if (!FShown)
                QThread::msleep(20);
        } while (!FShown && t.elapsed() < 5000);
    }
    ~XBlock() { xcb_disconnect(FConnection); }
    bool Shown() const { return FShown; }

    // The next event of `type` within `ms`, with its detail (button or key code) in `detail`.
    std::unique_ptr<xcb_generic_event_t, decltype(&free)> WaitFor(std::uint8_t type, int ms)
    {
        QElapsedTimer t;
        t.start();
        do {
            while (xcb_generic_event_t* e = xcb_poll_for_event(FConnection)) {
                if ((e->response_type & 0x7F) == type)
                    return {e, &free};
                free(e);
            }
            QThread::msleep(10);
        } while (t.elapsed() < ms);
        return {nullptr, &free};
    }

private:
    xcb_connection_t* FConnection;
    xcb_window_t FWindow = 0;
    bool FShown = false;
};

// One org.freedesktop.portal.Screenshot request, with the connection kept until its Response arrives.
class PortalShot : public QObject {
    Q_OBJECT
public:
    // Returns the image the portal wrote, or a null image with the reason in `error`.
    QImage Take(QString* error)
    {
        QDBusConnection bus = QDBusConnection::sessionBus();
        const QString token = QStringLiteral("tw") + QUuid::createUuid().toString(QUuid::Id128);
        const QString sender = bus.baseService().mid(1).replace(QLatin1Char('.'), QLatin1Char('_'));
        const QString path =
            QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2").arg(sender, token);
        bus.connect(QStringLiteral("org.freedesktop.portal.Desktop"), path,
                    QStringLiteral("org.freedesktop.portal.Request"), QStringLiteral("Response"), this,
                    SLOT(OnResponse(uint, QVariantMap)));
        QDBusMessage call = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.portal.Desktop"),
            QStringLiteral("/org/freedesktop/portal/desktop"),
            QStringLiteral("org.freedesktop.portal.Screenshot"), QStringLiteral("Screenshot"));
        call << QString()
             << QVariantMap{{QStringLiteral("handle_token"), token}, {QStringLiteral("interactive"), false}};
        const QDBusReply<QDBusObjectPath> reply = bus.call(call);
        if (!reply.isValid()) {
            *error = reply.error().message();
            return {};
        }
        QEventLoop loop;
        connect(this, &PortalShot::Answered, &loop, &QEventLoop::quit);
        QTimer::singleShot(15000, &loop, &QEventLoop::quit);
        if (!FAnswered)
            loop.exec();
        if (!FAnswered) {
            *error = QStringLiteral("no Response within 15 s");
            return {};
        }
        if (FCode != 0) {
            *error = QStringLiteral("Response %1").arg(FCode);
            return {};
        }
        const QString file = QUrl(FResults.value(QStringLiteral("uri")).toString()).toLocalFile();
        QImage image(file);
        QFile::remove(file);
        if (image.isNull())
            *error = QStringLiteral("no image in ") + file;
        return image.convertToFormat(QImage::Format_RGB32);
    }

signals:
    void Answered();

private slots:
    void OnResponse(uint code, const QVariantMap& results)
    {
        FCode = code;
        FResults = results;
        FAnswered = true;
        emit Answered();
    }

private:
    bool FAnswered = false;
    uint FCode = 0;
    QVariantMap FResults;
};

class WaylandTest : public ::testing::Test {
protected:
    std::uint32_t Background = 0;

    void SetUp() override
    {
        const QString unavailable = qEnvironmentVariable("TINTWISE_DESKTOP_UNAVAILABLE");
        if (!unavailable.isEmpty())
            GTEST_SKIP() << "no Wayland desktop here: " << qPrintable(unavailable);
        ASSERT_FALSE(qEnvironmentVariable("WAYLAND_DISPLAY").isEmpty()) << "run this through desktop.sh";
        bool ok = false;
        Background = qEnvironmentVariable("TINTWISE_DESKTOP_BACKGROUND").mid(1).toUInt(&ok, 16);
        ASSERT_TRUE(ok) << "desktop.sh names no background colour";
    }
};

// The program itself, started in a folder of its own with its log on a file.
class ProgramTest : public WaylandTest {
protected:
    QTemporaryDir Folder;
    QProcess Program;
    QString Window;
    std::optional<XBlock> TheBlock;
    std::optional<Pointer> ThePointer;

    void SetUp() override
    {
        WaylandTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        const QString binary = qEnvironmentVariable("TINTWISE_BINARY_DIR") + QStringLiteral("/Tintwise");
        ASSERT_TRUE(QFile::copy(binary, Folder.filePath(QStringLiteral("Tintwise"))));
        Write(QStringLiteral("palettes.xml"), "<Palettes></Palettes>");
        Write(QStringLiteral("Tintwise.ini"), "[Options]\r\nX=0\r\nY=0\r\nHeight=639\r\n");
    }
    void TearDown() override
    {
        if (Program.state() != QProcess::NotRunning) {
            Program.kill();
            Program.waitForFinished();
        }
        if (HasFailure())
            std::printf("---- the program's log\n%s\n", Log().constData());
    }

    void Write(const QString& name, const QByteArray& bytes)
    {
        twtest::WriteBytes(Folder.filePath(name), bytes);
    }
    QByteArray Log() { return twtest::ReadBytes(Folder.filePath(QStringLiteral("stderr.log"))); }

    // Starts the program the way a Wayland session does (WAYLAND_DISPLAY and DISPLAY both set), with
    // its logging categories on.
    void Start()
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("tintwise.*=true"));
        Program.setProcessEnvironment(env);
        Program.setStandardOutputFile(Folder.filePath(QStringLiteral("stdout.log")));
        Program.setStandardErrorFile(Folder.filePath(QStringLiteral("stderr.log")));
        Program.setWorkingDirectory(Folder.path());
        Program.start(Folder.filePath(QStringLiteral("Tintwise")), {});
        ASSERT_TRUE(Program.waitForStarted());
        QElapsedTimer t;
        t.start();
        while (Window.isEmpty() && t.elapsed() < 30000) {
            Window = Xdo({"search", "--onlyvisible", "--name", "^Tintwise - "}).section(u'\n', 0, 0);
            QThread::msleep(100);
        }
        ASSERT_FALSE(Window.isEmpty()) << "the window did not appear";
        // The compositor gives a new window the keyboard (it takes the focus back from a client that
        // sets it itself).
        while (Xdo({"getwindowfocus"}) != Window && t.elapsed() < 30000)
            QThread::msleep(50);
        ASSERT_EQ(Xdo({"getwindowfocus"}), Window) << "the window did not get the keyboard";
    }
    // The X11 window shown, our pointer ready, then the program started: where most tests here begin.
    void StartOnTheDesktop()
    {
        ASSERT_TRUE(TheBlock.emplace(Block, WindowColour).Shown());
        ASSERT_TRUE(ThePointer.emplace().Ready());
        Start();
    }
    // Waits until the program shows a window over the whole screen; returns its id or an empty string.
    QString WaitForOverlay()
    {
        QElapsedTimer t;
        t.start();
        do {
            const QString ids =
                Xdo({"search", "--onlyvisible", "--pid", QString::number(Program.processId()), "--name", ""});
            for (const QString& id : ids.split(u'\n', Qt::SkipEmptyParts))
                if (id != Window && Xdo({"getwindowgeometry", "--shell", id})
                                        .contains(QStringLiteral("X=0\nY=0\nWIDTH=%1\nHEIGHT=%2")
                                                      .arg(ScreenWidth)
                                                      .arg(ScreenHeight)))
                    return id;
            QThread::msleep(30);
        } while (t.elapsed() < 15000);
        return {};
    }
    // Counts the pixels of `rgb` in the window as the compositor shows it.
    int CountInWindow(std::uint32_t rgb)
    {
        const QImage shot = Grim().copy(Geometry());
        int n = 0;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x)
                n += Pixel(shot, {x, y}) == rgb;
        return n;
    }
    QRect Geometry() { return twtest::ShellGeometry(Xdo({"getwindowgeometry", "--shell", Window})); }
    QString Name() { return Xdo({"getwindowname", Window}); }
    // Waits until the caption reads `caption`; returns the last caption seen.
    QString WaitForCaption(const QString& caption, int ms = 5000)
    {
        return twtest::ReadUntil(caption, ms, 30, [&] { return Name(); });
    }
    // Waits until the clipboard holds `expected`; returns what it last held.
    QString Clipboard(const QString& expected)
    {
        return twtest::ReadUntil(expected, 5000, 50, [&] {
            return QString::fromUtf8(
                       RunTool(QStringLiteral("xclip"), {QStringLiteral("-o"), QStringLiteral("-selection"),
                                                         QStringLiteral("clipboard")}))
                .trimmed();
        });
    }
};

} // namespace

// What the other tests rely on, so that their failures point at the program: the colours in a capture
// and in the portal's screenshot, no cursor in either, the pointer and XTest keys reaching X11 windows.
TEST_F(WaylandTest, TheDesktopShowsItsColoursAndTakesPointerAndKeys)
{
    XBlock block(Block, WindowColour);
    ASSERT_TRUE(block.Shown());
    Pointer pointer;
    ASSERT_TRUE(pointer.Ready());
    ASSERT_TRUE(pointer.Move(OnBlock));
    EXPECT_EQ(Xdo({"getmouselocation", "--shell"}).section(u'\n', 0, 1),
              QStringLiteral("X=%1\nY=%2").arg(OnBlock.x()).arg(OnBlock.y()));

    const QImage shot = Grim();
    ASSERT_EQ(shot.size(), QSize(ScreenWidth, ScreenHeight));
    int others = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x) {
            const bool inBlock = Block.contains(x, y);
            others += Pixel(shot, {x, y}) != (inBlock ? WindowColour : Background);
        }
    EXPECT_EQ(others, 0) << "pixels of neither colour (a cursor?)";

    QString error;
    const QImage portal = PortalShot().Take(&error);
    ASSERT_FALSE(portal.isNull()) << qPrintable(error);
    ASSERT_EQ(portal.size(), QSize(ScreenWidth, ScreenHeight));
    EXPECT_EQ(Hex(Pixel(portal, OnBlock)), Hex(WindowColour));
    EXPECT_EQ(Hex(Pixel(portal, OnBackground)), Hex(Background));

    ASSERT_TRUE(pointer.Click());
    auto press = block.WaitFor(XCB_BUTTON_PRESS, 3000);
    ASSERT_TRUE(press);
    EXPECT_EQ(reinterpret_cast<xcb_button_press_event_t*>(press.get())->detail, 1);
    EXPECT_TRUE(block.WaitFor(XCB_BUTTON_RELEASE, 3000));

    Xdo({"key", "a"});
    EXPECT_TRUE(block.WaitFor(XCB_KEY_PRESS, 3000)) << "an XTest key did not arrive";
}

// The hint line says why nothing follows the pointer (the log tells the same), and no failed capture
// shows as black anywhere the pointer goes.
TEST_F(ProgramTest, SaysLiveSamplingIsUnavailableAndNeverReadsBlack)
{
    ASSERT_NO_FATAL_FAILURE(StartOnTheDesktop());
    Pointer& pointer = *ThePointer;
    const QRect window = Geometry();
    QStringList seen{Name()};
    for (const QPoint p : {OnBackground, OnBlock, window.center(), OnBackground}) {
        ASSERT_TRUE(pointer.Move(p));
        for (int i = 0; i < 10; ++i) {
            seen << Name();
            QThread::msleep(50);
        }
    }
    seen.removeDuplicates();
    for (const QString& caption : seen)
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^Tintwise - [0-9A-F]{6}$")).match(caption).hasMatch())
            << qPrintable(caption);
    EXPECT_FALSE(seen.contains(QStringLiteral("Tintwise - 000000"))) << qPrintable(seen.join(u','));
    EXPECT_EQ(Log().count("live sampling unavailable"), 1) << Log().constData();
}

// Ctrl+P freezes the screen through the portal: the caption follows the frozen image under the pointer,
// over Wayland and X11 content alike; a click puts the colour into the chip, Escape leaves the chip.
TEST_F(ProgramTest, APickReadsWaylandAndX11ColoursAndAClickKeepsOne)
{
    ASSERT_NO_FATAL_FAILURE(StartOnTheDesktop());
    Pointer& pointer = *ThePointer;
    const QRect window = Geometry();
    ASSERT_FALSE(window.contains(OnBlock) || window.contains(OnBackground))
        << "the window covers a sample point: " << window.x() << "," << window.y() << " " << window.width()
        << "x" << window.height();
    ASSERT_TRUE(pointer.Move(window.center()));
    const QStringList images{QStringLiteral("*.png"), QStringLiteral("*.jpg"), QStringLiteral("*.ppm")};
    const QStringList before = QDir(QStringLiteral("/tmp")).entryList(images, QDir::Files);

    Xdo({"key", "ctrl+p"});
    ASSERT_FALSE(WaitForOverlay().isEmpty()) << "no overlay";
    ASSERT_TRUE(pointer.Move(OnBackground));
    EXPECT_EQ(WaitForCaption(Caption(Background)), Caption(Background));
    ASSERT_TRUE(pointer.Move(OnBlock));
    EXPECT_EQ(WaitForCaption(Caption(WindowColour)), Caption(WindowColour));
    ASSERT_TRUE(pointer.Click());
    // Picked: the pointer leaves the colour and the caption stays; the chip holds it (Alt+C copies it).
    ASSERT_TRUE(pointer.Move(OnBackground));
    QThread::msleep(500);
    EXPECT_EQ(Name(), Caption(WindowColour));
    Xdo({"key", "alt+c"});
    EXPECT_EQ(Clipboard(Hex(WindowColour)), Hex(WindowColour));
    // The portal's file for the request (in this desktop's private /tmp) is gone once read.
    EXPECT_EQ(QDir(QStringLiteral("/tmp")).entryList(images, QDir::Files), before);

    // Escape: the chip keeps what it had.
    Xdo({"key", "ctrl+p"});
    ASSERT_FALSE(WaitForOverlay().isEmpty()) << "no overlay";
    ASSERT_TRUE(pointer.Move({OnBackground.x() + 5, OnBackground.y()}));
    EXPECT_EQ(WaitForCaption(Caption(Background)), Caption(Background));
    Xdo({"key", "Escape"});
    EXPECT_EQ(WaitForCaption(Caption(WindowColour)), Caption(WindowColour));
    ASSERT_TRUE(pointer.Move(OnBlock));
    ASSERT_TRUE(pointer.Move(OnBackground));
    QThread::msleep(500);
    EXPECT_EQ(Name(), Caption(WindowColour));

    // A closed program still ends cleanly with a pick behind it.
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    twtest::RequestClose(c, xcb_window_t(Window.toULong()));
    xcb_disconnect(c);
    EXPECT_TRUE(Program.waitForFinished(10000));
    EXPECT_EQ(Program.exitStatus(), QProcess::NormalExit);
}

// While picking, the main window stays above the full-screen overlay (as its dialog) and its magnifier and
// readout follow the pointer as the caption does.
TEST_F(ProgramTest, WhilePickingTheMainWindowShowsTheHoveredColour)
{
    XBlock block(Block, WindowColour);
    ASSERT_TRUE(block.Shown());
    Pointer pointer;
    ASSERT_TRUE(pointer.Ready());
    Start();
    ASSERT_TRUE(pointer.Move(OnBackground));
    Xdo({"key", "ctrl+p"});
    ASSERT_FALSE(WaitForOverlay().isEmpty()) << "no overlay";
    ASSERT_TRUE(pointer.Move({OnBackground.x() + 5, OnBackground.y()}));
    ASSERT_EQ(WaitForCaption(Caption(Background)), Caption(Background));
    ASSERT_TRUE(pointer.Move(OnBlock));
    ASSERT_EQ(WaitForCaption(Caption(WindowColour)), Caption(WindowColour));
    // The magnifier alone is more than a hundred pixels square of the colour at its zoom.
    QElapsedTimer t;
    t.start();
    int shown = 0;
    while ((shown = CountInWindow(WindowColour)) < 100 * 100 && t.elapsed() < 5000)
        QThread::msleep(100);
    EXPECT_GE(shown, 100 * 100);
    Xdo({"key", "Escape"});
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

#include "WaylandTest.moc"
