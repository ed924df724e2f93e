#pragma once
// palettes.xml as this program shares it with other programs (a second instance, a file-sync client, an
// editor): every write first looks whether the file changed since this program last read or wrote it,
// by content, and if so merges this program's changes into the file as it now is.
#include "persistence/PaletteMerge.h"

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

    struct TSaveOutcome {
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
    // `bytes` is what the file now holds, and `doc` what it says.
    void Adopt(const TPaletteDocument& doc, const QByteArray& bytes);
    TPaletteChanges Changes(const QString& selected, const std::optional<QStringList>& selectedColors) const;

    QString FFileName;
    // Nothing was read or written yet: there is no common ground to merge from.
    bool FSynced = false;
    QByteArray FLastBytes;
    TPaletteContents FBase;
    std::vector<std::pair<QString, QString>> FRenames;
};

} // namespace tw
