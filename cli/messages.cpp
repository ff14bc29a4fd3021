// The command's words.
#include "messages.h"

#include "platform.h"

#include "files/platform.h"

#include <cerrno>
#include <cstdio>
#include <unistd.h>

namespace {

bool standardOutputFailed = false;
// What went to standard output through WriteStandardOutput.
enum class Delivery { Nothing, Whole, CutShort } delivery = Delivery::Nothing;

} // namespace

void PrintError(const QString& message)
{
    std::fprintf(stderr, "zelkara-cli: %s\n", qUtf8Printable(message));
}

QString WriteFailure(const FilePath& path, const WriteOutcome& outcome)
{
    const QString name = path.shown();
    using Kind = WriteOutcome::Kind;
    switch (outcome.kind()) {
    case Kind::Written: return {};
    case Kind::NoName: return QStringLiteral("no file name given");
    case Kind::AnInput: return QStringLiteral("the output %1 would replace an input of this command").arg(name);
    case Kind::WrittenBefore:
        return QStringLiteral("the output %1 would replace an output this command has just written").arg(name);
    case Kind::Exists: return QStringLiteral("%1 exists; use -f to replace it, or -o").arg(name);
    case Kind::Cancelled: return QStringLiteral("cannot write %1: interrupted").arg(name);
    case Kind::NotRegular:
    case Kind::Failed: return QStringLiteral("cannot write %1: %2").arg(name, outcome.reason());
    }
    return {};
}

Result WriteOutput(const FilePath& path, QByteArrayView bytes, const WriteRules& rules)
{
    const WriteOutcome written = WriteWholeFile(path, bytes, rules);
    return written ? Result::Ok() : Result::Failure(WriteFailure(path, written));
}

bool StandardOutputFailed()
{
    return standardOutputFailed;
}

Result WriteStandardOutput(QByteArrayView bytes)
{
    // Straight to the descriptor after what stdio holds, so that a signal
    // that stops a write to a slow reader ends it here, not after it.
    if (std::fflush(stdout) != 0) {
        standardOutputFailed = true;
        return Result::Failure(QStringLiteral("cannot write to standard output: %1").arg(SystemReason(errno ? errno : EIO)));
    }
    for (qsizetype done = 0; done < bytes.size();) {
        const ssize_t n = ::write(STDOUT_FILENO, bytes.data() + done, size_t(bytes.size() - done));
        if (n > 0)
            done += n;
        if (*Interruption() && done < bytes.size()) {
            // A signal cuts a write to a slow reader short: the command ends
            // now and says so, rather than when the reader has read it all.
            delivery = done > 0 ? Delivery::CutShort : delivery;
            return Result::Failure(QStringLiteral("interrupted while writing to standard output"));
        }
        if (n > 0 || (n < 0 && errno == EINTR))
            continue;
        standardOutputFailed = true;
        return Result::Failure(QStringLiteral("cannot write to standard output: %1").arg(SystemReason(n < 0 ? errno : EIO)));
    }
    delivery = Delivery::Whole;
    return Result::Ok();
}

QString InterruptionNote()
{
    switch (delivery) {
    case Delivery::Whole: return QStringLiteral("interrupted; what went to standard output went whole");
    case Delivery::CutShort: return QStringLiteral("interrupted; the output on standard output is cut short");
    case Delivery::Nothing: break;
    }
    return QStringLiteral("interrupted; no output is left half-written");
}
