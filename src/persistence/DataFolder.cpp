#include "persistence/DataFolder.h"

#include "persistence/AtomicSave.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace tw {

namespace {

// Copies `name` from `shippedFolder` into `configFolder` unless a copy is there already (the user's, never
// replaced) or there is nothing to copy; false when the copy could not be made.
bool Seed(const QString& name, const QString& configFolder, const QString& shippedFolder,
          const TFileSystem& fs)
{
    const QString seeded = QDir(configFolder).filePath(name);
    const QString shipped = QDir(shippedFolder).filePath(name);
    const QFileInfo existing(seeded);
    if (existing.exists() || existing.isSymLink())
        return true; // the user's own copy
    if (!QFileInfo(shipped).isFile())
        return true; // nothing to seed from
    QFile source(shipped);
    if (!source.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = source.readAll();
    if (source.error() != QFileDevice::NoError)
        return false;
    try {
        // Written, not copied: a shipped copy is often read-only, and the user's must not be.
        SaveFileAtomically(seeded, bytes, fs);
    } catch (const EFileError&) {
        return false;
    }
    return true;
}

// Makes `configFolder` ready for both files, seeding them from `shippedFolder`; false when it cannot be
// used.
bool PrepareConfigFolder(const QString& configFolder, const QString& shippedFolder, const TFileSystem& fs)
{
    if (configFolder.isEmpty() || !QDir().mkpath(configFolder) || !fs.CanCreateFilesIn(configFolder))
        return false;
    // Settings that cannot be copied only mean the defaults; palettes that cannot be copied would leave
    // the list empty, so the shipped folder is used instead.
    Seed(QStringLiteral("Tintwise.ini"), configFolder, shippedFolder, fs);
    return Seed(QStringLiteral("palettes.xml"), configFolder, shippedFolder, fs);
}

} // namespace

QString ChooseDataFolder(const QString& programFolder, const QString& sharedFolder,
                         const QString& configFolder, const TFileSystem& fs)
{
    const bool installed = !sharedFolder.isEmpty() && QFileInfo(sharedFolder).isDir();
    const QString shippedFolder = installed ? QDir::cleanPath(sharedFolder) : programFolder;
    if (!installed && fs.CanCreateFilesIn(programFolder))
        return programFolder;
    return PrepareConfigFolder(configFolder, shippedFolder, fs) ? configFolder : shippedFolder;
}

} // namespace tw
