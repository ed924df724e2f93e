// Helpers for scripts/storm and scripts/soak:
//   tintwise_storm_tool close <window id>   asks the window to close, as a window manager does
//   tintwise_storm_tool check <folder>      reads Tintwise.ini and palettes.xml there as the program does
//   tintwise_storm_tool writer <folder> <seconds> lock|nolock|inplace
//       another program changing palettes.xml beside the running program: adds one palette at a time (a
//       new file renamed over the old one, taking the folder's lock or not; or rewritten in place without
//       it), then says how many of its palettes the file lost
//   tintwise_storm_tool saver <folder> <seconds>
//       an instance that saves palettes.xml as fast as it can, through the program's own merge and save,
//       for a writer to run against
#include "persistence/AtomicSave.h"
#include "persistence/MemIniFile.h"
#include "persistence/PaletteDocument.h"
#include "persistence/PaletteFile.h"
#include "support/WindowClose.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QRandomGenerator>
#include <QThread>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <xcb/xcb.h>

namespace {

int Close(xcb_window_t window)
{
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "cannot open the display\n");
        return 1;
    }
    twtest::RequestClose(c, window);
    xcb_disconnect(c);
    return 0;
}

int Check(const QString& folder)
{
    const QString ini = QDir(folder).filePath(QStringLiteral("Tintwise.ini"));
    tw::TMemIniFile settings(ini);
    if (settings.Unreadable() || !QFile::exists(ini) || settings.Text().isEmpty()) {
        std::fprintf(stderr, "Tintwise.ini is missing, empty or unreadable\n");
        return 1;
    }
    try {
        const auto doc =
            tw::TPaletteDocument::LoadFromFile(QDir(folder).filePath(QStringLiteral("palettes.xml")));
        std::printf("Tintwise.ini: %lld bytes; palettes.xml: %zu palettes%s\n",
                    static_cast<long long>(settings.Text().size()), doc->Palettes().size(),
                    doc->CanRewrite() ? "" : " (kept as it is)");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "palettes.xml does not load: %s\n", e.what());
        return 1;
    }
    return 0;
}

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

int Writer(const QString& folder, int seconds, const QByteArray& mode)
{
    const QString path = QDir(folder).filePath(QStringLiteral("palettes.xml"));
    const QByteArray dir = QFile::encodeName(folder);
    const QString prefix = QStringLiteral("outside %1 ").arg(::getpid());
    int written = 0;
    int unreadable = 0;
    const QDeadlineTimer end(std::chrono::seconds{seconds});
    while (!end.hasExpired()) {
        const int lock = mode == "lock" ? ::open(dir.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC) : -1;
        if (lock >= 0)
            ::flock(lock, LOCK_EX);
        try {
            const auto doc = tw::TPaletteDocument::LoadFromBytes(ReadAll(path));
            doc->AppendPalette(prefix + QString::number(written));
            const QByteArray bytes = doc->Serialize();
            if (mode == "inplace") {
                QFile file(path);
                if (file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
                    file.write(bytes) == bytes.size())
                    ++written;
            } else {
                tw::SaveFileAtomically(path, bytes);
                ++written;
            }
        } catch (const std::exception&) {
            ++unreadable; // read while the program was writing it in place, or not at all
        }
        if (lock >= 0)
            ::close(lock);
        QThread::msleep(5 + QRandomGenerator::global()->bounded(45));
    }
    // Saves under way end before the count.
    QThread::msleep(1500);
    int kept = 0;
    try {
        const auto doc = tw::TPaletteDocument::LoadFromBytes(ReadAll(path));
        for (const tw::TPalette& palette : doc->Palettes())
            kept += palette.Name().startsWith(prefix) ? 1 : 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "palettes.xml does not load: %s\n", e.what());
        return 1;
    }
    std::printf("outside writer (%s): %d palettes added, %d lost (%.2f %%), %d reads skipped\n",
                mode.constData(), written, written - kept, written ? 100.0 * (written - kept) / written : 0.0,
                unreadable);
    return 0;
}

int Saver(const QString& folder, int seconds)
{
    tw::TPaletteFile file(QDir(folder).filePath(QStringLiteral("palettes.xml")));
    int saves = 0;
    int busy = 0;
    int failed = 0;
    try {
        auto doc = file.Load();
        if (doc->Palettes().empty() || doc->Palettes().front().Name() != QStringLiteral("saver"))
            doc->AppendPalette(QStringLiteral("saver"));
        const QDeadlineTimer end(std::chrono::seconds{seconds});
        while (!end.hasExpired()) {
            const tw::TColor color = QRandomGenerator::global()->bounded(0x1000000);
            for (tw::TPalette& palette : doc->Palettes())
                if (palette.Name() == QStringLiteral("saver"))
                    palette.StoreColors({color});
            try {
                const auto outcome = file.Save(doc, QStringLiteral("saver"), std::nullopt);
                saves += outcome.Written ? 1 : 0;
                busy += outcome.Busy ? 1 : 0;
            } catch (const std::exception&) {
                ++failed;
            }
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "palettes.xml does not load: %s\n", e.what());
        return 1;
    }
    std::printf("saver: %d saves, %d deferred, %d failed\n", saves, busy, failed);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "close") == 0)
        return Close(xcb_window_t(std::strtoul(argv[2], nullptr, 0)));
    if (argc == 3 && std::strcmp(argv[1], "check") == 0)
        return Check(QString::fromLocal8Bit(argv[2]));
    if (argc == 5 && std::strcmp(argv[1], "writer") == 0)
        return Writer(QString::fromLocal8Bit(argv[2]), std::atoi(argv[3]), argv[4]);
    if (argc == 4 && std::strcmp(argv[1], "saver") == 0)
        return Saver(QString::fromLocal8Bit(argv[2]), std::atoi(argv[3]));
    std::fprintf(stderr, "usage: tintwise_storm_tool close <window id> | check <folder> | "
                         "writer <folder> <seconds> lock|nolock|inplace | saver <folder> <seconds>\n");
    return 2;
}
