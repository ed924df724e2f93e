// Tintwise: the program block.
#include "app/EndSignals.h"
#include "app/MainForm.h"
#include "persistence/DataFolder.h"
#include "toolkit/Application.h"
#include "toolkit/Font.h"

#ifdef Q_OS_LINUX
#include "platform/X11Platform.h"
#else
#include "platform/QtPlatform.h"
#endif

#include <QCommandLineParser>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QIcon>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QRegularExpression>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QTimer>
#include <QWindow>
#ifndef QT_NO_SESSIONMANAGER
#include <QSessionManager>
#endif
#include <cstdio>
#include <optional>

namespace {

// Says that the program cannot run here: on standard error, and in a message box when some other
// display (a Wayland session without X) can show one.
int RefuseToStart(int argc, char** argv, const QString& message)
{
    std::fprintf(stderr, "Tintwise: %s\n", qPrintable(message));
    const QString wayland =
        QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/platforms/libqwayland-generic.so");
    if (qEnvironmentVariableIsSet("WAYLAND_DISPLAY") && QFileInfo::exists(wayland)) {
        qputenv("QT_QPA_PLATFORM", "wayland");
        QApplication app(argc, argv);
        QMessageBox::critical(nullptr, QStringLiteral("Tintwise"), message);
    }
    return 1;
}

// --help and --version answer and end the program; anything else unknown is refused with status 2.
// The command line is read before any display is opened, so both work without one. Returns the exit
// status when the program must end here.
std::optional<int> ReadCommandLine(int argc, char** argv)
{
    QStringList args;
    for (int i = 0; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Magnifies the screen round the mouse pointer and shows the colour under it.\n"
                       "Tintwise.ini and palettes.xml live beside a program in a build tree, and in the\n"
                       "user's configuration folder for an installed one."));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Shows this help and exits."));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("Shows the version and exits."));
    parser.addOption(help);
    parser.addOption(version);
    const QString name = args.isEmpty() ? QStringLiteral("tintwise") : QFileInfo(args.first()).fileName();
    if (!parser.parse(args) || !parser.positionalArguments().isEmpty()) {
        const QString why =
            parser.errorText().isEmpty()
                ? QStringLiteral("Unexpected argument '%1'.").arg(parser.positionalArguments().first())
                : parser.errorText();
        std::fprintf(stderr, "%s: %s\nTry '%s --help' for the options.\n", qPrintable(name), qPrintable(why),
                     qPrintable(name));
        return 2;
    }
    if (parser.isSet(help)) {
        // helpText() names the program from the application object, which does not exist yet.
        QString text = parser.helpText();
        text.replace(QRegularExpression(QStringLiteral("^Usage: \\S*")), QStringLiteral("Usage: ") + name);
        std::fputs(qPrintable(text), stdout);
        return 0;
    }
    if (parser.isSet(version)) {
        std::printf("Tintwise %s\n", TINTWISE_VERSION);
        return 0;
    }
    return std::nullopt;
}

// The end of a session (SIGTERM from a logout or a shutdown, SIGHUP from a closed terminal, SIGINT from
// Ctrl+C) closes the window the way the user would, so that nothing collected is lost, but with nobody
// there to answer a message. The handlers only wake the event loop through a socket and start the time
// limit (EndSignals.h); the saves run in the loop.
void EndSessionLikeAClose(tw::TfrmMain& frmMain)
{
    const int wake = tw::InstallEndSignals(tw::kCloseTimeLimit);
    if (wake >= 0) {
        auto* notifier = new QSocketNotifier(wake, QSocketNotifier::Read, &frmMain);
        QObject::connect(notifier, &QSocketNotifier::activated, &frmMain, [notifier, &frmMain] {
            notifier->setEnabled(false);
            try {
                frmMain.FormCloseUnattended();
            } catch (const std::exception& e) {
                std::fprintf(stderr, "Tintwise: the close failed: %s\n", e.what());
            }
            // Also ends a dialog's loop, should one be open.
            QCoreApplication::exit(0);
        });
    }
#ifndef QT_NO_SESSIONMANAGER
    // The session manager asks for the saves before it ends the session, which may still be cancelled:
    // the window stays (and saves again when closed), so only the saves run, as unattended as a signal's.
    QObject::connect(qApp, &QGuiApplication::commitDataRequest, &frmMain, [&frmMain](QSessionManager&) {
        tw::ArmCloseTimeLimit(tw::kCloseTimeLimit);
        try {
            frmMain.SaveSessionUnattended();
        } catch (const std::exception& e) {
            std::fprintf(stderr, "Tintwise: the saves failed: %s\n", e.what());
        }
        tw::DisarmCloseTimeLimit();
    });
#endif
}

// The icon the title bar and the task bar draw. Reading it starts Qt's image readers (a scan of the image
// format plugins) and decodes every size, none of which the window needs to appear: show() has sent the
// map request already, and the window takes its icon (and dialogs theirs) in the event loop's first turn.
void GiveIconOnceShown(QApplication& app)
{
    QTimer::singleShot(0, &app, [&app] {
        QIcon icon;
        for (QDirIterator it(QStringLiteral(":/icons")); it.hasNext();)
            icon.addFile(it.next());
        app.setWindowIcon(icon);
    });
}

// Qt keeps a window's device size when it moves to a monitor of another scale, which would shrink or
// stretch the layout by the ratio: the window keeps its logical size instead, drawn at the new scale.
void KeepSizeAcrossScales(QWidget& window)
{
    QWindow* handle = window.windowHandle();
    if (!handle)
        return;
    QObject::connect(handle, &QWindow::screenChanged, &window, [&window](QScreen*) {
        // Still the size on the old screen: the geometry that follows the change comes after this signal.
        const QSize logical = window.size();
        QTimer::singleShot(0, &window, [&window, logical] { window.resize(logical); });
    });
}

} // namespace

int main(int argc, char** argv)
{
    if (const std::optional<int> status = ReadCommandLine(argc, argv))
        return *status;

    // The window follows the desktop's scale (Xft.dpi, QT_SCALE_FACTOR, QT_SCREEN_SCALE_FACTORS) as it is,
    // 1.25 and 1.5 included: rounding it to a whole factor would draw the window a quarter too large or
    // too small. The magnifier and the picks count device pixels whatever the scale.
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
#ifdef Q_OS_LINUX
    // The screen is read through X11, so the window must live there too (XWayland on a Wayland desktop).
    qputenv("QT_QPA_PLATFORM", "xcb");
    std::unique_ptr<tw::TPlatform> platform = tw::TX11Platform::Create();
    if (!platform) {
        const QByteArray display = qgetenv("DISPLAY");
        return RefuseToStart(
            argc, argv,
            display.isEmpty() ? QStringLiteral("no X display is set (DISPLAY is empty); Tintwise reads the "
                                               "screen through X11 and needs one.")
                              : QStringLiteral("cannot open the X display \"%1\"; Tintwise reads the screen "
                                               "through X11 and needs one.")
                                    .arg(QString::fromLocal8Bit(display)));
    }
#endif

    tw::TApplication app(argc, argv);
    // The reverse-DNS id is the window's class, so that desktops match the window to its entry and icon.
    // (No display name: the platform would append it to every caption.)
    app.setApplicationName(QStringLiteral(TINTWISE_APP_ID));
    app.setApplicationVersion(QStringLiteral(TINTWISE_VERSION));
    app.setDesktopFileName(QStringLiteral(TINTWISE_APP_ID));
    app.SetTitle(QStringLiteral("Tintwise"));
    tw::InstallFontSubstitutes();
#ifndef Q_OS_LINUX
    std::unique_ptr<tw::TPlatform> platform = std::make_unique<tw::TQtPlatform>();
#endif

    // Both files live beside the program in a build tree, in the user's configuration folder once
    // installed (the folder's name does not follow the application id, so that it stays where it was).
    const QString programFolder = QCoreApplication::applicationDirPath();
    const QString folder = tw::ChooseDataFolder(
        programFolder, QDir(programFolder).filePath(QStringLiteral(TINTWISE_DATA_FROM_BIN)),
        QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
            QStringLiteral("/Tintwise"));
    tw::TfrmMain frmMain(*platform, folder);
    EndSessionLikeAClose(frmMain);
    frmMain.show();
    KeepSizeAcrossScales(frmMain);
    GiveIconOnceShown(app);
    return app.exec();
}
