// The outputs of a subcommand.
#include "outputs.h"

#include "arguments.h"
#include "options.h"
#include "platform.h"

#include <QDir>

Result Outputs::plan(const QString& option, const QStringList& inputs, const QStringList& others, bool force)
{
    for (const QString& input : inputs + others)
        if (input != kStandardInput)
            m_inputs.add(PathOf(input));
    m_rules.inputs = &m_inputs;
    m_rules.written = &m_written;
    m_rules.interrupted = Interruption();
    m_rules.replace = true;
    if (option.isEmpty()) {
        m_mode = Mode::Beside;
        // Nobody named these files: an existing one stays unless asked.
        m_rules.replace = force;
        m_rules.replaceHint = QStringLiteral("; use -f to replace it, or -o");
    } else if (option == QLatin1String("-")) {
        if (inputs.size() > 1)
            return Result::Failure(QStringLiteral("-o - takes one input"));
        m_mode = Mode::Stdout;
    } else if (option.endsWith(QLatin1Char('/')) || StatusOf(PathOf(option)).directory) {
        m_mode = Mode::Folder;
        m_target = PathOf(option);
    } else {
        if (inputs.size() > 1)
            return Result::Failure(QStringLiteral("-o %1: several inputs need a folder (end it in /)").arg(option));
        m_mode = Mode::File;
        m_target = PathOf(option);
    }
    // Beside it or in a folder, an output takes its input's name; standard
    // input has none.
    if ((m_mode == Mode::Beside || m_mode == Mode::Folder) && inputs.contains(kStandardInput))
        return Result::Failure(QStringLiteral("the map on standard input has no name to go beside: "
                                              "name its output with -o FILE or -o -"));
    return Result::Ok();
}

FilePath Outputs::pathFor(const QString& input, const QByteArray& extension) const
{
    const FilePath named = PathOf(input).withExtension(extension);
    switch (m_mode) {
    case Mode::Beside: return named;
    case Mode::Stdout: return {};
    case Mode::File: return m_target;
    case Mode::Folder: return m_target.child(named.fileName());
    }
    return {};
}

Result Outputs::makeFolder()
{
    // Made with the first output, so that a batch whose every input fails
    // leaves no folder behind.
    if (m_mode != Mode::Folder || m_folderMade)
        return Result::Ok();
    if (!m_target.hasTextName() || !QDir().mkpath(m_target.text()))
        return Result::Failure(QStringLiteral("cannot make the folder %1").arg(m_target.text()));
    m_folderMade = true;
    return Result::Ok();
}

Result Outputs::write(const QString& input, const QByteArray& extension, const QByteArray& bytes)
{
    if (m_mode == Mode::Stdout)
        return WriteStandardOutput(bytes);
    if (Result made = makeFolder(); !made)
        return made;
    return WriteWholeFile(pathFor(input, extension), bytes, m_rules);
}

Result Outputs::writeBeside(const FilePath& output, const QByteArray& name, const QByteArray& bytes)
{
    if (Result made = makeFolder(); !made)
        return made;
    const FilePath path = output.folder().child(name);
    if (StatusOf(path).exists)
        return Result::Ok();
    return WriteWholeFile(path, bytes, m_rules);
}
