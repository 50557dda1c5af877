// pellix_bench_startup: time from process start to the first window mapped.
//
//   pellix_bench_startup PROGRAM [RUNS]
//
// Watches the root window of $DISPLAY for MapNotify, starts PROGRAM (with a temporary HOME, so
// no settings file of the user is read), takes the time of the first top-level window mapped,
// ends the program with SIGTERM and repeats.  Prints every run, then min / median / max in
// milliseconds and the program's size.  Run it on a display of its own: any window mapped by
// another client would end a measurement early.
#include <X11/Xlib.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/select.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

constexpr int kLimitSeconds = 30;

int main(int argc, char *argv[]) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s PROGRAM [RUNS]\n", argv[0]);
        return 2;
    }
    const char *program = argv[1];
    int runs = argc > 2 ? std::atoi(argv[2]) : 10;
    if (runs < 1) runs = 1;
    Display *display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "pellix_bench_startup: cannot open display\n");
        return 1;
    }
    char home[] = "/tmp/pellix-bench-home-XXXXXX";
    if (!mkdtemp(home)) {
        std::perror("mkdtemp");
        return 1;
    }
    Window root = DefaultRootWindow(display);
    XSelectInput(display, root, SubstructureNotifyMask);
    XSync(display, True);

    std::vector<double> times;
    for (int run = 0; run < runs; run++) {
        XSync(display, True);  // drop events of earlier runs
        auto start = std::chrono::steady_clock::now();
        pid_t child = fork();
        if (child == 0) {
            setenv("HOME", home, 1);
            execl(program, program, static_cast<char *>(nullptr));
            _exit(127);
        }
        if (child < 0) {
            std::perror("fork");
            return 1;
        }
        // Waits for the first map; a program that ends first, or maps nothing within the
        // limit, ends the measurement with an error instead of a hang.
        double ms = -1;
        int status;
        bool ended = false;
        while (ms < 0) {
            if (XPending(display) == 0) {
                if (waitpid(child, &status, WNOHANG) == child) {
                    ended = true;
                    break;
                }
                if (std::chrono::steady_clock::now() - start > std::chrono::seconds(kLimitSeconds)) break;
                fd_set readable;
                FD_ZERO(&readable);
                FD_SET(ConnectionNumber(display), &readable);
                timeval wait{0, 50000};
                select(ConnectionNumber(display) + 1, &readable, nullptr, nullptr, &wait);
                continue;
            }
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == MapNotify && event.xmap.event == root) {
                ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
            }
        }
        if (ms < 0) {
            if (!ended) {
                kill(child, SIGTERM);
                waitpid(child, &status, 0);
            }
            std::fprintf(stderr, "pellix_bench_startup: %s mapped no window %s\n", program,
                         ended ? "before it ended" : "within the time limit");
            return 1;
        }
        kill(child, SIGTERM);
        waitpid(child, &status, 0);
        times.push_back(ms);
        std::printf("run %2d: %7.1f ms\n", run + 1, ms);
    }
    std::vector<double> sorted = times;
    std::sort(sorted.begin(), sorted.end());
    std::printf("start to first window mapped: min %.1f ms, median %.1f ms, max %.1f ms (%d runs)\n",
                sorted.front(), sorted[sorted.size() / 2], sorted.back(), runs);
    struct stat st;
    if (stat(program, &st) == 0) {
        std::printf("%s: %lld bytes\n", program, static_cast<long long>(st.st_size));
    }
    rmdir(home);
    XCloseDisplay(display);
    return 0;
}
