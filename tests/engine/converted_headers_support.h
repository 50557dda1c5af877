// What the tests of the converted-header caches and of their index files share: the
// shipped tables, a generated dictionary with the awkward cases, the real dictionaries,
// every examined line converted as the scan converts it, the outcome of a search as text,
// and keys drawn from converted headers.
#pragma once

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/search/search_context.h"
#include "engine/tables/approx_table.h"
#include "engine/tables/phonetic_table.h"
#include "tests/real_dictionaries.h"

inline const char *const kTables[] = {"wylieapp.tbl", "peloose.pho", "pelhasa.pho"};

inline bool isApprox(const std::string &table) { return table.find(".tbl") != std::string::npos; }

// Loads the shipped table into the context; returns the table and its slot.
inline AssocTable *loadShippedTable(SearchContext &context, const std::string &name, int *slot) {
    const std::string path = std::string(PELLIX_LIB_DIR) + "/" + name;
    if (isApprox(name)) {
        EXPECT_EQ(context.loadApproxTable(path.c_str()), nullptr) << path;
        *slot = LoadedDictionary::kApproxSlot;
        return context.approxTable();
    }
    EXPECT_EQ(context.loadPhoneticTable(path.c_str()), nullptr) << path;
    *slot = LoadedDictionary::kPhoneticSlot;
    return context.phoneticTable();
}

// A dictionary of `lines` lines with everything a header conversion can meet: Wylie
// syllables, commas and doubled blanks, '}' and CR, apostrophes after open syllables,
// consonant runs without a vowel that carry the conversion into the next line, runs
// longer than the scanner's window, headers whose forms pass the 1000-byte buffer, NUL
// bytes, UTF-8 letters, lines without a dash or beginning with one, and a last line cut
// in the middle of a syllable.
inline std::string awkwardDictionary(uint32_t seed, int lines) {
    std::mt19937 random(seed);
    const char *const syllables[] = {
        "bsgrubs", "sangs",  "rgyas", "bla",  "ma",    "dam",   "pa",   "'od",  "gsal",    "de",  "'i",
        "chos",    "kyi",    "dbang", "phyug", "rin",  "po",    "che",  "g.yu", "k+Sha",   "oM",  "A",
        "zla",     "ba",     "bkra",  "shis", "bde",   "legs",  "skye", "mched", "'khor",  "lo",  "tshe",
        "ring",    "bzhin",  "mkhan", "dpon", "sprul", "sku",   "Sa",   "RGYAL", "bsgrsgr", "ba'i"};
    const char *const breaks[] = {" ", " ", " ", "  ", ", ", " } ", "\r", " ' ", "-"};
    auto pick = [&](size_t n) { return static_cast<size_t>(random() % n); };
    std::string text;
    for (int i = 0; i < lines; ++i) {
        const size_t kind = pick(40);
        std::string header;
        if (kind == 0) {
            header = "bsgr";  // no vowel: the run goes on into the next line
        } else if (kind == 1) {
            header = "bsgrlmnpqrstvwxz ka";  // a run longer than the window
        } else if (kind == 2) {
            for (int k = 0; k < 450; ++k) header += "bsgrubs ";  // forms pass 1000 bytes
        } else if (kind == 3) {
            header = std::string("ka") + '\0' + "ba";
        } else if (kind == 4) {
            header = "\xe0\xbd\x80 ka";  // a Tibetan letter
        } else {
            const size_t n = 1 + pick(5);
            for (size_t k = 0; k < n; ++k) {
                if (k > 0) header += breaks[pick(sizeof breaks / sizeof breaks[0])];
                header += syllables[pick(sizeof syllables / sizeof syllables[0])];
            }
        }
        if (kind == 5) {
            text += header + "\n";  // no dash
            continue;
        }
        if (kind == 6) header.clear();  // the line begins with its dash
        std::string definition = " - entry " + std::to_string(i);
        for (size_t k = pick(20); k > 0; --k) definition += " some words of a definition";
        text += header + definition + (pick(5) == 0 ? "\r\n" : "\n");
    }
    return text + "bla ma dam pa - the last line, without its LF; then a cut syllable bsgr";
}


// The examined lines and their converted headers by converting every header as it is read:
// what the scan of scanHeaderLines walks through.
struct Examined {
    std::vector<uint32_t> starts;
    std::vector<std::string> forms;
};

inline Examined examineAll(AssocTable &table, const LoadedDictionary &d) {
    Examined e;
    const char *text = d.text();
    const char *end = d.end();
    // Every header converted whole: room far beyond any form of the test texts.
    std::vector<char> form(1 << 20);
    for (const char *p = text; p < end;) {
        const char *stop;
        const int32_t n = table.convertHeader(p, end, form.data(), static_cast<int32_t>(form.size()), &stop);
        e.starts.push_back(static_cast<uint32_t>(p - text));
        e.forms.emplace_back(form.data(), static_cast<size_t>(n));
        const char *lf = static_cast<const char *>(std::memchr(stop, '\n', static_cast<size_t>(end - stop)));
        p = lf != nullptr ? lf + 1 : end + 1;
    }
    return e;
}

// The count and hits of a search, as "count (near N) | source header TAB definition | ...".
inline std::string outcome(SearchContext &context, int32_t count) {
    std::string all = std::to_string(count) + (context.searchFailure() ? context.searchFailure() : "") + " (near " +
                      std::to_string(context.nearMatchCount()) + ")";
    for (const Hit &h : context.hits())
        all += " | " + std::to_string(h.source) + " " + std::string(h.header, h.headerLength) + "\t" +
               std::string(h.definition, h.definitionLength);
    return all;
}

// Keys to search for: pieces of converted headers (whole forms, their beginnings, and
// stretches from inside, across syllables), drawn from the examined lines.
inline std::vector<std::string> keysFrom(const Examined &e, uint32_t seed, size_t count) {
    std::mt19937 random(seed);
    std::vector<std::string> keys;
    for (size_t tries = 0; keys.size() < count && tries < count * 20; ++tries) {
        const std::string &form = e.forms[random() % e.forms.size()];
        if (form.empty()) continue;
        const size_t from = random() % 3 == 0 ? 0 : random() % form.size();
        const size_t length = 1 + random() % std::min<size_t>(12, form.size() - from);
        std::string key = form.substr(from, length);
        if (random() % 4 == 0) key = form;  // a whole form
        if (!key.empty() && key.size() < 200) keys.push_back(key);
    }
    return keys;
}

