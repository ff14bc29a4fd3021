// The outputs of a subcommand.
#include "outputs.h"

#include "messages.h"
#include "platform.h"

#include <QDir>

#include <algorithm>
#include <unistd.h>

// Call this before any write: it fixes the mode, the batch and the rules that the other methods
// read. A failure is a usage refusal, returned before any output or folder has been made.
Result Outputs::plan(const OutputOptions& where, const std::vector<MapInput>& inputs, const std::vector<FilePath>& others)
{
    // Written over themselves where asked: the maps are no inputs to keep.
    const bool inPlace = where.target.kind == OutputTarget::Kind::InPlace;
    for (const MapInput& input : inputs) {
        if (inPlace) {
            continue;
        } else if (!input.isStandardInput()) {
            m_inputs.add(input.path());
        } else if (const FileStatus in = StatusOfDescriptor(STDIN_FILENO); in.exists && in.notRegular.isEmpty()) {
            // Standard input from a file (< map.dat) is that file.
            m_inputs.add(in.identity);
        }
    }
    // These are kept from being overwritten even with in-place output, which exempts only the maps
    // themselves. An empty path stands for an option not given.
    for (const FilePath& other : others)
        if (!other.isEmpty())
            m_inputs.add(other);
    // The rules hold the addresses of this object's own members, so the object must not be copied
    // or moved once planned.
    m_rules.inputs = &m_inputs;
    m_rules.written = &m_written;
    // Read afresh at each call, so an interruption that arrives after planning still counts.
    m_rules.cancelled = [] { return *Interruption() != 0; };
    m_rules.replace = true;
    const bool several = inputs.size() > 1;
    switch (where.target.kind) {
    case OutputTarget::Kind::InPlace:
        m_mode = Mode::InPlace;
        break;
    case OutputTarget::Kind::Beside:
        m_mode = Mode::Beside;
        // Nobody named these files: an existing one stays unless asked.
        m_rules.replace = where.force;
        break;
    case OutputTarget::Kind::StandardOutput:
        if (several)
            return Result::Failure(QStringLiteral("-o - takes one input"));
        m_mode = Mode::Stdout;
        break;
    case OutputTarget::Kind::Named:
        m_target = where.target.path;
        // Compared by identity, not by spelling. With several inputs the device is not accepted
        // here and ends in the refusal below, as it is no folder.
        if (const FileStatus target = StatusOf(m_target);
            !several && target.exists && target.identity == StatusOf(FilePath("/dev/null")).identity) {
            // The one device an output is written to: what goes there is
            // gone by design, and no file is made or replaced.
            m_mode = Mode::Discard;
        } else if (m_target.native().endsWith('/') || target.directory) {
            // A trailing slash makes a folder of a path that does not exist yet; without one, the
            // path must already be a directory.
            m_mode = Mode::Folder;
        } else if (several) {
            return Result::Failure(
                QStringLiteral("-o %1: several inputs need a folder (end it in /)").arg(m_target.shown()));
        } else {
            m_mode = Mode::File;
        }
        break;
    }
    // A single output is written at once. Several are staged, and go in place when flush() settles
    // them.
    if (several && m_mode != Mode::Stdout)
        m_batch = std::make_unique<WriteBatch>();
    // Beside it or in a folder, an output takes its input's name; standard
    // input has none.
    const bool readsStandardInput
        = std::any_of(inputs.begin(), inputs.end(), [](const MapInput& input) { return input.isStandardInput(); });
    // Here -o named an existing directory without a slash, perhaps meant as a file, so the message
    // differs from the general one below.
    if (m_mode == Mode::Folder && readsStandardInput && !m_target.native().endsWith('/'))
        return Result::Failure(QStringLiteral("%1 is a folder; the map on standard input is written to a file, "
                                              "and needs that file's name")
                                   .arg(m_target.shown()));
    if ((m_mode == Mode::Beside || m_mode == Mode::Folder) && readsStandardInput)
        return Result::Failure(QStringLiteral("the map on standard input has no name to go beside: "
                                              "name its output with -o FILE or -o -"));
    return Result::Ok();
}

// For maps/a.dat and the extension of tmx, Beside gives maps/a.tmx and a folder out/ gives
// out/a.tmx. A named file, or the input itself in place, keeps its own name whatever the
// extension. Standard output has no path, hence the empty one.
FilePath Outputs::pathFor(const MapInput& input, const QByteArray& extension) const
{
    // No extension: the input's own name.
    const FilePath named = extension.isEmpty() ? input.path() : input.path().withExtension(extension);
    switch (m_mode) {
    case Mode::InPlace: return input.path();
    case Mode::Beside: return named;
    case Mode::Stdout: return {};
    case Mode::File: return m_target;
    case Mode::Folder: return m_target.child(named.fileName());
    case Mode::Discard: return m_target;
    }
    return {};
}

Result Outputs::makeFolder()
{
    // Made with the first output, so that a batch whose every input fails
    // leaves no folder behind.
    if (m_mode != Mode::Folder || m_folderMade)
        return Result::Ok();
    if (!m_target.hasTextName())
        return Result::Failure(QStringLiteral("cannot make the folder %1: outputs need a name in UTF-8")
                                   .arg(m_target.shown()));
    if (!QDir().mkpath(m_target.text()))
        return Result::Failure(QStringLiteral("cannot make the folder %1").arg(m_target.shown()));
    // Set only after success, so a failed attempt is repeated, and reported again, for the next
    // output.
    m_folderMade = true;
    return Result::Ok();
}

// Without a batch, success means the output is written. With one, it means only that the output
// was accepted: its final outcome comes from flush().
Result Outputs::write(const MapInput& input, const QByteArray& extension, const QByteArray& bytes)
{
    if (m_mode == Mode::Stdout)
        return WriteStandardOutput(bytes);
    if (m_mode == Mode::Discard)
        return Result::Ok();
    if (Result made = makeFolder(); !made)
        return made;
    const FilePath path = pathFor(input, extension);
    if (!m_batch)
        return WriteOutput(path, bytes, m_rules);
    // The tag is the index that this output's entry will have in m_staged, so it is taken before
    // the entry is added: 0 for the first, 1 for the second. An output that is not staged adds no
    // entry, and its number goes to the next.
    const WriteBatch::Staging staging = m_batch->stage(path, bytes, m_rules, qsizetype(m_staged.size()));
    if (!staging.outcome)
        return Result::Failure(WriteFailure(path, staging.outcome));
    if (staging.staged)
        m_staged.emplace_back(input, path);
    return Result::Ok();
}

// Until the batch is full this does nothing, unless ended says that no more outputs will come;
// without that last call, a partly filled batch stays staged. An empty result means that nothing
// was settled.
std::vector<Outputs::Settled> Outputs::flush(bool ended)
{
    std::vector<Settled> settled;
    if (!m_batch || m_batch->empty() || (!ended && !m_batch->full()))
        return settled;
    if (*Interruption()) {
        drop();  // nothing that is not yet durable goes in place
        return settled;
    }
    for (const auto& [tag, outcome] : m_batch->flush()) {
        const auto& [input, path] = m_staged[std::size_t(tag)];
        // An empty message marks a success.
        settled.push_back({input, outcome ? QString() : WriteFailure(path, outcome)});
    }
    // Cleared after the loop, which refers into it, so that the next batch's tags start at 0
    // again.
    m_staged.clear();
    return settled;
}

// The batch and m_staged are emptied together, since the tags of one are indexes into the other.
void Outputs::drop()
{
    if (!m_batch)
        return;
    m_batch->drop();
    m_staged.clear();
}

Result Outputs::writeBeside(const FilePath& output, const QByteArray& name, const QByteArray& bytes)
{
    // The output's path is then the device itself, and a companion would land in the device's
    // folder.
    if (m_mode == Mode::Discard)
        return Result::Ok();
    if (Result made = makeFolder(); !made)
        return made;
    const FilePath path = output.folder().child(name);
    // An existing file is kept as it is and counts as success, even where the rules let outputs
    // replace files. A new one is written directly, not through the batch.
    if (StatusOf(path).exists)
        return Result::Ok();
    return WriteOutput(path, bytes, m_rules);
}
