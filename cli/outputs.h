// Where the outputs of a subcommand go, and their writing: beside each
// input, into a folder, to one file or to standard output. Every file goes
// through the one whole-file writer, under the command's rules: no output
// replaces an input of the call or another output of it, and an output
// beside its input replaces no existing file unless -f was given.
#pragma once

#include "arguments.h"
#include "options.h"

#include "files/file_path.h"
#include "files/result.h"
#include "files/whole_file.h"

#include <QByteArray>

#include <memory>
#include <utility>
#include <vector>

class Batch;

class Outputs {
public:
    // inputs are the call's maps, and others its files that are not maps
    // (--base, --sheet, diff's A): none of them is ever replaced.
    Result plan(const OutputOptions& where, const std::vector<MapInput>& inputs, const std::vector<FilePath>& others);

    bool toStdout() const { return m_mode == Mode::Stdout; }

    // The output of an input, with the extension of its format; empty for
    // standard output.
    FilePath pathFor(const MapInput& input, const QByteArray& extension) const;

    // Writes the output of an input: to pathFor, or to standard output.
    // With several inputs the files are staged, and made durable and put
    // in place together by flush(): the input counts as done meanwhile.
    Result write(const MapInput& input, const QByteArray& extension, const QByteArray& bytes);
    // Puts what is staged in place, when the batch holds as many as it may
    // or when ended is true; each that fails fails its input in batch.
    void flush(Batch& batch, bool ended);
    // Removes what is staged, after an interruption: those inputs are not
    // done.
    void drop(Batch& batch);
    // Writes a file beside the outputs (the tile sheet of a Tiled map) when
    // none stands there yet.
    Result writeBeside(const FilePath& output, const QByteArray& name, const QByteArray& bytes);

private:
    Result makeFolder();

    enum class Mode { Beside, Stdout, File, Folder };
    Mode m_mode = Mode::Beside;
    FilePath m_target;
    bool m_folderMade = false;
    FileSet m_inputs;
    FileSet m_written;
    WriteRules m_rules;
    // The batch's writer, and the input and output of each file it holds,
    // by tag.
    std::unique_ptr<WriteBatch> m_batch;
    std::vector<std::pair<MapInput, FilePath>> m_staged;
};
