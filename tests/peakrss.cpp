// Runs a program and reports how it ended and the peak of its resident
// memory, stopping it with SIGTERM if it still runs after SECONDS, or as
// soon as PATH exists (what the program makes once it is up):
//   peakrss SECONDS [--stop-when PATH] PROGRAM [ARGS...]
// prints "exit N peak_kib K" or "signal N peak_kib K"
// A process started from a large one is charged that one's memory at exec, so
// the tests measure through this small program instead of starting the
// program directly.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <cstring>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

int main(int argc, char** argv)
{
    int first = 2;
    const char* stopWhen = nullptr;
    if (argc > 3 && std::strcmp(argv[2], "--stop-when") == 0) {
        stopWhen = argv[3];
        first = 4;
    }
    if (argc <= first) {
        std::fprintf(stderr, "usage: peakrss SECONDS [--stop-when PATH] PROGRAM [ARGS...]\n");
        return 2;
    }
    const double seconds = std::atof(argv[1]);
    const pid_t child = fork();
    if (child == 0) {
        execvp(argv[first], argv + first);
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    timespec start{}, now{};
    clock_gettime(CLOCK_MONOTONIC, &start);
    while (wait4(child, &status, WNOHANG, &usage) == 0) {
        clock_gettime(CLOCK_MONOTONIC, &now);
        struct stat made {};
        if ((stopWhen && stat(stopWhen, &made) == 0)
            || double(now.tv_sec - start.tv_sec) + double(now.tv_nsec - start.tv_nsec) / 1e9 > seconds) {
            kill(child, SIGTERM);
            wait4(child, &status, 0, &usage);
            break;
        }
        usleep(10000);
    }
    if (WIFEXITED(status))
        std::printf("exit %d peak_kib %ld\n", WEXITSTATUS(status), usage.ru_maxrss);
    else
        std::printf("signal %d peak_kib %ld\n", WTERMSIG(status), usage.ru_maxrss);
    return 0;
}
