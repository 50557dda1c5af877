// The header spans of the hits of approximate and phonetic searches, as the display and
// pellix-search ask for them (SearchContext::hitSpan, foundHitSpan), against the rule: the
// span found by converting the stored header with the search's table (spanByConversion),
// worked out only when first asked for and then kept. For every hit of many searches of
// each kind, in every area and order, with near matches and without, converting every
// header, building the converted-header caches (on one thread and on two) and reading
// them, recorded or handed out while searching; on generated dictionaries in the three
// line formats and, when they are there, on the real ones.
#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/search/converted_header_search.h"
#include "engine/search/header_line_scan.h"
#include "engine/search/header_span.h"
#include "engine/tables/approx_table.h"
#include "engine/tables/phonetic_table.h"
#include "engine_test_support.h"
#include "tests/real_dictionaries.h"

namespace {

std::string shown(HeaderSpan span) { return std::to_string(span.start) + "+" + std::to_string(span.length); }

// Loads the shipped table of that name; returns it.
AssocTable *loadTable(SearchContext &context, const std::string &name) {
    const std::string path = std::string(PELLIX_LIB_DIR) + "/" + name;
    if (name.find(".tbl") != std::string::npos) {
        EXPECT_EQ(context.loadApproxTable(path.c_str()), nullptr) << path;
        return context.approxTable();
    }
    EXPECT_EQ(context.loadPhoneticTable(path.c_str()), nullptr) << path;
    return context.phoneticTable();
}

// A dictionary of `lines` lines in the format of `separator` (" - ", "|" or TAB) whose
// headers hold what makes a span hard to read from a converted form: blanks, commas and
// the trimmed control bytes around and inside them, syllables no rule knows, runs without
// a vowel (at the end of the header too, where the conversion reads on into the line),
// runs longer than the scanner's window, NUL bytes, non-ASCII letters, closing braces and
// very long headers.
std::string spanDictionary(uint32_t seed, int lines, const std::string &separator) {
    std::mt19937 random(seed);
    const char *const syllables[] = {
        "bsgrubs", "sangs", "rgyas", "bla",  "ma",   "dam",  "pa",   "'od",  "gsal", "de",   "'i",    "chos",
        "kyi",     "dbang", "phyug", "rin",  "po",   "che",  "g.yu", "k+Sha", "oM",  "A",    "zla",   "ba",
        "bkra",    "shis",  "bde",   "legs", "skye", "dge",  "'dun", "rdo",   "rje", "skor", "ra",    "gtum",
        "mo",      "byang", "chub",  "sems", "dpa'", "bsgr", "x7",   "(a)",   "q",   "mtsho", "rgya", "ngag"};
    const char *const breaks[] = {" ", " ", " ", "  ", ", ", " ,", "\x0b", " } ", "\x0c ", "\r"};
    const char *const edges[] = {"", "", "", " ", "  ", "\x0b", "\t", "\x0c"};
    auto pick = [&](size_t n) { return static_cast<size_t>(random() % n); };
    std::string text;
    for (int i = 0; i < lines; ++i) {
        std::string header;
        const size_t kind = pick(30);
        if (kind == 0) {
            for (int k = 0; k < 80; ++k) header += "bkra shis ";  // more syllables than the quick reading takes
        } else if (kind == 1) {
            header = std::string("ka") + '\0' + "ba ma";
        } else if (kind == 2) {
            header = "bsgrlmnpqrstvwxz ka";  // a run longer than the window
        } else if (kind == 3) {
            header = "\xc3\xa9 ka \xe0\xbd\x80";  // non-ASCII letters
        } else {
            const size_t n = 1 + pick(4);
            for (size_t k = 0; k < n; ++k) {
                if (k > 0) header += breaks[pick(sizeof breaks / sizeof breaks[0])];
                header += syllables[pick(sizeof syllables / sizeof syllables[0])];
            }
        }
        const std::string before = edges[pick(sizeof edges / sizeof edges[0])];
        const std::string after = edges[pick(sizeof edges / sizeof edges[0])];
        text += before + header + after + separator + "entry " + std::to_string(i) + " pa ma\n";
    }
    return text;
}


// Keys: pieces of the converted headers of the dictionary's lines (whole forms, their
// beginnings and stretches from inside, across syllables).
std::vector<std::string> keysFrom(AssocTable &table, const LoadedDictionary &d, uint32_t seed, size_t count) {
    std::vector<std::string> forms;
    std::vector<char> form(1 << 16);
    for (const char *p = d.text(); p < d.end();) {
        const char *stop;
        const int32_t n = table.convertHeader(p, d.end(), form.data(), static_cast<int32_t>(form.size()), &stop);
        if (n > 0) forms.emplace_back(form.data(), static_cast<size_t>(n));
        const char *lf = static_cast<const char *>(std::memchr(stop, '\n', static_cast<size_t>(d.end() - stop)));
        p = lf != nullptr ? lf + 1 : d.end();
    }
    std::mt19937 random(seed);
    std::vector<std::string> keys;
    for (size_t tries = 0; !forms.empty() && keys.size() < count && tries < count * 20; ++tries) {
        const std::string &f = forms[random() % forms.size()];
        const size_t from = random() % 3 == 0 ? 0 : random() % f.size();
        std::string key = f.substr(from, 1 + random() % std::min<size_t>(10, f.size() - from));
        if (random() % 4 == 0) key = f;
        // A key holds no variant separator and, for the approximate table, no final blank.
        key.erase(std::find(key.begin(), key.end(), kVariantSeparator), key.end());
        while (!key.empty() && key.back() == ' ') key.pop_back();
        if (!key.empty() && key.size() < 200) keys.push_back(key);
    }
    return keys;
}

// The spans of the hits recorded by the last search, each against converting its header.
void expectRecordedSpans(SearchContext &context, AssocTable &table, const std::string &what) {
    const SpanKey key{context.key(), context.keyLength(), context.keyKind() == SearchKind::kPhonetic,
                      context.searchesNearMatches()};
    for (size_t i = 0; i < context.hits().size(); ++i) {
        const Hit &hit = context.hits()[i];
        // Worked out when first asked for, then kept in the hit.
        ASSERT_FALSE(hit.spanKnown) << what;
        const HeaderSpan expected = spanByConversion(table, key, hit.header);
        ASSERT_EQ(shown(context.hitSpan(i)), shown(expected))
            << what << ": header \"" << std::string(hit.header, hit.headerLength) << "\"";
        ASSERT_TRUE(hit.spanKnown) << what;
        ASSERT_EQ(shown(hit.span), shown(expected)) << what;
    }
}

/*
 * checkSpans --
 *   Every search of keys drawn from the forms, in every area, both orders and with near
 *   matches on and off (approximate keys), each way the search can go about it: the span
 *   of every recorded hit, and of every hit handed out while searching, is the one
 *   converting its header gives.
 */
void checkSpans(const std::vector<std::string> &paths, const char *tableName, size_t keysPerDictionary,
                size_t buildEvery) {
    SearchContext context;
    AssocTable *table = loadTable(context, tableName);
    ASSERT_NE(table, nullptr);
    size_t failed = 0;
    ASSERT_EQ(context.loadDictionaries(paths, &failed), nullptr) << paths[failed];
    const bool phonetic = std::strstr(tableName, ".pho") != nullptr;
    const SearchKind kind = phonetic ? SearchKind::kPhonetic : SearchKind::kApprox;
    const int slot = phonetic ? LoadedDictionary::kPhoneticSlot : LoadedDictionary::kApproxSlot;
    std::vector<std::string> keys;
    for (size_t i = 0; i < context.dictionaries().size(); ++i) {
        const std::vector<std::string> more =
            keysFrom(*table, *context.dictionaries()[i], static_cast<uint32_t>(i + 11), keysPerDictionary);
        keys.insert(keys.end(), more.begin(), more.end());
    }
    ASSERT_FALSE(keys.empty());
    enum Way { kConvertEvery, kBuildOneThread, kBuildTwoThreads, kReadCache, kWays };
    for (int way = 0; way < kWays; ++way) {
        context.adjustTuning([&](SearchTuning &t) {
            t.useConvertedHeaders = way != kConvertEvery;
            t.helperSplitBytes = way == kBuildTwoThreads ? 1 : 0;
            t.scanChunkBytes = way == kBuildTwoThreads ? 8192 : 1 << 20;
        });
        for (size_t k = 0; k < keys.size(); ++k) {
            if (way == kBuildOneThread || way == kBuildTwoThreads) {
                if (k % buildEvery != 0) continue;
                // A fresh build for each search.
                for (const std::unique_ptr<LoadedDictionary> &d : context.dictionaries()) d->converted(slot).clear();
            }
            const int area = static_cast<int>(k % 4);
            const HitOrder order = k % 3 == 0 ? HitOrder::kFile : HitOrder::kBest;
            const bool near = !phonetic && k % 2 == 1;
            const std::string what = std::string(tableName) + " way " + std::to_string(way) + " key \"" + keys[k] +
                                     "\" area " + std::to_string(area) + (near ? " near" : "") +
                                     (order == HitOrder::kBest ? " best" : " file");
            context.reset();
            context.setHitOrder(order);
            context.setHitLimit(k % 5 == 0 ? 7 : 1000);
            context.setVowelsTogether(near);
            context.replaceKey(keys[k].data(), static_cast<int32_t>(keys[k].size()), kind);
            if (way == kConvertEvery)
                scanHeaderLines(context, *table, area);
            else
                searchConvertedHeaders(context, *table, slot, area);
            ASSERT_EQ(context.searchFailure(), nullptr) << what;
            ASSERT_TRUE(context.hits().highlighter().marksSpan()) << what;
            expectRecordedSpans(context, *table, what);
            if (way != kReadCache || order != HitOrder::kFile) continue;
            // Handed out while searching: the same spans as converting the header.
            const SpanKey spanKey{context.key(), context.keyLength(), phonetic, context.searchesNearMatches()};
            std::string handed, expected;
            context.setHitReceiver([&](const FoundHit &hit) {
                handed += shown(context.foundHitSpan(hit)) + " ";
                expected += shown(spanByConversion(*table, spanKey, hit.header)) + " ";
                return true;
            });
            context.reset();
            searchConvertedHeaders(context, *table, slot, area);
            context.setHitReceiver(nullptr);
            EXPECT_EQ(handed, expected) << what << " handed out";
        }
    }
}

TEST(HeaderSpans, TheSearchRecordsTheSpanConvertingTheHeaderGivesOnGeneratedText) {
    ScratchDir dir;
    const std::vector<std::string> paths = {dir.write("dash.txt", spanDictionary(1, 1500, " - ")),
                                            dir.write("pipe.txt", spanDictionary(2, 1000, "|")),
                                            dir.write("tab.txt", spanDictionary(3, 1000, "\t"))};
    for (const char *table : {"wylieapp.tbl", "peloose.pho", "pelhasa.pho"}) {
        SCOPED_TRACE(table);
        checkSpans(paths, table, 40, 1);
    }
}

TEST(HeaderSpans, TheSearchRecordsTheSpanConvertingTheHeaderGivesOnTheRealDictionaries) {
    const std::vector<std::string> paths = realDictionaries();
    if (paths.empty()) GTEST_SKIP() << "no real dictionaries in " << PELLIX_SHARED_DATA;
    for (const char *table : {"wylieapp.tbl", "peloose.pho"}) {
        SCOPED_TRACE(table);
        checkSpans(paths, table, 12, 6);
    }
}

// The searches as the program runs them, from typed input: the readings of run-together
// words, the spelling order within the groups, near matches, Tibetan script.
TEST(HeaderSpans, TypedSearchesRecordTheSpanConvertingTheHeaderGives) {
    ScratchDir dir;
    std::vector<std::string> paths = {dir.write("dash.txt", spanDictionary(4, 1500, " - "))};
    for (const std::string &path : realDictionaries()) paths.push_back(path);
    const char *const approxInputs[] = {"sangs rgyas", "bla ma", "pa", "sgrub pa", "rdorje", "chos kyi",
                                        "mgun po",     "byangchub", "bkra shis bde legs", "\xe0\xbd\x96\xe0\xbe\xb3\xe0\xbd\xb0"};
    const char *const phoneticInputs[] = {"tashi", "lama", "pa", "sangye", "dorje", "gendun", "kora",
                                          "rinpoche", "ngawang", "\xe0\xbd\x96\xe0\xbe\xb3\xe0\xbd\xb0"};
    SearchContext context;
    AssocTable *approx = loadTable(context, "wylieapp.tbl");
    AssocTable *phonetic = loadTable(context, "peloose.pho");
    size_t failed = 0;
    ASSERT_EQ(context.loadDictionaries(paths, &failed), nullptr) << paths[failed];
    context.adjustTuning([](SearchTuning &t) { t.writeTraceLines = false; });
    for (const HitOrder order : {HitOrder::kBest, HitOrder::kFile}) {
        for (int area = 0; area < 4; ++area) {
            for (const bool near : {false, true}) {
                context.setHitOrder(order);
                context.setVowelsTogether(near);
                for (const char *input : approxInputs) {
                    context.reset();
                    context.approxSearch(input, area);
                    expectRecordedSpans(context, *approx, std::string("approximate ") + input);
                }
                for (const char *input : phoneticInputs) {
                    context.reset();
                    context.phoneticSearch(input, area);
                    expectRecordedSpans(context, *phonetic, std::string("phonetic ") + input);
                }
            }
        }
    }
}

// A span is worked out when first asked for and kept; a table of the search's kind loaded
// afterwards makes each one be worked out anew with it, one of the other kind does not.
TEST(HeaderSpans, AreKeptOnceAskedForAndWorkedOutAnewWithATableLoadedAfterTheSearch) {
    ScratchDir dir;
    const std::string path = dir.write("dash.txt", spanDictionary(5, 800, " - "));
    SearchContext context;
    ASSERT_NE(loadTable(context, "wylieapp.tbl"), nullptr);
    ASSERT_NE(loadTable(context, "peloose.pho"), nullptr);
    ASSERT_EQ(context.loadDictionary(path.c_str()), nullptr);
    context.adjustTuning([](SearchTuning &t) { t.writeTraceLines = false; });
    ASSERT_GT(context.phoneticSearch("pa", kAreaAnywhere), 0);
    const SpanKey spanKey{context.key(), context.keyLength(), true, context.searchesNearMatches()};
    const HitList &hits = context.hits();
    for (size_t i = 0; i < hits.size(); ++i) {
        EXPECT_FALSE(hits[i].spanKnown);
        EXPECT_EQ(shown(context.hitSpan(i)), shown(spanByConversion(*context.phoneticTable(), spanKey, hits[i].header)));
        EXPECT_TRUE(hits[i].spanKnown);
    }
    ASSERT_NE(loadTable(context, "wylieapp.tbl"), nullptr);
    for (const Hit &hit : hits) EXPECT_TRUE(hit.spanKnown);
    AssocTable *lhasa = loadTable(context, "pelhasa.pho");
    ASSERT_NE(lhasa, nullptr);
    ASSERT_EQ(lhasa, context.phoneticTable());
    for (size_t i = 0; i < hits.size(); ++i) {
        EXPECT_FALSE(hits[i].spanKnown);
        EXPECT_EQ(shown(context.hitSpan(i)), shown(spanByConversion(*lhasa, spanKey, hits[i].header)));
    }
}

}  // namespace
