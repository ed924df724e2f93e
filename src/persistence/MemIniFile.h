#pragma once
// An INI file held in memory: read once, looked up and changed in memory, written back whole. Every
// section and key it read is written back, known or not, in the order first read or created. Other
// programs (a second instance) may write the file meanwhile: a save puts in only the keys this image
// changed, over the file as it then is.
#include "persistence/FileSystem.h"

#include <QHash>
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

namespace tw {

class TMemIniFile {
public:
    // Loads `fileName` when it exists and can be read; otherwise the image starts empty. A file that
    // exists but cannot be read (a folder, no read permission, an I/O error) is noted as unreadable.
    explicit TMemIniFile(const QString& fileName, const TFileSystem& fs = TFileSystem());
    // An image of `text` as if read from `fileName`.
    TMemIniFile(const QString& fileName, const QByteArray& text);

    QString FileName() const { return FFileName; }
    // The file exists but could not be read: UpdateFile leaves it alone, as it holds what the user has.
    bool Unreadable() const { return FUnreadable; }

    QString ReadString(const QString& section, const QString& ident, const QString& defaultValue) const;
    // Decimal, or hexadecimal after "0x"/"$"; anything else, and a value beyond 32 bits, gives the default.
    std::int32_t ReadInteger(const QString& section, const QString& ident, std::int32_t defaultValue) const;
    // True when the integer read (default 1 or 0) is not 0.
    bool ReadBool(const QString& section, const QString& ident, bool defaultValue) const;

    void WriteString(const QString& section, const QString& ident, const QString& value);
    void WriteInteger(const QString& section, const QString& ident, std::int32_t value);
    void WriteBool(const QString& section, const QString& ident, bool value);
    // Takes the key out; a section left empty by it goes too.
    void DeleteKey(const QString& section, const QString& ident);

    // The file's text as UpdateFile writes it: Latin-1, CR LF line ends.
    QByteArray Text() const;
    // Writes the file in one step: the file as it is now, read again, with the keys whose text differs
    // from what this image last read from the file or wrote to it put in (or taken out). A key written
    // with the text it already had is not a change, so what another program wrote to it meanwhile stays;
    // a key both changed holds this image's text. A missing file gets Text(). Throws EFileError and leaves
    // the file as it was on failure (the changes stay pending for the next save), and for a file that
    // could not be read (now or when this image was made).
    void UpdateFile(const TFileSystem& fs = TFileSystem());

private:
    struct TEntry {
        QString Key;
        QString Value;
        bool HasValue; // false for a line with no "=": kept and written back as it stood
    };
    struct TSection {
        QString Name;
        std::vector<TEntry> Entries;
    };

    // A key changed in the image since the file was last read or written, with its text in the file then
    // (none: the key was not there).
    struct TPending {
        QString Section;
        QString Ident;
        std::optional<QString> FileValue;
    };

    void Load(const QByteArray& text);
    const TSection* FindSection(const QString& name) const;
    TSection& SectionForWrite(const QString& name);
    const TEntry* FindEntry(const QString& section, const QString& ident) const;
    std::optional<QString> Value(const QString& section, const QString& ident) const;
    // Notes that the key is about to change, keeping its text as the file has it.
    void NotePending(const QString& section, const QString& ident);
    // Puts the key's text (none: no key) in the image only, with nothing noted.
    void Put(const QString& section, const QString& ident, const std::optional<QString>& value);

    QString FFileName;
    std::vector<TSection> FSections;
    // The keys changed through this image since the last save, in the order first changed.
    std::vector<TPending> FPending;
    // Section positions by case-folded name, so that a file of many sections loads in linear time.
    QHash<QString, std::size_t> FSectionIndex;
    bool FUnreadable = false;
};

} // namespace tw
