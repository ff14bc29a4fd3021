// Writing whole files.
#include "whole_file.h"

#include <QCoreApplication>
#include <QSaveFile>

namespace {

using Kind = WriteOutcome::Kind;

// Whether what stands at path may be replaced; the refusal if not.
std::optional<WriteOutcome> Refusal(const FilePath& path, const FileStatus& status, const WriteRules& rules)
{
    if (!status.exists)
        return std::nullopt;
    if (!status.notRegular.isEmpty())
        return WriteOutcome::Refused(Kind::NotRegular, status.notRegular);
    if (rules.inputs && rules.inputs->contains(path, status))
        return WriteOutcome::Refused(Kind::AnInput);
    if (rules.written && rules.written->contains(path, status))
        return WriteOutcome::Refused(Kind::WrittenBefore);
    if (!rules.replace)
        return WriteOutcome::Refused(Kind::Exists);
    return std::nullopt;
}

WriteOutcome Failed(const QString& reason)
{
    return WriteOutcome::Refused(Kind::Failed, reason);
}

WriteOutcome SwapIn(const FilePath& path, QByteArrayView bytes, const WriteRules& rules)
{
    if (!path.hasTextName())
        return Failed(QCoreApplication::translate("WholeFile", "its name is not valid UTF-8, which a whole-file "
                                                               "save cannot give a file"));
    QSaveFile file(path.text());
    // Unbuffered, so that a write the disk refuses fails here, with its
    // reason, rather than later with none.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return Failed(LocalizedReason(file.errorString()));
    // A write the disk cuts short reports no error; the next one says why.
    for (qsizetype done = 0; done < bytes.size();) {
        const qint64 n = file.write(bytes.data() + done, bytes.size() - done);
        if (n <= 0) {
            const QString reason = LocalizedReason(file.errorString());
            file.cancelWriting();
            return Failed(reason);
        }
        done += n;
    }
    if (rules.cancelled && rules.cancelled()) {
        file.cancelWriting();
        return WriteOutcome::Refused(Kind::Cancelled);
    }
    if (!file.commit())
        return Failed(LocalizedReason(file.errorString()));
    return WriteOutcome::Written();
}

} // namespace

void FileSet::add(const FilePath& path)
{
    const FileStatus status = StatusOf(path);
    if (!status.exists)
        return;
    m_files.insert(status.identity);
    if (std::optional<FolderName> name = folderNameOf(path))
        m_names.insert(std::move(*name));
}

bool FileSet::contains(const FilePath& path, const FileStatus& status) const
{
    if (m_files.contains(status.identity))
        return true;
    if (m_names.isEmpty())
        return false;
    const std::optional<FolderName> name = folderNameOf(path);
    // The same name but for case, in the same folder, is the same file where
    // the folder found it by folding case: where its own spelling is not
    // what the folder lists.
    return name && m_names.contains(*name) && !FolderListsName(path);
}

std::optional<FileSet::FolderName> FileSet::folderNameOf(const FilePath& path)
{
    const FileStatus folder = StatusOf(path.folder());
    if (!folder.exists)
        return std::nullopt;
    return FolderName{folder.identity, QString::fromUtf8(path.fileName()).toCaseFolded()};
}

WriteOutcome WriteWholeFile(const FilePath& path, QByteArrayView bytes, const WriteRules& rules)
{
    if (path.isEmpty())
        return WriteOutcome::Refused(Kind::NoName);
    const FileStatus status = StatusOf(path);
    if (std::optional<WriteOutcome> refusal = Refusal(path, status, rules))
        return std::move(*refusal);
    if (status.exists && !FolderTakesNewFiles(path)) {
        // A file the user may write in a folder the user may not: writing it
        // in place is the one way to save it.
        if (Result written = WriteInPlace(path, bytes); !written)
            return Failed(written.message());
    } else if (WriteOutcome swapped = SwapIn(path, bytes, rules); !swapped) {
        return swapped;
    }
    if (rules.written)
        rules.written->add(path);
    return WriteOutcome::Written();
}
