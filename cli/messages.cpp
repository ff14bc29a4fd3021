// The command's words.
#include "messages.h"

#include "platform.h"

#include "files/platform.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <unistd.h>
#include <vector>

namespace {

bool standardOutputFailed = false;
// What went to standard output through WriteStandardOutput.
enum class Delivery { Nothing, Whole, CutShort } delivery = Delivery::Nothing;

} // namespace

void PrintError(const QString& message)
{
    std::fprintf(stderr, "zelkara-cli: %s\n", qUtf8Printable(message));
}

bool SayRead(const QString& shown, const Result& read)
{
    if (!read)
        PrintError(QStringLiteral("%1: %2").arg(shown, read.message()));
    else if (!read.message().isEmpty())
        PrintError(QStringLiteral("%1: warning: %2").arg(shown, read.message()));
    return bool(read);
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

namespace {

// How many letters must change, go or come, or swap with the next, to
// make one word of the other.
qsizetype EditDistance(const QString& a, const QString& b)
{
    std::vector<std::vector<qsizetype>> d(size_t(a.size() + 1), std::vector<qsizetype>(size_t(b.size() + 1)));
    for (qsizetype i = 0; i <= a.size(); ++i)
        d[i][0] = i;
    for (qsizetype j = 0; j <= b.size(); ++j)
        d[0][j] = j;
    for (qsizetype i = 1; i <= a.size(); ++i)
        for (qsizetype j = 1; j <= b.size(); ++j) {
            const qsizetype change = a[i - 1] == b[j - 1] ? 0 : 1;
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + change});
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
        }
    return d[a.size()][b.size()];
}

} // namespace

QString DidYouMean(const QString& word, const QStringList& candidates)
{
    // Longer words may be further off and still be plainly meant.
    const qsizetype bare = word.size() - (word.startsWith(QLatin1String("--")) ? 2 : 0);
    const qsizetype allowed = bare <= 4 ? 1 : 2;
    QString best;
    qsizetype bestDistance = allowed + 1;
    for (const QString& candidate : candidates) {
        const qsizetype distance = bare >= 3 && candidate.startsWith(word) ? 1 : EditDistance(word, candidate);
        if (distance < bestDistance) {
            best = candidate;
            bestDistance = distance;
        }
    }
    return best.isEmpty() ? QString() : QStringLiteral("; did you mean '%1'?").arg(best);
}
