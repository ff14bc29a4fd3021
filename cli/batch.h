// How a subcommand goes through its inputs and reports on them: each failure
// as one line on standard error, "zelkara-cli: PATH: REASON"; with more than
// one input a progress line while it works, on a terminal only, cleared
// before anything else is written, and a last line with how it went.
#pragma once

#include "arguments.h"

#include "files/map_formats.h"
#include "files/result.h"
#include "model/editor_state.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

class Batch {
public:
    // How the closing line counts: maps done, or maps checked for findings.
    enum class Tally { Done, Checked };

    explicit Batch(qsizetype inputs, Tally tally = Tally::Done);
    ~Batch();
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;

    // The input about to be worked on.
    void starting(const MapInput& input);
    void done() { ++m_done; }
    // The input just done had findings.
    void found() { ++m_found; }
    void failed(const MapInput& input, const QString& reason);
    // A note that does not fail the input.
    void warn(const MapInput& input, const QString& warning);
    // A line of the report, on standard output.
    void print(const QByteArray& line);

    // Prints the closing line; the status: 2 if any input failed, 1 if any
    // had findings, else 0.
    int finish();

private:
    void clearProgress();

    qsizetype m_inputs;
    Tally m_tally;
    qsizetype m_index = 0;
    int m_done = 0;
    int m_found = 0;
    int m_failed = 0;
    bool m_progress;
    bool m_progressShown = false;
    bool m_finished = false;
};

// What a subcommand does with one map read from one input.
using MapWork = std::function<Result(const MapInput& input, const MapGrid& cells)>;

class Outputs;

// The map an input names: a file; or, read as it comes, standard input or
// a named pipe (a shell's <(git show ...)), in the format from, else in
// the one its content tells.
Result ReadMapInput(const MapInput& input, std::optional<MapFormat> from, const MapGrid* base, MapGrid& cells);

// Reads each input in turn (base fills in what codes leave out; the input -
// is standard input, in the format from or its content's) and gives its cells to work. A
// failure to read, a failed work and a failed allocation fail that input
// and the batch goes on; an interruption (SIGINT, SIGTERM) stops it.
// outputs, when the work writes through them, are flushed as their batch
// fills and at the end, and dropped after an interruption: an input whose
// output is staged counts once it is in place, or fails if it cannot be
// put there. The status: as Batch::finish, or 128 + the signal after an
// interruption. onFailure, if given, hears of each failed
// input after it is reported.
using FailureNote = std::function<void(const MapInput& input, const QString& reason)>;
int ForEachMap(const std::vector<MapInput>& inputs, const MapGrid* base, std::optional<MapFormat> from, Batch& batch,
               const MapWork& work, const FailureNote& onFailure = {}, Outputs* outputs = nullptr);
