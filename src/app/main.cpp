// Tintwise: the program block.
#include "app/MainForm.h"
#include "persistence/DataFolder.h"
#include "toolkit/Application.h"
#include "toolkit/Font.h"

#ifdef Q_OS_LINUX
#include "platform/X11Platform.h"
#else
#include "platform/QtPlatform.h"
#endif

#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QStandardPaths>
#include <cstdio>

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

} // namespace

int main(int argc, char** argv)
{
    // One magnified cell is one physical screen pixel: no scaling for pixel density.
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    qunsetenv("QT_SCALE_FACTOR");
    qunsetenv("QT_SCREEN_SCALE_FACTORS");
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
    app.setApplicationName(QStringLiteral("Tintwise"));
    app.SetTitle(QStringLiteral("Tintwise"));
    tw::InstallFontSubstitutes();
#ifndef Q_OS_LINUX
    std::unique_ptr<tw::TPlatform> platform = std::make_unique<tw::TQtPlatform>();
#endif

    // Both files live beside the program, unless that folder cannot be written (an installed copy).
    const QString folder =
        tw::ChooseDataFolder(QCoreApplication::applicationDirPath(),
                             QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation));
    tw::TfrmMain frmMain(*platform, folder);
    frmMain.show();
    return app.exec();
}
