// Writing whole files.
#include "whole_file.h"

#include <QCoreApplication>
#include <QSaveFile>

#include <cerrno>
#include <cstdio>

namespace {

bool standardOutputFailed = false;

Result CannotWrite(const FilePath& path, const QString& reason)
{
    return Result::Failure(
        QCoreApplication::translate("WholeFile", "cannot write %1: %2").arg(path.text(), reason));
}

// Why what stands at path may not be replaced, or an empty text.
QString Refusal(const FilePath& path, const FileStatus& status, const WriteRules& rules)
{
    if (!status.exists)
        return {};
    if (!status.notRegular.isEmpty())
        return QCoreApplication::translate("WholeFile", "cannot write %1: %2").arg(path.text(), status.notRegular);
    if (rules.inputs && rules.inputs->contains(status.identity))
        return QCoreApplication::translate("WholeFile", "the output %1 would replace an input of this command")
            .arg(path.text());
    if (rules.written && rules.written->contains(status.identity))
        return QCoreApplication::translate("WholeFile", "the output %1 would replace an output this command "
                                                        "has just written")
            .arg(path.text());
    if (!rules.replace)
        return QCoreApplication::translate("WholeFile", "%1 exists").arg(path.text()) + rules.replaceHint;
    return {};
}

bool Interrupted(const WriteRules& rules)
{
    return rules.interrupted && *rules.interrupted;
}

} // namespace

void FileSet::add(const FilePath& path)
{
    if (const FileStatus status = StatusOf(path); status.exists)
        m_files.insert(status.identity);
}

Result WriteWholeFile(const FilePath& path, QByteArrayView bytes, const WriteRules& rules)
{
    if (path.isEmpty())
        return Result::Failure(QCoreApplication::translate("RegularFile", "no file name given"));
    const FileStatus status = StatusOf(path);
    if (const QString refusal = Refusal(path, status, rules); !refusal.isEmpty())
        return Result::Failure(refusal);
    if (status.exists && !FolderTakesNewFiles(path)) {
        // A file the user may write in a folder the user may not: writing it
        // in place is the one way to save it.
        if (Result written = WriteInPlace(path, bytes); !written)
            return CannotWrite(path, written.message());
    } else {
        if (!path.hasTextName())
            return CannotWrite(path, QCoreApplication::translate("WholeFile", "its name is not valid UTF-8, which "
                                                                              "a whole-file save cannot give a file"));
        QSaveFile file(path.text());
        // Unbuffered, so that a write the disk refuses fails here, with its
        // reason, rather than later with none.
        if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            return CannotWrite(path, LocalizedReason(file.errorString()));
        // A write the disk cuts short reports no error; the next one says why.
        for (qsizetype done = 0; done < bytes.size();) {
            const qint64 n = file.write(bytes.data() + done, bytes.size() - done);
            if (n <= 0) {
                const QString reason = LocalizedReason(file.errorString());
                file.cancelWriting();
                return CannotWrite(path, reason);
            }
            done += n;
        }
        if (Interrupted(rules)) {
            file.cancelWriting();
            return CannotWrite(path, QCoreApplication::translate("WholeFile", "interrupted"));
        }
        if (!file.commit())
            return CannotWrite(path, LocalizedReason(file.errorString()));
    }
    if (rules.written)
        rules.written->add(path);
    return Result::Ok();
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
        return Result::Failure(QCoreApplication::translate("WholeFile", "cannot write to standard output: %1")
                                   .arg(SystemReason(error ? error : EIO)));
    }
    return Result::Ok();
}
