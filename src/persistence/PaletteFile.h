#pragma once
// palettes.xml as this program shares it with other programs (a second instance, a file-sync client, an
// editor): every write first looks whether the file changed since this program last read or wrote it,
// by content, and if so merges this program's changes into the file as it now is.
#include "persistence/PaletteMerge.h"

#include <chrono>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

class QObject;

namespace tw {

class TPaletteFile {
public:
    explicit TPaletteFile(const QString& fileName);
    // Waits for a save still running on its worker.
    ~TPaletteFile();
    TPaletteFile(const TPaletteFile&) = delete;
    TPaletteFile& operator=(const TPaletteFile&) = delete;

    QString FileName() const { return FFileName; }

    // Reads the file as TPaletteDocument::LoadFromFile does, and keeps what it read as the common ground
    // of later merges.
    std::unique_ptr<TPaletteDocument> Load();

    // A rename made in the document since the file was last read or written.
    void NoteRename(const QString& from, const QString& to);

    // The program is closing: saves from now on wait up to kClosingLockWait for another process's lock,
    // then write without it.
    void Closing() { FClosing = true; }

    // How long a save waits for another process's lock before it gives up for now (Busy); once a save
    // was Busy, the next ones wait kBusyLockWait only, until one gets through.
    static constexpr std::chrono::milliseconds kLockWait{250};
    static constexpr std::chrono::milliseconds kBusyLockWait{50};
    static constexpr std::chrono::milliseconds kClosingLockWait{3000};
    // A file that does not parse may be one another program is rewriting in place: it is read again
    // after Settle, up to this many times, before it counts as unreadable.
    static constexpr int kSettleTries = 3;
    // Waits for such a write to end (60 ms); tests replace it.
    std::function<void()> Settle;

    struct TSaveOutcome {
        // Another process held the lock: nothing was read or written, and `doc` is as it was. Save
        // again later. Also when the file kept changing between the merge and the rename.
        bool Busy = false;
        bool Written = false;
        // The file had changed: `doc` is now the merge of both sides.
        bool Merged = false;
        TPaletteMergeResult Merge;
        // A background save merged, but `doc` had changed meanwhile (or the merge could not be shown): the
        // file holds the merge, `doc` does not yet, and the next save brings the two together.
        bool Behind = false;
    };
    // Writes `doc`. When the file changed on disk since it was last read or written, reads it again,
    // applies this program's changes to it (MergePalettes) and writes that; `doc` then becomes that
    // document. A file deleted meanwhile is written anew. Throws EPaletteKept, with the reason as its
    // message, when the document as read must not be rewritten and holds changes, or when the file
    // changed into one that cannot be read or must be kept; EPaletteError or EFileError when writing
    // fails. In every failure the file and `doc` stay as they were.
    TSaveOutcome Save(std::unique_ptr<TPaletteDocument>& doc, const QString& selected,
                      const std::optional<QStringList>& selectedColors,
                      const TFileSystem& fs = TFileSystem());

    // The same save on a worker thread, from a copy of `doc` taken now: returns at once, and `done` runs
    // on `context`'s thread once the worker ended, with the save's serial. Only one at a time; `context`
    // must outlive this object.
    void StartSave(const TPaletteDocument& doc, const QString& selected,
                   const std::optional<QStringList>& selectedColors, std::shared_ptr<const TFileSystem> fs,
                   QObject* context, std::function<void(std::uint64_t serial)> done);
    // Whether a save started by StartSave has not been finished yet (by FinishSave).
    bool SaveRunning() const { return FJob != nullptr; }
    // The serial of that save; 0 when none runs.
    std::uint64_t RunningSave() const;
    // Waits for the save StartSave began and takes in what it did, as Save would have (and throws what
    // Save would have thrown). A merged document replaces `doc` only when `doc` is unchanged since the copy
    // was taken, `selected` and `selectedColors` are as they were then, and `mayShow` is true; otherwise
    // the outcome is Behind.
    TSaveOutcome FinishSave(std::unique_ptr<TPaletteDocument>& doc, const QString& selected,
                            const std::optional<QStringList>& selectedColors, bool mayShow);

    // Takes in a change another program made on disk without writing anything: `doc` becomes the merge
    // of both sides. Nothing happens (and nothing is returned) when there is no document, when the file is
    // as last read or written, missing, or one that cannot be read or must be kept: the next save says so.
    std::optional<TPaletteMergeResult> Refresh(std::unique_ptr<TPaletteDocument>& doc,
                                               const QString& selected,
                                               const std::optional<QStringList>& selectedColors);

private:
    // One save: what it reads, copied on the owner's thread, and what it did. Run() touches nothing else,
    // so it may run on another thread.
    struct TJob;
    std::unique_ptr<TJob> Prepare(const TPaletteDocument& doc, const QString& selected,
                                  const std::optional<QStringList>& selectedColors) const;
    static void Run(TJob& job, const TFileSystem& fs);
    static void RunRounds(TJob& job, const TFileSystem& fs);
    TSaveOutcome Finish(TJob& job, std::unique_ptr<TPaletteDocument>& doc, bool adopt);

    // What the file holds now: nullopt when it is missing; throws EFileError when it cannot be read.
    std::optional<QByteArray> ReadDisk() const;
    // `bytes` is what the file now holds, and `contents` what it says.
    void Adopt(const TPaletteContents& contents, const QByteArray& bytes);
    TPaletteChanges Changes(const QString& selected, const std::optional<QStringList>& selectedColors) const;

    QString FFileName;
    // Nothing was read or written yet: there is no common ground to merge from.
    bool FSynced = false;
    QByteArray FLastBytes;
    TPaletteContents FBase;
    std::vector<std::pair<QString, QString>> FRenames;
    TPaletteContents FCopies;
    bool FClosing = false;
    bool FBusy = false;
    // The file holds a merge that the document does not show yet: the next save merges even when the file
    // is as last written.
    bool FMergePending = false;
    // The save on the worker, until FinishSave.
    std::unique_ptr<TJob> FJob;
    std::thread FWorker;
    std::uint64_t FSerial = 0;
};

} // namespace tw
