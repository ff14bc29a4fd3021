// The command on Linux.
#include "platform.h"

#include "files/platform.h"

#include <QScopeGuard>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <malloc.h>
#include <poll.h>
#include <sys/stat.h>
#include <pthread.h>
#include <unistd.h>

namespace {

volatile std::sig_atomic_t interruption = 0;
bool standardInputClosed = false;

extern "C" void Interrupt(int signal)
{
    interruption = signal;
}

} // namespace

void PrepareCommand()
{
    HoldStandardDescriptors();
    KeepFreedMemory();
    CatchInterruptions();
    FileSizeLimitFailsWrites();
}

void HoldStandardDescriptors()
{
    for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF)
            continue;
        // Read-only, so that a write to a closed standard output fails as
        // it would have.
        const int null = ::open("/dev/null", O_RDONLY);
        if (null >= 0 && null != fd) {
            ::dup2(null, fd);
            ::close(null);
        }
        if (fd == STDIN_FILENO)
            standardInputClosed = true;
    }
}

void KeepFreedMemory()
{
    mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
    mallopt(M_MMAP_THRESHOLD, 64 * 1024 * 1024);
}

void CatchInterruptions()
{
    struct sigaction action {};
    action.sa_handler = Interrupt;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no SA_RESTART: a waiting read returns
    for (const int signal : {SIGINT, SIGTERM, SIGHUP})
        sigaction(signal, &action, nullptr);
}

const volatile std::sig_atomic_t* Interruption()
{
    return &interruption;
}

namespace {

// Reads the pipe open at fd up to limit bytes, or to its end; what is read
// is called `what` in a message.
Result ReadPipe(int fd, const QString& what, qint64 limit, QByteArray& bytes)
{
    // The interrupting signals are held back but while ppoll waits, which
    // lets them in and waits in one step: one that comes between a look at
    // the flag and the wait cannot be missed and leave the read blocked.
    sigset_t interrupting, previous;
    sigemptyset(&interrupting);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP})
        sigaddset(&interrupting, signal);
    pthread_sigmask(SIG_BLOCK, &interrupting, &previous);
    auto restore = qScopeGuard([&] { pthread_sigmask(SIG_SETMASK, &previous, nullptr); });
    constexpr qint64 kPiece = 64 * 1024;
    bytes.clear();
    while (bytes.size() < limit) {
        if (interruption)
            return Result::Failure(QStringLiteral("interrupted while reading %1").arg(what));
        pollfd ready{fd, POLLIN, 0};
        if (::ppoll(&ready, 1, nullptr, &previous) < 0) {
            if (errno == EINTR)
                continue;
            return Result::Failure(SystemReason(errno));
        }
        const qsizetype had = bytes.size();
        const qsizetype want = qsizetype(std::min(kPiece, limit - had));
        bytes.resize(had + want);
        const ssize_t n = ::read(fd, bytes.data() + had, size_t(want));
        bytes.resize(had + std::max<ssize_t>(n, 0));
        if (n == 0)
            break;
        if (n < 0 && errno != EINTR)
            return Result::Failure(SystemReason(errno));
    }
    return Result::Ok();
}

} // namespace

Result ReadStandardInput(qint64 limit, QByteArray& bytes)
{
    if (standardInputClosed)
        return Result::Failure(QStringLiteral("standard input is closed"));
    return ReadPipe(STDIN_FILENO, QStringLiteral("standard input"), limit, bytes);
}

bool IsNamedPipe(const FilePath& path)
{
    struct stat st {};
    return ::stat(path.native().constData(), &st) == 0 && S_ISFIFO(st.st_mode);
}

Result ReadNamedPipe(const FilePath& path, qint64 limit, QByteArray& bytes)
{
    // Opening waits for the pipe's writer; an interruption ends the wait
    // (the handlers do not restart it).
    int fd = -1;
    do {
        fd = ::open(path.native().constData(), O_RDONLY | O_NOCTTY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR && !interruption);
    if (fd < 0)
        return Result::Failure(interruption ? QStringLiteral("interrupted while waiting for the pipe's writer")
                                            : SystemReason(errno));
    struct stat st {};
    Result read = ::fstat(fd, &st) == 0 && S_ISFIFO(st.st_mode)
        ? ReadPipe(fd, QStringLiteral("the pipe"), limit, bytes)
        : Result::Failure(QStringLiteral("it is no longer a named pipe"));
    ::close(fd);
    return read;
}

void EndNow(int status)
{
#ifndef __SANITIZE_ADDRESS__
    std::fflush(nullptr);
    std::_Exit(status);
#else
    (void)status;
#endif
}
