// How pasted Tibetan script finds the headers of real dictionaries, and what matching
// headers through their standard spelling changes.
//
//   pellix_bench_canonical_match FILE...
//
// For every file and every distinct header: whether its standard Wylie spelling
// (towylie(totibetan(header))) differs from it, and in which way ("+" signs only, or
// another reading of the same letters). Then for every distinct header its pasted form:
// the header in Tibetan script, read as a search reads pasted input (searchedText), searched
// in headers by SearchContext::searchText; "found" counts the headers that are among the
// hits. "as written" is the same figure for the rule of matching headers as written only
// (the key a substring of the header, ignoring case), as the search matched before. Last,
// every distinct header as a typed key: the keys whose count changed, with the count of
// hits added (each such hit is listed with -v, to be looked at).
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
#include "engine/tibetan/canonical_wylie.h"
#include "engine/tibetan/searched_text.h"
#include "engine/tibetan/tibetan_script.h"

namespace {

std::string lower(std::string s) {
    for (char &c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

std::string trimmedHeader(const std::string &line) {
    const size_t dash = line.find('-');
    if (dash == std::string::npos) return "";
    size_t a = 0, b = dash;
    while (a < b && (line[a] == ' ' || line[a] == '\t')) ++a;
    while (b > a && (line[b - 1] == ' ' || line[b - 1] == '\t')) --b;
    return line.substr(a, b - a);
}

}  // namespace

int main(int argc, char **argv) {
    bool verbose = false;
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-v") == 0) verbose = true;
        else files.push_back(argv[i]);
    }
    for (const std::string &file : files) {
        std::ifstream in(file);
        std::set<std::string> headers;
        std::string line;
        while (std::getline(in, line)) {
            const std::string h = trimmedHeader(line);
            if (!h.empty()) headers.insert(h);
        }
        size_t plusOnly = 0, otherReading = 0;
        for (const std::string &h : headers) {
            std::string c;
            if (!tibetan::canonicalWylie(h, &c) || c == h) continue;
            std::string withoutPlus;
            for (char ch : h)
                if (ch != '+') withoutPlus += ch;
            (withoutPlus == c ? plusOnly : otherReading)++;
        }
        SearchContext context;
        if (context.loadDictionary(file.c_str()) != nullptr) {
            std::fprintf(stderr, "%s: cannot load\n", file.c_str());
            return 1;
        }
        size_t pasted = 0, found = 0, foundAsWritten = 0;
        std::vector<std::string> newlyFound;
        for (const std::string &h : headers) {
            const tibetan::ScriptConversion t = tibetan::wylieToTibetan(h);
            if (!t.ok) continue;
            const tibetan::SearchedText s = tibetan::searchedText(t.text);
            if (!s.ok || s.wylie.empty()) continue;
            ++pasted;
            const bool asWritten = lower(h).find(lower(s.wylie)) != std::string::npos;
            if (context.searchText(s.wylie.c_str(), kAreaHeader) <= 0) continue;
            bool hit = false;
            for (const Hit &found : context.hits())
                if (std::string(found.header, found.headerLength) == h) hit = true;
            if (hit) ++found;
            if (asWritten) ++foundAsWritten;
            if (hit && !asWritten) newlyFound.push_back(h + "  <-  " + s.wylie);
        }
        // Typed keys: the count of each header as a key, against the count of its lines by
        // the rule as written (each line whose trimmed header holds the key).
        std::vector<std::string> lowered;
        for (const std::string &h : headers) lowered.push_back(lower(h));
        std::ifstream again(file);
        std::vector<std::string> lineHeaders;
        while (std::getline(again, line)) lineHeaders.push_back(lower(line.substr(0, line.find('-') == std::string::npos ? 0 : line.find('-'))));
        size_t keysChanged = 0, hitsAdded = 0;
        std::vector<std::string> added;
        std::map<std::string, size_t> keyCounts;
        for (const std::string &h : headers) {
            // Only keys that a header with a "+" could hold in its standard spelling can
            // change: the others are checked by the reference-model tests.
            size_t asWritten = 0;
            const std::string key = lower(h);
            bool candidate = false;
            for (const std::string &lh : lineHeaders)
                if (lh.find(key) != std::string::npos) ++asWritten;
            for (const CanonicalHeaderLine &l : context.dictionaries()[0]->canonicalHeaders().lines())
                if (lower(l.canonical).find(key) != std::string::npos) candidate = true;
            if (!candidate) continue;
            context.setHitLimit(0);
            const int32_t n = context.searchText(h.c_str(), kAreaHeader);
            context.setHitLimit(10000000);
            if (n < 0 || static_cast<size_t>(n) == asWritten) continue;
            ++keysChanged;
            hitsAdded += static_cast<size_t>(n) - asWritten;
            for (const CanonicalHeaderLine &l : context.dictionaries()[0]->canonicalHeaders().lines())
                if (lower(l.canonical).find(key) != std::string::npos)
                    added.push_back("  key " + h + "  finds  " + l.canonical);
        }
        std::printf("%s: %zu distinct headers; standard spelling differs: %zu by \"+\" only, %zu another reading; "
                    "lines whose header holds a \"+\": %zu\n",
                    file.c_str(), headers.size(), plusOnly, otherReading,
                    context.dictionaries()[0]->canonicalHeaders().lines().size());
        std::printf("  pasted forms: %zu; find their header: %zu (as written only: %zu); typed headers as keys "
                    "whose count changed: %zu, hits added %zu\n",
                    pasted, found, foundAsWritten, keysChanged, hitsAdded);
        if (verbose) {
            for (const std::string &s : newlyFound) std::printf("  found now: %s\n", s.c_str());
            for (const std::string &s : added) std::printf("%s\n", s.c_str());
        }
    }
    return 0;
}
