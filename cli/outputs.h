// Where the outputs of a subcommand go, and their writing: beside each
// input, into a folder, to one file or to standard output. Every file goes
// through the one whole-file writer, under the command's rules: no output
// replaces an input of the call or another output of it, and an output
// beside its input replaces no existing file unless -f was given.
#pragma once

#include "files/file_path.h"
#include "files/result.h"
#include "files/whole_file.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

class Outputs {
public:
    // option is -o's value (empty without it); inputs are the call's inputs,
    // and others are files of the call that are not maps (--base, --sheet).
    Result plan(const QString& option, const QStringList& inputs, const QStringList& others, bool force);

    bool toStdout() const { return m_mode == Mode::Stdout; }

    // The output of an input, with the extension of its format; empty for
    // standard output.
    FilePath pathFor(const QString& input, const QByteArray& extension) const;

    // Writes the output of an input: to pathFor, or to standard output.
    Result write(const QString& input, const QByteArray& extension, const QByteArray& bytes);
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
};
