// Opening only regular files.
#include "regular_file.h"

#include <QCoreApplication>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString SystemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// The reason to refuse what stands at a path, or an empty text for a
// regular file.
QString NotRegular(mode_t mode)
{
    if (S_ISREG(mode))
        return {};
    if (S_ISDIR(mode))
        return QCoreApplication::translate("RegularFile", "it is a directory, not a file");
    if (S_ISFIFO(mode))
        return QCoreApplication::translate("RegularFile", "it is a named pipe (FIFO), not a regular file");
    if (S_ISCHR(mode))
        return QCoreApplication::translate("RegularFile", "it is a character device, not a regular file");
    if (S_ISBLK(mode))
        return QCoreApplication::translate("RegularFile", "it is a block device, not a regular file");
    if (S_ISSOCK(mode))
        return QCoreApplication::translate("RegularFile", "it is a socket, not a regular file");
    return QCoreApplication::translate("RegularFile", "it is not a regular file");
}

} // namespace

Result OpenRegularFile(QFile& file, const QString& path)
{
    const QByteArray native = QFile::encodeName(path);
    if (native.isEmpty())
        return Result::Failure(QCoreApplication::translate("RegularFile", "no file name given"));
    // Non-blocking, so that opening a named pipe returns at once; the type is
    // then taken from what was opened, not from an earlier look at the path.
    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        struct stat st {};
        if (::stat(native.constData(), &st) == 0 && !S_ISREG(st.st_mode))
            return Result::Failure(NotRegular(st.st_mode));
        return Result::Failure(SystemReason(error));
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        const QString reason = NotRegular(st.st_mode);
        ::close(fd);
        return Result::Failure(reason.isEmpty() ? SystemReason(errno) : reason);
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    file.setFileName(path);
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return Result::Failure(file.errorString());
    }
    return Result::Ok();
}

Result CheckSaveTarget(const QString& path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return Result::Ok();  // nothing there yet, or the save itself will say why not
    if (const QString reason = NotRegular(st.st_mode); !reason.isEmpty())
        return Result::Failure(reason);
    return Result::Ok();
}
