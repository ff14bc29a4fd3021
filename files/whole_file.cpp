// Writing whole files.
#include "whole_file.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <QSaveFile>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Kind = WriteOutcome::Kind;

// Whether what stands at path may be replaced; the refusal if not.
std::optional<WriteOutcome> Refusal(const FilePath& path, const FileStatus& status, const WriteRules& rules)
{
    if (!status.exists)
        return std::nullopt;
    if (!status.notRegular.isEmpty())
        return WriteOutcome::Refused(Kind::NotRegular, status.notRegular);
    if (rules.inputs && rules.inputs->contains(path, status))
        return WriteOutcome::Refused(Kind::AnInput);
    if (rules.written && rules.written->contains(path, status))
        return WriteOutcome::Refused(Kind::WrittenBefore);
    if (!rules.replace)
        return WriteOutcome::Refused(Kind::Exists);
    return std::nullopt;
}

WriteOutcome Failed(const QString& reason)
{
    return WriteOutcome::Refused(Kind::Failed, reason);
}

WriteOutcome SwapIn(const FilePath& path, QByteArrayView bytes, const WriteRules& rules)
{
    if (!path.hasTextName())
        return Failed(QCoreApplication::translate("WholeFile", "its name is not valid UTF-8, which a whole-file "
                                                               "save cannot give a file"));
    QSaveFile file(path.text());
    // Unbuffered, so that a write the disk refuses fails here, with its
    // reason, rather than later with none.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return Failed(LocalizedReason(file.errorString()));
    // A write the disk cuts short reports no error; the next one says why.
    for (qsizetype done = 0; done < bytes.size();) {
        const qint64 n = file.write(bytes.data() + done, bytes.size() - done);
        if (n <= 0) {
            const QString reason = LocalizedReason(file.errorString());
            file.cancelWriting();
            return Failed(reason);
        }
        done += n;
    }
    if (rules.cancelled && rules.cancelled()) {
        file.cancelWriting();
        return WriteOutcome::Refused(Kind::Cancelled);
    }
    if (!file.commit())
        return Failed(LocalizedReason(file.errorString()));
    return WriteOutcome::Written();
}

} // namespace

void FileSet::add(const FilePath& path)
{
    const FileStatus status = StatusOf(path);
    if (!status.exists)
        return;
    m_files.insert(status.identity);
    if (std::optional<FolderName> name = folderNameOf(path); name && foldsCase(path, name->first))
        m_names.insert(std::move(*name));
}

bool FileSet::contains(const FilePath& path, const FileStatus& status) const
{
    if (m_files.contains(status.identity))
        return true;
    if (m_names.isEmpty())
        return false;
    const std::optional<FolderName> name = folderNameOf(path);
    // The same name but for case, in the same folder, is the same file where
    // the folder found it by folding case: where its own spelling is not
    // what the folder lists.
    return name && m_names.contains(*name) && !FolderListsName(path);
}

void FileSet::add(FileIdentity identity, const FilePath& path, FileIdentity folder)
{
    m_files.insert(identity);
    if (foldsCase(path, folder))
        m_names.insert(FolderName{folder, QString::fromUtf8(path.fileName()).toCaseFolded()});
}

bool FileSet::foldsCase(const FilePath& path, FileIdentity folder)
{
    if (const auto known = m_folding.constFind(folder); known != m_folding.constEnd())
        return *known;
    // The file's name in other case: found, yet not listed so, where the
    // folder folds case. A name without letters tells nothing: taken as
    // folding, which only keeps names.
    const QString name = QString::fromUtf8(path.fileName());
    QString other = name.toUpper();
    if (other == name)
        other = name.toLower();
    bool folds = true;
    if (other != name) {
        const FilePath otherPath = path.folder().child(QFile::encodeName(other));
        folds = StatusOf(otherPath).exists && !FolderListsName(otherPath);
        m_folding.insert(folder, folds);
    }
    return folds;
}

std::optional<FileSet::FolderName> FileSet::folderNameOf(const FilePath& path) const
{
    const FileStatus& folder = m_lastFolder.statusOf(path.folder());
    if (!folder.exists)
        return std::nullopt;
    return FolderName{folder.identity, QString::fromUtf8(path.fileName()).toCaseFolded()};
}

WriteOutcome WriteWholeFile(const FilePath& path, QByteArrayView bytes, const WriteRules& rules)
{
    if (path.isEmpty())
        return WriteOutcome::Refused(Kind::NoName);
    const FileStatus status = StatusOf(path);
    if (std::optional<WriteOutcome> refusal = Refusal(path, status, rules))
        return std::move(*refusal);
    if (status.exists && !FolderTakesNewFiles(path)) {
        // A file the user may write in a folder the user may not: writing it
        // in place is the one way to save it.
        if (Result written = WriteInPlace(path, bytes); !written)
            return Failed(written.message());
    } else if (WriteOutcome swapped = SwapIn(path, bytes, rules); !swapped) {
        return swapped;
    }
    if (rules.written)
        rules.written->add(path);
    return WriteOutcome::Written();
}

// The batch: POSIX and Linux (syncfs, renameat2). Elsewhere fsync of each
// temporary takes syncfs's place, and link() with unlink() renameat2's.

namespace {

const QByteArray kTemporaryPrefix = QByteArrayLiteral(".zelkara-part-");

// The batch a name of ours belongs to (the prefix is the files' name on
// disk): ".zelkara-part-ID" is its lock in
// that folder, ".zelkara-part-ID-N" its temporaries.
QByteArray BatchOfTemporary(const QByteArray& name)
{
    const QByteArray rest = name.mid(kTemporaryPrefix.size());
    const qsizetype dash = rest.indexOf('-');
    return dash < 0 ? rest : rest.left(dash);
}

// Removes what batches that no longer run left in the folder: the
// temporaries of each batch whose lock no process holds, or that has none,
// then the lock.
void RemoveLeftovers(const FilePath& folder)
{
    DIR* dir = ::opendir(folder.native().isEmpty() ? "." : folder.native().constData());
    if (!dir)
        return;
    const int dirFd = ::dirfd(dir);
    QSet<QByteArray> live, dead;
    std::vector<QByteArray> parts;
    while (const dirent* entry = ::readdir(dir))
        if (std::strncmp(entry->d_name, kTemporaryPrefix.constData(), size_t(kTemporaryPrefix.size())) == 0)
            parts.emplace_back(entry->d_name);
    for (const QByteArray& name : parts) {
        const QByteArray batch = BatchOfTemporary(name);
        if (name != kTemporaryPrefix + batch)
            continue;  // a temporary
        const int fd = ::openat(dirFd, name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat st {};
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0)
            dead.insert(batch);
        else
            live.insert(batch);
        ::close(fd);
    }
    // The temporaries first, so that a lock stays as long as any of its own.
    std::stable_partition(parts.begin(), parts.end(),
                          [](const QByteArray& name) { return name.indexOf('-', kTemporaryPrefix.size()) >= 0; });
    for (const QByteArray& name : parts) {
        const QByteArray batch = BatchOfTemporary(name);
        if (!live.contains(batch)) {
            struct stat st {};
            if (::fstatat(dirFd, name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode))
                ::unlinkat(dirFd, name.constData(), 0);
        }
    }
    ::closedir(dir);
}

// Puts from over to; where replace is false, only if nothing stands at to.
int RenameInto(const char* from, const char* to, bool replace)
{
    if (replace)
        return ::rename(from, to);
    if (::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return -1;
    // A file system without renameat2's flags: a hard link fails where a
    // file stands, as the rename would.
    if (::link(from, to) != 0)
        return -1;
    ::unlink(from);
    return 0;
}

} // namespace

WriteBatch::WriteBatch(int bound) : m_bound(std::max(1, bound))
{
    quint32 words[2];
    QRandomGenerator::system()->fillRange(words);
    m_id = QByteArray(reinterpret_cast<const char*>(words), sizeof words).toHex();
    // Each temporary, and the batch's lock in each folder, is held open
    // until the flush.
    rlimit files {};
    if (::getrlimit(RLIMIT_NOFILE, &files) == 0) {
        if (files.rlim_cur < files.rlim_max && files.rlim_cur < rlim_t(m_bound) + 64) {
            files.rlim_cur = std::min<rlim_t>(files.rlim_max, rlim_t(m_bound) + 64);
            ::setrlimit(RLIMIT_NOFILE, &files);
        }
        if (files.rlim_cur != RLIM_INFINITY && files.rlim_cur < rlim_t(m_bound) + 64)
            m_bound = std::max<qsizetype>(1, qsizetype(files.rlim_cur) / 2);
    }
}

WriteBatch::~WriteBatch()
{
    drop();
    releaseLocks();
}

void WriteBatch::releaseLocks()
{
    for (const auto& [fd, path] : std::as_const(m_locks)) {
        ::unlink(path.constData());
        ::close(fd);
    }
    m_locks.clear();
}

Result WriteBatch::lockFolder(const FilePath& folder, FileIdentity identity)
{
    if (m_locks.contains(identity))
        return Result::Ok();
    RemoveLeftovers(folder);
    // The lock, made new and held. Another batch's sweep may take it
    // between the two and remove it: then it is made again.
    const QByteArray lock = folder.child(kTemporaryPrefix + m_id).native();
    for (int attempt = 0; attempt < 8; ++attempt) {
        const int fd = ::open(lock.constData(), O_RDONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0)
            return Result::Failure(SystemReason(errno));
        struct stat st {};
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &st) == 0 && st.st_nlink > 0) {
            m_locks.insert(identity, {fd, lock});
            return Result::Ok();
        }
        ::close(fd);
    }
    return Result::Failure(SystemReason(EAGAIN));
}

void WriteBatch::drop()
{
    for (const Staged& s : m_staged) {
        ::unlink(s.temporary.constData());
        ::close(s.fd);
    }
    m_staged.clear();
    m_targets.clear();
}

WriteOutcome WriteBatch::stage(const FilePath& path, QByteArrayView bytes, const WriteRules& rules, qsizetype tag,
                               bool& staged)
{
    staged = false;
    if (path.isEmpty())
        return WriteOutcome::Refused(Kind::NoName);
    const FileStatus status = StatusOf(path);
    if (std::optional<WriteOutcome> refusal = Refusal(path, status, rules))
        return std::move(*refusal);
    if (status.exists && !FolderTakesNewFiles(path))
        return WriteWholeFile(path, bytes, rules);
    // A link is written through to the file it names, as a save is.
    FilePath target = path;
    if (status.exists)
        if (char* real = ::realpath(path.native().constData(), nullptr)) {
            target = FilePath(QByteArray(real));
            std::free(real);
        }
    const FilePath folder = target.folder();
    const FileStatus folderStatus = m_lastFolder.statusOf(folder);
    if (!folderStatus.directory)
        return Failed(SystemReason(folderStatus.exists ? ENOTDIR : ENOENT));
    if (stagedBefore(folderStatus.identity, target.fileName()))
        return WriteOutcome::Refused(Kind::WrittenBefore);
    if (Result locked = lockFolder(folder, folderStatus.identity); !locked)
        return Failed(locked.message());

    // The temporary: a new file of this batch's, beside its target.
    const QByteArray temporary = folder.child(kTemporaryPrefix + m_id + '-' + QByteArray::number(++m_made)).native();
    const int fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0)
        return Failed(SystemReason(errno));
    // The temporary gone again, and why.
    const auto discard = [&](WriteOutcome outcome) {
        ::unlink(temporary.constData());
        ::close(fd);
        return outcome;
    };
    struct stat made {};
    if (::fstat(fd, &made) != 0)
        return discard(Failed(SystemReason(errno)));
    // The new file takes the old one's permissions, as a save does.
    if (status.exists) {
        struct stat old {};
        if (::stat(target.native().constData(), &old) == 0)
            ::fchmod(fd, old.st_mode & 07777);
    }
    for (qsizetype done = 0; done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.data() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return discard(Failed(SystemReason(n < 0 ? errno : ENOSPC)));
        done += n;
    }
    if (rules.cancelled && rules.cancelled())
        return discard(WriteOutcome::Refused(Kind::Cancelled));
    m_staged.push_back({target, temporary, fd, FileIdentity{quint64(made.st_dev), quint64(made.st_ino)}, folder,
                        folderStatus.identity, rules.replace, rules.written, tag});
    m_targets[{folderStatus.identity, QString::fromUtf8(target.fileName()).toCaseFolded()}].push_back(m_staged.size() - 1);
    staged = true;
    return WriteOutcome::Written();
}

bool WriteBatch::stagedBefore(FileIdentity folder, const QByteArray& name) const
{
    const auto found = m_targets.constFind({folder, QString::fromUtf8(name).toCaseFolded()});
    if (found == m_targets.constEnd())
        return false;
    for (const std::size_t k : *found) {
        const Staged& s = m_staged[k];
        if (s.target.fileName() == name)
            return true;
        // The same name but for case: the same file where the folder folds
        // case, as it does when it finds the earlier one's temporary under
        // its name in other case without listing that name.
        const FilePath otherCase = s.folder.child(s.temporary.mid(s.temporary.lastIndexOf('/') + 1).toUpper());
        if (StatusOf(otherCase).exists && !FolderListsName(otherCase))
            return true;
    }
    return false;
}

std::vector<std::pair<qsizetype, WriteOutcome>> WriteBatch::flush()
{
    std::vector<std::pair<qsizetype, WriteOutcome>> outcomes;
    outcomes.reserve(m_staged.size());
    std::vector<std::optional<WriteOutcome>> failed(m_staged.size());

    // Durable first: one syncfs a file system, or where that is refused, an
    // fsync of each temporary there, which also names the ones that failed.
    QSet<quint64> synced;
    for (std::size_t k = 0; k < m_staged.size(); ++k) {
        const quint64 device = m_staged[k].identity.device;
        if (synced.contains(device))
            continue;
        synced.insert(device);
        if (::syncfs(m_staged[k].fd) == 0)
            continue;
        for (std::size_t j = k; j < m_staged.size(); ++j)
            if (m_staged[j].identity.device == device && ::fsync(m_staged[j].fd) != 0)
                failed[j] = Failed(SystemReason(errno));
    }
    // Then in place, each folder synced once after its renames.
    QSet<QByteArray> folders;
    for (std::size_t k = 0; k < m_staged.size(); ++k) {
        const Staged& s = m_staged[k];
        if (!failed[k] && RenameInto(s.temporary.constData(), s.target.native().constData(), s.replace) != 0)
            failed[k] = errno == EEXIST ? WriteOutcome::Refused(Kind::Exists) : Failed(SystemReason(errno));
        if (failed[k])
            ::unlink(s.temporary.constData());
        else
            folders.insert(s.folder.native());
    }
    for (const QByteArray& folder : folders) {
        const int fd = ::open(folder.isEmpty() ? "." : folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd >= 0) {
            ::fsync(fd);
            ::close(fd);
        }
    }
    for (std::size_t k = 0; k < m_staged.size(); ++k) {
        const Staged& s = m_staged[k];
        // The file in place is the temporary that was renamed.
        if (!failed[k] && s.written)
            s.written->add(s.identity, s.target, s.folderIdentity);
        outcomes.emplace_back(s.tag, failed[k] ? std::move(*failed[k]) : WriteOutcome::Written());
        ::close(s.fd);
    }
    m_staged.clear();
    m_targets.clear();
    // Outputs in many folders (each beside its input) hold no lock a folder
    // to the end: with no temporary left, the locks go too.
    if (m_locks.size() > std::min<qsizetype>(64, m_bound / 4))
        releaseLocks();
    return outcomes;
}
