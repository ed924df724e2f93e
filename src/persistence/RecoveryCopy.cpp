/*
 * Stores a block of bytes in a new file beside a given one, under a name carrying a time stamp.
 * Names are tried in turn until an exclusive create succeeds; the data is then written, synced and
 * closed before the path is returned. Failures leave as EFileError with the system's text for the
 * error.
 */
#include "persistence/RecoveryCopy.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace tw {

namespace {

QString Reason(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

} // namespace

QString WriteRecoveryCopy(const QString& fileName, const QByteArray& bytes, const QDateTime& when,
                          const TFileSystem& fs)
{
    const QFileInfo info(fileName);
    const QString stem = info.path() + u'/' + info.completeBaseName() + QStringLiteral(".recovered-") +
                         when.toString(QStringLiteral("yyyyMMdd-HHmmss"));
    const QString suffix = info.suffix().isEmpty() ? QString() : u'.' + info.suffix();
    // A few hundred names in the same second would mean something else is wrong.
    for (int n = 1; n <= 100; ++n) {
        const QString path = stem + (n == 1 ? QString() : QStringLiteral("-%1").arg(n)) + suffix;
        const QByteArray encoded = QFile::encodeName(path);
        // O_EXCL makes the existence check and the creation one step, so no other process can slip
        // a file in between; only EEXIST moves on to the next name.
        const int fd =
            ::open(encoded.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            throw EFileError(QStringLiteral("Cannot create file \"%1\". %2").arg(path, Reason(errno)));
        }
        const bool written = fs.Write(fd, bytes.constData(), std::size_t(bytes.size())) && ::fsync(fd) == 0;
        // Kept before close, which may overwrite errno and so hide why the write or fsync failed.
        const int error = errno;
        if (::close(fd) != 0 || !written) {
            ::unlink(encoded.constData());
            throw EFileError(
                QStringLiteral("Cannot write file \"%1\". %2").arg(path, Reason(written ? errno : error)));
        }
        return path;
    }
    throw EFileError(
        QStringLiteral("Cannot create a file named \"%1%2\": every such name is taken").arg(stem, suffix));
}

} // namespace tw
