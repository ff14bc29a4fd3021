// The outcome of reading or writing a file: success, or a failure with a
// message for the caller to show. Every reader and writer returns one;
// ignoring it is a compile-time warning, and an error in the builds that CI
// runs.
//
// Who says what in a message:
// - A function given bytes or an open file (the decoders, ReadMapCells) or
//   asked about an input by its path (OpenRegularFile, ReadMap) gives the
//   reason alone, with the place inside the file where there is one ("line
//   3, column 2: ..."). Its caller, who reports on that input, puts the
//   file's name in front: the command as "zelkara-cli: PATH: REASON".
// - The whole-file writer returns no Result but a WriteOutcome: which
//   refusal it met, or the system's reason; the command and the window put
//   that into their own words.
// - The functions of the window's commands (ReadMapFile, WriteMapFile,
//   LoadPicture) give the whole sentence, naming the file, and the window
//   shows it as it is.
// - Every text is translatable (QCoreApplication::translate, or tr() of a
//   class declared with Q_DECLARE_TR_FUNCTIONS, one context a file), so that
//   the window shows it in Japanese and tools/check-translations sees it.
//   The command installs no translator: it speaks English.
#pragma once

#include <QString>

#include <utility>

class [[nodiscard]] Result {
public:
    static Result Ok() { return Result(); }
    static Result Failure(QString message) { return Result(std::move(message)); }
    // A success with something the person should know of how it was read.
    static Result Noted(QString notice)
    {
        Result result;
        result.m_message = std::move(notice);
        return result;
    }

    explicit operator bool() const { return m_ok; }
    // The failure's message, or a success's notice (empty for most).
    const QString& message() const { return m_message; }

private:
    Result() = default;
    explicit Result(QString message) : m_ok(false), m_message(std::move(message)) {}

    bool m_ok = true;
    QString m_message;
};
