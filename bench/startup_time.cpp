// pellix_bench_startup: time from process start to the first window mapped.
//
//   pellix_bench_startup PROGRAM [RUNS]
//   pellix_bench_startup RUNS -- COMMAND [ARG...] [-- COMMAND [ARG...]]...
//
// Watches the root window of $DISPLAY for MapNotify, starts the program (with a temporary
// HOME, so no settings file of the user is read), takes the time of the first top-level
// window mapped, ends the program with SIGTERM and repeats. With one PROGRAM: prints every
// run, then min / median / max in milliseconds and the program's size. With several
// commands: each round runs every command once, in turn, and the medians of the commands
// are printed with, for each command after the first, the median over the rounds of its
// time divided by the first command's in the same round (paired rounds: both under the same
// load of the machine). Run it on a display of its own: any window mapped by another client
// would end a measurement early.
#include <X11/Xlib.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ftw.h>
#include <string>
#include <sys/select.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

constexpr int kLimitSeconds = 30;

Window root(Display *display) { return DefaultRootWindow(display); }

namespace {

// One run of argv[0] with its arguments: milliseconds to the first window mapped, or -1
// (message printed) when it mapped none.
double timeOneRun(Display *display, char *const *argv, const char *home) {
    XSync(display, True);  // drop events of earlier runs
    auto start = std::chrono::steady_clock::now();
    pid_t child = fork();
    if (child == 0) {
        setenv("HOME", home, 1);
        execv(argv[0], argv);
        _exit(127);
    }
    if (child < 0) {
        std::perror("fork");
        return -1;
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
        if (event.type == MapNotify && event.xmap.event == root(display)) {
            ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        }
    }
    if (ms < 0) {
        if (!ended) {
            kill(child, SIGTERM);
            waitpid(child, &status, 0);
        }
        std::fprintf(stderr, "pellix_bench_startup: %s mapped no window %s\n", argv[0],
                     ended ? "before it ended" : "within the time limit");
        return -1;
    }
    kill(child, SIGTERM);
    waitpid(child, &status, 0);
    return ms;
}

// Removes the temporary HOME with what the programs left in it (the settings they saved when
// they were ended).
void removeTree(const char *path) {
    nftw(
        path,
        [](const char *name, const struct stat *, int, struct FTW *) {
            std::remove(name);
            return 0;  // go on with the rest
        },
        16, FTW_DEPTH | FTW_PHYS);
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char *argv[]) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s PROGRAM [RUNS] | RUNS -- COMMAND [ARG...] [-- COMMAND [ARG...]]...\n",
                     argv[0]);
        return 2;
    }
    // The commands: one PROGRAM, or the lists after each "--".
    std::vector<std::vector<char *>> commands;
    int runs = 10;
    if (argc > 2 && std::strcmp(argv[2], "--") == 0) {
        runs = std::atoi(argv[1]);
        for (int i = 2; i < argc; ++i) {
            if (std::strcmp(argv[i], "--") == 0) {
                commands.emplace_back();
                continue;
            }
            commands.back().push_back(argv[i]);
        }
        for (std::vector<char *> &c : commands) {
            if (c.empty()) {
                std::fprintf(stderr, "pellix_bench_startup: an empty command\n");
                return 2;
            }
            c.push_back(nullptr);
        }
    } else {
        commands.push_back({argv[1], nullptr});
        runs = argc > 2 ? std::atoi(argv[2]) : 10;
    }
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
    XSelectInput(display, root(display), SubstructureNotifyMask);
    XSync(display, True);

    std::vector<std::vector<double>> times(commands.size()), ratios(commands.size());
    for (int run = 0; run < runs; run++) {
        for (size_t c = 0; c < commands.size(); ++c) {
            const double ms = timeOneRun(display, commands[c].data(), home);
            if (ms < 0) {
                removeTree(home);
                return 1;
            }
            times[c].push_back(ms);
            if (c > 0) ratios[c].push_back(ms / times[0].back());
            if (commands.size() == 1) std::printf("run %2d: %7.1f ms\n", run + 1, ms);
        }
    }
    if (commands.size() == 1) {
        std::vector<double> sorted = times[0];
        std::sort(sorted.begin(), sorted.end());
        std::printf("start to first window mapped: min %.1f ms, median %.1f ms, max %.1f ms (%d runs)\n",
                    sorted.front(), sorted[sorted.size() / 2], sorted.back(), runs);
        struct stat st;
        if (stat(argv[1], &st) == 0) {
            std::printf("%s: %lld bytes\n", argv[1], static_cast<long long>(st.st_size));
        }
    } else {
        for (size_t c = 0; c < commands.size(); ++c) {
            std::string line;
            for (char *const *a = commands[c].data(); *a != nullptr; ++a) line += std::string(line.empty() ? "" : " ") + *a;
            if (c == 0)
                std::printf("  %8.1f ms          %s\n", median(times[c]), line.c_str());
            else
                std::printf("  %8.1f ms  %5.2fx  %s\n", median(times[c]), median(ratios[c]), line.c_str());
        }
        std::printf("(medians of %d paired rounds; the ratio is to the first command in the same round)\n", runs);
    }
    removeTree(home);
    XCloseDisplay(display);
    return 0;
}
