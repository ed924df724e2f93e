#pragma once
// Files for the persistence tests, and a file system that fails where a test tells it to.
#include "persistence/FileSystem.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <cerrno>
#include <stdexcept>

namespace twtest {

inline void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write test file " + path.toStdString());
}

inline QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray("<unreadable>");
    return file.readAll();
}

// Every entry of the folder, hidden ones included: a temporary file left behind shows here.
inline QStringList Entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

// Fails at the chosen step, the way a full disk or a failing rename would. A failing write first
// writes half the bytes, so that a truncated file would show if anyone looked at it.
class TFailingFileSystem : public tw::TFileSystem {
public:
    enum class TStep { Write, Rename, CreateFiles };
    explicit TFailingFileSystem(TStep step) : FStep(step) {}

    bool Write(int fd, const char* data, std::size_t size) const override
    {
        if (FStep != TStep::Write)
            return TFileSystem::Write(fd, data, size);
        TFileSystem::Write(fd, data, size / 2);
        errno = ENOSPC;
        return false;
    }
    bool Rename(const QByteArray& from, const QByteArray& to) const override
    {
        if (FStep != TStep::Rename)
            return TFileSystem::Rename(from, to);
        errno = EIO;
        return false;
    }
    // For CreateFiles: only folders named in `Writable` take new files.
    bool CanCreateFilesIn(const QString& folder) const override
    {
        if (FStep != TStep::CreateFiles)
            return TFileSystem::CanCreateFilesIn(folder);
        return Writable.contains(QDir::cleanPath(folder));
    }

    QStringList Writable;

private:
    TStep FStep;
};

} // namespace twtest
