#include "persistence/PaletteFile.h"

#include "toolkit/Log.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace tw {

namespace {

// Two instances on one folder take turns at reading, merging and writing, so that neither writes over
// what the other wrote between its read and its write. Waits at most `wait` for the other one; where the
// folder cannot be locked at all (ENOLCK on some network file systems), the save goes ahead alone and the
// log says so.
class TFolderLock {
public:
    enum class TState { Locked, Busy, Unlocked };

    TFolderLock(const QString& fileName, std::chrono::milliseconds wait)
    {
        const QString folder = QFileInfo(fileName).absolutePath();
        FFd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (FFd < 0) {
            qCWarning(lcFiles)
                << "palettes.xml: the folder cannot be opened to lock it, saving without the lock:"
                << std::strerror(errno);
            return;
        }
        const QDeadlineTimer deadline(wait);
        for (;;) {
            if (::flock(FFd, LOCK_EX | LOCK_NB) == 0) {
                FState = TState::Locked;
                return;
            }
            const int error = errno;
            if (error == EINTR)
                continue;
            if (error != EWOULDBLOCK) {
                qCWarning(lcFiles) << "palettes.xml: the folder cannot be locked, saving without the lock:"
                                   << std::strerror(error);
                return;
            }
            if (deadline.hasExpired()) {
                FState = TState::Busy;
                return;
            }
            QThread::msleep(static_cast<unsigned long>(std::clamp<qint64>(deadline.remainingTime(), 1, 10)));
        }
    }
    ~TFolderLock()
    {
        if (FFd >= 0)
            ::close(FFd); // releases the lock
    }
    TFolderLock(const TFolderLock&) = delete;
    TFolderLock& operator=(const TFolderLock&) = delete;

    TState State() const { return FState; }

private:
    int FFd = -1;
    TState FState = TState::Unlocked;
};

// What the file at `path` holds: nullopt when it is missing.
std::optional<QByteArray> ReadPath(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink())
        return std::nullopt;
    // Only a plain file: a device or a pipe by that name could be endless.
    if (!info.isFile())
        throw EFileError(QStringLiteral("\"%1\" is not a plain file").arg(path));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (!QFileInfo::exists(path))
            return std::nullopt; // gone between the two looks
        throw EFileError(QStringLiteral("Cannot open file \"%1\". %2").arg(path, file.errorString()));
    }
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw EFileError(QStringLiteral("Cannot read file \"%1\". %2").arg(path, file.errorString()));
    return bytes;
}

// The last look before the new file takes the old one's place: when the file no longer holds what the
// save merged with, the rename is refused (and the temporary file removed), so that the save can merge
// again. A writer that takes no lock can still slip in after this look; that gap is as small as it gets.
class TCheckedRename : public TFileSystem {
public:
    TCheckedRename(const TFileSystem& inner, std::optional<QByteArray> expected, bool active)
        : FInner(inner), FExpected(std::move(expected)), FActive(active)
    {
    }
    bool ReadAll(int fd, QByteArray& bytes) const override { return FInner.ReadAll(fd, bytes); }
    bool Write(int fd, const char* data, std::size_t size) const override
    {
        return FInner.Write(fd, data, size);
    }
    bool CanCreateFilesIn(const QString& folder) const override { return FInner.CanCreateFilesIn(folder); }
    bool Rename(const QByteArray& from, const QByteArray& to) const override
    {
        if (FActive) {
            bool same = false;
            try {
                same = ReadPath(QFile::decodeName(to)) == FExpected;
            } catch (const EFileError&) {
                // Unreadable now: the next round looks again and says so.
            }
            if (!same) {
                Changed = true;
                errno = EAGAIN;
                return false;
            }
        }
        return FInner.Rename(from, to);
    }

    mutable bool Changed = false;

private:
    const TFileSystem& FInner;
    std::optional<QByteArray> FExpected;
    bool FActive;
};

// How many times a save merges again because the file changed under it before it gives up for now.
constexpr int kMergeRounds = 4;

} // namespace

TPaletteFile::TPaletteFile(const QString& fileName) : Settle([] { QThread::msleep(60); }), FFileName(fileName)
{
}

std::optional<QByteArray> TPaletteFile::ReadDisk() const { return ReadPath(FFileName); }

TPaletteFile::TDisk TPaletteFile::ReadSettled() const
{
    TDisk disk;
    for (int attempt = 0;; ++attempt) {
        disk.Bytes = ReadDisk();
        disk.Unreadable.clear();
        if (!FSynced || !disk.Bytes || *disk.Bytes == FLastBytes)
            return disk;
        try {
            disk.Changed = TPaletteDocument::LoadFromBytes(*disk.Bytes);
            return disk;
        } catch (const EPaletteError& e) {
            disk.Unreadable = e.Message();
        }
        if (attempt >= kSettleTries)
            return disk;
        qCInfo(lcFiles) << "palettes.xml changed on disk and does not read yet; looking again:"
                        << disk.Unreadable;
        Settle();
    }
}

void TPaletteFile::ForgetChangedCopies(const TPaletteDocument& doc)
{
    const TPaletteContents contents = ContentsOf(doc);
    for (auto it = FCopies.begin(); it != FCopies.end();)
        it = contents.value(it.key()) == *it ? std::next(it) : FCopies.erase(it);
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
    if (from == to)
        return;
    FRenames.emplace_back(from, to);
    // A copy renamed is the user's own palette now.
    FCopies.remove(from);
    FCopies.remove(to);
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
    return TPaletteChanges{FRenames, selected, selectedColors, FCopies};
}

TPaletteFile::TSaveOutcome TPaletteFile::Save(std::unique_ptr<TPaletteDocument>& doc, const QString& selected,
                                              const std::optional<QStringList>& selectedColors,
                                              const TFileSystem& fs)
{
    TSaveOutcome outcome;
    if (!doc)
        return outcome;
    const TFolderLock lock(FFileName, FClosing ? kClosingLockWait : FBusy ? kBusyLockWait : kLockWait);
    if (lock.State() == TFolderLock::TState::Busy) {
        if (!FClosing) {
            if (!FBusy)
                qCInfo(lcFiles) << "palettes.xml is locked by another process; the save waits";
            FBusy = true;
            outcome.Busy = true;
            return outcome;
        }
        qCWarning(lcFiles) << "palettes.xml: another process held the lock for" << kClosingLockWait.count()
                           << "ms at close; saving without the lock";
    }

    for (int round = 1;; ++round) {
        TDisk disk = ReadSettled();
        const bool changed = FSynced && disk.Bytes && *disk.Bytes != FLastBytes;
        if (!changed) {
            if (!disk.Bytes && FSynced)
                qCInfo(lcFiles) << "palettes.xml was removed by another program; written anew:" << FFileName;
            if (!doc->CanRewrite()) {
                // Nothing to lose while the palettes are as the file has them.
                FBusy = false;
                if (doc->ChangedSinceLoad()) {
                    qCInfo(lcFiles) << "palettes.xml is kept as it is:" << doc->KeptReason();
                    throw EPaletteKept(doc->KeptReason());
                }
                return outcome;
            }
        } else if (!disk.Changed) {
            FBusy = false;
            qCInfo(lcFiles) << "palettes.xml changed on disk into a file that cannot be read; not written:"
                            << disk.Unreadable;
            throw EPaletteKept(QStringLiteral("it was changed elsewhere into a file that cannot be read (%1)")
                                   .arg(disk.Unreadable));
        } else if (!disk.Changed->CanRewrite()) {
            FBusy = false;
            qCInfo(lcFiles) << "palettes.xml changed on disk into a file kept as it is; not written:"
                            << disk.Changed->KeptReason();
            throw EPaletteKept(
                QStringLiteral("it was changed elsewhere, and %1").arg(disk.Changed->KeptReason()));
        }

        TPaletteMergeResult merge;
        if (changed)
            merge = MergePalettes(FBase, *doc, Changes(selected, selectedColors), *disk.Changed);
        TPaletteDocument& written = changed ? *disk.Changed : *doc;
        // At close the last round writes whatever happens: the program is about to end.
        const TCheckedRename checked(fs, disk.Bytes, !(FClosing && round == kMergeRounds));
        QByteArray bytes;
        try {
            bytes = written.Save(FFileName, checked);
        } catch (const EFileError&) {
            if (!checked.Changed)
                throw;
            if (round == kMergeRounds) {
                qCInfo(lcFiles) << "palettes.xml kept changing while it was saved; the save waits";
                FBusy = true;
                outcome.Busy = true;
                return outcome;
            }
            qCInfo(lcFiles) << "palettes.xml changed on disk while it was saved; merging again";
            continue;
        }
        FBusy = false;
        Adopt(written, bytes);
        FRenames.clear();
        outcome.Written = true;
        if (changed) {
            qCInfo(lcFiles) << "palettes.xml had changed on disk; this program's changes were merged into it"
                            << "(both sides changed:" << merge.BothChanged << ")";
            FCopies = merge.Copies;
            doc = std::move(disk.Changed);
            outcome.Merged = true;
            outcome.Merge = merge;
        } else {
            ForgetChangedCopies(*doc);
        }
        return outcome;
    }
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
    FCopies = result.Copies;
    doc = std::move(fresh);
    qCInfo(lcFiles) << "palettes.xml changed on disk; the palettes were read again (both sides changed:"
                    << result.BothChanged << ")";
    return result;
}

} // namespace tw
