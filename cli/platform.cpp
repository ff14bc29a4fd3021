// The command on Linux.
#include "platform.h"

#include <cstdio>
#include <cstdlib>
#include <malloc.h>

namespace {

volatile std::sig_atomic_t interruption = 0;

extern "C" void Interrupt(int signal)
{
    interruption = signal;
}

} // namespace

void PrepareCommand()
{
    KeepFreedMemory();
    CatchInterruptions();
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
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

const volatile std::sig_atomic_t* Interruption()
{
    return &interruption;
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
