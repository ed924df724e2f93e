/*
 * Does the real reading, writing, renaming and probing on POSIX calls, retrying reads and writes
 * that a signal interrupted. Failures come back as false, and the caller turns them into messages
 * or exceptions.
 */
#include "persistence/FileSystem.h"

#include <QFile>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace tw {

bool TFileSystem::ReadAll(int fd, QByteArray& bytes) const
{
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n == 0)
            return true;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        // Adds to what `bytes` already holds, so after a failure the chunks read before it are
        // still there.
        bytes.append(buffer, n);
    }
}

bool TFileSystem::Write(int fd, const char* data, std::size_t size) const
{
    // One write may take only part of the data: if 4 of 10 bytes go out, the next round starts at
    // the fifth byte with 6 left.
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

bool TFileSystem::Rename(const QByteArray& from, const QByteArray& to) const
{
    return std::rename(from.constData(), to.constData()) == 0;
}

bool TFileSystem::CanCreateFilesIn(const QString& folder) const
{
    const QByteArray base = QFile::encodeName(folder) + "/.tintwise-probe-";
    // Only a name already taken is worth another random one; any other error would meet the next
    // name too.
    for (int attempt = 0; attempt < 16; ++attempt) {
        const QByteArray name = base + QByteArray::number(QRandomGenerator::global()->generate64(), 36);
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            ::close(fd);
            ::unlink(name.constData());
            return true;
        }
        if (errno != EEXIST)
            return false;
    }
    return false;
}

} // namespace tw
