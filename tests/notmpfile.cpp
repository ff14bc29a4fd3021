// Preloaded into a program under test: a file system without O_TMPFILE (NFS,
// vfat, CIFS), where QSaveFile writes a named temporary file beside its
// target. With ZELKARA_TEST_NO_SYNCFS set, the file system refuses syncfs
// too, as some FUSE file systems do. With ZELKARA_TEST_SYNC_LOG naming a
// file, each syncfs and fsync is written there as a line, "syncfs" or
// "fsync". With ZELKARA_TEST_SIGNAL_AT_TEMPORARY set to a signal's number,
// the program also sends itself that signal as soon as it has made its first
// such file, as a Ctrl+C or a closed terminal in the middle of a save would.
// With ZELKARA_TEST_SLOW_LOCKS set, each flock waits a few milliseconds
// first, as on a busy machine: what one batch does between making a lock and
// locking it, another batch's sweep then meets.
#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstdlib>
#include <dlfcn.h>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

bool terminated = false;
int made = 0;

int OpenWithout(const char* symbol, const char* path, int flags, mode_t mode)
{
    if ((flags & O_TMPFILE) == O_TMPFILE) {
        errno = EOPNOTSUPP;
        return -1;
    }
    using Open = int (*)(const char*, int, ...);
    const auto real = reinterpret_cast<Open>(dlsym(RTLD_NEXT, symbol));
    const int fd = real(path, flags, mode);
    const bool temporary = fd >= 0 && (flags & O_CREAT) && (flags & O_EXCL);
    const char* signal = std::getenv("ZELKARA_TEST_SIGNAL_AT_TEMPORARY");
    const char* count = std::getenv("ZELKARA_TEST_SIGNAL_AT_COUNT");
    if (temporary && !terminated && signal && ++made >= (count ? std::atoi(count) : 1)) {
        terminated = true;
        std::raise(std::atoi(signal));
    }
    return fd;
}

mode_t ModeOf(int flags, va_list arguments)
{
    return (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE ? mode_t(va_arg(arguments, int)) : 0;
}

} // namespace

extern "C" int open64(const char* path, int flags, ...)
{
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = ModeOf(flags, arguments);
    va_end(arguments);
    return OpenWithout("open64", path, flags, mode);
}

extern "C" int open(const char* path, int flags, ...)
{
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = ModeOf(flags, arguments);
    va_end(arguments);
    return OpenWithout("open", path, flags, mode);
}

namespace {

void Logged(const char* call)
{
    const char* log = std::getenv("ZELKARA_TEST_SYNC_LOG");
    if (!log)
        return;
    using Open = int (*)(const char*, int, ...);
    const auto real = reinterpret_cast<Open>(dlsym(RTLD_NEXT, "open"));
    const int fd = real(log, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    const int saved = errno;
    (void)!::write(fd, call, std::strlen(call));
    (void)!::write(fd, "\n", 1);
    ::close(fd);
    errno = saved;
}

} // namespace

extern "C" int syncfs(int fd)
{
    Logged("syncfs");
    if (std::getenv("ZELKARA_TEST_NO_SYNCFS")) {
        errno = ENOSYS;
        return -1;
    }
    using Sync = int (*)(int);
    return reinterpret_cast<Sync>(dlsym(RTLD_NEXT, "syncfs"))(fd);
}

extern "C" int fsync(int fd)
{
    Logged("fsync");
    using Sync = int (*)(int);
    return reinterpret_cast<Sync>(dlsym(RTLD_NEXT, "fsync"))(fd);
}

extern "C" int flock(int fd, int operation)
{
    if (std::getenv("ZELKARA_TEST_SLOW_LOCKS"))
        ::usleep(useconds_t(1000 + (::getpid() * 7919 + fd * 104729) % 3000));
    using Flock = int (*)(int, int);
    static const auto real = reinterpret_cast<Flock>(dlsym(RTLD_NEXT, "flock"));
    return real(fd, operation);
}
