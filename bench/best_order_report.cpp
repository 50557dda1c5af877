// What the best order would gain if, among hits that the order leaves side by side, the
// headers that more of the dictionaries hold came first.
//
//   pellix_bench_best_order LIBDIR QUERIES DICTIONARY...
//
// QUERIES is a query set of bench/ (learner_queries.txt, phonetic_queries.txt: one Tcl list
// a line, {part kind header input tags}); its loose and precise queries are searched, in the
// entry header and in best order, in every dictionary that holds the wanted header, with
// peloose.pho and pelhasa.pho of LIBDIR. The number of dictionaries holding a header is
// counted over all the DICTIONARY files. For each query, the position of the wanted entry
// in the program's order, and in three reorderings that change only the order among hits
// of one rank group (whole header, begins with the input, the rest):
//   alike     the hits whose headers convert to the same phonetic codes keep the places
//             they hold, filled by them with the headers of more dictionaries first;
//   equal     the same among the hits of the same spelling distance to the input (the
//             order's own ties);
//   equal-1   as equal, among headers of one syllable only.
// Printed: the share of queries with the wanted entry among the first five, per table,
// part and syllable count (1, 2, 3+), with the queries it brings in and the ones it
// pushes out, and the same for headers of one dictionary alone ("rare": held by one).
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/search/search_area.h"
#include "engine/search/search_context.h"
#include "engine/tables/phonetic_table.h"
#include "engine/text/spelling_distance.h"

namespace {

// The words of a Tcl list as the query generators write it: words apart by blanks, a word
// in braces taken as it is, a backslash quoting the next character.
std::vector<std::string> tclListWords(const std::string &line) {
    std::vector<std::string> words;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        if (i >= line.size()) break;
        std::string w;
        if (line[i] == '{') {
            int depth = 1;
            ++i;
            while (i < line.size() && depth > 0) {
                if (line[i] == '{') ++depth;
                if (line[i] == '}' && --depth == 0) break;
                w += line[i++];
            }
            ++i;
        } else {
            while (i < line.size() && line[i] != ' ' && line[i] != '\t') {
                if (line[i] == '\\' && i + 1 < line.size()) ++i;
                w += line[i++];
            }
        }
        words.push_back(w);
    }
    return words;
}

std::string trimmed(const std::string &s) {
    size_t a = 0, b = s.size();
    while (a < b && (s[a] == ' ' || s[a] == '\t' || s[a] == '\r')) ++a;
    while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t' || s[b - 1] == '\r')) --b;
    return s.substr(a, b - a);
}

// The headers of a line file ("header - definition"), as query_report.tcl reads them.
std::set<std::string> headersOf(const std::string &path) {
    std::set<std::string> headers;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        const size_t dash = line.find(" - ");
        if (dash != std::string::npos && dash > 0) headers.insert(trimmed(line.substr(0, dash)));
    }
    return headers;
}

struct Query {
    std::string part, kind, header, input;
};

struct Tally {
    int queries = 0, before = 0, after[3] = {0, 0, 0}, in[3] = {0, 0, 0}, out[3] = {0, 0, 0};
    void add(int p0, const int p1[3]) {
        ++queries;
        before += p0 >= 0 && p0 < 5;
        for (int v = 0; v < 3; ++v) {
            const bool was = p0 >= 0 && p0 < 5, is = p1[v] >= 0 && p1[v] < 5;
            after[v] += is;
            in[v] += is && !was;
            out[v] += was && !is;
        }
    }
};

struct Ranked {
    std::string header;
    int rank;
    std::string codes;
    uint32_t distance;
    int dictionaries;
};

// The position of wanted in hits reordered within each rank group: the hits for which
// sameClass(a, b) holds keep their places, refilled by them in the order of more
// dictionaries first (a stable order otherwise).
template <typename Same>
int reorderedPosition(const std::vector<Ranked> &hits, const std::string &wanted, Same sameClass) {
    std::vector<int> order(hits.size());
    for (size_t i = 0; i < hits.size(); ++i) order[i] = static_cast<int>(i);
    std::vector<bool> done(hits.size(), false);
    for (size_t i = 0; i < hits.size(); ++i) {
        if (done[i]) continue;
        std::vector<int> places;
        for (size_t j = i; j < hits.size(); ++j)
            if (!done[j] && hits[j].rank == hits[i].rank && sameClass(hits[i], hits[j])) places.push_back(static_cast<int>(j));
        std::vector<int> members = places;
        std::stable_sort(members.begin(), members.end(),
                         [&](int a, int b) { return hits[a].dictionaries > hits[b].dictionaries; });
        for (size_t k = 0; k < places.size(); ++k) {
            order[places[k]] = members[k];
            done[places[k]] = true;
        }
    }
    for (size_t i = 0; i < order.size(); ++i)
        if (hits[order[i]].header == wanted) return static_cast<int>(i);
    return -1;
}

}  // namespace

int main(int argc, char **argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s LIBDIR QUERIES DICTIONARY...\n", argv[0]);
        return 2;
    }
    const std::string lib = argv[1];
    std::vector<Query> queries;
    {
        std::ifstream in(argv[2]);
        std::string line;
        while (std::getline(in, line)) {
            if (line.empty() || line[0] == '#') continue;
            const std::vector<std::string> w = tclListWords(line);
            if (w.size() < 4 || (w[1] != "loose" && w[1] != "precise")) continue;
            queries.push_back({w[0], w[1], w[2], w[3]});
        }
    }
    std::vector<std::set<std::string>> headers;
    std::map<std::string, int> held;
    for (int i = 3; i < argc; ++i) {
        headers.push_back(headersOf(argv[i]));
        for (const std::string &h : headers.back()) ++held[h];
    }

    std::map<std::string, Tally> tallies;  // "table part syllables" and "... rare"
    for (int f = 3; f < argc; ++f) {
        SearchContext context;
        context.adjustTuning([](SearchTuning &t) { t.writeTraceLines = false; });
        if (const char *error = context.loadDictionary(argv[f])) {
            std::fprintf(stderr, "%s: %s\n", argv[f], error);
            return 1;
        }
        context.setHitOrder(HitOrder::kBest);
        context.setHitLimit(INT32_MAX);
        for (const char *kind : {"loose", "precise"}) {
            const std::string tablePath = lib + (std::strcmp(kind, "loose") == 0 ? "/peloose.pho" : "/pelhasa.pho");
            if (const char *error = context.loadPhoneticTable(tablePath.c_str())) {
                std::fprintf(stderr, "%s: %s\n", tablePath.c_str(), error);
                return 1;
            }
            PhoneticTable table;
            if (const char *error = table.load(tablePath.c_str())) {
                std::fprintf(stderr, "%s: %s\n", tablePath.c_str(), error);
                return 1;
            }
            for (const Query &q : queries) {
                if (q.kind != kind || headers[f - 3].count(q.header) == 0) continue;
                context.reset();
                if (context.phoneticSearch(q.input.c_str(), kAreaHeader) <= 0) continue;
                const SpellingDistance distance(q.input.c_str(), q.input.size());
                std::vector<Ranked> hits;
                int p0 = -1;
                for (const Hit &h : context.hits()) {
                    Ranked r;
                    r.header.assign(h.header, h.headerLength);
                    r.rank = h.rank;
                    char codes[kConvertBufferSize];
                    const char *stop = nullptr;
                    const int32_t n = convertPhonetic(table, r.header.data(), r.header.data() + r.header.size(), codes,
                                                      kConvertBufferSize, &stop);
                    r.codes.assign(codes, static_cast<size_t>(std::max(0, n)));
                    r.distance = distance.to(r.header.data(), r.header.size());
                    auto it = held.find(r.header);
                    r.dictionaries = it == held.end() ? 1 : it->second;
                    if (p0 < 0 && r.header == q.header) p0 = static_cast<int>(hits.size());
                    hits.push_back(std::move(r));
                }
                if (p0 < 0) continue;  // not found: no order brings it in
                auto alike = [](const Ranked &a, const Ranked &b) { return a.codes == b.codes; };
                auto equal = [](const Ranked &a, const Ranked &b) { return a.distance == b.distance; };
                auto equalShort = [](const Ranked &a, const Ranked &b) {
                    return a.distance == b.distance && a.header.find(' ') == std::string::npos &&
                           b.header.find(' ') == std::string::npos;
                };
                const int p1[3] = {reorderedPosition(hits, q.header, alike), reorderedPosition(hits, q.header, equal),
                                   reorderedPosition(hits, q.header, equalShort)};
                const size_t syllables = std::count(q.header.begin(), q.header.end(), ' ') + 1;
                const std::string group = std::string(kind) + " " + q.part + " " +
                                          (syllables >= 3 ? std::string("3+") : std::to_string(syllables));
                tallies[group].add(p0, p1);
                tallies[std::string(kind) + " " + q.part + " all"].add(p0, p1);
                if (held[q.header] == 1) tallies[std::string(kind) + " " + q.part + " rare"].add(p0, p1);
            }
        }
    }
    std::printf("%-22s %7s %8s %18s %18s %18s\n", "table part syllables", "queries", "first5", "alike (+in -out)",
                "equal (+in -out)", "equal-1 (+in -out)");
    for (const auto &[group, t] : tallies) {
        std::printf("%-22s %7d %7.1f%%", group.c_str(), t.queries, 100.0 * t.before / t.queries);
        for (int v = 0; v < 3; ++v) std::printf("   %6.1f%% +%-3d -%-3d", 100.0 * t.after[v] / t.queries, t.in[v], t.out[v]);
        std::printf("\n");
    }
    return 0;
}
