// Preloaded into a program under test: a file system without O_TMPFILE (NFS,
// vfat, CIFS), where QSaveFile writes a named temporary file beside its
// target. With ZELKARA_TEST_SIGNAL_AT_TEMPORARY set to a signal's number,
// the program also sends itself that signal as soon as it has made its first
// such file, as a Ctrl+C or a closed terminal in the middle of a save would.
#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstdlib>
#include <dlfcn.h>
#include <fcntl.h>

namespace {

bool terminated = false;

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
    if (const char* signal = std::getenv("ZELKARA_TEST_SIGNAL_AT_TEMPORARY"); temporary && !terminated && signal) {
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
