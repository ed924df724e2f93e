// The program as a user gets it: installed into a prefix, or from the .deb, and started from a home
// whose configuration folder is empty.
#include "support/WindowClose.h"
#include "support/Xvfb.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <xcb/xcb.h>

namespace twtest {

namespace {

// The installed desktop entry, icons and metainfo file are named after this id, and the running
// window's class is compared with it.
const QString kId = QStringLiteral(TINTWISE_APP_ID);

// A code of -1 stands for a program that could not be started, ran out of time or crashed, so
// comparing with 0 covers those cases too.
struct TRun {
    int code = -1;
    QString out; // standard output and error together
};

// Blocks until the program ends or the time is up. An empty `env` means the test's own
// environment, not a bare one.
TRun RunTool(const QString& program, const QStringList& args, const QProcessEnvironment& env = {},
             int timeoutMs = 300000)
{
    QProcess p;
    QProcessEnvironment e = env.isEmpty() ? QProcessEnvironment::systemEnvironment() : env;
    // A leak report from a sanitizer build would change the exit code and add lines to the output,
    // which some callers compare exactly.
    e.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
    p.setProcessEnvironment(e);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    if (!p.waitForFinished(timeoutMs)) {
        // kill() only asks for the end; the second wait lets the process be gone before its
        // QProcess is destroyed.
        p.kill();
        p.waitForFinished();
        return {-1, QStringLiteral("did not finish: ") + program};
    }
    // The exit code means nothing after a crash, so it is used for a normal exit only.
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromLocal8Bit(p.readAll())};
}

// A file that cannot be opened gives a marker instead of an empty array, so a failed comparison
// shows that it was missing rather than empty.
QByteArray Read(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// Lists files only, as paths relative to `root`: an empty folder leaves no trace in the result,
// and a missing root gives an empty list.
QStringList Tree(const QString& root)
{
    QStringList files;
    // Without the Hidden flag a stray dot file would escape the exact comparisons made with this
    // list.
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(root).relativeFilePath(it.next());
    // The iterator promises no order, and callers compare whole lists.
    files.sort();
    return files;
}

// What a window manager sends when the user closes a window.
void RequestClose(const QString& display, xcb_window_t window)
{
    xcb_connection_t* c = xcb_connect(display.toLatin1().constData(), nullptr);
    // The qualification matters: the plain name would find the function being defined here, which
    // hides the one of the enclosing namespace.
    twtest::RequestClose(c, window);
    xcb_disconnect(c);
}

// The program from an installation, run on a private X server by a user with an empty configuration
// folder, and closed the way a window manager asks; returns the X id of its window.
class Installed {
public:
    // Declared before Program and so destroyed after it: the folder is removed once the process
    // using it is gone.
    QTemporaryDir Home;
    QProcess Program;
    // The decimal id as xdotool prints it; empty until Start has found the window.
    QString Window;

    QString ConfigFolder() const { return Home.filePath(QStringLiteral(".config/Tintwise")); }

    // Returns once the window can be found by its title. It is void because the ASSERT macros need
    // that; a failed one leaves this function, not the calling test.
    void Start(const QString& binary, const QString& display)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), display);
        env.insert(QStringLiteral("HOME"), Home.path());
        // Set beside HOME because a value inherited from the tester's session would take
        // precedence over it and lead to the real configuration.
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), Home.filePath(QStringLiteral(".config")));
        env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
        // An inherited value such as "offscreen" would keep the window off the X server, where
        // xdotool looks for it.
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        Program.setProcessEnvironment(env);
        Program.setProcessChannelMode(QProcess::ForwardedChannels);
        // Relative paths now resolve in the temporary home, not in the folder the tests run from.
        Program.setWorkingDirectory(Home.path());
        Program.start(binary, {});
        ASSERT_TRUE(Program.waitForStarted());
        QElapsedTimer t;
        t.start();
        // The process starts well before its window has a title, so the search is repeated every
        // 100 ms for up to 20 seconds. Of several matches the first line is taken.
        while (Window.isEmpty() && t.elapsed() < 20000) {
            Window = RunWithDisplay(display, QStringLiteral("xdotool"), {"search", "--name", "^Tintwise - "})
                         .trimmed()
                         .section(u'\n', 0, 0);
            QThread::msleep(100);
        }
        ASSERT_FALSE(Window.isEmpty()) << "the window did not appear";
    }

    void Close(const QString& display)
    {
        // Asks up to ten times and waits up to three seconds after each, so one unheeded request
        // does not fail the test. The loop ends as soon as the process does.
        for (int i = 0; i < 10 && Program.state() != QProcess::NotRunning; ++i) {
            RequestClose(display, xcb_window_t(Window.toULong()));
            Program.waitForFinished(3000);
        }
        // Must come before the exit code is read, which is valid only for a process that has
        // finished.
        ASSERT_EQ(Program.state(), QProcess::NotRunning);
        EXPECT_EQ(Program.exitCode(), 0);
    }

    // Matters when a failed assertion ends the test before Close: the program would otherwise
    // still be running when its members are destroyed.
    ~Installed()
    {
        if (Program.state() != QProcess::NotRunning) {
            Program.kill();
            Program.waitForFinished();
        }
    }
};

} // namespace

TEST(Install, IntoAPrefixValidatesAndRunsFromTheUsersConfigFolder)
{
    QTemporaryDir prefix;
    const TRun install =
        RunTool(QStringLiteral(TINTWISE_CMAKE),
                {"--install", qEnvironmentVariable("TINTWISE_BINARY_DIR"), "--prefix", prefix.path()});
    ASSERT_EQ(install.code, 0) << install.out.toStdString();

    QStringList expected{QStringLiteral("bin/tintwise"),
                         QStringLiteral("share/applications/%1.desktop").arg(kId),
                         QStringLiteral("share/icons/hicolor/scalable/apps/%1.svg").arg(kId),
                         QStringLiteral("share/metainfo/%1.metainfo.xml").arg(kId),
                         QStringLiteral("share/tintwise/palettes.xml")};
    // Both places of %1 take the size: 16 gives the folder 16x16, with the id as the file name.
    for (const QString& size : QStringLiteral(TINTWISE_ICON_SIZES).split(u','))
        expected << QStringLiteral("share/icons/hicolor/%1x%1/apps/%2.png").arg(size, kId);
    // The icons were appended at the end, while Tree returns its list sorted.
    expected.sort();
    // Equality of the whole lists, so a file too many fails as well as one missing.
    ASSERT_EQ(Tree(prefix.path()), expected);

    const QString binary = prefix.filePath(QStringLiteral("bin/tintwise"));
    EXPECT_TRUE(QFileInfo(binary).isExecutable());
    EXPECT_EQ(Read(prefix.filePath(QStringLiteral("share/tintwise/palettes.xml"))),
              Read(QStringLiteral(TINTWISE_SOURCE_DIR "/data/palettes.xml")));
    for (const QString& size : QStringLiteral(TINTWISE_ICON_SIZES).split(u',')) {
        const QImage png(
            prefix.filePath(QStringLiteral("share/icons/hicolor/%1x%1/apps/%2.png").arg(size, kId)));
        // An image that failed to load has size 0 x 0 and is caught here.
        EXPECT_EQ(png.size(), QSize(size.toInt(), size.toInt())) << size.toStdString();
        EXPECT_TRUE(png.hasAlphaChannel());
    }

    const TRun desktop = RunTool(QStringLiteral("desktop-file-validate"),
                                 {prefix.filePath(QStringLiteral("share/applications/%1.desktop").arg(kId))});
    EXPECT_EQ(desktop.code, 0) << desktop.out.toStdString();
    EXPECT_EQ(desktop.out, QString()); // not even a hint
    // Without --no-net the result would depend on whether the links in the file can be reached.
    const TRun metainfo = RunTool(
        QStringLiteral("appstreamcli"),
        {"validate", "--no-net", prefix.filePath(QStringLiteral("share/metainfo/%1.metainfo.xml").arg(kId))});
    EXPECT_EQ(metainfo.code, 0) << metainfo.out.toStdString();
    EXPECT_TRUE(Read(prefix.filePath(QStringLiteral("share/metainfo/%1.metainfo.xml").arg(kId)))
                    .contains("<release version=\"" TINTWISE_VERSION "\""));

    const TRun version = RunTool(binary, {"--version"});
    EXPECT_EQ(version.code, 0);
    // Standard error is merged in, so a stray warning fails this too.
    EXPECT_EQ(version.out, QStringLiteral("Tintwise " TINTWISE_VERSION "\n"));

    // Declared before `program`, so that the server outlives it even when an assertion ends the
    // test early.
    XvfbServer server(1280, 800);
    ASSERT_FALSE(server.Display().isEmpty()) << "Xvfb did not start";
    Installed program;
    program.Start(binary, server.Display());
    // The window's class is the application id, which the desktop entry names as its StartupWMClass.
    const QString wmClass =
        RunWithDisplay(server.Display(), QStringLiteral("xprop"), {"-id", program.Window, "WM_CLASS"});
    // The quotes make the id match a whole class string, not part of a longer one.
    EXPECT_TRUE(wmClass.contains(QStringLiteral("\"%1\"").arg(kId))) << wmClass.toStdString();
    // The window carries the icon too.
    const QString icon = RunWithDisplay(server.Display(), QStringLiteral("xprop"),
                                        {"-id", program.Window, "-notype", "_NET_WM_ICON"});
    // For a missing property xprop prints "not found" instead of the equals sign.
    EXPECT_TRUE(icon.startsWith(QStringLiteral("_NET_WM_ICON =")) &&
                icon.contains(QStringLiteral("Icon (16 x 16)")))
        << icon.left(200).toStdString();
    // The folders are compared only after the exit, when whatever the program writes while closing
    // is in place.
    program.Close(server.Display());

    // Both files in the user's configuration folder, the shipped palettes seeded there; nothing new
    // beside the program or its shipped files, though this prefix is writable.
    EXPECT_EQ(Tree(program.ConfigFolder()), (QStringList{"Tintwise.ini", "palettes.xml"}));
    EXPECT_TRUE(Read(program.ConfigFolder() + "/palettes.xml").contains("<Palette name=\"Greys\">"));
    // One run of bytes, so the order of the keys and the CR LF line ends are checked along with
    // the values.
    EXPECT_TRUE(Read(program.ConfigFolder() + "/Tintwise.ini").contains("[Options]\r\nX=200\r\nY=150\r\n"));
    EXPECT_EQ(Tree(prefix.path()), expected);
}

TEST(Install, TheDebianPackageInstallsIntoUsrAndRuns)
{
    QTemporaryDir out;
    // gzip: the test's package is thrown away, and xz would take most of the test's time.
    const TRun pack =
        RunTool(QStringLiteral(TINTWISE_CPACK),
                {"-G", "DEB", "--config", qEnvironmentVariable("TINTWISE_BINARY_DIR") + "/CPackConfig.cmake",
                 "-B", out.path(), "-D", "CPACK_DEBIAN_COMPRESSION_TYPE=gzip"});
    ASSERT_EQ(pack.code, 0) << pack.out.toStdString();
    const QStringList debs = QDir(out.path()).entryList({QStringLiteral("*.deb")}, QDir::Files);
    // Exactly one package, so that first() below cannot pick the wrong one.
    ASSERT_EQ(debs.size(), 1) << debs.join(u' ').toStdString();
    const QString deb = out.filePath(debs.first());
    EXPECT_TRUE(debs.first().startsWith(QStringLiteral("tintwise_" TINTWISE_VERSION))) << deb.toStdString();

    const TRun info = RunTool(QStringLiteral("dpkg-deb"), {"-I", deb});
    ASSERT_EQ(info.code, 0) << info.out.toStdString();
    // Cuts from behind the first "Depends: " to the end of that line. Without such a field the
    // result is empty and each package below is reported.
    const QString depends = info.out.section(QStringLiteral("Depends: "), 1).section(u'\n', 0, 0);
    // From the libraries the program links (dpkg-shlibdeps), and what Qt loads at run time.
    for (const char* package : {"libqt6widgets6", "libqt6gui6", "libxml2", "libxcb1", "libxcb-xfixes0",
                                "qt6-qpa-plugins", "fonts-liberation"})
        EXPECT_TRUE(depends.contains(QLatin1String(package)))
            << package << " not in: " << depends.toStdString();

    const TRun contents = RunTool(QStringLiteral("dpkg-deb"), {"-c", deb});
    for (const QString& path :
         {QStringLiteral("./usr/bin/tintwise"), QStringLiteral("./usr/share/tintwise/palettes.xml"),
          QStringLiteral("./usr/share/applications/%1.desktop").arg(kId),
          QStringLiteral("./usr/share/metainfo/%1.metainfo.xml").arg(kId)})
        EXPECT_TRUE(contents.out.contains(path)) << path.toStdString();

    QTemporaryDir root;
    // Unpacks the files only: this needs no root rights, runs no package scripts and leaves the
    // system's package database alone.
    const TRun extract = RunTool(QStringLiteral("dpkg-deb"), {"-x", deb, root.path()});
    ASSERT_EQ(extract.code, 0) << extract.out.toStdString();
    const TRun version = RunTool(root.filePath(QStringLiteral("usr/bin/tintwise")), {"--version"});
    EXPECT_EQ(version.code, 0) << version.out.toStdString();
    EXPECT_EQ(version.out, QStringLiteral("Tintwise " TINTWISE_VERSION "\n"));
}

} // namespace twtest
