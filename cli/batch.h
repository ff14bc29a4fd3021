// How a subcommand reports on its inputs: each failure as one line on
// standard error, "zelkara-cli: PATH: REASON"; with more than one input a
// progress line while it works, on a terminal only, and a last line with how
// many were done and how many failed.
#pragma once

#include <QString>

class Batch {
public:
    explicit Batch(qsizetype inputs);
    ~Batch();
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;

    // The input about to be worked on.
    void starting(const QString& path);
    void done() { ++m_done; }
    void failed(const QString& path, const QString& reason);
    // A note that does not fail the input.
    void warn(const QString& path, const QString& warning);

    // Prints the closing count; the status for failures so far: 2 if any.
    int finish();

private:
    void clearProgress();

    qsizetype m_inputs;
    qsizetype m_index = 0;
    int m_done = 0;
    int m_failed = 0;
    bool m_progress;
    bool m_finished = false;
};

// "zelkara-cli: MESSAGE" on standard error.
void PrintError(const QString& message);
