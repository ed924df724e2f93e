#include "persistence/PaletteFile.h"

#include "toolkit/Log.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>
#include <QObject>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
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

// What the file holds now and, when that differs from what was last read or written, what it says (or why
// it cannot be read, after the settling tries).
struct TDisk {
    std::optional<QByteArray> Bytes;
    std::unique_ptr<TPaletteDocument> Changed;
    QString Unreadable;
};

} // namespace

struct TPaletteFile::TJob {
    // What the save reads.
    QString FileName;
    std::unique_ptr<TPaletteDocument> Copy; // a save on the worker saves this copy
    const TPaletteDocument* Doc = nullptr;  // what is saved: Copy, or the caller's own document
    std::uint64_t Revision = 0;
    std::size_t Renames = 0;
    TPaletteChanges Changes;
    bool Synced = false;
    QByteArray LastBytes;
    TPaletteContents Base;
    bool MergePending = false;
    bool Closing = false;
    bool Busy = false;
    std::function<void()> Settle;
    std::uint64_t Serial = 0;

    // What it did.
    TSaveOutcome Outcome;
    bool BusyAfter = false;
    std::exception_ptr Error;
    QByteArray Written;
    TPaletteContents WrittenContents;
    TPaletteContents Copies;
    // When merged: the document written, and what the saved document held (the common ground of the next
    // merge when the owner's document changed meanwhile).
    std::unique_ptr<TPaletteDocument> Merged;
    TPaletteContents SavedContents;

    bool Changed(const std::optional<QByteArray>& bytes) const
    {
        return Synced && bytes && (*bytes != LastBytes || MergePending);
    }

    TDisk ReadSettled() const
    {
        TDisk disk;
        for (int attempt = 0;; ++attempt) {
            disk.Bytes = ReadPath(FileName);
            disk.Unreadable.clear();
            if (!Changed(disk.Bytes))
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
};

TPaletteFile::TPaletteFile(const QString& fileName) : Settle([] { QThread::msleep(60); }), FFileName(fileName)
{
}

TPaletteFile::~TPaletteFile()
{
    if (FWorker.joinable())
        FWorker.join();
}

std::optional<QByteArray> TPaletteFile::ReadDisk() const { return ReadPath(FFileName); }

std::unique_ptr<TPaletteDocument> TPaletteFile::Load()
{
    FSynced = false;
    FMergePending = false;
    const std::optional<QByteArray> bytes = ReadDisk();
    if (!bytes)
        throw EFileError(QStringLiteral("Cannot open file \"%1\". No such file").arg(FFileName));
    std::unique_ptr<TPaletteDocument> doc = TPaletteDocument::LoadFromBytes(*bytes);
    Adopt(ContentsOf(*doc), *bytes);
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

void TPaletteFile::Adopt(const TPaletteContents& contents, const QByteArray& bytes)
{
    FSynced = true;
    FLastBytes = bytes;
    FBase = contents;
}

TPaletteChanges TPaletteFile::Changes(const QString& selected,
                                      const std::optional<QStringList>& selectedColors) const
{
    return TPaletteChanges{FRenames, selected, selectedColors, FCopies};
}

std::unique_ptr<TPaletteFile::TJob>
TPaletteFile::Prepare(const TPaletteDocument& doc, const QString& selected,
                      const std::optional<QStringList>& selectedColors) const
{
    auto job = std::make_unique<TJob>();
    job->FileName = FFileName;
    job->Doc = &doc;
    job->Revision = doc.Revision();
    job->Renames = FRenames.size();
    job->Changes = Changes(selected, selectedColors);
    job->Synced = FSynced;
    job->LastBytes = FLastBytes;
    job->Base = FBase;
    job->MergePending = FMergePending;
    job->Closing = FClosing;
    job->Busy = FBusy;
    job->Settle = Settle;
    return job;
}

void TPaletteFile::Run(TJob& job, const TFileSystem& fs)
{
    job.BusyAfter = job.Busy;
    try {
        RunRounds(job, fs);
    } catch (...) {
        job.Error = std::current_exception();
    }
}

void TPaletteFile::RunRounds(TJob& job, const TFileSystem& fs)
{
    const TPaletteDocument& doc = *job.Doc;
    TSaveOutcome& outcome = job.Outcome;
    const TFolderLock lock(job.FileName, job.Closing ? kClosingLockWait
                                         : job.Busy  ? kBusyLockWait
                                                     : kLockWait);
    if (lock.State() == TFolderLock::TState::Busy) {
        if (!job.Closing) {
            if (!job.Busy)
                qCInfo(lcFiles) << "palettes.xml is locked by another process; the save waits";
            job.BusyAfter = true;
            outcome.Busy = true;
            return;
        }
        qCWarning(lcFiles) << "palettes.xml: another process held the lock for" << kClosingLockWait.count()
                           << "ms at close; saving without the lock";
    }

    for (int round = 1;; ++round) {
        TDisk disk = job.ReadSettled();
        const bool changed = job.Changed(disk.Bytes);
        if (!changed) {
            if (!disk.Bytes && job.Synced)
                qCInfo(lcFiles) << "palettes.xml was removed by another program; written anew:"
                                << job.FileName;
            if (!doc.CanRewrite()) {
                // Nothing to lose while the palettes are as the file has them.
                job.BusyAfter = false;
                if (doc.ChangedSinceLoad()) {
                    qCInfo(lcFiles) << "palettes.xml is kept as it is:" << doc.KeptReason();
                    throw EPaletteKept(doc.KeptReason());
                }
                return;
            }
        } else if (!disk.Changed) {
            job.BusyAfter = false;
            qCInfo(lcFiles) << "palettes.xml changed on disk into a file that cannot be read; not written:"
                            << disk.Unreadable;
            throw EPaletteKept(QStringLiteral("it was changed elsewhere into a file that cannot be read (%1)")
                                   .arg(disk.Unreadable));
        } else if (!disk.Changed->CanRewrite()) {
            job.BusyAfter = false;
            qCInfo(lcFiles) << "palettes.xml changed on disk into a file kept as it is; not written:"
                            << disk.Changed->KeptReason();
            throw EPaletteKept(
                QStringLiteral("it was changed elsewhere, and %1").arg(disk.Changed->KeptReason()));
        }

        TPaletteMergeResult merge;
        if (changed)
            merge = MergePalettes(job.Base, doc, job.Changes, *disk.Changed);
        const TPaletteDocument& written = changed ? *disk.Changed : doc;
        // At close the last round writes whatever happens: the program is about to end.
        const TCheckedRename checked(fs, disk.Bytes, !(job.Closing && round == kMergeRounds));
        QByteArray bytes;
        try {
            bytes = written.Save(job.FileName, checked);
        } catch (const EFileError&) {
            if (!checked.Changed)
                throw;
            if (round == kMergeRounds) {
                qCInfo(lcFiles) << "palettes.xml kept changing while it was saved; the save waits";
                job.BusyAfter = true;
                outcome.Busy = true;
                return;
            }
            qCInfo(lcFiles) << "palettes.xml changed on disk while it was saved; merging again";
            continue;
        }
        job.BusyAfter = false;
        job.Written = bytes;
        job.WrittenContents = ContentsOf(written);
        outcome.Written = true;
        if (changed) {
            qCInfo(lcFiles) << "palettes.xml had changed on disk; this program's changes were merged into it"
                            << "(both sides changed:" << merge.BothChanged << ")";
            job.Copies = merge.Copies;
            job.SavedContents = ContentsOf(doc);
            job.Merged = std::move(disk.Changed);
            outcome.Merged = true;
            outcome.Merge = merge;
        } else {
            // The copies made by merges that the user has not changed since.
            job.Copies = job.Changes.Copies;
            for (auto it = job.Copies.begin(); it != job.Copies.end();)
                it = job.WrittenContents.value(it.key()) == *it ? std::next(it) : job.Copies.erase(it);
        }
        return;
    }
}

TPaletteFile::TSaveOutcome TPaletteFile::Finish(TJob& job, std::unique_ptr<TPaletteDocument>& doc, bool adopt)
{
    FBusy = job.BusyAfter;
    if (job.Error)
        std::rethrow_exception(job.Error);
    TSaveOutcome outcome = job.Outcome;
    if (!outcome.Written)
        return outcome;
    // Renames noted after the save began are still to be applied by the next one.
    const auto applied = FRenames.begin() + qsizetype(std::min(job.Renames, FRenames.size()));
    FRenames.erase(FRenames.begin(), applied);
    FCopies = job.Copies;
    for (const auto& [from, to] : FRenames) {
        FCopies.remove(from);
        FCopies.remove(to);
    }
    if (outcome.Merged && !(adopt && doc && doc->Revision() == job.Revision)) {
        // The file holds the merge; `doc` holds what was saved and what changed since. The next save
        // merges the two, from what was saved.
        FSynced = true;
        FLastBytes = job.Written;
        FBase = job.SavedContents;
        FMergePending = true;
        outcome.Merged = false;
        outcome.Behind = true;
        return outcome;
    }
    if (outcome.Merged)
        doc = std::move(job.Merged);
    Adopt(job.WrittenContents, job.Written);
    FMergePending = false;
    return outcome;
}

TPaletteFile::TSaveOutcome TPaletteFile::Save(std::unique_ptr<TPaletteDocument>& doc, const QString& selected,
                                              const std::optional<QStringList>& selectedColors,
                                              const TFileSystem& fs)
{
    if (!doc)
        return TSaveOutcome();
    // One save at a time: one still on the worker is taken in first (what it could not do, this one does).
    if (FJob) {
        try {
            FinishSave(doc, QString(), std::nullopt, false);
        } catch (const std::exception& e) {
            qCInfo(lcFiles) << "palettes.xml: the save before this one failed:" << e.what();
        }
    }
    const std::unique_ptr<TJob> job = Prepare(*doc, selected, selectedColors);
    Run(*job, fs);
    return Finish(*job, doc, true);
}

void TPaletteFile::StartSave(const TPaletteDocument& doc, const QString& selected,
                             const std::optional<QStringList>& selectedColors,
                             std::shared_ptr<const TFileSystem> fs, QObject* context,
                             std::function<void(std::uint64_t serial)> done)
{
    if (FJob)
        throw std::logic_error("a palette save is already running");
    if (FWorker.joinable())
        FWorker.join();
    std::unique_ptr<TJob> job = Prepare(doc, selected, selectedColors);
    job->Copy = doc.Clone();
    job->Doc = job->Copy.get();
    job->Serial = ++FSerial;
    TJob* running = job.get();
    FJob = std::move(job);
    // `context` outlives this object, whose destructor waits for the worker: the posted call never
    // reaches a deleted context.
    FWorker = std::thread([running, fs = std::move(fs), context, done = std::move(done)] {
        const TFileSystem plain;
        Run(*running, fs ? *fs : plain);
        if (context && done)
            QMetaObject::invokeMethod(
                context, [done, serial = running->Serial] { done(serial); }, Qt::QueuedConnection);
    });
}

std::uint64_t TPaletteFile::RunningSave() const { return FJob ? FJob->Serial : 0; }

TPaletteFile::TSaveOutcome TPaletteFile::FinishSave(std::unique_ptr<TPaletteDocument>& doc,
                                                    const QString& selected,
                                                    const std::optional<QStringList>& selectedColors,
                                                    bool mayShow)
{
    if (!FJob)
        return TSaveOutcome();
    if (FWorker.joinable())
        FWorker.join();
    const std::unique_ptr<TJob> job = std::move(FJob);
    const bool unchanged =
        mayShow && job->Changes.Selected == selected && job->Changes.SelectedColors == selectedColors;
    return Finish(*job, doc, unchanged);
}

std::optional<TPaletteMergeResult> TPaletteFile::Refresh(std::unique_ptr<TPaletteDocument>& doc,
                                                         const QString& selected,
                                                         const std::optional<QStringList>& selectedColors)
{
    // A save on the worker reads the file itself, and its end takes in what it found.
    if (!doc || !FSynced || FJob)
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
    FMergePending = false;
    FCopies = result.Copies;
    doc = std::move(fresh);
    qCInfo(lcFiles) << "palettes.xml changed on disk; the palettes were read again (both sides changed:"
                    << result.BothChanged << ")";
    return result;
}

} // namespace tw
