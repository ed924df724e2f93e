#include "persistence/DataFolder.h"

#include "persistence/AtomicSave.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace tw {

QString ChooseDataFolder(const QString& programFolder, const QString& configFolder, const TFileSystem& fs)
{
    if (fs.CanCreateFilesIn(programFolder))
        return programFolder;
    if (configFolder.isEmpty() || !QDir().mkpath(configFolder) || !fs.CanCreateFilesIn(configFolder))
        return programFolder;

    const QString seeded = QDir(configFolder).filePath(QStringLiteral("palettes.xml"));
    const QString shipped = QDir(programFolder).filePath(QStringLiteral("palettes.xml"));
    const QFileInfo existing(seeded);
    if (existing.exists() || existing.isSymLink())
        return configFolder; // the user's own copy
    if (!QFileInfo(shipped).isFile())
        return configFolder; // nothing to seed from; the palette list will say so

    QFile source(shipped);
    if (!source.open(QIODevice::ReadOnly))
        return programFolder;
    const QByteArray bytes = source.readAll();
    if (source.error() != QFileDevice::NoError)
        return programFolder;
    try {
        // Written, not copied: an installed copy is often read-only, and the user's must not be.
        SaveFileAtomically(seeded, bytes, fs);
    } catch (const EFileError&) {
        return programFolder;
    }
    return configFolder;
}

} // namespace tw
