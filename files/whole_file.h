// The one way the programs write a file: the editor's save and every output
// of the command line. A file is written whole or not at all, never over a
// device, a pipe or a folder, never over a file the caller said to keep, and
// with the system's reason when it cannot be written.
#pragma once

#include "file_path.h"
#include "platform.h"
#include "result.h"

#include <QByteArrayView>
#include <QSet>

#include <csignal>

// Files known by identity, so that every name of a file counts as that file.
class FileSet {
public:
    // Adds the file at path, if there is one.
    void add(const FilePath& path);
    void add(FileIdentity identity) { m_files.insert(identity); }
    bool contains(FileIdentity identity) const { return m_files.contains(identity); }

private:
    QSet<FileIdentity> m_files;
};

struct WriteRules {
    // Whether a file already at the path may be replaced; when not, the
    // message ends with replaceHint (how to ask for it).
    bool replace = true;
    QString replaceHint;
    // Files never replaced: the inputs of the call.
    const FileSet* inputs = nullptr;
    // The files this call has written: none is written twice, and the new
    // one is added.
    FileSet* written = nullptr;
    // Set from a signal handler: a write not yet committed is dropped.
    const volatile std::sig_atomic_t* interrupted = nullptr;
};

// Writes bytes as the whole file at path. Complete or not at all: a new
// file is written beside the old one and swapped in (QSaveFile), so a failure
// or a kill at any moment leaves the old file as it was. Only where the
// folder takes no new file but the file itself may be written is it written
// in place (WriteInPlace), as the only way to save it there; a failure then
// puts the old bytes back. The message names the file and the reason.
Result WriteWholeFile(const FilePath& path, QByteArrayView bytes, const WriteRules& rules = {});

// Writes all of bytes to standard output and flushes it.
Result WriteStandardOutput(QByteArrayView bytes);
// Whether a write of WriteStandardOutput failed (and was reported by its
// caller), so that the failure is not reported twice.
bool StandardOutputFailed();
