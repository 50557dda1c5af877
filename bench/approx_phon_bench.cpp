// Speed of the approximate and phonetic searches over whole dictionary files, against a
// scan of the line ends alone and against `rg -ic` for a common word on the same file.
//
//   pellix_bench_approx_phon LIBDIR FILE...
//
// LIBDIR holds the shipped rule tables (wylieapp.tbl, peloose.pho). For every file it
// prints, as the median of several runs: the line-end scan (memchr over the mapped
// text), each search with its hit count, its time, its speed in MB/s and its ratio to
// the rg run, and the number of heap allocations the search made (only recorded hits
// allocate: two strings each, at most the application's limit of 1000 hits).
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "engine/search_area.h"
#include "engine/search_context.h"

extern char **environ;

namespace {

// Heap allocations made while `counting` is set (operator new is replaced below).
bool counting = false;
long allocations = 0;

constexpr int kRuns = 5;
using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Milliseconds of one `rg -ic word file` process, start-up included; -1 without rg.
double timeRg(const char *word, const char *file) {
    const char *argv[] = {"rg", "-ic", word, file, nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid;
    const Clock::time_point t0 = Clock::now();
    const int rc = posix_spawnp(&pid, "rg", &actions, nullptr, const_cast<char **>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return -1;
    int status;
    waitpid(pid, &status, 0);
    const double ms = msSince(t0);
    return WIFEXITED(status) && WEXITSTATUS(status) <= 1 ? ms : -1;
}

struct Query {
    const char *kind;  // "approx" or "phonetic"
    const char *input;
};

const Query kQueries[] = {
    {"approx", "sangs rgyas"}, {"approx", "sgrub pa"}, {"approx", "pa"},
    {"phonetic", "sangye"},    {"phonetic", "tashi"},  {"phonetic", "pa"},
};

}  // namespace

void *operator new(size_t n) {
    if (counting) ++allocations;
    if (void *p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void *operator new[](size_t n) { return operator new(n); }
void operator delete(void *p) noexcept { std::free(p); }
void operator delete[](void *p) noexcept { std::free(p); }
void operator delete(void *p, size_t) noexcept { std::free(p); }
void operator delete[](void *p, size_t) noexcept { std::free(p); }

int main(int argc, char **argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s LIBDIR FILE...\n", argv[0]);
        return 2;
    }
    // The searches write a trace line to standard output: the report goes to a copy of it.
    std::FILE *report = fdopen(dup(1), "w");
    if (std::freopen("/dev/null", "w", stdout) == nullptr) return 1;

    SearchContext context;
    const std::string lib = argv[1];
    if (const char *m = context.loadApproxTable((lib + "/wylieapp.tbl").c_str())) {
        std::fprintf(stderr, "wylieapp.tbl: %s\n", m);
        return 1;
    }
    if (const char *m = context.loadPhoneticTable((lib + "/peloose.pho").c_str())) {
        std::fprintf(stderr, "peloose.pho: %s\n", m);
        return 1;
    }
    context.setHitLimit(1000);  // the application's default

    for (int f = 2; f < argc; ++f) {
        const char *file = argv[f];
        if (const char *m = context.loadDictionary(file)) {
            std::fprintf(stderr, "%s: %s\n", file, m);
            continue;
        }
        const double mb = context.dictionaries[0]->size() / 1048576.0;
        const char *base = std::strrchr(file, '/') ? std::strrchr(file, '/') + 1 : file;

        std::vector<double> times;
        long lines = 0;
        for (int r = 0; r < kRuns; ++r) {
            const Clock::time_point t0 = Clock::now();
            lines = 0;
            const char *end = context.dictEnd();
            for (const char *p = context.dictText(); p < end; ++lines) {
                const char *lf = static_cast<const char *>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
                p = lf ? lf + 1 : end;
            }
            times.push_back(msSince(t0));
        }
        const double lineMs = median(times);
        times.clear();
        for (int r = 0; r < kRuns; ++r) times.push_back(timeRg("the", file));
        const double rgMs = median(times);

        std::fprintf(report, "%s: %.1f MB, %ld lines; line-end scan %.1f ms (%.0f MB/s); rg -ic the: %.1f ms\n",
                     base, mb, lines, lineMs, mb / lineMs * 1000, rgMs);
        std::fprintf(report, "  %-8s %-12s %8s %9s %8s %8s %7s\n", "search", "input", "hits", "ms", "MB/s",
                     "vs_rg", "allocs");
        for (const Query &q : kQueries) {
            const bool approx = q.kind[0] == 'a';
            int32_t hits = 0;
            times.clear();
            for (int r = 0; r < kRuns; ++r) {
                context.reset();
                allocations = 0;
                counting = true;
                const Clock::time_point t0 = Clock::now();
                hits = approx ? context.approxSearch(q.input, kAreaAnywhere)
                              : context.phoneticSearch(q.input, kAreaAnywhere);
                times.push_back(msSince(t0));
                counting = false;
            }
            const double ms = median(times);
            std::fprintf(report, "  %-8s %-12s %8d %9.1f %8.0f %8.2f %7ld\n", q.kind, q.input, hits, ms,
                         mb / ms * 1000, rgMs > 0 ? ms / rgMs : -1.0, allocations);
        }
        std::fflush(report);
    }
    context.loadDictionary(nullptr);
    return 0;
}
