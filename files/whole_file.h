// The one way the programs write a file: the editor's save and every output
// of the command line. A file is written whole or not at all, never over a
// device, a pipe or a folder, never over a file the caller said to keep. The
// writer says what happened as a fact (written, or which refusal, or the
// system's reason); the window and the command put it into their words.
#pragma once

#include "file_path.h"
#include "platform.h"
#include "result.h"

#include <QByteArrayView>
#include <QHash>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

// The status of the folder looked at last: the files of a batch are mostly
// in one folder, which is looked at once.
class LastFolder {
public:
    const FileStatus& statusOf(const FilePath& folder)
    {
        if (m_folder.isEmpty() || folder.native() != m_folder.native()) {
            m_status = StatusOf(folder);
            m_folder = folder;
        }
        return m_status;
    }

private:
    FilePath m_folder;
    FileStatus m_status;
};

// Files known by identity, so that every name of a file counts as that file.
// A folder that folds case may give two spellings of one name two
// identities (FAT through FUSE): there a name is also compared with the
// names added in that folder, as the folder compares them. Names are kept
// only for such folders, so that a set of many files in a folder that does
// not fold case holds their identities alone.
class FileSet {
public:
    // Adds the file at path, if there is one.
    void add(const FilePath& path);
    void add(FileIdentity identity) { m_files.insert(identity); }
    // Adds a file known already: its identity, and its path, in the folder
    // of the given identity.
    void add(FileIdentity identity, const FilePath& path, FileIdentity folder);
    bool contains(FileIdentity identity) const { return m_files.contains(identity); }
    // Whether the file at path, whose status is given, is one of the set.
    bool contains(const FilePath& path, const FileStatus& status) const;

private:
    // A name in a folder: the folder's identity and the name case-folded.
    using FolderName = std::pair<FileIdentity, QString>;
    std::optional<FolderName> folderNameOf(const FilePath& path) const;

    QSet<FileIdentity> m_files;
    QSet<FolderName> m_names;
    // Whether the folder of path, of the given identity, folds case: found
    // out once a folder, from the file at path.
    bool foldsCase(const FilePath& path, FileIdentity folder);

    QHash<FileIdentity, bool> m_folding;
    mutable LastFolder m_lastFolder;
};

struct WriteRules {
    // Whether a file already at the path may be replaced.
    bool replace = true;
    // Files never replaced: the inputs of the call.
    const FileSet* inputs = nullptr;
    // The files this call has written: none is written twice, and the new
    // one is added.
    FileSet* written = nullptr;
    // Asked once the bytes are written and before they are committed: true
    // drops the write, and the old file stays.
    std::function<bool()> cancelled;
    // Whether a link at the path is written through to the file it names;
    // false: the link itself is replaced by the new file, and nothing
    // outside the path's folder is touched (a folder of the program's own).
    bool throughLinks = true;
};

// What became of a write.
class [[nodiscard]] WriteOutcome {
public:
    enum class Kind {
        Written,
        NoName,         // the path is empty
        NotRegular,     // a folder, device, pipe or socket stands there; reason says which
        AnInput,        // the file is one of rules.inputs
        WrittenBefore,  // the file is one of rules.written
        Exists,         // a file stands there and rules.replace is false
        Cancelled,      // rules.cancelled said so before the commit
        Failed,         // the system refused; reason is its reason
    };

    static WriteOutcome Written() { return WriteOutcome(Kind::Written, {}); }
    static WriteOutcome Refused(Kind kind, QString reason = {}) { return WriteOutcome(kind, std::move(reason)); }

    Kind kind() const { return m_kind; }
    // The system's reason, or what stands at the path; in the editor's
    // language where it has one.
    const QString& reason() const { return m_reason; }
    explicit operator bool() const { return m_kind == Kind::Written; }

private:
    WriteOutcome(Kind kind, QString reason) : m_kind(kind), m_reason(std::move(reason)) {}

    Kind m_kind;
    QString m_reason;
};

// Writes bytes as the whole file at path. Complete or not at all: a new
// file is written beside the old one and swapped in (QSaveFile), with the
// old one's owner, group, permissions and extended attributes (access
// control lists among them), so a failure or a kill at any moment leaves the
// old file as it was.
//
// Where a new file would not be the same file to the system, the file is
// written in place instead: when it has other names (hard links), which a
// new file would part from it; when its owner or an attribute cannot be
// given to a new file; and when its folder takes no new file. A durable
// copy of its old bytes is kept first, in the state folder, and removed once
// the new bytes are whole and durable: a failure puts the old bytes back at
// once, a kill leaves the copy for PutBackInterruptedWrites. Where no copy
// can be kept, nothing is written and the reason says why.
WriteOutcome WriteWholeFile(const FilePath& path, QByteArrayView bytes, const WriteRules& rules = {});

// The folder of the copies kept while a file is written in place:
// $XDG_STATE_HOME/zelkara/kept, or ~/.local/state/zelkara/kept.
FilePath KeptCopiesFolder();

// Puts back the old bytes of every file a run that is over (killed, or cut
// off by a power cut) left half written in place, and removes the copies:
// a file that holds neither its old nor its new bytes, but only bytes of
// either at each place, is put back; one that holds either whole, or bytes
// of neither (changed since, by someone else), stays as it is. Both programs
// call this at their start. What was put back, by the file's path.
std::vector<FilePath> PutBackInterruptedWrites();

// The outputs of one call, made durable together rather than one flush
// each: every file is written to a temporary file of its own beside its
// target; flush() then makes them all durable at once (one syncfs of each
// file system involved, or an fsync of each temporary where a file system
// offers no syncfs), renames each over its target, and syncs each folder
// once. After a crash or a power cut each target holds its old bytes or the
// whole new file, never a part. The rules are WriteWholeFile's, checked as a
// file is staged; a file that may not be replaced is put in place only
// where nothing stands by then.
//
// A temporary is a file ".zelkara-part-ID-N", beside a lock
// ".zelkara-part-ID" that its batch holds while it lives: the first time a
// batch writes in a folder, it removes what batches that no longer hold
// their lock left there, after a kill or a crash.
class WriteBatch {
public:
    // At most bound temporaries at once; the caller flushes when full().
    explicit WriteBatch(int bound = 1000);
    ~WriteBatch();  // drops what is staged and not flushed
    WriteBatch(const WriteBatch&) = delete;
    WriteBatch& operator=(const WriteBatch&) = delete;

    // Writes bytes as the temporary of the file at path, to be put in place
    // by flush(): staged, and the outcome Written. A file that cannot be
    // staged (a folder that takes no new file, where the file may be
    // written in place) is written at once by WriteWholeFile: not staged.
    // A refusal stages nothing. tag is the caller's, given back by flush()
    // with the file's outcome.
    struct Staging {
        WriteOutcome outcome;
        bool staged = false;
    };
    Staging stage(const FilePath& path, QByteArrayView bytes, const WriteRules& rules, qsizetype tag);
    // Full: as many temporaries and locks held as it may hold.
    bool full() const { return qsizetype(m_staged.size()) + m_locks.size() >= m_bound; }
    bool empty() const { return m_staged.empty(); }

    // Makes what is staged durable and puts each file in place; adds each
    // file written to its rules' written set. The outcome of each staged
    // file with its tag, in the order they were staged.
    std::vector<std::pair<qsizetype, WriteOutcome>> flush();
    // Removes every temporary and puts none in place.
    void drop();

private:
    struct Staged {
        FilePath target;    // the file the temporary goes over
        FilePath temporary;
        int fd;
        FileIdentity identity;  // the temporary's, and the target's once in place
        FilePath folder;
        FileIdentity folderIdentity;
        bool replace;
        FileSet* written;
        qsizetype tag;
    };

    // Sweeps the folder of leftovers and makes and holds this batch's lock
    // there, the first time it writes there.
    Result lockFolder(const FilePath& folder, FileIdentity identity);
    void releaseLocks();

    qsizetype m_bound;
    QByteArray m_id;
    qint64 m_made = 0;
    // The locks held, by folder: the descriptor and the path.
    QHash<FileIdentity, std::pair<int, FilePath>> m_locks;
    std::vector<Staged> m_staged;
    // Whether the target at path, in the folder of the given identity, is
    // one already staged: by its name, or, where the folder folds case, by
    // its name as the folder compares names.
    bool stagedBefore(FileIdentity folder, const QByteArray& name) const;

    // The folders cleared of leftovers, and the targets staged, by folder
    // and case-folded name.
    LastFolder m_lastFolder;
    QHash<std::pair<FileIdentity, QString>, std::vector<std::size_t>> m_targets;
};
