/*
 * Parses INI text into ordered sections and entries, answers lookups from them and merges local
 * changes into the file on saving. Public writes first note the key's old text in FPending, then
 * change the image through Put. UpdateFile reads the file afresh into a second image, puts the
 * noted keys that really differ into it and saves that one. FSectionIndex holds positions in
 * FSections and must be kept in step with it.
 */
#include "persistence/MemIniFile.h"

#include "persistence/AtomicSave.h"
#include "toolkit/Conversions.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tw {

namespace {

// Blanks and control characters only: Unicode's wider idea of white space would eat Latin-1 bytes
// such as $A0 and $85 at the ends of a value, and those must survive a save.
QByteArrayView TrimBlanks(QByteArrayView s)
{
    // Plain char may be signed: without the cast, $A0 would be negative, count as below $20 and be
    // cut off.
    while (!s.isEmpty() && static_cast<unsigned char>(s.front()) <= 0x20)
        s = s.sliced(1);
    while (!s.isEmpty() && static_cast<unsigned char>(s.back()) <= 0x20)
        s.chop(1);
    return s;
}

bool SameName(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

} // namespace

TMemIniFile::TMemIniFile(const QString& fileName, const TFileSystem& fs) : FFileName(fileName)
{
    // Only a missing file is a fresh start; anything else that cannot be read must not be replaced.
    const int fd = ::open(QFile::encodeName(fileName).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        // ENOTDIR means that a part of the path is not a folder, so the file cannot exist either
        // and counts as missing.
        FUnreadable = errno != ENOENT && errno != ENOTDIR;
        return;
    }
    struct stat st {};
    QByteArray bytes;
    // A folder or a device by that name is no settings file.
    const bool read = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && fs.ReadAll(fd, bytes);
    ::close(fd);
    if (!read) {
        FUnreadable = true;
        return;
    }
    Load(bytes);
}

TMemIniFile::TMemIniFile(const QString& fileName, const QByteArray& text) : FFileName(fileName)
{
    Load(text);
}

// A section header met again, in whatever case, continues the section made first, so its later
// entries join the earlier ones. Blank lines and those starting with ";" are skipped and get no
// entry.
void TMemIniFile::Load(const QByteArray& text)
{
    // An index, not a pointer: a new section may move the others.
    std::size_t current = 0;
    bool inSection = false;
    QByteArrayView rest(text);
    while (!rest.isEmpty()) {
        // CR LF, LF and a lone CR (as old Mac editors write) all end a line.
        qsizetype end = 0;
        while (end < rest.size() && rest[end] != '\n' && rest[end] != '\r')
            ++end;
        const QByteArrayView line = TrimBlanks(rest.first(end));
        // Steps over one line-end character only; the LF of a CR LF pair then yields an empty
        // line, which is skipped.
        rest = rest.sliced(end < rest.size() ? end + 1 : end);
        // Bytes are taken as Latin-1 so that every byte maps to one character and back.
        if (line.isEmpty() || line.front() == ';')
            continue;
        if (line.front() == '[' && line.back() == ']' && line.size() >= 2) {
            const TSection& section =
                SectionForWrite(QString::fromLatin1(TrimBlanks(line.sliced(1, line.size() - 2))));
            // SectionForWrite returns a reference into FSections, so the distance from its start
            // is the index. It is taken at once, before another section can move the storage.
            current = static_cast<std::size_t>(&section - FSections.data());
            inSection = true;
            continue;
        }
        // Lines ahead of the first header belong to no section and are not kept.
        if (!inSection)
            continue;
        std::vector<TEntry>& entries = FSections[current].Entries;
        // Only the first "=" splits the line: "a=b=c" is key "a" with value "b=c", and "a=" is a
        // key with an empty value, unlike a bare "a".
        const qsizetype eq = line.indexOf('=');
        if (eq < 0)
            entries.push_back({QString::fromLatin1(line), QString(), false});
        else
            entries.push_back({QString::fromLatin1(TrimBlanks(line.first(eq))),
                               QString::fromLatin1(TrimBlanks(line.sliced(eq + 1))), true});
    }
}

const TMemIniFile::TSection* TMemIniFile::FindSection(const QString& name) const
{
    const auto found = FSectionIndex.constFind(name.toCaseFolded());
    return found == FSectionIndex.cend() ? nullptr : &FSections[*found];
}

// Finds the section or appends it under the spelling given. The reference holds only until the
// next section is added or removed.
TMemIniFile::TSection& TMemIniFile::SectionForWrite(const QString& name)
{
    const QString key = name.toCaseFolded();
    if (const auto found = FSectionIndex.constFind(key); found != FSectionIndex.cend())
        return FSections[*found];
    FSectionIndex.insert(key, FSections.size());
    FSections.push_back({name, {}});
    return FSections.back();
}

const TMemIniFile::TEntry* TMemIniFile::FindEntry(const QString& section, const QString& ident) const
{
    const TSection* s = FindSection(section);
    if (!s)
        return nullptr;
    // The first of several entries with the same name wins; Put changes that same one, so a read
    // after a write sees the new text.
    for (const TEntry& entry : s->Entries)
        if (entry.HasValue && SameName(entry.Key, ident))
            return &entry;
    return nullptr;
}

QString TMemIniFile::ReadString(const QString& section, const QString& ident,
                                const QString& defaultValue) const
{
    const TEntry* entry = FindEntry(section, ident);
    return entry ? entry->Value : defaultValue;
}

std::int32_t TMemIniFile::ReadInteger(const QString& section, const QString& ident,
                                      std::int32_t defaultValue) const
{
    const TEntry* entry = FindEntry(section, ident);
    std::int32_t value = 0;
    if (entry && TryStrToInt(entry->Value, value))
        return value;
    return defaultValue;
}

bool TMemIniFile::ReadBool(const QString& section, const QString& ident, bool defaultValue) const
{
    // Any number but 0 is true, so "2" and "-1" are; text that is no number gives the default.
    return ReadInteger(section, ident, defaultValue ? 1 : 0) != 0;
}

std::optional<QString> TMemIniFile::Value(const QString& section, const QString& ident) const
{
    const TEntry* entry = FindEntry(section, ident);
    return entry ? std::optional<QString>(entry->Value) : std::nullopt;
}

// Must run before Put, as it takes the old text from the image. Only a key's first change since
// the last save is noted: going from "1" to "2" to "3" keeps "1" as the file's text.
void TMemIniFile::NotePending(const QString& section, const QString& ident)
{
    const bool noted = std::any_of(FPending.begin(), FPending.end(), [&](const TPending& key) {
        return SameName(key.Section, section) && SameName(key.Ident, ident);
    });
    if (!noted)
        FPending.push_back({section, ident, Value(section, ident)});
}

void TMemIniFile::Put(const QString& section, const QString& ident, const std::optional<QString>& value)
{
    if (value) {
        TSection& s = SectionForWrite(section);
        for (TEntry& entry : s.Entries) {
            if (entry.HasValue && SameName(entry.Key, ident)) {
                entry.Value = *value;
                return;
            }
        }
        s.Entries.push_back({ident, *value, true});
        return;
    }
    const auto found = FSectionIndex.constFind(section.toCaseFolded());
    if (found == FSectionIndex.cend())
        return;
    std::vector<TEntry>& entries = FSections[*found].Entries;
    // Removes every duplicate of the key; taking out only the first would let the next one show
    // through. Lines without "=" stay and keep the section alive.
    std::erase_if(entries, [&](const TEntry& entry) { return entry.HasValue && SameName(entry.Key, ident); });
    if (!entries.empty())
        return;
    // The erase comes before the clear because `found` points into the index. Later sections have
    // moved down by one, so all positions are then rebuilt.
    FSections.erase(FSections.begin() + std::ptrdiff_t(*found));
    FSectionIndex.clear();
    for (std::size_t i = 0; i < FSections.size(); ++i)
        FSectionIndex.insert(FSections[i].Name.toCaseFolded(), i);
}

void TMemIniFile::WriteString(const QString& section, const QString& ident, const QString& value)
{
    // A key that is absent has no value at all and differs even from an empty text, so writing ""
    // to it still creates "key=".
    if (Value(section, ident) == value)
        return;
    NotePending(section, ident);
    Put(section, ident, value);
}

void TMemIniFile::DeleteKey(const QString& section, const QString& ident)
{
    if (!Value(section, ident))
        return;
    NotePending(section, ident);
    Put(section, ident, std::nullopt);
}

void TMemIniFile::WriteInteger(const QString& section, const QString& ident, std::int32_t value)
{
    WriteString(section, ident, IntToStr(value));
}

void TMemIniFile::WriteBool(const QString& section, const QString& ident, bool value)
{
    WriteString(section, ident, value ? QStringLiteral("1") : QStringLiteral("0"));
}

// Gives "[Name]", one line per entry and an empty line after each section.
QByteArray TMemIniFile::Text() const
{
    QByteArray text;
    const auto put = [&text](const QString& s) { text += s.toLatin1(); };
    for (const TSection& section : FSections) {
        text += '[';
        put(section.Name);
        text += "]\r\n";
        for (const TEntry& entry : section.Entries) {
            put(entry.Key);
            if (entry.HasValue) {
                text += '=';
                put(entry.Value);
            }
            text += "\r\n";
        }
        text += "\r\n";
    }
    return text;
}

// Say the file had X=1 and this image set X=2, while another program wrote X=3 and Y=5. The fresh
// image holds 3 and 5; X is pending with the old text "1", which differs from "2", so the saved
// file has X=2 and Y=5. This image does not take over Y.
void TMemIniFile::UpdateFile(const TFileSystem& fs)
{
    if (FUnreadable)
        throw EFileError(QStringLiteral("\"%1\" could not be read and is kept as it is").arg(FFileName));
    // With no file to merge into, the whole image is written, not just the pending keys.
    if (!QFileInfo::exists(FFileName)) {
        SaveFileAtomically(FFileName, Text(), fs);
        FPending.clear();
        return;
    }
    TMemIniFile now(FFileName, fs);
    if (now.Unreadable())
        throw EFileError(QStringLiteral("\"%1\" could not be read and is kept as it is").arg(FFileName));
    // A key set back to the text the file had is no change either.
    bool changed = false;
    for (const TPending& key : FPending) {
        const std::optional<QString> value = Value(key.Section, key.Ident);
        if (value != key.FileValue) {
            // Put rather than WriteString: `now` is discarded after the save, so nothing needs
            // noting in it.
            now.Put(key.Section, key.Ident, value);
            changed = true;
        }
    }
    // Nothing of this image's to put in: the file stays as the other programs left it.
    if (changed)
        SaveFileAtomically(FFileName, now.Text(), fs);
    // Reached only when nothing threw, so a failed save keeps its changes for the next try.
    FPending.clear();
}

} // namespace tw
