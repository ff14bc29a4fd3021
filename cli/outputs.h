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

class Outputs {
public:
    // inputs are the call's maps, and others its files that are not maps
    // (--base, --sheet, diff's A): none of them is ever replaced.
    Result plan(const OutputOptions& where, const std::vector<MapInput>& inputs, const std::vector<FilePath>& others);

    bool toStdout() const { return m_mode == Mode::Stdout; }

    // The output of an input, with the extension of its format (none: its
    // own name); empty for standard output.
    FilePath pathFor(const MapInput& input, const QByteArray& extension) const;

    // Writes the output of an input: to pathFor, or to standard output.
    // With several inputs the files are staged, and made durable and put
    // in place together by flush(): the input is settled only then.
    Result write(const MapInput& input, const QByteArray& extension, const QByteArray& bytes);
    // How many inputs have outputs staged and not yet put in place.
    std::size_t staged() const { return m_staged.size(); }
    // An input whose staged output was put in place (no failure) or not.
    struct Settled {
        MapInput input;
        QString failure;
    };
    // Puts what is staged in place, when the batch holds as many as it may
    // or when ended is true: how each staged input settled, in order.
    std::vector<Settled> flush(bool ended);
    // Removes what is staged, after an interruption: none goes in place.
    void drop();
    // Writes a file beside the outputs (the tile sheet of a Tiled map) when
    // none stands there yet.
    Result writeBeside(const FilePath& output, const QByteArray& name, const QByteArray& bytes);

private:
    Result makeFolder();

    // Discard: -o /dev/null, written to as it is (nothing kept). InPlace:
    // each input written over itself.
    enum class Mode { Beside, Stdout, File, Folder, Discard, InPlace };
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
