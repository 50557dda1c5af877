// Load and first-search times of one dictionary in each format Pellix reads: its native
// line file, a pipe file, a StarDict dictionary (.dict.dz) and a dictd dictionary
// (.dict.dz), all made from the native file's entries into a scratch folder by this run
// (never kept in the checkout), then timed in the same run, with the ratios to the native
// file.
//
//   pellix_bench_formats NATIVE.txt SCRATCH-DIR [RUNS]
//
// For each format and run: a new search context; the time loadDictionary takes (mapping
// and examining a line file; reading, decompressing and converting StarDict and dictd);
// then a plain search of "bla ma" in the headers (the first search, which decides the
// encoding), a second plain search of "the" anywhere (a whole scan), and an approximate
// search of "sangs gyas" in the headers (the first, which converts every header). Medians.
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "dictionary_writers.h"
#include "engine/search/search_context.h"

namespace {

namespace w = dictionary_writers;

double msSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

std::string trimmed(const std::string &s) {
    const size_t a = s.find_first_not_of(" \t\r");
    if (a == std::string::npos) return std::string();
    return s.substr(a, s.find_last_not_of(" \t\r") - a + 1);
}

// The entries of a native file: header before the first dash, definition after it (its
// escapes \n as line breaks).
std::vector<w::Entry> readEntries(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<w::Entry> entries;
    std::string line;
    while (std::getline(in, line)) {
        const size_t dash = line.find('-');
        if (dash == std::string::npos) continue;
        std::string definition = trimmed(line.substr(dash + 1));
        for (size_t p = 0; (p = definition.find("\\n", p)) != std::string::npos;) definition.replace(p, 2, "\n");
        entries.push_back({trimmed(line.substr(0, dash)), definition});
    }
    return entries;
}

struct Timing {
    std::vector<double> load, first, scan, approx;
    int32_t firstHits = 0, scanHits = 0, approxHits = 0;
};

}  // namespace

int main(int argc, char **argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s NATIVE.txt SCRATCH-DIR [RUNS]\n", argv[0]);
        return 2;
    }
    const std::string native = argv[1];
    const std::string dir = argv[2];
    const int runs = argc > 3 ? std::atoi(argv[3]) : 7;
    const std::string table = std::string(PELLIX_LIB_DIR) + "/wylieapp.tbl";
    mkdir(dir.c_str(), 0755);

    const auto made = std::chrono::steady_clock::now();
    const std::vector<w::Entry> entries = readEntries(native);
    // StarDict wants its index sorted; dictd's tools sort theirs too.
    std::vector<w::Entry> sorted = entries;
    std::stable_sort(sorted.begin(), sorted.end(), [](const w::Entry &a, const w::Entry &b) { return a.header < b.header; });
    w::writeBytes(dir + "/pipe.txt", w::lineText(entries, "|", "# title: pipe version\n"));
    w::writeStarDict(dir + "/stardict", "StarDict version", sorted, true);
    w::writeDictd(dir + "/dictd", "dictd version", sorted, true);
    std::printf("# %zu entries of %s, written as pipe, StarDict (.dict.dz) and dictd (.dict.dz) files in %.0f ms\n",
                entries.size(), native.c_str(), msSince(made));

    const std::vector<std::pair<std::string, std::string>> formats = {
        {"native", native}, {"pipe", dir + "/pipe.txt"}, {"stardict.dz", dir + "/stardict.ifo"}, {"dictd.dz", dir + "/dictd.index"}};
    std::vector<Timing> timings(formats.size());
    for (int run = 0; run < runs; ++run) {
        for (size_t f = 0; f < formats.size(); ++f) {
            Timing &t = timings[f];
            SearchContext context;
            context.adjustTuning([](SearchTuning &t) { t.writeTraceLines = false; });
            if (context.loadApproxTable(table.c_str()) != nullptr) return 2;
            auto start = std::chrono::steady_clock::now();
            if (const char *message = context.loadDictionary(formats[f].second.c_str())) {
                std::fprintf(stderr, "%s: %s\n", formats[f].second.c_str(), message);
                return 2;
            }
            t.load.push_back(msSince(start));
            context.setHitLimit(1000);
            start = std::chrono::steady_clock::now();
            t.firstHits = context.searchText("bla ma", kAreaHeader);
            t.first.push_back(msSince(start));
            context.reset();
            start = std::chrono::steady_clock::now();
            t.scanHits = context.searchText("the", kAreaAnywhere);
            t.scan.push_back(msSince(start));
            context.reset();
            start = std::chrono::steady_clock::now();
            t.approxHits = context.approxSearch("sangs gyas", kAreaHeader);
            t.approx.push_back(msSince(start));
        }
    }
    std::printf("%-12s %9s %9s %9s %9s %7s %7s %7s %7s  %s\n", "format", "load_ms", "first_ms", "scan_ms", "approx_ms",
                "load_x", "first_x", "scan_x", "appr_x", "hits (first scan approx)");
    const Timing &base = timings[0];
    for (size_t f = 0; f < formats.size(); ++f) {
        const Timing &t = timings[f];
        std::printf("%-12s %9.2f %9.2f %9.2f %9.2f %7.2f %7.2f %7.2f %7.2f  %d %d %d\n", formats[f].first.c_str(),
                    median(t.load), median(t.first), median(t.scan), median(t.approx), median(t.load) / median(base.load),
                    median(t.first) / median(base.first), median(t.scan) / median(base.scan),
                    median(t.approx) / median(base.approx), t.firstHits, t.scanHits, t.approxHits);
    }
    return 0;
}
