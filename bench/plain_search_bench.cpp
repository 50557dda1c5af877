// The plain search in process against the speed of reading the file: a SIMD scan floor
// measured in the same process, on the same mapping, in the same rounds.
//
//   pellix_bench_plain FILE...
//
// For every file (mapped and populated as the program maps it) and every area (anywhere,
// start, header, definition), for a common key ("the"), a two-letter one ("ka") and a rare
// one ("mendicant"): the hit count and the median time of SearchContext::searchText with the
// program's hit limit (1000), and its ratio to the floor. The floor reads every byte of the
// mapping with the widest vector loads the processor has and counts the LF bytes (what any
// search must at least do: look at every byte once). Each round times the floor and then the
// search; the ratio is the median of the rounds' ratios, so that both are compared under the
// same load of the machine. Target: at most 2x the floor. The search splits its walks
// between two threads when the process may use two processors or more (the floor reads on
// one): run it under `taskset -c N` to see one thread, `taskset -c N,M` two.
#include <sched.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "engine/search/search_area.h"
#include "engine/search/search_context.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRounds = 11;

double msSince(Clock::time_point t0) { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); }

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

#if defined(__x86_64__)
__attribute__((target("avx512bw"))) uint64_t countLineFeedsAvx512(const char *p, const char *end) {
    const __m512i lf = _mm512_set1_epi8('\n');
    uint64_t n = 0;
    // Four loads an iteration, so that the loop is bound by memory, not by its own length.
    for (; end - p >= 256; p += 256) {
        n += static_cast<uint64_t>(__builtin_popcountll(_mm512_cmpeq_epi8_mask(_mm512_loadu_si512(p), lf)));
        n += static_cast<uint64_t>(__builtin_popcountll(_mm512_cmpeq_epi8_mask(_mm512_loadu_si512(p + 64), lf)));
        n += static_cast<uint64_t>(__builtin_popcountll(_mm512_cmpeq_epi8_mask(_mm512_loadu_si512(p + 128), lf)));
        n += static_cast<uint64_t>(__builtin_popcountll(_mm512_cmpeq_epi8_mask(_mm512_loadu_si512(p + 192), lf)));
    }
    for (; p < end; ++p) n += *p == '\n';
    return n;
}

__attribute__((target("avx2"))) uint64_t countLineFeedsAvx2(const char *p, const char *end) {
    const __m256i lf = _mm256_set1_epi8('\n');
    uint64_t n = 0;
    for (; end - p >= 128; p += 128) {
        for (int k = 0; k < 4; ++k) {
            const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p + 32 * k));
            n += static_cast<uint64_t>(
                __builtin_popcount(static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(x, lf)))));
        }
    }
    for (; p < end; ++p) n += *p == '\n';
    return n;
}
#endif

// The floor: every byte read once with vector loads.
__attribute__((noinline)) uint64_t scanFloor(const char *p, const char *end) {
#if defined(__x86_64__)
    if (__builtin_cpu_supports("avx512bw")) return countLineFeedsAvx512(p, end);
    if (__builtin_cpu_supports("avx2")) return countLineFeedsAvx2(p, end);
#endif
    uint64_t n = 0;
    for (; p < end; ++p) n += *p == '\n';
    return n;
}

}  // namespace

int main(int argc, char **argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FILE...\n", argv[0]);
        return 2;
    }
    const char *keys[] = {"the", "ka", "mendicant"};
    const struct {
        int area;
        const char *name;
    } areas[] = {{kAreaAnywhere, "anywhere"}, {kAreaStart, "start"}, {kAreaHeader, "header"},
                 {kAreaDefinition, "definition"}};
    uint64_t lineFeeds = 0;
    cpu_set_t cpus;
    const int processors = sched_getaffinity(0, sizeof cpus, &cpus) == 0 ? CPU_COUNT(&cpus) : 0;
    std::printf("processors this process may use: %d (%s)\n", processors,
                processors > 1 ? "the search walks on two threads" : "the search walks on one thread");
    for (int i = 1; i < argc; ++i) {
        SearchContext context;
        context.adjustTuning([](SearchTuning &t) { t.writeTraceLines = false; });
        context.setHitLimit(1000);
        if (const char *message = context.loadDictionary(argv[i])) {
            std::fprintf(stderr, "%s: %s\n", argv[i], message);
            return 1;
        }
        const LoadedDictionary &d = *context.dictionaries()[0];
        // The first search decides the encoding where a key needs it; not timed.
        context.searchText("to be", kAreaAnywhere);
        std::vector<double> floors;
        for (int r = 0; r < kRounds; ++r) {
            const auto t0 = Clock::now();
            lineFeeds += scanFloor(d.text(), d.end());
            floors.push_back(msSince(t0));
        }
        const double floorMs = median(floors);
        std::printf("%s: %.1f MB, floor %.2f ms (%.1f GB/s; %llu LF)\n", argv[i], d.size() / 1e6, floorMs,
                    d.size() / floorMs / 1e6, static_cast<unsigned long long>(scanFloor(d.text(), d.end())));
        std::printf("  %-10s %-10s %9s %9s %9s %8s\n", "area", "key", "hits", "ms", "floor_ms", "x_floor");
        for (const auto &a : areas) {
            for (const char *key : keys) {
                std::vector<double> searchMs, floorMsRound, ratios;
                int32_t hits = 0;
                for (int r = 0; r < kRounds; ++r) {
                    auto t0 = Clock::now();
                    lineFeeds += scanFloor(d.text(), d.end());
                    const double f = msSince(t0);
                    t0 = Clock::now();
                    hits = context.searchText(key, a.area);
                    const double s = msSince(t0);
                    floorMsRound.push_back(f);
                    searchMs.push_back(s);
                    ratios.push_back(s / f);
                }
                std::printf("  %-10s %-10s %9d %9.2f %9.2f %8.2f\n", a.name, key, hits, median(searchMs),
                            median(floorMsRound), median(ratios));
            }
        }
    }
    // Uses every floor's result, so that no scan is left out.
    std::printf("(%llu LF read in all)\n", static_cast<unsigned long long>(lineFeeds));
    return 0;
}
