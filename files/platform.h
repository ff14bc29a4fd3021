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

// Opens path read-only into file when it is a regular file; never blocks on
// a named pipe. The failure's message is the reason alone ("it is a named
// pipe (FIFO), not a regular file"); the caller names the file.
Result OpenRegularFile(QFile& file, const FilePath& path);

// Whether the folder of path lists the file name of path spelt exactly so:
// false where the folder found the file by folding case.
bool FolderListsName(const FilePath& path);

// Whether a new file can be made in the folder of path, or of the file a
// link at path names: what a save that swaps a new file in needs.
bool FolderTakesNewFiles(const FilePath& path);

// Writes bytes over the regular file at path without ever truncating it
// first: the old bytes are overwritten, which needs no new space, and the
// file is cut to the new length only once every byte is written and synced.
// If any step fails, the old bytes are written back; the message says
// whether that worked. The message is the reason alone.
Result WriteInPlace(const FilePath& path, QByteArrayView bytes);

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
