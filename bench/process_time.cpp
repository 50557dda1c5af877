// Times a command as a whole process: pellix_bench_process_time RUNS COMMAND [ARG...]
//
// Runs COMMAND once to warm up, then RUNS times, with standard output to a pipe that is
// read to the end (the first line is kept) and standard error to /dev/null. Prints one line:
//   <median wall ms> <median cpu ms> <exit status> <largest peak memory KB> <first line>
// (the peak resident memory of the child, ru_maxrss, the largest over the runs).
// CPU time is user + system time of the child, from wait4: unlike the wall time it does not
// grow when other programs keep the processor busy, so it stays comparable on a shared
// machine.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

struct Run {
    double wallMs;
    double cpuMs;
    long maxRssKb;
    int status;
    std::string firstLine;
};

Run runOnce(char **argv) {
    int fds[2];
    if (pipe(fds) != 0) std::exit(2);
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(fds[1], STDOUT_FILENO);
        const int null = open("/dev/null", O_WRONLY);
        if (null >= 0) dup2(null, STDERR_FILENO);
        close(fds[0]);
        close(fds[1]);
        execvp(argv[0], argv);
        _exit(127);
    }
    close(fds[1]);
    std::string output;
    char buffer[4096];
    for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) {
        if (output.size() < 4096) output.append(buffer, static_cast<size_t>(n));
    }
    close(fds[0]);
    int status = 0;
    struct rusage usage;
    wait4(pid, &status, 0, &usage);
    const auto end = std::chrono::steady_clock::now();
    Run run;
    run.wallMs = std::chrono::duration<double, std::milli>(end - start).count();
    run.cpuMs = (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000.0 +
                (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000.0;
    run.maxRssKb = usage.ru_maxrss;
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    run.firstLine = output.substr(0, output.find('\n'));
    return run;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char **argv) {
    if (argc < 3 || std::atoi(argv[1]) < 1) {
        std::fprintf(stderr, "usage: %s RUNS COMMAND [ARG...]\n", argv[0]);
        return 2;
    }
    const int runs = std::atoi(argv[1]);
    runOnce(argv + 2);
    std::vector<double> wall, cpu;
    Run last;
    long maxRssKb = 0;
    for (int i = 0; i < runs; i++) {
        last = runOnce(argv + 2);
        maxRssKb = std::max(maxRssKb, last.maxRssKb);
        wall.push_back(last.wallMs);
        cpu.push_back(last.cpuMs);
    }
    std::printf("%.2f %.2f %d %ld %s\n", median(wall), median(cpu), last.status, maxRssKb, last.firstLine.c_str());
    return 0;
}
