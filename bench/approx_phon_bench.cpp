// Speed of the approximate and phonetic searches over whole dictionary files, against
// `rg -ic the` on the same file (process start-up included), before and after the
// converted-header caches.
//
//   pellix_bench_approx_phon LIBDIR FILE...
//
// LIBDIR holds the shipped rule tables (wylieapp.tbl, peloose.pho). For every file and
// table it prints, each as the median of several runs:
//   before  every header converted for every search (the searches as they were before the
//           caches; SearchTuning::useConvertedHeaders false), per query;
//   first   the first search after the dictionary was loaded, which converts every header
//           once and keeps them (a fresh load for each run), on two threads where the
//           process may use two processors;
//   first1  the same on one thread (SearchTuning::helperSplitBytes 0);
//   ahead   the first search when the caches were built ahead, in idle time after loading,
//           as the program does (prepareConvertedHeaders in slices of 20 ms, this table's
//           cache first; the time that took, for both tables, is shown beside it: when a
//           dictionary cannot hold both caches, the other table's is left to its search);
//   later   each query when the cache is there (the queries differ from the first one);
//   near    the approximate ones again with near matches (o and u as one) after the
//           others, as the program searches;
//   switch  once both kinds were used, an approximate and a phonetic search in turn;
// with hits, milliseconds, the ratio to rg, and the heap allocations of the search (only
// recorded hits allocate once the cache is built); then the memory the caches hold, alone
// and together, against the dictionary's size. A memchr scan of the line ends alone is
// shown for reference.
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

#include "engine/search/converted_header_search.h"
#include "engine/search/search_area.h"
#include "engine/search/search_context.h"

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

// The first search of each table uses an input of its own, so that every "later" query
// differs from it.
struct TableQueries {
    const char *kind;  // "approx" or "phonetic"
    const char *first;
    const char *later[3];
};

const TableQueries kTables[] = {
    {"approx", "bla ma", {"sangs rgyas", "sgrub pa", "pa"}},
    {"phonetic", "lama", {"sangye", "tashi", "pa"}},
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

    const std::string lib = argv[1];
    // A context with both shipped tables and the application's hit limit.
    auto makeContext = [&](SearchContext *context) {
        if (const char *m = context->loadApproxTable((lib + "/wylieapp.tbl").c_str())) {
            std::fprintf(stderr, "wylieapp.tbl: %s\n", m);
            return false;
        }
        if (const char *m = context->loadPhoneticTable((lib + "/peloose.pho").c_str())) {
            std::fprintf(stderr, "peloose.pho: %s\n", m);
            return false;
        }
        context->setHitLimit(1000);  // the application's default
        return true;
    };
    auto search = [](SearchContext &context, bool approx, const char *input) {
        context.reset();
        return approx ? context.approxSearch(input, kAreaAnywhere) : context.phoneticSearch(input, kAreaAnywhere);
    };

    for (int f = 2; f < argc; ++f) {
        const char *file = argv[f];
        SearchContext context;
        if (!makeContext(&context)) return 1;
        if (const char *m = context.loadDictionary(file)) {
            std::fprintf(stderr, "%s: %s\n", file, m);
            continue;
        }
        const LoadedDictionary &dictionary = *context.dictionaries()[0];
        const double mb = dictionary.size() / 1048576.0;
        const char *base = std::strrchr(file, '/') ? std::strrchr(file, '/') + 1 : file;

        std::vector<double> times;
        long lines = 0;
        for (int r = 0; r < kRuns; ++r) {
            const Clock::time_point t0 = Clock::now();
            lines = 0;
            const char *end = dictionary.end();
            for (const char *p = dictionary.text(); p < end; ++lines) {
                const char *lf = static_cast<const char *>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
                p = lf ? lf + 1 : end;
            }
            times.push_back(msSince(t0));
        }
        const double lineMs = median(times);
        times.clear();
        for (int r = 0; r < kRuns; ++r) times.push_back(timeRg("the", file));
        const double rgMs = median(times);
        auto vsRg = [&](double ms) { return rgMs > 0 ? ms / rgMs : -1.0; };

        std::fprintf(report, "%s: %.1f MB, %ld lines; line-end scan %.1f ms (%.0f MB/s); rg -ic the: %.1f ms\n",
                     base, mb, lines, lineMs, mb / lineMs * 1000, rgMs);
        std::fprintf(report, "  %-8s %-7s %-12s %8s %9s %8s %7s\n", "table", "search", "input", "hits", "ms", "vs_rg",
                     "allocs");
        size_t cacheBytes[2] = {0, 0};
        for (const TableQueries &t : kTables) {
            const bool approx = t.kind[0] == 'a';
            const int slot = approx ? LoadedDictionary::kApproxSlot : LoadedDictionary::kPhoneticSlot;
            // Before: every header converted for every search.
            for (const char *input : t.later) {
                int32_t hits = 0;
                times.clear();
                context.adjustTuning([&](SearchTuning &t) { t.useConvertedHeaders = false; });
                for (int r = 0; r < kRuns; ++r) {
                    const Clock::time_point t0 = Clock::now();
                    hits = search(context, approx, input);
                    times.push_back(msSince(t0));
                }
                context.adjustTuning([&](SearchTuning &t) { t.useConvertedHeaders = true; });
                std::fprintf(report, "  %-8s %-7s %-12s %8d %9.2f %8.2f %7s\n", t.kind, "before", input, hits,
                             median(times), vsRg(median(times)), "");
            }
            // First: a fresh load each time, then the first search with this table; as the
            // program runs it (the build on two threads where two processors are there) and
            // on one thread only.
            int32_t hits = 0;
            for (const bool oneThread : {false, true}) {
                times.clear();
                for (int r = 0; r < kRuns; ++r) {
                    SearchContext fresh;
                    if (!makeContext(&fresh) || fresh.loadDictionary(file) != nullptr) return 1;
                    if (oneThread) fresh.adjustTuning([&](SearchTuning &t) { t.helperSplitBytes = 0; });
                    const Clock::time_point t0 = Clock::now();
                    hits = search(fresh, approx, t.first);
                    times.push_back(msSince(t0));
                    cacheBytes[slot] = fresh.dictionaries()[0]->converted(slot).bytes();
                }
                std::fprintf(report, "  %-8s %-7s %-12s %8d %9.2f %8.2f %7s\n", t.kind, oneThread ? "first1" : "first",
                             t.first, hits, median(times), vsRg(median(times)), "");
            }
            // Ahead: as the program runs it, the caches built in idle time after loading (in
            // slices of 20 ms, this table's first, as for a view whose input is of its kind),
            // then the first search with this table.
            times.clear();
            std::vector<double> aheadTimes;
            int slices = 0;
            for (int r = 0; r < kRuns; ++r) {
                SearchContext fresh;
                if (!makeContext(&fresh) || fresh.loadDictionary(file) != nullptr) return 1;
                slices = 0;
                const Clock::time_point t0 = Clock::now();
                for (bool over = false; !over; ++slices) over = prepareConvertedHeaders(fresh, 20, slot);
                aheadTimes.push_back(msSince(t0));
                const Clock::time_point t1 = Clock::now();
                hits = search(fresh, approx, t.first);
                times.push_back(msSince(t1));
            }
            std::fprintf(report, "  %-8s %-7s %-12s %8d %9.2f %8.2f %7s  (built ahead: %.2f ms in %d slices)\n",
                         t.kind, "ahead", t.first, hits, median(times), vsRg(median(times)), "", median(aheadTimes),
                         slices);
            // Later: the cache is there (built by this first search).
            search(context, approx, t.first);
            // An approximate search also as the program runs it, with near matches (o and
            // u as one) after the others ("near").
            for (const bool near : {false, true}) {
                if (near && !approx) continue;
                context.setVowelsTogether(near);
                for (const char *input : t.later) {
                    times.clear();
                    for (int r = 0; r < kRuns; ++r) {
                        allocations = 0;
                        counting = true;
                        const Clock::time_point t0 = Clock::now();
                        hits = search(context, approx, input);
                        times.push_back(msSince(t0));
                        counting = false;
                    }
                    std::fprintf(report, "  %-8s %-7s %-12s %8d %9.2f %8.2f %7ld\n", t.kind, near ? "near" : "later",
                                 input, hits, median(times), vsRg(median(times)), allocations);
                }
            }
            context.setVowelsTogether(false);
        }
        // Switching kinds once both were used, as a user who changes the kind of input does:
        // approximate and phonetic searches in turn, each timed (target: 0.1x rg).
        {
            std::vector<double> toApprox, toPhonetic;
            int32_t approxHits = 0, phoneticHits = 0;
            search(context, true, "sangs rgyas");
            search(context, false, "sangye");
            for (int r = 0; r < kRuns; ++r) {
                Clock::time_point t0 = Clock::now();
                approxHits = search(context, true, "sgrub pa");
                toApprox.push_back(msSince(t0));
                t0 = Clock::now();
                phoneticHits = search(context, false, "tashi");
                toPhonetic.push_back(msSince(t0));
            }
            std::fprintf(report, "  %-8s %-7s %-12s %8d %9.2f %8.2f\n", "approx", "switch", "sgrub pa", approxHits,
                         median(toApprox), vsRg(median(toApprox)));
            std::fprintf(report, "  %-8s %-7s %-12s %8d %9.2f %8.2f\n", "phonetic", "switch", "tashi", phoneticHits,
                         median(toPhonetic), vsRg(median(toPhonetic)));
        }
        const double size = static_cast<double>(dictionary.size());
        std::fprintf(report,
                     "  cache memory: approximate %.1f MB (%.0f%% of the dictionary), phonetic %.1f MB (%.0f%%); "
                     "both held now %.1f MB (%.0f%%)\n",
                     cacheBytes[0] / 1048576.0, 100 * cacheBytes[0] / size, cacheBytes[1] / 1048576.0,
                     100 * cacheBytes[1] / size,
                     (dictionary.converted(0).bytes() + dictionary.converted(1).bytes()) / 1048576.0,
                     100 * (dictionary.converted(0).bytes() + dictionary.converted(1).bytes()) / size);
        std::fflush(report);
    }
    return 0;
}
