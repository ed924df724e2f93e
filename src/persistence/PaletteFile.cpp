#include "persistence/PaletteFile.h"

#include "toolkit/Log.h"

#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace tw {

namespace {

// Two instances on one folder take turns at reading, merging and writing, so that neither writes over
// what the other wrote between its read and its write. Best effort: on a file system without locks, or
// after two seconds, the save goes ahead alone.
class TFolderLock {
public:
    explicit TFolderLock(const QString& fileName)
    {
        const QByteArray folder = QFile::encodeName(QFileInfo(fileName).absolutePath());
        FFd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (FFd < 0)
            return;
        for (int i = 0; i < 100; ++i) {
            if (::flock(FFd, LOCK_EX | LOCK_NB) == 0 || (errno != EWOULDBLOCK && errno != EINTR))
                return;
            QThread::msleep(20);
        }
    }
    ~TFolderLock()
    {
        if (FFd >= 0)
            ::close(FFd); // releases the lock
    }
    TFolderLock(const TFolderLock&) = delete;
    TFolderLock& operator=(const TFolderLock&) = delete;

private:
    int FFd = -1;
};

} // namespace

TPaletteFile::TPaletteFile(const QString& fileName) : FFileName(fileName) {}

std::optional<QByteArray> TPaletteFile::ReadDisk() const
{
    const QFileInfo info(FFileName);
    if (!info.exists() && !info.isSymLink())
        return std::nullopt;
    // Only a plain file: a device or a pipe by that name could be endless.
    if (!info.isFile())
        throw EFileError(QStringLiteral("\"%1\" is not a plain file").arg(FFileName));
    QFile file(FFileName);
    if (!file.open(QIODevice::ReadOnly)) {
        if (!QFileInfo::exists(FFileName))
            return std::nullopt; // gone between the two looks
        throw EFileError(QStringLiteral("Cannot open file \"%1\". %2").arg(FFileName, file.errorString()));
    }
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw EFileError(QStringLiteral("Cannot read file \"%1\". %2").arg(FFileName, file.errorString()));
    return bytes;
}

std::unique_ptr<TPaletteDocument> TPaletteFile::Load()
{
    FSynced = false;
    const std::optional<QByteArray> bytes = ReadDisk();
    if (!bytes)
        throw EFileError(QStringLiteral("Cannot open file \"%1\". No such file").arg(FFileName));
    std::unique_ptr<TPaletteDocument> doc = TPaletteDocument::LoadFromBytes(*bytes);
    Adopt(*doc, *bytes);
    return doc;
}

void TPaletteFile::NoteRename(const QString& from, const QString& to)
{
    if (from != to)
        FRenames.emplace_back(from, to);
}

void TPaletteFile::Adopt(const TPaletteDocument& doc, const QByteArray& bytes)
{
    FSynced = true;
    FLastBytes = bytes;
    FBase = ContentsOf(doc);
}

TPaletteChanges TPaletteFile::Changes(const QString& selected,
                                      const std::optional<QStringList>& selectedColors) const
{
    return TPaletteChanges{FRenames, selected, selectedColors};
}

TPaletteFile::TSaveOutcome TPaletteFile::Save(std::unique_ptr<TPaletteDocument>& doc, const QString& selected,
                                              const std::optional<QStringList>& selectedColors,
                                              const TFileSystem& fs)
{
    TSaveOutcome outcome;
    if (!doc)
        return outcome;
    const TFolderLock lock(FFileName);
    const std::optional<QByteArray> disk = ReadDisk();
    if (!FSynced || (disk && *disk == FLastBytes) || !disk) {
        if (!disk && FSynced)
            qCInfo(lcFiles) << "palettes.xml was removed by another program; written anew:" << FFileName;
        if (!doc->CanRewrite()) {
            // Nothing to lose while the palettes are as the file has them.
            if (doc->ChangedSinceLoad()) {
                qCInfo(lcFiles) << "palettes.xml is kept as it is:" << doc->KeptReason();
                throw EPaletteKept(doc->KeptReason());
            }
            return outcome;
        }
        const QByteArray written = doc->Save(FFileName, fs);
        Adopt(*doc, written);
        FRenames.clear();
        outcome.Written = true;
        return outcome;
    }

    std::unique_ptr<TPaletteDocument> fresh;
    try {
        fresh = TPaletteDocument::LoadFromBytes(*disk);
    } catch (const EPaletteError& e) {
        qCInfo(lcFiles) << "palettes.xml changed on disk into a file that cannot be read; not written:"
                        << e.Message();
        throw EPaletteKept(
            QStringLiteral("it was changed elsewhere into a file that cannot be read (%1)").arg(e.Message()));
    }
    if (!fresh->CanRewrite()) {
        qCInfo(lcFiles) << "palettes.xml changed on disk into a file kept as it is; not written:"
                        << fresh->KeptReason();
        throw EPaletteKept(QStringLiteral("it was changed elsewhere, and %1").arg(fresh->KeptReason()));
    }
    outcome.Merge = MergePalettes(FBase, *doc, Changes(selected, selectedColors), *fresh);
    const QByteArray written = fresh->Save(FFileName, fs);
    qCInfo(lcFiles) << "palettes.xml had changed on disk; this program's changes were merged into it"
                    << "(both sides changed:" << outcome.Merge.BothChanged << ")";
    Adopt(*fresh, written);
    FRenames.clear();
    doc = std::move(fresh);
    outcome.Written = true;
    outcome.Merged = true;
    return outcome;
}

std::optional<TPaletteMergeResult> TPaletteFile::Refresh(std::unique_ptr<TPaletteDocument>& doc,
                                                         const QString& selected,
                                                         const std::optional<QStringList>& selectedColors)
{
    if (!doc || !FSynced)
        return std::nullopt;
    std::optional<QByteArray> disk;
    std::unique_ptr<TPaletteDocument> fresh;
    try {
        disk = ReadDisk();
        if (!disk || *disk == FLastBytes)
            return std::nullopt;
        fresh = TPaletteDocument::LoadFromBytes(*disk);
    } catch (const std::exception& e) {
        qCInfo(lcFiles) << "palettes.xml changed on disk and cannot be read; the list stays:" << e.what();
        return std::nullopt;
    }
    if (!fresh->CanRewrite()) {
        qCInfo(lcFiles) << "palettes.xml changed on disk into a file kept as it is; the list stays:"
                        << fresh->KeptReason();
        return std::nullopt;
    }
    // The file as it now is becomes the common ground; renames made here stay pending until a write,
    // since the file still holds the old names.
    const TPaletteContents onDisk = ContentsOf(*fresh);
    TPaletteMergeResult result;
    try {
        result = MergePalettes(FBase, *doc, Changes(selected, selectedColors), *fresh);
    } catch (const EPaletteError& e) {
        // The next save meets the same and says so; the list stays as it is until then.
        qCInfo(lcFiles) << "palettes.xml changed on disk and cannot be merged; the list stays:"
                        << e.Message();
        return std::nullopt;
    }
    FLastBytes = *disk;
    FBase = onDisk;
    doc = std::move(fresh);
    qCInfo(lcFiles) << "palettes.xml changed on disk; the palettes were read again (both sides changed:"
                    << result.BothChanged << ")";
    return result;
}

} // namespace tw
