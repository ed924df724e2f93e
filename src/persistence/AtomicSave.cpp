/*
 * Replaces a file's content in one step: the bytes go to a temporary file beside the target, are
 * flushed to disk and then renamed over it, so a reader finds either the old content or the new.
 * Until the rename, TTempFile removes the temporary file when an error is thrown. A process that
 * dies in between leaves its file behind; ReclaimTemporaryFiles finds such leftovers by the name
 * pattern of TemporaryFileName, so the two must change together.
 */
#include "persistence/AtomicSave.h"

#include <QFile>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace tw {

namespace {

// The error number comes in as an argument, so building the message cannot overwrite errno before
// it is read.
[[noreturn]] void Fail(const QString& fileName, int error)
{
    throw EFileError(QStringLiteral("Cannot create file \"%1\". %2")
                         .arg(fileName, QString::fromLocal8Bit(std::strerror(error))));
}

// The temporary file: closed and removed on the way out unless it has taken the target's place.
class TTempFile {
public:
    TTempFile() = default;
    TTempFile(const TTempFile&) = delete;
    TTempFile& operator=(const TTempFile&) = delete;
    ~TTempFile()
    {
        if (Fd >= 0)
            ::close(Fd);
        if (!Name.isEmpty() && !Renamed)
            ::unlink(Name.constData());
    }

    int Fd = -1;
    // Empty while no file of ours exists, so that the destructor unlinks nothing.
    QByteArray Name;
    bool Renamed = false;
};

// "a.txt" gives ".", "/a.txt" gives "/" and "/x/a.txt" gives "/x".
QByteArray FolderOf(const QByteArray& path)
{
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0)
        return ".";
    return slash == 0 ? QByteArray("/") : path.left(slash);
}

} // namespace

namespace {

void Save(const QString& fileName, const QByteArray& bytes, const TFileSystem& fs, bool secret)
{
    QByteArray target = QFile::encodeName(fileName);
    if (target.isEmpty())
        Fail(fileName, ENOENT);

    struct stat st {};
    // Replacing a link would turn it into a plain file; write where it points instead.
    if (::lstat(target.constData(), &st) == 0 && S_ISLNK(st.st_mode)) {
        // realpath allocates its result with malloc, hence the free deleter. A link that points to
        // nothing fails here and is not written through.
        const std::unique_ptr<char, decltype(&std::free)> real(::realpath(target.constData(), nullptr),
                                                               &std::free);
        if (!real)
            Fail(fileName, errno);
        target = real.get();
    }

    // Asked again for the resolved path, since st may still describe the link. Only ENOENT means a
    // new file; other errors end the save.
    const bool exists = ::stat(target.constData(), &st) == 0;
    if (!exists && errno != ENOENT)
        Fail(fileName, errno);
    if (exists) {
        // The rename would put a plain file in the place of a device or a pipe.
        if (!S_ISREG(st.st_mode))
            Fail(fileName, S_ISDIR(st.st_mode) ? EISDIR : EINVAL);
        // The rename below would get round a read-only file, and for root access() allows everything:
        // the file's own write bits decide.
        if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
            Fail(fileName, EACCES);
        if (::access(target.constData(), W_OK) != 0)
            Fail(fileName, errno);
    }

    TTempFile temp;
    // The same folder keeps both names on one file system, which rename requires.
    const QByteArray folder = FolderOf(target);
    const QByteArray base = target.mid(target.lastIndexOf('/') + 1);
    // Only a name collision is retried, with a new random tag, up to 16 tries in all.
    for (int attempt = 0; temp.Fd < 0; ++attempt) {
        temp.Name = TemporaryFileName(folder + '/' + base, ::getpid(),
                                      QByteArray::number(QRandomGenerator::global()->generate64(), 36));
        // O_EXCL refuses a name that already exists, even as a link. A secret file is 0600 from
        // its creation, so its content is at no moment readable by others; otherwise the umask
        // trims 0666.
        temp.Fd = ::open(temp.Name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, secret ? 0600 : 0666);
        if (temp.Fd < 0) {
            // Saved before other calls can change errno. Clearing the name keeps the destructor
            // from unlinking a file that belongs to someone else.
            const int error = errno;
            temp.Name.clear();
            if (error != EEXIST || attempt >= 15)
                Fail(fileName, error);
        }
    }

    // The owner is set before the mode, because changing the owner can clear the set-user and
    // set-group bits.
    if (exists) {
        // Best effort: the content matters more than who owns it.
        if (st.st_uid != ::geteuid() || st.st_gid != ::getegid()) {
            if (::fchown(temp.Fd, st.st_uid, st.st_gid) != 0) {
                // Kept as the current user's file.
            }
        }
        ::fchmod(temp.Fd, secret ? 0600 : st.st_mode & 07777);
    }

    if (!fs.Write(temp.Fd, bytes.constData(), static_cast<std::size_t>(bytes.size())))
        Fail(fileName, errno);
    // Flushed before the rename, or a crash could leave the target's name on incomplete data.
    if (::fsync(temp.Fd) != 0)
        Fail(fileName, errno);
    // Given up before close, so that the destructor does not close the number a second time when
    // close reports an error.
    const int fd = temp.Fd;
    temp.Fd = -1;
    if (::close(fd) != 0)
        Fail(fileName, errno);
    if (!fs.Rename(temp.Name, target))
        Fail(fileName, errno);
    temp.Renamed = true;

    // Make the rename itself durable; the new content is complete either way.
    const int dir = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // Failures are ignored from here on: the target already has its new content.
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}

} // namespace

void SaveFileAtomically(const QString& fileName, const QByteArray& bytes, const TFileSystem& fs)
{
    Save(fileName, bytes, fs, false);
}

// Narrows an existing file to 0600 too, whatever its mode was.
void SavePrivateFileAtomically(const QString& fileName, const QByteArray& bytes, const TFileSystem& fs)
{
    Save(fileName, bytes, fs, true);
}

// "/x/a.txt" with pid 42 and tag "k3" gives a hidden name in /x that starts with ".a.txt" and ends
// in "42-k3".
QByteArray TemporaryFileName(const QByteArray& fileName, qint64 pid, const QByteArray& tag)
{
    const qsizetype slash = fileName.lastIndexOf('/');
    return fileName.left(slash + 1) + '.' + fileName.mid(slash + 1) + ".tintwise-save-" +
           QByteArray::number(pid) + '-' + tag;
}

int ReclaimTemporaryFiles(const QString& folder, const QStringList& names)
{
    const QByteArray dir = QFile::encodeName(folder);
    struct TCloseDir {
        void operator()(DIR* d) const { ::closedir(d); }
    };
    const std::unique_ptr<DIR, TCloseDir> listing(::opendir(dir.constData()));
    if (!listing)
        return 0;
    // Collected first and removed after the loop, so the folder does not change while it is being
    // read.
    std::vector<QByteArray> stale;
    while (const dirent* entry = ::readdir(listing.get())) {
        const QByteArray name(entry->d_name);
        for (const QString& target : names) {
            const QByteArray prefix = '.' + QFile::encodeName(target) + ".tintwise-save-";
            if (!name.startsWith(prefix))
                continue;
            // <pid>-<tag>: digits, a dash, then base-36 digits.
            const QByteArray rest = name.mid(prefix.size());
            const qsizetype dash = rest.indexOf('-');
            bool pidOk = false;
            const qint64 pid = dash > 0 ? rest.left(dash).toLongLong(&pidOk) : 0;
            const QByteArray tag = dash > 0 ? rest.mid(dash + 1) : QByteArray();
            const bool tagOk = !tag.isEmpty() && std::all_of(tag.begin(), tag.end(), [](char c) {
                return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z');
            });
            // Turning the number back into text rejects spellings such as "042", which
            // TemporaryFileName does not produce.
            if (!pidOk || pid <= 0 || !tagOk || rest.left(dash) != QByteArray::number(pid))
                continue;
            const QByteArray path = dir + '/' + name;
            struct stat st {};
            if (::lstat(path.constData(), &st) != 0 || !S_ISREG(st.st_mode))
                continue;
            // A save still running in another instance keeps its file; a pid that lives on in some
            // other program is outlived by the age limit.
            const bool gone = pid > INT_MAX || (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH);
            const bool old = std::time(nullptr) - st.st_mtime > 3600;
            // Signal 0 only probes: ESRCH means no such process, while a refusal for lack of
            // permission means it is alive.
            if (gone || old)
                stale.push_back(path);
        }
    }
    int removed = 0;
    // A name listed twice is counted once, since its second unlink fails.
    for (const QByteArray& path : stale)
        if (::unlink(path.constData()) == 0)
            ++removed;
    return removed;
}

} // namespace tw
