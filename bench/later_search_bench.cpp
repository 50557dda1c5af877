// The later approximate and phonetic searches of pellix_bench_approx_phon (the converted-header
// caches built, the hit limit of the program, file order) timed in microseconds, so that the
// searches that take well under a millisecond can be compared between two builds:
//
//   pellix_bench_later_search LIBDIR FILE [RUNS]
//
// For each query: the hits and the median of RUNS runs (41 by default), in microseconds, and
// the median time of then working out the header spans of all the hits kept (up to the
// limit), as the display does when it shows them (SearchContext::hitSpan, each one the first
// time it is asked for). Two builds are compared by running their benchmarks in turn, in
// paired rounds.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/search/search_area.h"
#include "engine/search/search_context.h"

int main(int argc, char **argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s LIBDIR FILE [RUNS]\n", argv[0]);
        return 2;
    }
    // The searches write a trace line to standard output: the report goes to a copy of it.
    std::FILE *report = fdopen(dup(1), "w");
    if (report == nullptr || std::freopen("/dev/null", "w", stdout) == nullptr) return 1;
    const std::string lib = argv[1];
    const int runs = argc > 3 ? std::max(1, std::atoi(argv[3])) : 41;
    SearchContext context;
    if (context.loadApproxTable((lib + "/wylieapp.tbl").c_str()) != nullptr ||
        context.loadPhoneticTable((lib + "/peloose.pho").c_str()) != nullptr) {
        std::fprintf(stderr, "cannot load the tables of %s\n", lib.c_str());
        return 1;
    }
    if (const char *m = context.loadDictionary(argv[2])) {
        std::fprintf(stderr, "%s: %s\n", argv[2], m);
        return 1;
    }
    context.setHitLimit(1000);  // the application's default
    // The first search of each kind builds its cache (with an input of its own).
    context.approxSearch("bla ma", kAreaAnywhere);
    context.phoneticSearch("lama", kAreaAnywhere);
    struct Query {
        bool phonetic;
        const char *input;
        bool near;
    } queries[] = {
        {false, "sangs rgyas", false}, {false, "sgrub pa", false}, {false, "pa", false},
        {false, "sangs rgyas", true},  {false, "sgrub pa", true},  {false, "pa", true},
        {true, "sangye", false},       {true, "tashi", false},     {true, "pa", false},
    };
    std::fprintf(report, "  %-8s %-6s %-12s %8s %10s %10s\n", "table", "search", "input", "hits", "us", "spans us");
    for (const Query &q : queries) {
        context.setVowelsTogether(q.near);
        std::vector<double> times, spanTimes;
        int32_t hits = 0;
        int64_t covered = 0;  // (read, so that the spans are not left unmade)
        for (int r = 0; r < runs; ++r) {
            context.reset();
            const auto t0 = std::chrono::steady_clock::now();
            hits = q.phonetic ? context.phoneticSearch(q.input, kAreaAnywhere)
                              : context.approxSearch(q.input, kAreaAnywhere);
            const auto t1 = std::chrono::steady_clock::now();
            for (size_t i = 0; i < context.hits().size(); ++i) covered += context.hitSpan(i).length;
            const auto t2 = std::chrono::steady_clock::now();
            times.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
            spanTimes.push_back(std::chrono::duration<double, std::micro>(t2 - t1).count());
        }
        std::sort(times.begin(), times.end());
        std::sort(spanTimes.begin(), spanTimes.end());
        std::fprintf(report, "  %-8s %-6s %-12s %8d %10.1f %10.1f\n", q.phonetic ? "phonetic" : "approx",
                     q.near ? "near" : "later", q.input, hits, times[times.size() / 2],
                     covered >= 0 ? spanTimes[spanTimes.size() / 2] : 0.0);
    }
    return 0;
}
