// Live sampling through the desktop's screen cast against live sampling on X11, the same Release build in
// the same run: the program's CPU while the pointer moves every 10 ms over fine detail, its wake-ups while
// nothing moves, the compositor's CPU with and without the cast, and the time from a pointer move to the
// caption naming the new pixel. Runs inside desktop.sh's GNOME desktop (mutter, two monitors), where it
// also starts an Xvfb of the same size for the X11 figures.
//
//   TINTWISE_BINARY_DIR=<folder of Tintwise> desktop.sh gnome cast_bench SECONDS REPETITIONS
// (the dialog's answering script lies beside it, as desktop.sh stages it)
#include "ProcessTools.h"
#include "support/MutterPointer.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <cmath>
#include <random>

using namespace tw::bench;

namespace {

constexpr int Width = 2560, Height = 800;

struct Figures {
    Load Moving, Still, Compositor;
};

Load Measure(pid_t pid, double seconds, const std::function<void(int)>& tick)
{
    const Usage u0 = UsageOf(pid);
    const auto t0 = Clock::now();
    for (int i = 0; MsSince(t0) < seconds * 1000; ++i) {
        if (tick)
            tick(i);
        std::this_thread::sleep_until(t0 + milliseconds(10 * (i + 1)));
    }
    const Usage u1 = UsageOf(pid);
    const double s = MsSince(t0) / 1000;
    return {100 * (u1.Cpu - u0.Cpu) / s, (u1.Runs - u0.Runs) / s};
}

QPoint Path(int i) { return {40 + (i * 7) % (Width - 80), 40 + (i * 3) % (Height - 80)}; }

pid_t PidOf(const char* name)
{
    QProcess p;
    p.start(QStringLiteral("pgrep"), {QStringLiteral("-x"), QString::fromLatin1(name)});
    p.waitForFinished();
    return pid_t(p.readAllStandardOutput().split('\n').value(0).toInt());
}

// Starts the program on `display` from a folder of its own; its window, or none.
pid_t StartProgram(Desk& desk, const std::string& program, const QTemporaryDir& dir, const char* display,
                   xcb_window_t& window)
{
    const std::string copy = dir.filePath(QStringLiteral("Tintwise")).toStdString();
    QFile::copy(QString::fromStdString(program), QString::fromStdString(copy));
    setenv("DISPLAY", display, 1);
    desk.Drain();
    const pid_t pid = Spawn({copy}, dir.path().toStdString(), true);
    // Under a window manager the top-level windows are its frames: the program's window is found by name.
    const auto t0 = Clock::now();
    window = XCB_NONE;
    while (window == XCB_NONE && MsSince(t0) < 30000) {
        QProcess search;
        search.start(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--pid"), QString::number(pid),
                                                 QStringLiteral("--name"), QStringLiteral("^Tintwise - ")});
        search.waitForFinished();
        window = xcb_window_t(search.readAllStandardOutput().split('\n').value(0).toULong());
        if (window == XCB_NONE)
            QThread::msleep(100);
    }
    (void)desk;
    return pid;
}

// Until the caption names `hex`, up to `ms`.
bool CaptionShows(Desk& desk, xcb_window_t w, const std::string& hex, int ms)
{
    const auto t0 = Clock::now();
    while (MsSince(t0) < ms) {
        if (desk.Title(w) == "Tintwise - " + hex)
            return true;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return false;
}

void Report(const char* what, const std::vector<double>& v, const char* unit)
{
    std::printf("  %-58s %8.2f %s (median of %zu)\n", what, Median(v), unit, v.size());
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 3 || qEnvironmentVariableIsEmpty("TINTWISE_BINARY_DIR")) {
        std::fprintf(stderr, "usage: TINTWISE_BINARY_DIR=... %s SECONDS REPETITIONS\n", argv[0]);
        return 2;
    }
    const std::string program = qEnvironmentVariable("TINTWISE_BINARY_DIR").toStdString() + "/Tintwise";
    const QString answer = QCoreApplication::applicationDirPath() + QStringLiteral("/tintwise_answer_share.py");
    const double seconds = std::atof(argv[1]);
    const int reps = std::max(1, std::atoi(argv[2]));
    const std::string wayland = getenv("DISPLAY") ? getenv("DISPLAY") : ":0";

    twtest::TMutterPointer pointer;
    QString why;
    if (!pointer.Open(&why)) {
        std::fprintf(stderr, "cast_bench: %s\n", qPrintable(why));
        return 1;
    }
    const pid_t mutter = PidOf("mutter");
    Desk desk(wayland.c_str());
    // X cannot read Xwayland's root: the expected colours come from the detail window itself.
    const xcb_window_t detail = desk.ShowDetail(0, 0, Width, Height);
    auto castMove = [&](int i) { pointer.Move(Path(i)); };

    // The compositor alone, before any cast.
    std::vector<double> compositorAlone;
    for (int r = 0; r < reps; ++r)
        compositorAlone.push_back(Measure(mutter, seconds, castMove).Cpu);

    // The program through the cast: its question (Return says yes), the desktop's dialog, the first picture.
    QTemporaryDir castDir;
    xcb_window_t castWindow = XCB_NONE;
    const pid_t cast = StartProgram(desk, program, castDir, wayland.c_str(), castWindow);
    QThread::msleep(2000);
    QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Return")});
    if (QProcess::execute(answer, {QStringLiteral("40")}) != 0 || castWindow == XCB_NONE) {
        std::fprintf(stderr, "cast_bench: the screen was not shared\n");
        Stop(cast);
        return 1;
    }
    pointer.Move({1000, 300});
    if (!CaptionShows(desk, castWindow, desk.PixelHex(1000, 300, detail), 20000)) {
        std::fprintf(stderr, "cast_bench: the caption does not follow the pointer through the cast\n");
        Stop(cast);
        return 1;
    }

    // The same build on an X server of the same size, in the same run.
    const QString xvfbDisplay = QStringLiteral(":77");
    QProcess xvfb;
    xvfb.start(QStringLiteral("Xvfb"), {xvfbDisplay, QStringLiteral("-screen"), QStringLiteral("0"),
                                       QStringLiteral("%1x%2x24").arg(Width).arg(Height), QStringLiteral("-nolisten"),
                                       QStringLiteral("tcp")});
    QThread::msleep(1500);
    Desk x11(qPrintable(xvfbDisplay));
    if (!x11.Ok()) {
        std::fprintf(stderr, "cast_bench: no Xvfb\n");
        Stop(cast);
        return 1;
    }
    x11.ShowDetail(0, 0, Width, Height);
    QTemporaryDir x11Dir;
    xcb_window_t x11Window = XCB_NONE;
    // As on an X11 session: no Wayland display beside it.
    const QByteArray waylandDisplay = qgetenv("WAYLAND_DISPLAY"), sessionType = qgetenv("XDG_SESSION_TYPE");
    unsetenv("WAYLAND_DISPLAY");
    setenv("XDG_SESSION_TYPE", "x11", 1);
    const pid_t live = StartProgram(x11, program, x11Dir, qPrintable(xvfbDisplay), x11Window);
    setenv("WAYLAND_DISPLAY", waylandDisplay.constData(), 1);
    setenv("XDG_SESSION_TYPE", sessionType.constData(), 1);
    auto x11Move = [&](int i) { x11.Move(Path(i).x(), Path(i).y()); };
    x11.Move(1000, 300);
    if (x11Window == XCB_NONE || !CaptionShows(x11, x11Window, x11.PixelHex(1000, 300), 10000)) {
        std::fprintf(stderr, "cast_bench: the caption does not follow the pointer on X11\n");
        Stop(cast);
        Stop(live);
        return 1;
    }

    std::vector<double> castCpu, x11Cpu, castWake, x11Wake, compositorCast, latency;
    for (int r = 0; r < reps; ++r) {
        const Load c = Measure(cast, seconds, castMove);
        castCpu.push_back(c.Cpu);
        const Load m = Measure(mutter, seconds, castMove);
        compositorCast.push_back(m.Cpu);
        x11Cpu.push_back(Measure(live, seconds, x11Move).Cpu);
        // At rest: a second to settle, then nothing moves.
        QThread::msleep(1500);
        castWake.push_back(Measure(cast, seconds, nullptr).Wakeups);
        x11Wake.push_back(Measure(live, seconds, nullptr).Wakeups);
    }
    // From a move to the caption naming the new pixel.
    std::mt19937 random(7);
    for (int i = 0; i < 40; ++i) {
        const QPoint p(40 + int(random() % (Width - 80)), 40 + int(random() % (Height - 80)));
        const std::string hex = desk.PixelHex(p.x(), p.y(), detail);
        const auto t0 = Clock::now();
        pointer.Move(p);
        if (CaptionShows(desk, castWindow, hex, 2000))
            latency.push_back(MsSince(t0));
        QThread::msleep(30);
    }
    Stop(cast);
    Stop(live);
    xvfb.terminate();
    xvfb.waitForFinished();

    std::printf("screen cast against X11, the same build, pointer moved every 10 ms over detail:\n");
    Report("program CPU, cast live", castCpu, "% of a core");
    Report("program CPU, X11 live", x11Cpu, "% of a core");
    std::printf("  %-58s %8.2f\n", "ratio cast / X11 (goal: at most 1)", Median(castCpu) / Median(x11Cpu));
    Report("program wake-ups at rest, cast live (goal: 0)", castWake, "/s");
    Report("program wake-ups at rest, X11 live (slow poll)", x11Wake, "/s");
    Report("compositor CPU while moving, no cast", compositorAlone, "% of a core");
    Report("compositor CPU while moving, cast running", compositorCast, "% of a core");
    Report("pointer move to caption, cast live", latency, "ms");
    return 0;
}
