#pragma once
// palettes.xml as this program shares it with other programs (a second instance, a file-sync client, an
// editor): every write first looks whether the file changed since this program last read or wrote it,
// by content, and if so merges this program's changes into the file as it now is.
#include "persistence/PaletteMerge.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace tw {

class TPaletteFile {
public:
    explicit TPaletteFile(const QString& fileName);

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

    // Takes in a change another program made on disk without writing anything: `doc` becomes the merge
    // of both sides. Nothing happens (and nothing is returned) when there is no document, when the file is
    // as last read or written, missing, or one that cannot be read or must be kept: the next save says so.
    std::optional<TPaletteMergeResult> Refresh(std::unique_ptr<TPaletteDocument>& doc,
                                               const QString& selected,
                                               const std::optional<QStringList>& selectedColors);

private:
    // What the file holds now: nullopt when it is missing; throws EFileError when it cannot be read.
    std::optional<QByteArray> ReadDisk() const;
    // What the file holds now and, when that differs from what was last read or written, what it says
    // (or why it cannot be read, after the settling tries).
    struct TDisk {
        std::optional<QByteArray> Bytes;
        std::unique_ptr<TPaletteDocument> Changed;
        QString Unreadable;
    };
    TDisk ReadSettled() const;
    // The copies made by merges that the user has not changed in `doc`.
    void ForgetChangedCopies(const TPaletteDocument& doc);
    // `bytes` is what the file now holds, and `doc` what it says.
    void Adopt(const TPaletteDocument& doc, const QByteArray& bytes);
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
};

} // namespace tw
