// The map files on a POSIX system.
#include "platform.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <time.h>
#include <unistd.h>

namespace {

// The reason to refuse what stands at a path, or an empty text for a
// regular file.
QString NotRegular(mode_t mode)
{
    // The callers test the returned text for emptiness, so this branch must stay the one that
    // returns an empty string. Each other mode needs words of its own.
    if (S_ISREG(mode))
        return {};
    if (S_ISDIR(mode))
        return QCoreApplication::translate("RegularFile", "it is a directory, not a file");
    if (S_ISFIFO(mode))
        return QCoreApplication::translate("RegularFile", "it is a named pipe (FIFO), not a regular file");
    if (S_ISCHR(mode))
        return QCoreApplication::translate("RegularFile", "it is a character device, not a regular file");
    if (S_ISBLK(mode))
        return QCoreApplication::translate("RegularFile", "it is a block device, not a regular file");
    if (S_ISSOCK(mode))
        return QCoreApplication::translate("RegularFile", "it is a socket, not a regular file");
    // Catches any mode the tests above do not name, so a non-regular file cannot come back with
    // the empty text that means acceptance.
    return QCoreApplication::translate("RegularFile", "it is not a regular file");
}

// The system's words for the reasons a person meets most, kept here so that
// the editor can say them in its own language; strerror gives the English.
const char* const kCommonReasons[] = {
    QT_TRANSLATE_NOOP("SystemReason", "No space left on device"),
    QT_TRANSLATE_NOOP("SystemReason", "File too large"),
    QT_TRANSLATE_NOOP("SystemReason", "No such file or directory"),
    QT_TRANSLATE_NOOP("SystemReason", "Permission denied"),
    QT_TRANSLATE_NOOP("SystemReason", "Read-only file system"),
    QT_TRANSLATE_NOOP("SystemReason", "Disk quota exceeded"),
};

// Writes all of bytes from the start of the file; false with errno set when
// it cannot, with done saying how far it got.
bool WriteAllAt(int fd, const char* bytes, qsizetype size, qsizetype& done)
{
    // done is the caller's variable and also the loop counter, so it holds the exact count on
    // every way out. WriteInPlace relies on that to know how many old bytes to put back. Writing
    // at explicit offsets leaves the descriptor's own position alone, so a second call starts at
    // byte 0 again.
    for (done = 0; done < size;) {
        const ssize_t n = ::pwrite(fd, bytes + done, size_t(size - done), off_t(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // A write of zero bytes sets no errno, and retrying it could loop forever. It is
            // reported as a full disk so that the caller has a reason to show.
            if (n == 0)
                errno = ENOSPC;
            return false;
        }
        done += n;
    }
    return true;
}

// Shared by the lookups by path and by descriptor, so both fill identity from device and inode in
// the same way and PathNamesDescriptor can compare the results.
FileStatus StatusFrom(const struct stat& st)
{
    FileStatus status;
    status.exists = true;
    status.directory = S_ISDIR(st.st_mode);
    status.notRegular = NotRegular(st.st_mode);
    status.identity = {quint64(st.st_dev), quint64(st.st_ino)};
    return status;
}

} // namespace

// Follows links, so the status is that of the link's target. An empty path, a missing file, a
// dangling link and a folder that cannot be searched all give the same default status; the cause
// is not kept.
FileStatus StatusOf(const FilePath& path)
{
    struct stat st {};
    if (path.isEmpty() || ::stat(path.native().constData(), &st) != 0)
        return {};
    return StatusFrom(st);
}

// Describes the file that is open, even if its name has since been moved or given to another file.
FileStatus StatusOfDescriptor(int fd)
{
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return {};
    return StatusFrom(st);
}

namespace {

// Gathers what changes when a file is replaced or rewritten: identity, size and both time stamps.
// The seconds are widened to 64 bits before the multiplication, so 2 s and 5 ns become
// 2,000,000,005 without overflow in a narrower type.
FileVersion VersionFrom(const struct stat& st)
{
    FileVersion version;
    version.identity = StatusFrom(st).identity;
    version.size = qint64(st.st_size);
    version.modifiedNs = qint64(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
    version.changedNs = qint64(st.st_ctim.tv_sec) * 1'000'000'000 + st.st_ctim.tv_nsec;
    return version;
}

} // namespace

// Gives a default version when the descriptor cannot be examined, so a failure looks like a
// default value and not like an error.
FileVersion VersionOfDescriptor(int fd)
{
    struct stat st {};
    return ::fstat(fd, &st) == 0 ? VersionFrom(st) : FileVersion{};
}

// Follows links like StatusOf, and gives the default version when nothing can be found at the
// path.
FileVersion VersionOfPath(const FilePath& path)
{
    struct stat st {};
    return !path.isEmpty() && ::stat(path.native().constData(), &st) == 0 ? VersionFrom(st) : FileVersion{};
}

// Lets OpenRegularDescriptor make all the checks, then hands the descriptor to file. After success
// file owns it and closes it; the caller must not close it as well.
Result OpenRegularFile(QFile& file, const FilePath& path, Links links)
{
    int fd = -1;
    if (Result opened = OpenRegularDescriptor(path, links, fd); !opened)
        return opened;
    // O_NONBLOCK changes nothing for a regular file: it stays.
    file.setFileName(path.text());
    // Opening by descriptor keeps the QFile on the very file that was checked. Opening again by
    // name could reach a different one. When this fails, ownership has not passed on, so the
    // descriptor is closed here.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return Result::Failure(LocalizedReason(file.errorString()));
    }
    return Result::Ok();
}

// Reads from the descriptor's current position until most bytes have arrived or the file ends. A
// shorter file is a success with fewer bytes, so the caller has to check the length. After a
// failure bytes still has the full length most, and its content means nothing.
Result ReadDescriptor(int fd, qint64 most, QByteArray& bytes)
{
    bytes.resize(most);
    qint64 got = 0;
    while (got < most) {
        const ssize_t n = ::read(fd, bytes.data() + got, std::size_t(most - got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return Result::Failure(SystemReason(errno));
        if (n == 0)
            break;
        // One read may deliver less than was asked for, so the count grows until the end of the
        // file or the limit is reached.
        got += n;
    }
    bytes.resize(got);
    return Result::Ok();
}

// On success fd is open and belongs to the caller; on each failure it is negative and there is
// nothing to close. Links::Refuse applies to the last part of the path only: links among its
// folders are still followed.
Result OpenRegularDescriptor(const FilePath& path, Links links, int& fd)
{
    if (path.isEmpty())
        return Result::Failure(QCoreApplication::translate("RegularFile", "no file name given"));
    // Non-blocking, so that opening a named pipe returns at once; the type is
    // then taken from what was opened, not from an earlier look at the path.
    fd = ::open(path.native().constData(),
                O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | (links == Links::Refuse ? O_NOFOLLOW : 0));
    if (fd < 0) {
        // Kept at once, because the lstat and stat calls below may overwrite errno before the
        // message is made.
        const int error = errno;
        struct stat st {};
        // ELOOP also comes from a circle of links among the folders, so lstat confirms that the
        // name itself is a link before the message says so.
        if (links == Links::Refuse && error == ELOOP && ::lstat(path.native().constData(), &st) == 0
            && S_ISLNK(st.st_mode))
            return Result::Failure(QCoreApplication::translate("RegularFile", "it is a link"));
        // Some kinds of file cannot be opened at all, such as a socket, and the system's error for
        // them says little. Naming the kind tells the user more.
        if (::stat(path.native().constData(), &st) == 0 && !S_ISREG(st.st_mode))
            return Result::Failure(NotRegular(st.st_mode));
        return Result::Failure(SystemReason(error));
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        const int error = errno;
        const QString reason = NotRegular(st.st_mode);
        ::close(fd);
        // The number may soon be reused for another file, so the caller must not be left holding
        // it.
        fd = -1;
        return Result::Failure(reason.isEmpty() ? SystemReason(error) : reason);
    }
    return Result::Ok();
}

// Reads a whole file of at most most bytes and insists that the bytes read match the size the file
// reported. On a failure after the opening and size checks, bytes is left empty.
Result ReadRegularFile(const FilePath& path, qint64 most, QByteArray& bytes)
{
    QFile file;
    if (Result opened = OpenRegularFile(file, path); !opened)
        return opened;
    const qint64 size = file.size();
    if (size > most)
        return Result::Failure(QCoreApplication::translate("RegularFile", "%1 bytes, more than the %2 it may hold")
                                   .arg(size)
                                   .arg(most));
    // In pieces, as a file of the system's is read, and no further than
    // most and one byte.
    bytes.clear();
    constexpr qint64 kPiece = 64 * 1024;
    // The loop may go one byte past most, so that a file that grew shows as too long instead of
    // passing as cut short. With most at 100,000 the first piece asks for 65,536 bytes and the
    // next for 34,465, which is 100,001 in all.
    while (bytes.size() <= most) {
        const qsizetype had = bytes.size();
        bytes.resize(had + qsizetype(std::min(kPiece, most + 1 - had)));
        const qint64 n = file.read(bytes.data() + had, bytes.size() - had);
        if (n < 0) {
            bytes.clear();
            return Result::Failure(LocalizedReason(file.errorString()));
        }
        // The buffer was enlarged for a full piece, so it is cut to what arrived. At the end of
        // the file this removes the whole unused piece.
        bytes.resize(had + qsizetype(n));
        if (n == 0)
            break;
    }
    // Differs when the file changed during the read, or when its size is only nominal: files under
    // /proc commonly report 0 bytes and still deliver text. An empty regular file passes, with 0
    // on both sides.
    if (bytes.size() != size) {
        bytes.clear();
        return Result::Failure(QCoreApplication::translate("RegularFile", "it does not hold the %1 bytes it says it "
                                                                          "holds: not a file of bytes on a disk")
                                   .arg(size));
    }
    return Result::Ok();
}

// Polls with a non-blocking flock instead of blocking in it, so that cancellation and the time
// limit are both noticed. The lock belongs to the open file behind fd and lasts until that is
// closed or unlocked. Success can also mean that locking is not possible here, so it does not
// prove a lock is held.
Result WaitForExclusiveLock(int fd, int timeoutMs, const std::function<bool()>& cancelled)
{
    const QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
            return Result::Ok();
        const int error = errno;
        if (error != EWOULDBLOCK && error != EINTR)
            return Result::Ok();  // no locks on this file system: nothing to wait for
        // Asked after a failed try only, so a lock that is free at once is taken without
        // consulting cancelled. An empty function means the wait cannot be cancelled.
        if (cancelled && cancelled())
            return Result::Failure(QCoreApplication::translate("RegularFile", "interrupted while waiting for it"));
        // Checked after the attempt, so even a timeout of 0 tries the lock once.
        if (deadline.hasExpired())
            return Result::Failure(QCoreApplication::translate("RegularFile", "another program has been writing it "
                                                                              "for %1 seconds and has not finished")
                                       .arg(timeoutMs / 1000));
        // Five milliseconds between tries: short enough to react quickly, long enough not to keep
        // a processor busy.
        const timespec pause{0, 5 * 1000 * 1000};
        ::nanosleep(&pause, nullptr);
    }
}

// Tells whether the path still leads to the open file. After another program renames a new file
// over the name, the inode differs and the answer is false.
bool PathNamesDescriptor(const FilePath& path, int fd)
{
    const FileStatus open = StatusOfDescriptor(fd);
    const FileStatus named = StatusOf(path);
    // Both must exist before the identities count: two failed lookups would otherwise compare
    // equal through their default values.
    return open.exists && named.exists && open.identity == named.identity;
}

// Compares the name byte for byte with the folder's entries. A lookup by path would not do for
// this: on a file system that ignores case it also finds a file whose stored name is spelled
// differently.
bool FolderListsName(const FilePath& path)
{
    DIR* folder = ::opendir(path.folder().native().constData());
    if (!folder)
        return true;  // nothing to tell by; the name stands as given
    const QByteArray name = path.fileName();
    bool listed = false;
    while (const dirent* entry = ::readdir(folder))
        if (name == entry->d_name) {
            listed = true;
            break;
        }
    ::closedir(folder);
    return listed;
}

// Creating an entry needs both write and search permission on the folder. This is only a forecast:
// the creation itself can still fail, for instance on a full disk.
bool FolderTakesNewFiles(const FilePath& path)
{
    return ::access(path.folder().native().constData(), W_OK | X_OK) == 0;
}

// Resolves every link and relative part into an absolute path. When that fails, as it does for a
// file that does not exist yet, the path comes back as given.
FilePath ResolvedPath(const FilePath& path)
{
    char* real = ::realpath(path.native().constData(), nullptr);
    if (!real)
        return path;
    // realpath allocated the text, so it is copied into the byte array before being freed.
    FilePath resolved{QByteArray(real)};
    std::free(real);
    return resolved;
}

// O_EXCL makes creation fail if anything has the name, even a dangling link, so an existing file
// is not opened or emptied. A negative fd in the result means failure, with the reason in failure.
NewFile CreateNewFile(const FilePath& path)
{
    NewFile made;
    made.fd = ::open(path.native().constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (made.fd < 0) {
        made.failure = SystemReason(errno);
        return made;
    }
    struct stat st {};
    if (::fstat(made.fd, &st) != 0) {
        // The reason is taken before DiscardFile, whose own system calls may change errno.
        made.failure = SystemReason(errno);
        DiscardFile(made.fd, path);
        made.fd = -1;
        return made;
    }
    // Lets the new file be recognised later by device and inode, whatever happens to its name.
    made.identity = {quint64(st.st_dev), quint64(st.st_ino)};
    return made;
}

// Writes at the descriptor's current position and moves it, unlike WriteAllAt, so successive calls
// append to one another. After a failure part of the bytes may already be in the file.
Result WriteAll(int fd, QByteArrayView bytes)
{
    for (qsizetype done = 0; done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.data() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return Result::Failure(SystemReason(n < 0 ? errno : ENOSPC));
        done += n;
    }
    return Result::Ok();
}

// Copies owner, mode and extended attributes from the file at from to the open fd. It keeps going
// after most single failures, so false means that something was lost, not that nothing was copied.
bool TakeMetadata(int fd, const FilePath& from)
{
    struct stat old {}, made {};
    if (::stat(from.native().constData(), &old) != 0 || ::fstat(fd, &made) != 0)
        return false;
    bool kept = true;
    // The owner is changed only where it differs, since an ordinary user may not give files away
    // and a needless attempt could fail.
    if ((old.st_uid != made.st_uid || old.st_gid != made.st_gid) && ::fchown(fd, old.st_uid, old.st_gid) != 0)
        kept = false;
    // After the owner: a change of owner clears the set-ID bits.
    if (::fchmod(fd, old.st_mode & 07777) != 0)
        kept = false;
    // The attributes, the access control lists among them.
    const char* file = from.native().constData();
    ssize_t listed = ::listxattr(file, nullptr, 0);
    // A file system without extended attributes has none to lose, so that case counts as kept,
    // provided owner and mode were.
    if (listed < 0)
        return kept && (errno == ENOTSUP || errno == ENODATA);
    if (listed == 0)
        return kept;  // none to take
    std::vector<char> names(std::size_t(listed) + 1);
    listed = ::listxattr(file, names.data(), names.size());
    if (listed < 0)
        return false;
    std::vector<char> value;
    // The names lie end to end, each closed by a zero byte. For user.a and user.b the list is 14
    // bytes long, and each step advances by 6 + 1.
    for (const char* name = names.data(); name < names.data() + listed; name += std::strlen(name) + 1) {
        const ssize_t size = ::getxattr(file, name, nullptr, 0);
        if (size < 0)
            return false;
        // The extra byte matters for an empty value: getxattr with a size of 0 only reports the
        // length and reads nothing. A value that outgrew the buffer between the two calls makes
        // the second one fail, and kept becomes false.
        value.resize(std::size_t(size) + 1);
        const ssize_t got = ::getxattr(file, name, value.data(), value.size());
        if (got < 0 || ::fsetxattr(fd, name, value.data(), std::size_t(got), 0) != 0)
            kept = false;
    }
    return kept;
}

// Counts the names of the file a link leads to, not of the link itself; 0 means it could not be
// examined. Above 1, replacing the file under one name would leave the other names with the old
// content.
int LinkCount(const FilePath& path)
{
    struct stat st {};
    return ::stat(path.native().constData(), &st) == 0 ? int(st.st_nlink) : 0;
}

void CloseFile(int fd)
{
    ::close(fd);
}

void DiscardFile(int fd, const FilePath& path)
{
    ::unlink(path.native().constData());
    ::close(fd);
}

// Flushes the whole file system that holds fd, so one call can cover many files written there.
bool SyncFileSystem(int fd)
{
    return ::syncfs(fd) == 0;
}

Result SyncFile(int fd)
{
    if (::fsync(fd) != 0)
        return Result::Failure(SystemReason(errno));
    return Result::Ok();
}

// A file's own sync does not ensure that its entry in the folder is on disk, so the folder is
// synced after a creation or rename. It is a best effort: failures are not reported. An empty path
// stands for the current folder.
void SyncFolder(const FilePath& folder)
{
    const int fd = ::open(folder.isEmpty() ? "." : folder.native().constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// Returns 0 or an errno value. With replace the target is exchanged in one step; without it an
// existing target gives EEXIST, decided by the system within the move, so no other program can
// slip a file in between a check and the rename.
int MoveInto(const FilePath& from, const FilePath& to, bool replace)
{
    const char* source = from.native().constData();
    const char* target = to.native().constData();
    if (replace)
        return ::rename(source, target) == 0 ? 0 : errno;
    if (::renameat2(AT_FDCWD, source, AT_FDCWD, target, RENAME_NOREPLACE) == 0)
        return 0;
    // Only these two errors mean that the flag or the call is not supported. Any other, EEXIST
    // above all, is the real answer and must not lead to the fallback.
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    // A file system without renameat2's flags: a hard link fails where a
    // file stands, as the rename would.
    if (::link(source, target) != 0)
        return errno;
    ::unlink(source);
    return 0;
}

// Creates a lock file and returns its descriptor with the lock held, or -1 with failure set.
// Creating and locking are two steps, and TakeLeftoverLock in another process may take the file
// between them, hence the repeated attempts. A name that exists at the first attempt is an error
// straight away.
int CreateHeldLock(const FilePath& path, QString& failure)
{
    for (int attempt = 0; attempt < 200; ++attempt) {
        const int fd = ::open(path.native().constData(), O_RDONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) {
            // The name is this batch's alone: it stands there only while a
            // sweep that took it in the moment before it was locked removes
            // it. Made again once that sweep is done.
            if (errno == EEXIST && attempt > 0) {
                ::usleep(1000);
                continue;
            }
            failure = SystemReason(errno);
            return -1;
        }
        // Held, and still in the folder: a sweep did not take it first.
        struct stat st {};
        // The link count is read after locking, since from then on no sweep can take the lock. If
        // a sweep holds it now, flock fails; if it has already removed the file, the count is 0.
        // Either way a new file is made.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &st) == 0 && st.st_nlink > 0)
            return fd;
        ::close(fd);
    }
    failure = SystemReason(EAGAIN);
    return -1;
}

// The name goes first, while the lock is still held, so nobody can take the lock through this name
// in between.
void ReleaseLock(int fd, const FilePath& path)
{
    ::unlink(path.native().constData());
    ::close(fd);
}

// Only Taken leaves fd open, and the caller then passes it to RemoveTakenLock. Held also covers
// whatever cannot be opened or is not a regular file, so that a doubtful file is left where it is.
LeftoverLock TakeLeftoverLock(const FilePath& path, int& fd)
{
    fd = ::open(path.native().constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT ? LeftoverLock::Missing : LeftoverLock::Held;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0)
        return LeftoverLock::Taken;
    ::close(fd);
    fd = -1;
    return LeftoverLock::Held;
}

// The name may have been given to a new file since the lock was taken, so it is removed only if it
// still leads to the held one. Closing comes last, which keeps the lock through the removal.
void RemoveTakenLock(int fd, const FilePath& path)
{
    struct stat held {}, named {};
    if (::fstat(fd, &held) == 0 && ::lstat(path.native().constData(), &named) == 0 && held.st_dev == named.st_dev
        && held.st_ino == named.st_ino)
        ::unlink(path.native().constData());
    ::close(fd);
}

// Returns bare names without the folder, in the order the system lists them, which is not sorted.
// A folder that cannot be opened gives an empty list.
std::vector<QByteArray> NamesStartingWith(const FilePath& folder, const QByteArray& prefix)
{
    std::vector<QByteArray> names;
    DIR* dir = ::opendir(folder.isEmpty() ? "." : folder.native().constData());
    if (!dir)
        return names;
    while (const dirent* entry = ::readdir(dir))
        if (std::strncmp(entry->d_name, prefix.constData(), size_t(prefix.size())) == 0)
            names.emplace_back(entry->d_name);
    ::closedir(dir);
    return names;
}

// lstat looks at the name itself, so a link stays in place even when it leads to a regular file.
void RemoveRegularFile(const FilePath& path)
{
    struct stat st {};
    if (::lstat(path.native().constData(), &st) == 0 && S_ISREG(st.st_mode))
        ::unlink(path.native().constData());
}

qint64 RaiseOpenFileLimit(qint64 wanted)
{
    rlimit files {};
    if (::getrlimit(RLIMIT_NOFILE, &files) != 0)
        return -1;
    // Only ever raises the soft limit, and no further than the hard one, which needs no privilege.
    // With 1,024 in force, a hard limit of 4,096 and 10,000 wanted, 4,096 is asked for.
    if (files.rlim_cur < files.rlim_max && files.rlim_cur < rlim_t(wanted)) {
        files.rlim_cur = std::min<rlim_t>(files.rlim_max, rlim_t(wanted));
        ::setrlimit(RLIMIT_NOFILE, &files);
    }
    return files.rlim_cur == RLIM_INFINITY ? -1 : qint64(files.rlim_cur);
}

// Returns 0 when there is no link to remove, when it was removed, or when it vanished in the
// meantime; otherwise the errno value of the failed removal.
int RemoveIfLink(const FilePath& path)
{
    struct stat st {};
    if (::lstat(path.native().constData(), &st) != 0 || !S_ISLNK(st.st_mode))
        return 0;
    return ::unlink(path.native().constData()) == 0 || errno == ENOENT ? 0 : errno;
}

// Overwrites an existing file without replacing it, so its inode, owner and other hard links stay.
// In exchange the change is not atomic: a reader can see a mixture, and a crash midway leaves one.
// The old bytes are kept in memory to undo a failed write.
Result WriteInPlace(const FilePath& path, QByteArrayView bytes, bool* damaged)
{
    // Cleared first, so that the early returns, which happen before anything is written, report an
    // undamaged file.
    if (damaged)
        *damaged = false;
    // Opened for reading too, because the old bytes are needed, and without O_TRUNC, which would
    // destroy them before they are saved.
    const int fd = ::open(path.native().constData(), O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return Result::Failure(SystemReason(errno));
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        const QString reason = NotRegular(st.st_mode);
        ::close(fd);
        return Result::Failure(reason.isEmpty() ? SystemReason(errno) : reason);
    }
    // The old bytes that the new ones cover, to put back if the write fails.
    const off_t oldSize = st.st_size;
    // Only the overlap can be lost. With 100 old bytes and 40 new ones, 40 are saved; with 40 old
    // and 100 new, also 40, as the rest lies beyond the old end.
    QByteArray old(qsizetype(std::min<off_t>(oldSize, bytes.size())), Qt::Uninitialized);
    for (qsizetype done = 0; done < old.size();) {
        const ssize_t n = ::pread(fd, old.data() + done, size_t(old.size() - done), done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // The end of the file came before its reported size, so it shrank meanwhile. Nothing
            // has been written yet, and the attempt stops there.
            const int error = n < 0 ? errno : EIO;
            ::close(fd);
            return Result::Failure(SystemReason(error));
        }
        done += n;
    }
    qsizetype written = 0;
    // The surplus of a longer old file is cut off last, after the new bytes are synced. Until then
    // the old tail is still in the file, so a failure can be undone from the saved bytes alone.
    if (WriteAllAt(fd, bytes.data(), bytes.size(), written) && ::fsync(fd) == 0
        && (oldSize <= bytes.size() || ::ftruncate(fd, bytes.size()) == 0)) {
        ::close(fd);
        return Result::Ok();
    }
    const QString reason = SystemReason(errno);
    // Only the bytes the failed write reached are put back: they need no new
    // space, and a file-size limit that stopped the write lets them through.
    // A file that was shorter is cut back to its old length.
    qsizetype putBack = 0;
    // If 40 old bytes were to become 100 and the write stopped at 70, all 40 are put back and the
    // file is cut to 40. If 100 were to become 40 and it stopped at 25, only 25 are put back.
    const bool restored = WriteAllAt(fd, old.constData(), std::min<qsizetype>(old.size(), written), putBack)
        && (oldSize >= bytes.size() || ::ftruncate(fd, oldSize) == 0) && ::fsync(fd) == 0;
    ::close(fd);
    if (damaged)
        *damaged = !restored;
    return Result::Failure(restored
            ? QCoreApplication::translate("WholeFile", "%1; the file was written in place and is back as it was")
                  .arg(reason)
            : QCoreApplication::translate("WholeFile", "%1; the file was written in place, and putting its old "
                                                        "bytes back failed too, so it is damaged")
                  .arg(reason));
}

// By default SIGXFSZ ends the process when a write passes the file-size limit. Ignored, it lets
// the write fail with EFBIG, so the error paths here can run. The setting holds for the whole
// process.
void FileSizeLimitFailsWrites()
{
    std::signal(SIGXFSZ, SIG_IGN);
}

// Matches the text regardless of case against the known reasons. Anything else, including a
// message the system has already translated, is returned unchanged.
QString LocalizedReason(const QString& systemReason)
{
    for (const char* reason : kCommonReasons)
        if (systemReason.compare(QLatin1String(reason), Qt::CaseInsensitive) == 0)
            return QCoreApplication::translate("SystemReason", reason);
    return systemReason;
}

// Takes the errno value as an argument, so callers must save it before any other call that could
// change it.
QString SystemReason(int error)
{
    return LocalizedReason(QString::fromLocal8Bit(std::strerror(error)));
}
