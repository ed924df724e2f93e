#pragma once
// The few file-system calls whose failure the saving code must survive, behind one small interface so
// that tests can make a write or a rename fail where they choose. The default object does the real work.
#include <QByteArray>
#include <QString>
#include <cstddef>
#include <stdexcept>

namespace tw {

// A file could not be read, created, written or replaced.
class EFileError : public std::runtime_error {
public:
    explicit EFileError(const QString& message) : std::runtime_error(message.toStdString()) {}
    QString Message() const { return QString::fromStdString(what()); }
};

class TFileSystem {
public:
    virtual ~TFileSystem() = default;

    // Reads the open descriptor `fd` to its end into `bytes`; false with errno set when it cannot.
    virtual bool ReadAll(int fd, QByteArray& bytes) const;
    // Writes all `size` bytes to the open descriptor `fd`; false with errno set when it cannot.
    virtual bool Write(int fd, const char* data, std::size_t size) const;
    // Replaces `to` by `from` in one step (both local paths in the same folder); false with errno set.
    virtual bool Rename(const QByteArray& from, const QByteArray& to) const;
    // Whether a new file can be made in `folder` right now. Tried for real rather than asked of the
    // permission bits, which say nothing for root or on a read-only mount.
    virtual bool CanCreateFilesIn(const QString& folder) const;
};

} // namespace tw
