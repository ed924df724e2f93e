#include "persistence/DataFolder.h"

#include "persistence/AtomicSave.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace tw {

namespace {

// Makes `configFolder` ready for both files, seeding palettes.xml from `shippedFolder`; false when it
// cannot be used.
bool PrepareConfigFolder(const QString& configFolder, const QString& shippedFolder, const TFileSystem& fs)
{
    if (configFolder.isEmpty() || !QDir().mkpath(configFolder) || !fs.CanCreateFilesIn(configFolder))
        return false;

    const QString seeded = QDir(configFolder).filePath(QStringLiteral("palettes.xml"));
    const QString shipped = QDir(shippedFolder).filePath(QStringLiteral("palettes.xml"));
    const QFileInfo existing(seeded);
    if (existing.exists() || existing.isSymLink())
        return true; // the user's own copy
    if (!QFileInfo(shipped).isFile())
        return true; // nothing to seed from; the palette list will say so

    QFile source(shipped);
    if (!source.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = source.readAll();
    if (source.error() != QFileDevice::NoError)
        return false;
    try {
        // Written, not copied: an installed copy is often read-only, and the user's must not be.
        SaveFileAtomically(seeded, bytes, fs);
    } catch (const EFileError&) {
        return false;
    }
    return true;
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
