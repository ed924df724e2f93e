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
        rest = rest.sliced(end < rest.size() ? end + 1 : end);
        // Bytes are taken as Latin-1 so that every byte maps to one character and back.
        if (line.isEmpty() || line.front() == ';')
            continue;
        if (line.front() == '[' && line.back() == ']' && line.size() >= 2) {
            const TSection& section =
                SectionForWrite(QString::fromLatin1(TrimBlanks(line.sliced(1, line.size() - 2))));
            current = static_cast<std::size_t>(&section - FSections.data());
            inSection = true;
            continue;
        }
        if (!inSection)
            continue;
        std::vector<TEntry>& entries = FSections[current].Entries;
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
    return ReadInteger(section, ident, defaultValue ? 1 : 0) != 0;
}

void TMemIniFile::WriteString(const QString& section, const QString& ident, const QString& value)
{
    const bool known = std::any_of(FWritten.begin(), FWritten.end(), [&](const auto& written) {
        return SameName(written.first, section) && SameName(written.second, ident);
    });
    if (!known)
        FWritten.emplace_back(section, ident);
    TSection& s = SectionForWrite(section);
    for (TEntry& entry : s.Entries) {
        if (entry.HasValue && SameName(entry.Key, ident)) {
            entry.Value = value;
            return;
        }
    }
    s.Entries.push_back({ident, value, true});
}

void TMemIniFile::WriteInteger(const QString& section, const QString& ident, std::int32_t value)
{
    WriteString(section, ident, IntToStr(value));
}

void TMemIniFile::WriteBool(const QString& section, const QString& ident, bool value)
{
    WriteString(section, ident, value ? QStringLiteral("1") : QStringLiteral("0"));
}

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

void TMemIniFile::UpdateFile(const TFileSystem& fs) const
{
    if (FUnreadable)
        throw EFileError(QStringLiteral("\"%1\" could not be read and is kept as it is").arg(FFileName));
    if (!QFileInfo::exists(FFileName)) {
        SaveFileAtomically(FFileName, Text(), fs);
        return;
    }
    TMemIniFile now(FFileName, fs);
    if (now.Unreadable())
        throw EFileError(QStringLiteral("\"%1\" could not be read and is kept as it is").arg(FFileName));
    for (const auto& [section, ident] : FWritten)
        now.WriteString(section, ident, ReadString(section, ident, QString()));
    SaveFileAtomically(FFileName, now.Text(), fs);
}

} // namespace tw
