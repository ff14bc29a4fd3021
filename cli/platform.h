// What the command needs of the system beyond Qt, in one place: memory kept
// between the maps of a batch, an end without Qt's teardown, and Ctrl+C and
// SIGTERM caught so that no output is left half-made. This is Linux with
// glibc; elsewhere the memory setting is left out (the allocators of macOS
// and Windows keep freed memory by themselves), SetConsoleCtrlHandler takes
// the place of the signals on Windows, and exit() does for _Exit.
#pragma once

#include "files/file_path.h"
#include "files/result.h"

#include <QByteArray>

#include <csignal>

// The command's start, before Qt: the standard descriptors held open,
// memory kept and interruptions caught, as below, and a file-size limit made
// an error of the write (FileSizeLimitFailsWrites).
void PrepareCommand();

// A standard descriptor the command was started without (as with <&-) is
// held open on /dev/null, so that no file the command opens takes its
// number: Qt's own event descriptor would otherwise be read as standard
// input. A write there then fails, and reading standard input says it was
// closed (ReadStandardInput).
void HoldStandardDescriptors();


// A batch reads and writes maps of the same size over and over: the memory
// freed by one map is kept for the next instead of being given back.
void KeepFreedMemory();

// SIGINT, SIGTERM and SIGHUP (a closed terminal) set a flag instead of
// ending the command at once; the whole-file writer drops the output it has
// not yet committed, and the batch stops before its next input. A read or a
// write that waits (standard input, a pipe) is not restarted after one, so
// that it returns at once. Interruption() is the signal, 0 for none.
void CatchInterruptions();
const volatile std::sig_atomic_t* Interruption();

// Reads standard input up to limit bytes, or to its end: a pipe a piece at
// a time, as it comes. Stops at an interruption. The message is the reason
// alone.
Result ReadStandardInput(qint64 limit, QByteArray& bytes);
// The same of a named pipe named on the command line (as a shell's
// <(command) names one): opened, waiting for its writer as long as it
// takes or until an interruption, and read as standard input is.
Result ReadNamedPipe(const FilePath& path, qint64 limit, QByteArray& bytes);
// Whether a named pipe stands at path (links followed).
bool IsNamedPipe(const FilePath& path);

// Flushes standard output and standard error and ends the command without
// taking Qt down (nearly a millisecond of a short command): every output is
// committed and closed by then. Sanitizer builds return, for their leak
// checks, and the caller returns the status from main.
void EndNow(int status);
