/*
 * Keeps one short token in a file and guards its use with an exclusive lock on a second file
 * beside it. Claim takes the lock, and the object holds it through an open descriptor until it is
 * destroyed. Load and Save work on the token file alone and do not look at the claim, so a caller
 * that must be the only one claims first.
 */
#include "persistence/CastToken.h"

#include "persistence/AtomicSave.h"
#include "toolkit/Log.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace tw {

namespace {

// A token is a short printable string; anything else is not one.
constexpr qint64 kTokenLimit = 4096;

} // namespace

TCastToken::TCastToken(QString folder) : FFolder(std::move(folder)) {}

TCastToken::~TCastToken()
{
    // The lock belongs to the open descriptor, so closing it gives the claim up; the lock file
    // itself stays in the folder.
    if (FLock >= 0)
        ::close(FLock);
}

QString TCastToken::FileName() const { return FFolder + QStringLiteral("/screencast.token"); }

bool TCastToken::Claim()
{
    // A second open would make a separate lock holder, which flock would refuse because of the
    // lock this object already has.
    if (FLock >= 0)
        return true;
    const QByteArray name = QFile::encodeName(FFolder + QStringLiteral("/screencast.lock"));
    const int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        qCWarning(lcFiles) << "screen-cast claim: cannot open" << name << std::strerror(errno);
        return false;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    FLock = fd;
    return true;
}

QString TCastToken::Load() const
{
    const QByteArray name = QFile::encodeName(FileName());
    // O_NONBLOCK keeps a pipe by that name from blocking the open before its type is checked;
    // O_NOFOLLOW refuses a link.
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return {};
    struct stat st {};
    QByteArray bytes;
    // Only a plain file of ours that nobody else can read is trusted with the grant.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 077) == 0 &&
        st.st_size <= kTokenLimit) {
        bytes.resize(qsizetype(st.st_size));
        const ssize_t got = ::read(fd, bytes.data(), std::size_t(bytes.size()));
        bytes.resize(got < 0 ? 0 : qsizetype(got));
    }
    ::close(fd);
    // Trimming takes off the line feed that Save adds. A blank left inside, as in "ab cd", makes
    // the whole result empty.
    const QString token = QString::fromUtf8(bytes).trimmed();
    for (QChar c : token)
        if (c.unicode() < 0x21 || c.unicode() > 0x7E)
            return {};
    return token;
}

void TCastToken::Save(const QString& token) const
{
    try {
        if (token.isEmpty()) {
            if (::unlink(QFile::encodeName(FileName()).constData()) != 0 && errno != ENOENT)
                qCWarning(lcFiles) << "screen-cast token: cannot remove" << FileName() << std::strerror(errno);
            return;
        }
        SavePrivateFileAtomically(FileName(), token.toUtf8() + '\n');
    } catch (const std::exception& e) {
        qCWarning(lcFiles) << "screen-cast token not kept:" << e.what();
    }
}

} // namespace tw
