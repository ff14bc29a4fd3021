// What the map files need of the system beyond Qt, in one place: opening
// only regular files and without blocking, telling the names of one file
// apart from two files, writing a file in place, and the system's reasons.
// This is POSIX (Linux, the BSDs, macOS). On Windows the same would be
// CreateFileW with GetFileType for the kind, GetFileInformationByHandle's
// volume serial number and file index for the identity, and WriteFile and
// SetEndOfFile on a handle opened without truncation for the in-place write.
#pragma once

#include "file_path.h"
#include "result.h"

#include <QByteArrayView>
#include <QFile>
#include <QHashFunctions>
#include <QString>

#include <functional>
#include <vector>

// Which file a path leads to: two paths are the same file when their
// identities are equal, whatever links and spellings lie between.
struct FileIdentity {
    quint64 device = 0;
    quint64 inode = 0;
    bool operator==(const FileIdentity&) const = default;
};
inline size_t qHash(const FileIdentity& id, size_t seed = 0)
{
    return qHashMulti(seed, id.device, id.inode);
}

// What stands at a path, links followed.
struct FileStatus {
    bool exists = false;
    bool directory = false;
    QString notRegular;  // why it is not a regular file; empty for a regular file
    FileIdentity identity;
};
FileStatus StatusOf(const FilePath& path);
// What an open descriptor is (standard input: a file, a pipe, a terminal).
FileStatus StatusOfDescriptor(int fd);

// One version of a file: which file it is, with its size and the times of
// its last write and last change of status, to the nanosecond. A save by
// rename makes a new file, a write in place a new time; two versions that
// are equal are, as far as the system tells, the same bytes.
struct FileVersion {
    FileIdentity identity;
    qint64 size = -1;
    qint64 modifiedNs = 0;
    qint64 changedNs = 0;
    bool operator==(const FileVersion&) const = default;
};
// The version of the file open at fd; size -1 where the system cannot say.
FileVersion VersionOfDescriptor(int fd);
// The same of whatever stands at path, links followed; size -1 for nothing.
FileVersion VersionOfPath(const FilePath& path);

// Opens path read-only into file when it is a regular file; never blocks on
// a named pipe. The failure's message is the reason alone ("it is a named
// pipe (FIFO), not a regular file"); the caller names the file.
// Links: Refuse opens only a file that stands at path itself, not one a
// link there names ("it is a link").
enum class Links { Follow, Refuse };
Result OpenRegularFile(QFile& file, const FilePath& path, Links links = Links::Follow);
// The same as a descriptor of the caller's to close, for a read with
// nothing around it (a batch's maps).
Result OpenRegularDescriptor(const FilePath& path, Links links, int& fd);
// Reads up to most bytes from fd, to its end or the limit.
Result ReadDescriptor(int fd, qint64 most, QByteArray& bytes);

// Reads the whole of the regular file at path into bytes, when it holds at
// most `most` bytes: never more than that and one byte is read, and a file
// whose bytes are not as many as it says it holds (the system's own files,
// which say 0 and never end) is refused. The message is the reason alone.
Result ReadRegularFile(const FilePath& path, qint64 most, QByteArray& bytes);

// Waits for the exclusive advisory lock (flock) on the file open at fd, at
// most timeoutMs, or until cancelled says so: Ok once held, or where the
// file system keeps no such locks; the reason where another holder kept it
// past the time. The lock goes with the descriptor's closing.
Result WaitForExclusiveLock(int fd, int timeoutMs, const std::function<bool()>& cancelled = {});

// Whether path still leads to the file open at fd.
bool PathNamesDescriptor(const FilePath& path, int fd);

// Whether the folder of path lists the file name of path spelt exactly so:
// false where the folder found the file by folding case.
bool FolderListsName(const FilePath& path);

// Whether a new file can be made in the folder of path: what a save that
// swaps a new file in needs. A save through a link makes it in the folder
// of the file the link names: give that file's path (ResolvedPath).
bool FolderTakesNewFiles(const FilePath& path);

// Writes bytes over the regular file at path without ever truncating it
// first: the old bytes are overwritten, which needs no new space, and the
// file is cut to the new length only once every byte is written and synced.
// If any step fails, the old bytes are written back; the message says
// whether that worked, and damaged, where given, is set to whether it did
// not. The message is the reason alone.
Result WriteInPlace(const FilePath& path, QByteArrayView bytes, bool* damaged = nullptr);

// Removes path when it is itself a symbolic link (the link, not what it
// names): 0, or the system's error number.
int RemoveIfLink(const FilePath& path);

// The path with every link in it resolved, or the path as it is where it
// leads nowhere.
FilePath ResolvedPath(const FilePath& path);

// What a batch of whole-file writes needs: its temporaries, made durable
// together and moved into place, and the locks that tell a running batch's
// temporaries from a dead one's. This is POSIX and Linux (syncfs,
// renameat2's RENAME_NOREPLACE). Elsewhere an fsync of each file takes
// syncfs's place, and a hard link and an unlink take renameat2's.

// A file made new at path, never over anything and never through a link,
// open for writing, with its identity; fd -1 and the reason where it could
// not be made.
struct NewFile {
    int fd = -1;
    FileIdentity identity;
    QString failure;
};
NewFile CreateNewFile(const FilePath& path);
// Writes all of bytes into the file open at fd; the reason where the disk
// refuses some.
Result WriteAll(int fd, QByteArrayView bytes);
// The file open at fd takes what the file at from has besides its bytes:
// owner, group, permissions, and extended attributes (access control
// lists among them). False where any of it could not be given (another
// owner, where this process may not give files away): the new file would
// differ, and the caller writes the old one in place instead.
bool TakeMetadata(int fd, const FilePath& from);
// How many names the file at path has (hard links); 0 where none stands.
int LinkCount(const FilePath& path);
void CloseFile(int fd);
// Removes the file at path, then closes fd, its descriptor.
void DiscardFile(int fd, const FilePath& path);
// Makes every file written on the file system of fd durable, in one call;
// false where the file system refuses.
bool SyncFileSystem(int fd);
// Makes the one file open at fd durable.
Result SyncFile(int fd);
// Makes the names of a folder durable, as far as the system lets it.
void SyncFolder(const FilePath& folder);
// Moves the file at from to to; where replace is false, only where nothing
// stands at to. 0, or the system's error number (EEXIST where a file
// stood and replace was false).
int MoveInto(const FilePath& from, const FilePath& to, bool replace);

// A lock file made new at path and held by this process until ReleaseLock:
// its descriptor, or -1 and the reason. A sweep that takes the new file
// between its making and its locking leaves none, and it is made again.
int CreateHeldLock(const FilePath& path, QString& failure);
void ReleaseLock(int fd, const FilePath& path);
// A lock file left by a batch that no longer runs, taken: when no process
// holds the lock at path, this one takes it (fd) and keeps it while it
// removes what the dead batch left, so that no batch can take it meanwhile;
// RemoveTakenLock then removes it. Held: a live batch's (or no regular
// file); Missing: nothing there.
enum class LeftoverLock { Missing, Held, Taken };
LeftoverLock TakeLeftoverLock(const FilePath& path, int& fd);
// Removes a lock taken so, if path still names it, and lets it go.
void RemoveTakenLock(int fd, const FilePath& path);
// The names in the folder that start with prefix.
std::vector<QByteArray> NamesStartingWith(const FilePath& folder, const QByteArray& prefix);
// Removes the file at path if it is a regular file; a link stays.
void RemoveRegularFile(const FilePath& path);
// Raises this process's limit of open files towards wanted, as far as it
// may; the limit that holds then, or -1 for none.
qint64 RaiseOpenFileLimit(qint64 wanted);

// A write past the file-size limit (ulimit -f) ends the process with
// SIGXFSZ unless the signal is ignored; ignored, the write fails with EFBIG
// and the whole-file writer keeps the old file, as on a full disk. Both
// programs call this at their start.
void FileSizeLimitFailsWrites();

// A reason the system gave, as Qt's errorString() or strerror() word it, in
// the editor's language where it has one for it (the common ones: no space,
// file too large, no such file, permission denied, read-only file system).
QString LocalizedReason(const QString& systemReason);
QString SystemReason(int error);
