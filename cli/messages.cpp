// The command's words.
#include "messages.h"

#include <cerrno>
#include <cstdio>

namespace {

bool standardOutputFailed = false;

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
    errno = 0;
    if (std::fwrite(bytes.data(), 1, size_t(bytes.size()), stdout) != size_t(bytes.size())
        || std::fflush(stdout) != 0) {
        const int error = errno;
        standardOutputFailed = true;
        return Result::Failure(QStringLiteral("cannot write to standard output: %1")
                                   .arg(SystemReason(error ? error : EIO)));
    }
    return Result::Ok();
}
