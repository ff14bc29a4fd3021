// The cold-start benchmark. Starts two programs in turn on the X display in
// DISPLAY and times each from its start to the first damage of its window
// after the window was mapped, from the X server's own map and damage
// notices; then stops it and takes its peak memory. Prints the medians and
// the ratios of the first program to the second with their targets:
//   startwatch RUNS TIME_TARGET RSS_TARGET PROGRAM BASELINE
#include "figures.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <sys/resource.h>
#include <sys/select.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Start {
    double ms = -1;     // start to first paint; negative when no paint came
    long peakKiB = 0;
};

bool WaitForEvent(Display* display, XEvent& event, double seconds)
{
    while (!XPending(display)) {
        fd_set fds;
        FD_ZERO(&fds);
        FD_SET(ConnectionNumber(display), &fds);
        timeval timeout{static_cast<time_t>(seconds), 0};
        if (select(ConnectionNumber(display) + 1, &fds, nullptr, nullptr, &timeout) <= 0)
            return false;
    }
    XNextEvent(display, &event);
    return true;
}

Start StartOnce(Display* display, int damageEvent, const char* program)
{
    const Window root = DefaultRootWindow(display);
    XSelectInput(display, root, SubstructureNotifyMask);
    XSync(display, True);

    Start result;
    const auto t0 = Clock::now();
    const pid_t child = fork();
    if (child == 0) {
        freopen("/dev/null", "w", stderr);
        execl(program, program, static_cast<char*>(nullptr));
        _exit(127);
    }
    std::set<Window> mapped;
    std::vector<Damage> damages;
    XEvent event;
    while (WaitForEvent(display, event, 20)) {
        if (event.type == CreateNotify && event.xcreatewindow.parent == root) {
            damages.push_back(XDamageCreate(display, event.xcreatewindow.window, XDamageReportNonEmpty));
            XFlush(display);
        } else if (event.type == MapNotify) {
            mapped.insert(event.xmap.window);
        } else if (event.type == damageEvent + XDamageNotify) {
            const auto* damage = reinterpret_cast<XDamageNotifyEvent*>(&event);
            XDamageSubtract(display, damage->damage, None, None);
            if (mapped.count(damage->drawable)) {
                result.ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
                break;
            }
        }
    }
    usleep(300000);  // let it settle before its memory is taken
    kill(child, SIGTERM);
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    result.peakKiB = usage.ru_maxrss;
    for (Damage d : damages)
        XDamageDestroy(display, d);
    XSelectInput(display, root, NoEventMask);
    XSync(display, True);
    return result;
}

template <typename T>
T Median(std::vector<T> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: startwatch RUNS PROGRAM BASELINE\n");
        return 2;
    }
    const int runs = std::max(1, std::atoi(argv[1]));
    Display* display = XOpenDisplay(nullptr);
    int damageEvent = 0, damageError = 0;
    if (!display || !XDamageQueryExtension(display, &damageEvent, &damageError)) {
        std::fprintf(stderr, "startwatch: no X display with the DAMAGE extension\n");
        return 2;
    }
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });  // windows may go before their damage does

    std::vector<double> ms[2];
    std::vector<long> kib[2];
    for (int run = 0; run < runs; ++run)
        for (int p = 0; p < 2; ++p) {
            const Start s = StartOnce(display, damageEvent, argv[2 + p]);
            if (s.ms < 0) {
                std::fprintf(stderr, "startwatch: %s showed no painted window\n", argv[2 + p]);
                return 1;
            }
            ms[p].push_back(s.ms);
            kib[p].push_back(s.peakKiB);
        }

    std::printf("cold start to first painted window, median of %d runs each, under Xvfb:\n", runs);
    for (int p = 0; p < 2; ++p)
        std::printf("  %-40s %8.1f ms  peak %6ld KiB\n", argv[2 + p], Median(ms[p]), Median(kib[p]));
    const double timeRatio = Median(ms[0]) / Median(ms[1]);
    const double rssRatio = double(Median(kib[0])) / double(Median(kib[1]));
    PrintFiguresHeading("cold start");
    const bool fast = PrintFigure("cold start of Zelkara / bare Qt window", timeRatio, target::ColdStartPerBareWindow);
    const bool lean = PrintFigure("peak RSS of Zelkara / bare Qt window", rssRatio, target::PeakMemoryPerBareWindow);
    XCloseDisplay(display);
    return fast && lean ? 0 : 1;
}
