// Writing whole files.
#include "whole_file.h"

#include <QCoreApplication>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QSaveFile>

#include <algorithm>
#include <cerrno>
#include <limits>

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

// A batch's or a kept copy's ID: sixteen hexadecimal digits, new each time.
QByteArray NewId()
{
    quint32 words[2];
    QRandomGenerator::system()->fillRange(words);
    return QByteArray(reinterpret_cast<const char*>(words), sizeof words).toHex();
}

// Writing in place with a copy kept.

const QByteArray kKeptPrefix = QByteArrayLiteral("write-");

// The files of one write in place: its record (the file written, as the
// system names it, and which file that is), the old and the new bytes, and
// the lock its run holds while it lasts.
struct KeptWrite {
    explicit KeptWrite(const QByteArray& id)
        : record(KeptCopiesFolder().child(kKeptPrefix + id + ".json")),
          old(KeptCopiesFolder().child(kKeptPrefix + id + ".old")),
          fresh(KeptCopiesFolder().child(kKeptPrefix + id + ".new")),
          lock(KeptCopiesFolder().child(kKeptPrefix + id + ".lock"))
    {
    }
    void remove() const
    {
        RemoveRegularFile(record);
        RemoveRegularFile(old);
        RemoveRegularFile(fresh);
    }
    FilePath record, old, fresh, lock;
};

Result WriteDurably(const FilePath& path, QByteArrayView bytes)
{
    const NewFile made = CreateNewFile(path);
    if (made.fd < 0)
        return Result::Failure(made.failure);
    Result written = WriteAll(made.fd, bytes);
    if (written)
        written = SyncFile(made.fd);
    if (!written)
        DiscardFile(made.fd, path);
    else
        CloseFile(made.fd);
    return written;
}

// Whether each byte of now is the old or the new byte at its place, and its
// length lies between theirs: what a write of the one over the other leaves
// when it is cut off.
bool HalfWritten(const QByteArray& now, const QByteArray& old, const QByteArray& fresh)
{
    if (now.size() < std::min(old.size(), fresh.size()) || now.size() > std::max(old.size(), fresh.size()))
        return false;
    for (qsizetype k = 0; k < now.size(); ++k)
        if (!(k < old.size() && now[k] == old[k]) && !(k < fresh.size() && now[k] == fresh[k]))
            return false;
    return true;
}

WriteOutcome WriteKeepingCopy(const FilePath& target, QByteArrayView bytes)
{
    const auto noCopy = [](const QString& why) {
        return Failed(QCoreApplication::translate("WholeFile", "the file must be written in place, and no copy of "
                                                               "its old bytes could be kept first (%1); nothing "
                                                               "was written")
                          .arg(why));
    };
    const FilePath folder = KeptCopiesFolder();
    const QString folderText = QFile::decodeName(folder.native());
    if (!QFileInfo::exists(folderText)) {
        if (!QDir().mkpath(folderText))
            return noCopy(QCoreApplication::translate("WholeFile", "%1 cannot be made").arg(folderText));
        QFile::setPermissions(folderText, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    QByteArray old;
    if (Result read = ReadRegularFile(target, std::numeric_limits<qint64>::max() / 2, old); !read)
        return Failed(read.message());
    const FileStatus status = StatusOf(target);
    const KeptWrite kept(NewId());
    QString failure;
    const int lock = CreateHeldLock(kept.lock, failure);
    if (lock < 0)
        return noCopy(failure);
    const QJsonObject record{{QStringLiteral("file"), QString::fromLatin1(target.native().toBase64())},
                             {QStringLiteral("device"), QString::number(status.identity.device)},
                             {QStringLiteral("inode"), QString::number(status.identity.inode)}};
    Result copied = WriteDurably(kept.old, old);
    if (copied)
        copied = WriteDurably(kept.fresh, bytes);
    if (copied)
        copied = WriteDurably(kept.record, QJsonDocument(record).toJson(QJsonDocument::Compact));
    if (!copied) {
        kept.remove();
        ReleaseLock(lock, kept.lock);
        return noCopy(copied.message());
    }
    SyncFolder(folder);
    bool damaged = false;
    const Result written = WriteInPlace(target, bytes, &damaged);
    // Whole, or put back whole: the copy is no longer needed. A file the
    // put-back failed on keeps it for the next start.
    if (!damaged)
        kept.remove();
    ReleaseLock(lock, kept.lock);
    return written ? WriteOutcome::Written() : Failed(written.message());
}

// Writes a new file and swaps it in; the new file takes what the old one,
// at target, has besides its bytes. Nothing, and nothing written, where it
// cannot: the old file is then to be written in place.
std::optional<WriteOutcome> SwapIn(const FilePath& path, QByteArrayView bytes, const WriteRules& rules,
                                   const FilePath* target)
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
    if (target && !TakeMetadata(file.handle(), *target)) {
        file.cancelWriting();
        return std::nullopt;
    }
    if (!file.commit())
        return Failed(LocalizedReason(file.errorString()));
    return WriteOutcome::Written();
}

} // namespace

FilePath KeptCopiesFolder()
{
    QByteArray state = qgetenv("XDG_STATE_HOME");
    if (!state.startsWith('/'))
        state = QFile::encodeName(QDir::homePath()) + "/.local/state";
    return FilePath(state + "/zelkara/kept");
}

std::vector<FilePath> PutBackInterruptedWrites()
{
    std::vector<FilePath> putBack;
    const FilePath folder = KeptCopiesFolder();
    QSet<QByteArray> ids;
    for (const QByteArray& name : NamesStartingWith(folder, kKeptPrefix))
        if (const qsizetype dot = name.lastIndexOf('.'); dot > kKeptPrefix.size())
            ids.insert(name.mid(kKeptPrefix.size(), dot - kKeptPrefix.size()));
    for (const QByteArray& id : std::as_const(ids)) {
        const KeptWrite kept(id);
        int fd = -1;
        const LeftoverLock lock = TakeLeftoverLock(kept.lock, fd);
        if (lock == LeftoverLock::Held)
            continue;  // a write that still runs
        QByteArray record, old, fresh, now;
        if (ReadRegularFile(kept.record, 64 * 1024, record) && ReadRegularFile(kept.old, std::numeric_limits<qint64>::max() / 2, old)
            && ReadRegularFile(kept.fresh, std::numeric_limits<qint64>::max() / 2, fresh)) {
            const QJsonObject written = QJsonDocument::fromJson(record).object();
            const FilePath target(QByteArray::fromBase64(written.value(QStringLiteral("file")).toString().toLatin1()));
            const FileStatus status = StatusOf(target);
            const FileIdentity identity{written.value(QStringLiteral("device")).toString().toULongLong(),
                                        written.value(QStringLiteral("inode")).toString().toULongLong()};
            // Only the file that was written, holding what the cut-off write
            // left: a file replaced or changed since is someone else's now.
            bool damaged = true;
            if (!target.isEmpty() && status.exists && status.identity == identity
                && ReadRegularFile(target, std::max(old.size(), fresh.size()), now) && now != old && now != fresh
                && HalfWritten(now, old, fresh)) {
                if (WriteInPlace(target, old, &damaged))
                    putBack.push_back(target);
                else
                    damaged = true;  // kept for the next start
            } else {
                damaged = false;
            }
            if (!damaged)
                kept.remove();
        } else {
            kept.remove();  // copies cut off before their write began
        }
        if (lock == LeftoverLock::Taken)
            RemoveTakenLock(fd, kept.lock);
    }
    return putBack;
}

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
    if (!rules.throughLinks)
        if (const int error = RemoveIfLink(path); error != 0)
            return Failed(SystemReason(error));
    const FileStatus status = StatusOf(path);
    if (std::optional<WriteOutcome> refusal = Refusal(path, status, rules))
        return std::move(*refusal);
    // A link is written through to the file it names (QSaveFile does so):
    // the new file is made in that file's folder, not the link's.
    const FilePath target = status.exists ? ResolvedPath(path) : path;
    // In place where a new file would not be this file: a file of several
    // names, or one in a folder that takes no new file (the user may write
    // the file, not the folder).
    const bool inPlace = status.exists && (LinkCount(target) > 1 || !FolderTakesNewFiles(target));
    std::optional<WriteOutcome> swapped;
    if (!inPlace)
        swapped = SwapIn(path, bytes, rules, status.exists ? &target : nullptr);
    if (!swapped) {
        if (rules.cancelled && rules.cancelled())
            return WriteOutcome::Refused(Kind::Cancelled);
        swapped = WriteKeepingCopy(target, bytes);
    }
    if (!*swapped)
        return std::move(*swapped);
    if (rules.written)
        rules.written->add(path);
    return WriteOutcome::Written();
}

// The batch.

namespace {

const QByteArray kTemporaryPrefix = QByteArrayLiteral(".zelkara-part-");

// The batch a name of ours belongs to, for a name of exactly our form:
// ".zelkara-part-ID" is a batch's lock in that folder, ".zelkara-part-ID-N"
// its temporaries, ID sixteen hexadecimal digits and N a number. Any other
// name, however it starts, is no one's leftover.
std::optional<QByteArray> BatchOfName(const QByteArray& name)
{
    constexpr qsizetype kIdDigits = 16;
    if (!name.startsWith(kTemporaryPrefix) || name.size() < kTemporaryPrefix.size() + kIdDigits)
        return std::nullopt;
    const QByteArray id = name.mid(kTemporaryPrefix.size(), kIdDigits);
    const auto hex = [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); };
    if (!std::all_of(id.begin(), id.end(), hex))
        return std::nullopt;
    const QByteArray rest = name.mid(kTemporaryPrefix.size() + kIdDigits);
    if (rest.isEmpty())
        return id;
    if (rest.size() < 2 || rest[0] != '-' || rest.size() > 12
        || !std::all_of(rest.begin() + 1, rest.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    return id;
}

// Removes what batches that no longer run left in the folder: the
// temporaries of each batch whose lock no process holds, or that has none,
// then the lock. A dead batch's lock is held while its leftovers go, and a
// batch whose lock a live process holds keeps its own, whatever the order
// the folder lists its names in.
void RemoveLeftovers(const FilePath& folder)
{
    QHash<QByteArray, std::vector<QByteArray>> temporaries;  // a batch's, by its ID
    for (const QByteArray& name : NamesStartingWith(folder, kTemporaryPrefix)) {
        const std::optional<QByteArray> batch = BatchOfName(name);
        if (!batch)
            continue;
        std::vector<QByteArray>& its = temporaries[*batch];
        if (name != kTemporaryPrefix + *batch)
            its.push_back(name);
    }
    for (auto it = temporaries.cbegin(); it != temporaries.cend(); ++it) {
        const FilePath lock = folder.child(kTemporaryPrefix + it.key());
        int fd = -1;
        const LeftoverLock state = TakeLeftoverLock(lock, fd);
        if (state == LeftoverLock::Held)
            continue;
        for (const QByteArray& name : it.value())
            RemoveRegularFile(folder.child(name));
        if (state == LeftoverLock::Taken)
            RemoveTakenLock(fd, lock);
    }
}

} // namespace

WriteBatch::WriteBatch(int bound) : m_bound(std::max(1, bound))
{
    m_id = NewId();
    // Each temporary, and the batch's lock in each folder, is held open
    // until the flush.
    const qint64 wanted = qint64(m_bound) + 64;
    if (const qint64 limit = RaiseOpenFileLimit(wanted); limit >= 0 && limit < wanted)
        m_bound = std::max<qsizetype>(1, qsizetype(limit / 2));
}

WriteBatch::~WriteBatch()
{
    drop();
    releaseLocks();
}

void WriteBatch::releaseLocks()
{
    for (const auto& [fd, path] : std::as_const(m_locks))
        ReleaseLock(fd, path);
    m_locks.clear();
}

Result WriteBatch::lockFolder(const FilePath& folder, FileIdentity identity)
{
    if (m_locks.contains(identity))
        return Result::Ok();
    RemoveLeftovers(folder);
    const FilePath lock = folder.child(kTemporaryPrefix + m_id);
    QString failure;
    const int fd = CreateHeldLock(lock, failure);
    if (fd < 0)
        return Result::Failure(failure);
    m_locks.insert(identity, {fd, lock});
    return Result::Ok();
}

void WriteBatch::drop()
{
    for (const Staged& s : m_staged)
        DiscardFile(s.fd, s.temporary);
    m_staged.clear();
    m_targets.clear();
}

WriteBatch::Staging WriteBatch::stage(const FilePath& path, QByteArrayView bytes, const WriteRules& rules, qsizetype tag)
{
    if (path.isEmpty())
        return {WriteOutcome::Refused(Kind::NoName)};
    const FileStatus status = StatusOf(path);
    if (std::optional<WriteOutcome> refusal = Refusal(path, status, rules))
        return {std::move(*refusal)};
    // A link is written through to the file it names, as a save is.
    const FilePath target = status.exists ? ResolvedPath(path) : path;
    if (status.exists && (LinkCount(target) > 1 || !FolderTakesNewFiles(target)))
        return {WriteWholeFile(path, bytes, rules)};
    const FilePath folder = target.folder();
    const FileStatus folderStatus = m_lastFolder.statusOf(folder);
    if (!folderStatus.directory)
        return {Failed(SystemReason(folderStatus.exists ? ENOTDIR : ENOENT))};
    if (stagedBefore(folderStatus.identity, target.fileName()))
        return {WriteOutcome::Refused(Kind::WrittenBefore)};
    if (Result locked = lockFolder(folder, folderStatus.identity); !locked)
        return {Failed(locked.message())};

    // The temporary: a new file of this batch's, beside its target.
    const FilePath temporary = folder.child(kTemporaryPrefix + m_id + '-' + QByteArray::number(++m_made));
    const NewFile made = CreateNewFile(temporary);
    if (made.fd < 0)
        return {Failed(made.failure)};
    // The new file takes what the old one has besides its bytes, as a save
    // does; where it cannot, the file is written as a save writes it.
    if (status.exists && !TakeMetadata(made.fd, target)) {
        DiscardFile(made.fd, temporary);
        return {WriteWholeFile(path, bytes, rules)};
    }
    std::optional<WriteOutcome> refused;
    if (Result written = WriteAll(made.fd, bytes); !written)
        refused = Failed(written.message());
    else if (rules.cancelled && rules.cancelled())
        refused = WriteOutcome::Refused(Kind::Cancelled);
    if (refused) {
        DiscardFile(made.fd, temporary);
        return {std::move(*refused)};
    }
    m_staged.push_back({target, temporary, made.fd, made.identity, folder, folderStatus.identity, rules.replace,
                        rules.written, tag});
    m_targets[{folderStatus.identity, QString::fromUtf8(target.fileName()).toCaseFolded()}].push_back(m_staged.size() - 1);
    return {WriteOutcome::Written(), true};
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
        const FilePath otherCase = s.folder.child(s.temporary.fileName().toUpper());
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

    // Durable first: one sync of each file system, or where that is refused,
    // of each temporary there, which also names the ones that failed.
    QSet<quint64> synced;
    for (std::size_t k = 0; k < m_staged.size(); ++k) {
        const quint64 device = m_staged[k].identity.device;
        if (synced.contains(device))
            continue;
        synced.insert(device);
        if (SyncFileSystem(m_staged[k].fd))
            continue;
        for (std::size_t j = k; j < m_staged.size(); ++j)
            if (m_staged[j].identity.device == device)
                if (Result durable = SyncFile(m_staged[j].fd); !durable)
                    failed[j] = Failed(durable.message());
    }
    // Then in place, each folder synced once after its renames.
    QSet<QByteArray> folders;
    for (std::size_t k = 0; k < m_staged.size(); ++k) {
        const Staged& s = m_staged[k];
        if (!failed[k])
            if (const int error = MoveInto(s.temporary, s.target, s.replace); error != 0)
                failed[k] = error == EEXIST ? WriteOutcome::Refused(Kind::Exists) : Failed(SystemReason(error));
        if (failed[k])
            RemoveRegularFile(s.temporary);
        else
            folders.insert(s.folder.native());
    }
    for (const QByteArray& folder : folders)
        SyncFolder(FilePath(folder));
    for (std::size_t k = 0; k < m_staged.size(); ++k) {
        const Staged& s = m_staged[k];
        // The file in place is the temporary that was renamed.
        if (!failed[k] && s.written)
            s.written->add(s.identity, s.target, s.folderIdentity);
        outcomes.emplace_back(s.tag, failed[k] ? std::move(*failed[k]) : WriteOutcome::Written());
        CloseFile(s.fd);
    }
    m_staged.clear();
    m_targets.clear();
    // Outputs in many folders (each beside its input) hold no lock a folder
    // to the end: with no temporary left, the locks go too.
    if (m_locks.size() > std::min<qsizetype>(64, m_bound / 4))
        releaseLocks();
    return outcomes;
}
