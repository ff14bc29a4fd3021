// How the command speaks: its exit statuses, its lines on standard error
// ("zelkara-cli: PATH: REASON"), the words for a write that did not happen,
// and standard output, every write to which is checked.
#pragma once

#include "files/file_path.h"
#include "files/result.h"
#include "files/whole_file.h"

#include <QByteArrayView>
#include <QString>
#include <QStringList>

// Exit statuses: done and nothing found; findings (check) or differences
// (diff); anything failed. An interruption ends with 128 + the signal.
constexpr int kDone = 0;
constexpr int kFound = 1;
constexpr int kTrouble = 2;

// "zelkara-cli: MESSAGE" on standard error.
void PrintError(const QString& message);
// What reading the input shown as `shown` gave: "SHOWN: REASON" for a
// failure, "SHOWN: warning: NOTICE" for a success with a notice. Whether it
// was read.
bool SayRead(const QString& shown, const Result& read);

// Why the output at path was not written, in the command's words.
QString WriteFailure(const FilePath& path, const WriteOutcome& outcome);
// Writes bytes to path through the one writer, the failure in words.
Result WriteOutput(const FilePath& path, QByteArrayView bytes, const WriteRules& rules);

// Writes all of bytes to standard output and flushes it.
Result WriteStandardOutput(QByteArrayView bytes);
// What an interruption left, for the command's last line: whether no output
// is half-written, or what went to standard output (which cannot be taken
// back) went whole or was cut short.
QString InterruptionNote();
// Whether a write of WriteStandardOutput failed (and was reported by its
// caller), so that the failure is not reported twice.
bool StandardOutputFailed();

// "; did you mean 'X'?" for the candidate nearest to a mistyped word (a
// letter or two wrong, missing, extra or swapped, or the start of it), or
// nothing when none is near.
QString DidYouMean(const QString& word, const QStringList& candidates);
