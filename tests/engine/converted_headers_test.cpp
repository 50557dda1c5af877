// The converted-header caches against converting every header as it is read: the same
// converted header for every examined line, and the same count and hits (in the same order)
// for the searches that convert every header (useConvertedHeaders false), that build a cache, and
// that read it. On generated text with the awkward cases, and on the real dictionaries
// when they are there, with the shipped tables.
#include <algorithm>
#include <map>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/tables/approx_table.h"
#include "engine/search/converted_header_search.h"
#include "engine/search/header_line_scan.h"
#include "engine/tables/phonetic_table.h"
#include "engine/text/text_encoding.h"
#include "converted_headers_support.h"
#include "engine_test_support.h"

namespace {

/*
 * checkDictionaries --
 *   For each shipped table: the cache of every dictionary holds exactly the examined lines
 *   and their forms, and every search (keys drawn from the forms, every area, both orders,
 *   a small hit limit too) gives the same outcome converting every header, building the
 *   caches and reading them, scanned in small chunks as well as whole.
 */
void checkDictionaries(const std::vector<std::string> &paths, size_t keysPerTable, uint32_t smallChunk) {
    for (const char *tableName : kTables) {
        SearchContext context;
        int slot = 0;
        AssocTable *table = loadShippedTable(context, tableName, &slot);
        ASSERT_NE(table, nullptr);
        size_t failed = 0;
        ASSERT_EQ(context.loadDictionaries(paths, &failed), nullptr) << paths[failed];
        const SearchKind kind = isApprox(tableName) ? SearchKind::kApprox : SearchKind::kPhonetic;

        // Build the caches with a search for something rare, then compare them line by line.
        context.replaceKey("\x01\x02\x03", 3, kind);
        searchConvertedHeaders(context, *table, slot, kAreaAnywhere);
        std::vector<Examined> examined;
        for (const std::unique_ptr<LoadedDictionary> &d : context.dictionaries()) {
            examined.push_back(examineAll(*table, *d));
            const ConvertedHeaders &cache = d->converted(slot);
            if (cache.state() == ConvertedHeaders::State::kRefused) continue;
            ASSERT_EQ(cache.state(), ConvertedHeaders::State::kComplete) << d->path() << " " << tableName;
            const Examined &e = examined.back();
            ASSERT_EQ(cache.lineCount(), e.starts.size()) << d->path() << " " << tableName;
            const char *form = cache.text();
            for (size_t k = 0; k < e.starts.size(); ++k) {
                ASSERT_EQ(cache.lineStart(k), e.starts[k]) << d->path() << " line " << k;
                ASSERT_EQ(std::string(form), e.forms[k]) << d->path() << " line " << k << " " << tableName;
                ASSERT_EQ(cache.form(k), form);
                form += e.forms[k].size() + 1;
            }
            EXPECT_LE(cache.bytes(), convertedHeadersBudget(*d)) << d->path();
        }

        std::vector<std::string> keys;
        for (size_t i = 0; i < examined.size(); ++i) {
            const std::vector<std::string> more = keysFrom(examined[i], static_cast<uint32_t>(i + 7), keysPerTable);
            keys.insert(keys.end(), more.begin(), more.end());
        }
        for (size_t k = 0; k < keys.size(); ++k) {
            const int area = static_cast<int>(k % 4);
            context.setHitOrder(k % 2 ? HitOrder::kBest : HitOrder::kFile);
            context.setHitLimit(k % 3 == 0 ? 3 : 2000);
            // Every fifth key of an approximate search looks for near matches too, with its
            // o and u swapped, so that there are some.
            context.setVowelsTogether(kind == SearchKind::kApprox && k % 5 == 2);
            std::string key = keys[k];
            if (context.vowelsTogether())
                for (char &c : key) c = c == 'o' ? 'u' : c == 'u' ? 'o' : c;
            context.replaceKey(key.data(), static_cast<int32_t>(key.size()), kind);
            context.adjustTuning([&](SearchTuning &t) { t.scanChunkBytes = 1u << 20; });
            context.reset();
            const std::string reference = outcome(context, scanHeaderLines(context, *table, area));
            context.reset();
            EXPECT_EQ(outcome(context, searchConvertedHeaders(context, *table, slot, area)), reference)
                << tableName << " key " << k << " area " << area;
            // Small chunks: lines cut at chunk ends, conversions that run on past them.
            context.adjustTuning([&](SearchTuning &t) { t.scanChunkBytes = smallChunk; });
            context.reset();
            EXPECT_EQ(outcome(context, searchConvertedHeaders(context, *table, slot, area)), reference)
                << tableName << " key " << k << " area " << area << " in small chunks";
        }
        context.setVowelsTogether(false);

        // A new table drops the caches; the next search builds them again, with the same
        // outcome and the same cache as converting every header as it is read: in whole
        // chunks (each split once between two threads when it is large enough) and in small
        // chunks, each split at the line after its middle (the two threads' lines meet where a
        // line ends, or the second thread's lines are dropped up to where they agree).
        struct Build {
            uint32_t chunk;
            uint32_t split;
            const char *what;
        };
        const Build builds[] = {{1u << 20, 1u << 16, "building in whole chunks"},
                                {smallChunk / 2 + 1, 0, "building in small chunks on one thread"},
                                {smallChunk / 2 + 1, 1, "building in small chunks on two threads"},
                                {smallChunk * 4, 1, "building in larger chunks on two threads"}};
        for (const Build &build : builds) {
            table = loadShippedTable(context, tableName, &slot);
            for (const std::unique_ptr<LoadedDictionary> &d : context.dictionaries())
                EXPECT_EQ(d->converted(slot).state(), ConvertedHeaders::State::kEmpty);
            const std::string &key = keys[build.split % keys.size()];
            context.replaceKey(key.data(), static_cast<int32_t>(key.size()), kind);
            context.adjustTuning([&](SearchTuning &t) { t.scanChunkBytes = 1u << 20; });
            context.reset();
            const std::string reference = outcome(context, scanHeaderLines(context, *table, kAreaAnywhere));
            context.adjustTuning([&](SearchTuning &t) { t.scanChunkBytes = build.chunk; });
            context.adjustTuning([&](SearchTuning &t) { t.helperSplitBytes = build.split; });
            context.reset();
            EXPECT_EQ(outcome(context, searchConvertedHeaders(context, *table, slot, kAreaAnywhere)), reference)
                << tableName << " while " << build.what;
            for (size_t i = 0; i < context.dictionaries().size(); ++i) {
                // The encoding, decided on the way when the build ran on two threads, is
                // the one a reading of the whole text finds.
                const LoadedDictionary &d = *context.dictionaries()[i];
                if (d.encodingDecided()) {
                    EXPECT_EQ(d.encoding(), detectTextEncoding(d.text(), d.size())) << d.path() << " " << build.what;
                }
                const ConvertedHeaders &cache = context.dictionaries()[i]->converted(slot);
                if (cache.state() == ConvertedHeaders::State::kRefused) continue;
                ASSERT_EQ(cache.state(), ConvertedHeaders::State::kComplete) << build.what;
                ASSERT_EQ(cache.lineCount(), examined[i].starts.size()) << tableName << " " << build.what;
                for (size_t k = 0; k < examined[i].starts.size(); ++k) {
                    ASSERT_EQ(cache.lineStart(k), examined[i].starts[k]) << build.what << " line " << k;
                    ASSERT_EQ(std::string(cache.form(k)), examined[i].forms[k]) << build.what << " line " << k;
                }
            }
        }
        context.adjustTuning([&](SearchTuning &t) { t.helperSplitBytes = 1u << 16; });
    }
}

TEST(ConvertedHeaders, SameResultsAsConvertingEveryHeaderOnGeneratedText) {
    ScratchDir dir;
    const std::vector<std::string> paths = {dir.write("one.txt", awkwardDictionary(1, 3000)),
                                            dir.write("two.txt", awkwardDictionary(2, 2000))};
    checkDictionaries(paths, 150, 97);
}

TEST(ConvertedHeaders, SameResultsAsConvertingEveryHeaderOnTheRealDictionaries) {
    const std::vector<std::string> paths = realDictionaries();
    if (paths.empty()) GTEST_SKIP() << "no real dictionaries in " << PELLIX_SHARED_DATA;
    checkDictionaries(paths, 20, 65521);
}

// A build on two threads decides the dictionary's encoding on the way (half of the text on
// each), as a reading of the whole text would: for ASCII, UTF-8 and Latin-1 text, and for
// UTF-8 text with one malformed byte in either half. On one thread a search that keeps no
// hits leaves it undecided.
TEST(ConvertedHeaders, ABuildOnTwoThreadsDecidesTheEncoding) {
    struct Case {
        const char *name;
        std::string early, late;  // put into a line of the first and of the second half
        TextEncoding encoding;
    } cases[] = {
        {"ascii", "plain", "plain", TextEncoding::kLatin1},
        {"utf-8 in both halves", "caf\xc3\xa9", "\xe0\xbd\x80", TextEncoding::kUtf8},
        {"utf-8 in the first half only", "caf\xc3\xa9", "plain", TextEncoding::kUtf8},
        {"utf-8 in the second half only", "plain", "caf\xc3\xa9", TextEncoding::kUtf8},
        {"latin-1", "caf\xe9", "caf\xe9", TextEncoding::kLatin1},
        {"utf-8, then a malformed byte", "caf\xc3\xa9", "caf\xe9", TextEncoding::kLatin1},
        {"a malformed byte, then utf-8", "caf\xe9", "caf\xc3\xa9", TextEncoding::kLatin1},
    };
    for (const Case &c : cases) {
        std::string text;
        for (int i = 0; i < 4000; ++i) {
            const std::string word = i == 100 ? c.early : i == 3900 ? c.late : "plain";
            text += "bla ma dam pa - a definition with a " + word + " word\n";
        }
        ASSERT_EQ(detectTextEncoding(text.data(), text.size()), c.encoding) << c.name;
        for (const uint32_t split : {0u, 1024u}) {
            ScratchDir dir;
            SearchContext context;
            int slot = 0;
            AssocTable *table = loadShippedTable(context, "wylieapp.tbl", &slot);
            ASSERT_EQ(context.loadDictionary(dir.write("d.txt", text).c_str()), nullptr);
            context.adjustTuning([&](SearchTuning &t) { t.helperSplitBytes = split; });
            context.replaceKey("\x01", 1, SearchKind::kApprox);
            EXPECT_EQ(searchConvertedHeaders(context, *table, slot, kAreaAnywhere), 0);
            const LoadedDictionary &d = *context.dictionaries()[0];
            EXPECT_EQ(d.converted(slot).state(), ConvertedHeaders::State::kComplete) << c.name;
            if (split == 0) {
                EXPECT_FALSE(d.encodingDecided()) << c.name;
            } else {
                ASSERT_TRUE(d.encodingDecided()) << c.name;
                EXPECT_EQ(d.encoding(), c.encoding) << c.name;
            }
        }
    }
}

// A dictionary of headers only cannot keep its converted headers within its size:
// the cache is refused, the searches still give the results of converting every header;
// a cache that does fit is dropped for the other table's when both do not fit together.
TEST(ConvertedHeaders, BudgetRefusesOrMakesRoom) {
    ScratchDir dir;
    std::string headersOnly;  // short: a form, its NUL and its index take more than the line
    for (int i = 0; i < 2000; ++i) headersOnly += "bla ma -\n";
    std::string half;  // headers of most of each line: each cache fits alone, both do not
    for (int i = 0; i < 2000; ++i) half += "bsgrubs pa sangs rgyas - a def\n";
    // On one thread, and with the lines of a second thread kept many at once.
    for (int which = 0; which < 4; ++which) {
        const std::string &text = which % 2 == 0 ? headersOnly : half;
        SearchContext context;
        context.adjustTuning([&](SearchTuning &t) { t.helperSplitBytes = which < 2 ? 0 : 1; });
        int approxSlot = 0, phoneticSlot = 0;
        AssocTable *approx = loadShippedTable(context, "wylieapp.tbl", &approxSlot);
        AssocTable *phonetic = loadShippedTable(context, "peloose.pho", &phoneticSlot);
        ASSERT_EQ(context.loadDictionary(dir.write("d.txt", text).c_str()), nullptr);
        const LoadedDictionary &d = *context.dictionaries()[0];
        for (int round = 0; round < 2; ++round) {
            context.replaceKey("grub pa", 7, SearchKind::kApprox);
            context.reset();
            const std::string reference = outcome(context, scanHeaderLines(context, *approx, kAreaAnywhere));
            context.reset();
            EXPECT_EQ(outcome(context, searchConvertedHeaders(context, *approx, approxSlot, kAreaAnywhere)), reference);
            EXPECT_LE(d.converted(0).bytes() + d.converted(1).bytes(), convertedHeadersBudget(d));
            const char codes[] = {kCodeA, 0};
            context.replaceKey(codes, 1, SearchKind::kPhonetic);
            context.reset();
            const std::string phonetics = outcome(context, scanHeaderLines(context, *phonetic, kAreaAnywhere));
            context.reset();
            EXPECT_EQ(outcome(context, searchConvertedHeaders(context, *phonetic, phoneticSlot, kAreaAnywhere)),
                      phonetics);
            EXPECT_LE(d.converted(0).bytes() + d.converted(1).bytes(), convertedHeadersBudget(d));
        }
        if (which % 2 == 0) {
            EXPECT_EQ(d.converted(approxSlot).state(), ConvertedHeaders::State::kRefused);
        } else {
            // Each fits alone, not both: the phonetic search made room by dropping the
            // approximate cache.
            EXPECT_EQ(d.converted(phoneticSlot).state(), ConvertedHeaders::State::kComplete);
            EXPECT_EQ(d.converted(approxSlot).state(), ConvertedHeaders::State::kEmpty);
        }
    }
}

}  // namespace

namespace {

// Asserts that the dictionary's cache in slot is complete and holds exactly the examined
// lines and their forms.
void expectCacheHolds(const LoadedDictionary &d, int slot, const Examined &e, const std::string &what) {
    const ConvertedHeaders &cache = d.converted(slot);
    ASSERT_EQ(cache.state(), ConvertedHeaders::State::kComplete) << what;
    ASSERT_EQ(cache.lineCount(), e.starts.size()) << what;
    for (size_t k = 0; k < e.starts.size(); ++k) {
        ASSERT_EQ(cache.lineStart(k), e.starts[k]) << what << " line " << k;
        ASSERT_EQ(std::string(cache.form(k)), e.forms[k]) << what << " line " << k;
    }
}

// A search stopped from its progress callback while it builds a cache keeps the lines built
// so far; the next search searches them and builds on, with the results of converting
// every header. On one thread and with each chunk split between two.
TEST(ConvertedHeaders, AStoppedSearchKeepsItsLinesAndTheNextBuildsOn) {
    for (const uint32_t split : {0u, 1u}) {
        ScratchDir dir;
        SearchContext context;
        int slot = 0;
        AssocTable *table = loadShippedTable(context, "wylieapp.tbl", &slot);
        ASSERT_EQ(context.loadDictionary(dir.write("d.txt", awkwardDictionary(3, 3000)).c_str()), nullptr);
        context.adjustTuning([&](SearchTuning &t) { t.scanChunkBytes = 4096; });
        context.adjustTuning([&](SearchTuning &t) { t.helperSplitBytes = split; });
        int calls = 0;
        context.setProgress(
            [&](double) {
                if (++calls == 3) context.requestStop();
            },
            0);
        context.replaceKey("grub", 4, SearchKind::kApprox);
        EXPECT_EQ(searchConvertedHeaders(context, *table, slot, kAreaAnywhere), 0);
        EXPECT_STREQ(context.searchFailure(), "search stopped");
        EXPECT_TRUE(context.hits().empty());
        EXPECT_FALSE(context.searching());
        const ConvertedHeaders &cache = context.dictionaries()[0]->converted(slot);
        EXPECT_EQ(cache.state(), ConvertedHeaders::State::kBuilding);
        EXPECT_GT(cache.lineCount(), 0u);
        EXPECT_EQ(calls, 3);

        context.setProgress(nullptr, 0);
        context.reset();
        const std::string reference = outcome(context, scanHeaderLines(context, *table, kAreaAnywhere));
        context.reset();
        EXPECT_EQ(outcome(context, searchConvertedHeaders(context, *table, slot, kAreaAnywhere)), reference);
        expectCacheHolds(*context.dictionaries()[0], slot, examineAll(*table, *context.dictionaries()[0]),
                         "after the stopped build");
    }
}

// Caches built ahead of the searches in slices (each call converts a few dozen lines and
// pauses). Built to the end, they are the caches a search would build. A search made at a
// pause (in the first dictionary, at its end, in the second), in large or small chunks, on
// one or two threads, gives the results of converting every header: it searches the lines
// built so far and builds on where the build paused. Loading a table again starts its
// build anew; a dictionary added to the list is built, the others are kept.
TEST(ConvertedHeaders, BuiltAheadInSlicesWithASearchAtAnyPause) {
    ScratchDir dir;
    const std::vector<std::string> paths = {dir.write("one.txt", awkwardDictionary(4, 1500)),
                                            dir.write("two.txt", awkwardDictionary(5, 900))};
    for (const char *tableName : kTables) {
        SearchContext context;
        int slot = 0;
        AssocTable *table = loadShippedTable(context, tableName, &slot);
        size_t failed = 0;
        ASSERT_EQ(context.loadDictionaries(paths, &failed), nullptr);
        const SearchKind kind = isApprox(tableName) ? SearchKind::kApprox : SearchKind::kPhonetic;
        std::vector<Examined> examined;
        for (const std::unique_ptr<LoadedDictionary> &d : context.dictionaries()) examined.push_back(examineAll(*table, *d));
        auto expectCachesHold = [&](const std::string &what) {
            for (size_t i = 0; i < paths.size(); ++i)
                expectCacheHolds(*context.dictionaries()[i], slot, examined[i], std::string(tableName) + " " + what);
        };

        int slices = 1;
        while (!prepareConvertedHeaders(context, 0)) ASSERT_LT(++slices, 1000) << tableName;
        EXPECT_GT(slices, 20) << tableName;  // it did pause, about every 64 lines
        expectCachesHold("built ahead");
        for (const std::unique_ptr<LoadedDictionary> &d : context.dictionaries()) EXPECT_TRUE(d->encodingDecided());

        std::vector<std::string> keys = keysFrom(examined[0], 11, 8);
        const std::vector<std::string> more = keysFrom(examined[1], 12, 8);
        keys.insert(keys.end(), more.begin(), more.end());
        const int pauses[] = {1, 2, slices / 3, slices * 3 / 5, slices - 1};
        for (size_t k = 0; k < keys.size(); ++k) {
            const int pause = pauses[k % (sizeof pauses / sizeof pauses[0])];
            table = loadShippedTable(context, tableName, &slot);  // its caches go
            for (int i = 0; i < pause; ++i) ASSERT_FALSE(prepareConvertedHeaders(context, 0));
            const int area = static_cast<int>(k % 4);
            context.setHitOrder(k % 2 ? HitOrder::kBest : HitOrder::kFile);
            context.replaceKey(keys[k].data(), static_cast<int32_t>(keys[k].size()), kind);
            context.adjustTuning([&](SearchTuning &t) { t.useConvertedHeaders = false; });
            context.reset();
            const std::string reference = outcome(context, scanHeaderLines(context, *table, area));
            context.adjustTuning([&](SearchTuning &t) { t.useConvertedHeaders = true; });
            context.adjustTuning([&](SearchTuning &t) { t.scanChunkBytes = k % 3 == 0 ? 97 : 1u << 20; });
            context.adjustTuning([&](SearchTuning &t) { t.helperSplitBytes = k % 5 == 0 ? 1 : 0; });
            context.reset();
            const std::string when = "key " + std::to_string(k) + " after " + std::to_string(pause) + " slices";
            EXPECT_EQ(outcome(context, searchConvertedHeaders(context, *table, slot, area)), reference)
                << tableName << " " << when;
            EXPECT_TRUE(prepareConvertedHeaders(context, 0)) << "the search finished the build";
            expectCachesHold(when);
        }

        std::vector<std::string> three = paths;
        three.push_back(dir.write("three.txt", awkwardDictionary(6, 300)));
        ASSERT_EQ(context.loadDictionaries(three, &failed), nullptr);
        EXPECT_EQ(context.dictionaries()[0]->converted(slot).state(), ConvertedHeaders::State::kComplete);
        EXPECT_EQ(context.dictionaries()[2]->converted(slot).state(), ConvertedHeaders::State::kEmpty);
        while (!prepareConvertedHeaders(context, 0)) {
        }
        expectCacheHolds(*context.dictionaries()[2], slot, examineAll(*table, *context.dictionaries()[2]),
                         std::string(tableName) + " added dictionary");
    }
}

// Where each cache fits within the budget alone but not both: building ahead builds the
// kind named first and leaves the other to its first search, which drops the first to make
// room; building ahead again then keeps the cache of the kind in use. The searches give the
// results of converting every header all along.
TEST(ConvertedHeaders, BuiltAheadOnlyInTheRoomTheOtherCacheLeaves) {
    ScratchDir dir;
    std::string text;  // headers of most of each line
    for (int i = 0; i < 2000; ++i) text += "bsgrubs pa sangs rgyas - a def\n";
    SearchContext context;
    int approxSlot = 0, phoneticSlot = 0;
    AssocTable *approx = loadShippedTable(context, "wylieapp.tbl", &approxSlot);
    loadShippedTable(context, "peloose.pho", &phoneticSlot);
    ASSERT_EQ(context.loadDictionary(dir.write("d.txt", text).c_str()), nullptr);
    const LoadedDictionary &d = *context.dictionaries()[0];
    auto buildAhead = [&](int first) {
        for (int slices = 0; !prepareConvertedHeaders(context, 0, first); ++slices) ASSERT_LT(slices, 1000);
    };

    buildAhead(phoneticSlot);
    EXPECT_EQ(d.converted(phoneticSlot).state(), ConvertedHeaders::State::kComplete);
    EXPECT_EQ(d.converted(approxSlot).state(), ConvertedHeaders::State::kLeftToSearch);
    EXPECT_EQ(d.converted(approxSlot).bytes(), 0u);
    EXPECT_TRUE(prepareConvertedHeaders(context, 0, phoneticSlot)) << "nothing more to build";

    context.replaceKey("grub pa", 7, SearchKind::kApprox);
    context.reset();
    const std::string reference = outcome(context, scanHeaderLines(context, *approx, kAreaAnywhere));
    context.reset();
    EXPECT_EQ(outcome(context, searchConvertedHeaders(context, *approx, approxSlot, kAreaAnywhere)), reference);
    EXPECT_EQ(d.converted(approxSlot).state(), ConvertedHeaders::State::kComplete);
    EXPECT_EQ(d.converted(phoneticSlot).state(), ConvertedHeaders::State::kEmpty);

    buildAhead(phoneticSlot);
    EXPECT_EQ(d.converted(approxSlot).state(), ConvertedHeaders::State::kComplete);
    EXPECT_EQ(d.converted(phoneticSlot).state(), ConvertedHeaders::State::kLeftToSearch);
    EXPECT_LE(d.converted(0).bytes() + d.converted(1).bytes(), convertedHeadersBudget(d));
    context.reset();
    EXPECT_EQ(outcome(context, searchConvertedHeaders(context, *approx, approxSlot, kAreaAnywhere)), reference);
}

// A dictionary rewritten on disk between two slices of building ahead (another size, so
// another identity): the build goes on from the new file's first line, never from where the
// old one paused, and the caches and searches are those of the new text.
TEST(ConvertedHeaders, BuildingAheadStartsAgainWhenTheFileChanged) {
    ScratchDir dir;
    SearchContext context;
    int slot = 0;
    AssocTable *table = loadShippedTable(context, "wylieapp.tbl", &slot);
    const std::string path = dir.write("d.txt", awkwardDictionary(7, 2000));
    ASSERT_EQ(context.loadDictionary(path.c_str()), nullptr);
    for (int i = 0; i < 5; ++i) ASSERT_FALSE(prepareConvertedHeaders(context, 0));
    EXPECT_GT(context.dictionaries()[0]->converted(slot).lineCount(), 0u);

    dir.write("d.txt", awkwardDictionary(8, 1500));
    for (int slices = 0; !prepareConvertedHeaders(context, 0); ++slices) ASSERT_LT(slices, 1000);
    const LoadedDictionary &d = *context.dictionaries()[0];
    expectCacheHolds(d, slot, examineAll(*table, d), "after the file changed");
    context.replaceKey("grub", 4, SearchKind::kApprox);
    context.reset();
    const std::string reference = outcome(context, scanHeaderLines(context, *table, kAreaAnywhere));
    context.reset();
    EXPECT_EQ(outcome(context, searchConvertedHeaders(context, *table, slot, kAreaAnywhere)), reference);
}

// The hits of the lines of outcome() text, without the count.
std::vector<std::string> hitsOf(const std::string &outcomeText) {
    std::vector<std::string> hits;
    for (size_t at = outcomeText.find(" | "); at != std::string::npos;) {
        const size_t next = outcomeText.find(" | ", at + 3);
        hits.push_back(outcomeText.substr(at + 3, next == std::string::npos ? std::string::npos : next - at - 3));
        at = next;
    }
    return hits;
}

// Near matches against searching every spelling of the key with its o and u, b and p, d and
// t, g and k, c and j swapped and an a that ends a syllable written e before a space: the
// lines found are those of the key and of its other spellings, counted once; in best order
// those found only by another spelling come after all the others, in file order, and the
// display highlights the syllables they were found in. A key without those letters, a
// phonetic key and the setting off find no near match. On every path of the search.
TEST(ConvertedHeaders, NearMatchesAreTheLinesOfTheOtherSpellingsOfTheKey) {
    ScratchDir dir;
    const std::string path = dir.write("d.txt", "bod - tibet\nbud - not tibet\nbu - son\nbo - not son\n"
                                                 "dbu ma - middle\nsgrub pa - practice\nsgrob pa - no word\n"
                                                 "bod skad - tibetan language\nrgyal po - king\nrgyal pu - no word\n"
                                                 "dbu ma - middle way\nbo mo - girl\nma bu - the key inside\n"
                                                 "ja - tea\nca - no word\nbya - bird\npya - no word\nnas - barley\n"
                                                 "na - ill\nnad - illness\nnang - inside\nsangs rgyas - buddha\n"
                                                 "sangs rgya - no word\nshi - death\nshrI - glory\n"
                                                 "dA ki nI - dakini\nlo rgyus - history\n" +
                                                 awkwardDictionary(9, 1200));
    SearchContext context;
    int slot = 0;
    AssocTable *table = loadShippedTable(context, "wylieapp.tbl", &slot);
    ASSERT_EQ(context.loadDictionary(path.c_str()), nullptr);
    context.setHitLimit(100000);
    // Converting every header, or building the cache and then reading it.
    auto approxCount = [&](SearchContext &c, AssocTable &t, int s, bool cached) {
        return cached ? searchConvertedHeaders(c, t, s, kAreaHeader) : scanHeaderLines(c, t, kAreaHeader);
    };
    auto strictHits = [&](const std::string &key) {
        context.setVowelsTogether(false);
        context.setHitOrder(HitOrder::kFile);
        context.replaceKey(key.data(), static_cast<int32_t>(key.size()), SearchKind::kApprox);
        context.reset();
        return hitsOf(outcome(context, scanHeaderLines(context, *table, kAreaHeader)));
    };
    // Every spelling of a key with the letters of the near pairs (o u, u U, a A, i I, b p,
    // d t, g k, c j) written either way, and an a that ends a syllable written e with the
    // space that ends the syllable of the form after it (a final s left out: na for nas,
    // form ne).
    auto nearSpellings = [](const std::string &key) {
        const std::map<char, std::string> others = {{'o', "u"}, {'u', "oU"}, {'U', "u"}, {'a', "A"},
                                                    {'A', "a"}, {'i', "I"},  {'I', "i"}, {'b', "p"},
                                                    {'p', "b"}, {'d', "t"},  {'t', "d"}, {'g', "k"},
                                                    {'k', "g"}, {'c', "j"},  {'j', "c"}};
        std::vector<std::string> all{key};
        for (size_t i = 0; i < key.size(); ++i) {
            std::vector<std::string> written;  // what byte i may be in the form
            const auto o = others.find(key[i]);
            if (o != others.end())
                for (char c : o->second) written.push_back(std::string(1, c));
            if (key[i] == 'a' && (i + 1 == key.size() || key[i + 1] == ' ')) written.push_back("e");
            const size_t n = all.size();
            for (size_t k = 0; k < n; ++k) {
                for (const std::string &w : written) {
                    std::string other = all[k];
                    other[i] = w[0];
                    // An ending e must end its syllable: at the key's end, with the space.
                    if (w == "e" && i + 1 == key.size()) other += ' ';
                    all.push_back(other);
                }
            }
        }
        return all;
    };
    const struct {
        std::string key;
    } cases[] = {{"bu"}, {"drob pa"}, {"gyal pu"}, {"bu ke"}, {"bu mu"}, {"ma"}, {"ja"}, {"na"}, {"sang gya"}, {"shi"}, {"shri"}, {"da ki ni"}, {"lo gyU"}};
    for (const auto &c0 : cases) {
        const struct {
            std::string key;
            std::vector<std::string> spellings;
        } c = {c0.key, nearSpellings(c0.key)};
        const std::vector<std::string> strict = strictHits(c.key);
        context.setHitOrder(HitOrder::kBest);
        context.reset();
        context.replaceKey(c.key.data(), static_cast<int32_t>(c.key.size()), SearchKind::kApprox);
        const std::vector<std::string> strictBest = hitsOf(outcome(context, scanHeaderLines(context, *table, kAreaHeader)));
        std::vector<std::string> near;
        for (const std::string &spelling : c.spellings) {
            if (spelling == c.key) continue;
            for (const std::string &hit : strictHits(spelling))
                if (std::find(strict.begin(), strict.end(), hit) == strict.end() &&
                    std::find(near.begin(), near.end(), hit) == near.end())
                    near.push_back(hit);
        }
        std::vector<std::string> union_ = strict;
        union_.insert(union_.end(), near.begin(), near.end());
        std::sort(union_.begin(), union_.end());
        if (c.key != "shi") {
            EXPECT_FALSE(near.empty()) << c.key << ": the case finds no near match";
        } else {
            EXPECT_TRUE(near.empty()) << c.key << ": a key without near letters";
        }

        context.setVowelsTogether(true);
        context.replaceKey(c.key.data(), static_cast<int32_t>(c.key.size()), SearchKind::kApprox);
        for (const uint32_t chunk : {1u << 20, 97u}) {
            for (const bool cached : {false, true}) {
                context.adjustTuning([&](SearchTuning &t) { t.scanChunkBytes = chunk; });
                context.adjustTuning([&](SearchTuning &t) { t.useConvertedHeaders = cached; });
                context.setHitOrder(HitOrder::kFile);
                context.reset();
                const std::string file = outcome(context, approxCount(context, *table, slot, cached));
                const std::vector<std::string> fileHits = hitsOf(file);  // in file order
                std::vector<std::string> found = fileHits;
                std::sort(found.begin(), found.end());
                EXPECT_EQ(found, union_) << c.key;
                EXPECT_EQ(context.nearMatchCount(), static_cast<int32_t>(near.size())) << c.key;

                // Best order: the strict hits as a strict search orders them; the near
                // ones in file order, those whose whole header is the key with o and u as
                // one among them (before the strict hits of neither group), the rest after
                // every strict hit.
                context.setHitOrder(HitOrder::kBest);
                context.reset();
                const std::vector<std::string> best = hitsOf(outcome(context, approxCount(context, *table, slot, cached)));
                ASSERT_EQ(best.size(), strict.size() + near.size()) << c.key;
                std::vector<std::string> strictPart;
                size_t afterLastStrict = 0;
                for (size_t i = 0; i < best.size(); ++i) {
                    if (std::find(near.begin(), near.end(), best[i]) == near.end()) {
                        strictPart.push_back(best[i]);
                        afterLastStrict = i + 1;
                    }
                }
                EXPECT_EQ(strictPart, strictBest) << c.key;
                // (The near hits come from several spellings' searches: their file order is
                // the order of the search in file order.)
                auto inFileOrder = [&](const std::vector<std::string> &hits) {
                    return std::is_sorted(hits.begin(), hits.end(), [&](const std::string &a, const std::string &b) {
                        return std::find(fileHits.begin(), fileHits.end(), a) <
                               std::find(fileHits.begin(), fileHits.end(), b);
                    });
                };
                const std::vector<std::string> before(best.begin(), best.begin() + static_cast<ptrdiff_t>(afterLastStrict));
                const std::vector<std::string> last(best.begin() + static_cast<ptrdiff_t>(afterLastStrict), best.end());
                std::vector<std::string> nearBefore;
                for (const std::string &hit : before)
                    if (std::find(near.begin(), near.end(), hit) != near.end()) nearBefore.push_back(hit);
                // After the last strict hit come the near hits whose whole header is the key
                // in another spelling, then the other near ones: two runs in file order.
                size_t descents = 0;
                for (size_t i = 1; i < last.size(); ++i)
                    if (!inFileOrder({last[i - 1], last[i]})) ++descents;
                EXPECT_TRUE(inFileOrder(nearBefore)) << c.key;
                EXPECT_LE(descents, 1u) << c.key;
            }
        }
        // The span of a hit, near or not, covers the syllables it was found in (except
        // where the header's conversion ran on into the next line, bsgr, and in a line
        // without a dash, whose header as stored is empty: the match is not in the header
        // as stored).
        for (size_t i = 0; i < context.hits().size(); ++i) {
            const Hit &h = context.hits()[i];
            const std::string header(h.header, h.headerLength);
            if (header.find("bsgr") == std::string::npos && !header.empty()) {
                EXPECT_GT(context.hitSpan(i).length, 0) << c.key << " in " << header;
            }
        }
    }
    // No near match: the setting off, a key without near letters, a phonetic key.
    context.setVowelsTogether(false);
    context.replaceKey("bu", 2, SearchKind::kApprox);
    EXPECT_FALSE(context.searchesNearMatches());
    context.setVowelsTogether(true);
    context.replaceKey("sh", 2, SearchKind::kApprox);
    EXPECT_FALSE(context.searchesNearMatches());
    context.replaceKey("ma", 2, SearchKind::kApprox);
    EXPECT_TRUE(context.searchesNearMatches());
    context.replaceKey("bu", 2, SearchKind::kPhonetic);
    EXPECT_FALSE(context.searchesNearMatches());
    context.replaceKey("bu", 2, SearchKind::kApprox);
    EXPECT_TRUE(context.searchesNearMatches());
}

// Nothing to do without tables, dictionaries or with the caches switched off; nothing is
// done while a search runs (from its progress callback).
TEST(ConvertedHeaders, BuildingAheadHasNothingToDo) {
    ScratchDir dir;
    SearchContext context;
    EXPECT_TRUE(prepareConvertedHeaders(context, 0));
    ASSERT_EQ(context.loadDictionary(dir.write("d.txt", awkwardDictionary(6, 2000)).c_str()), nullptr);
    EXPECT_TRUE(prepareConvertedHeaders(context, 0)) << "no table";
    int slot = 0;
    AssocTable *table = loadShippedTable(context, "peloose.pho", &slot);
    context.adjustTuning([&](SearchTuning &t) { t.useConvertedHeaders = false; });
    EXPECT_TRUE(prepareConvertedHeaders(context, 0));
    EXPECT_EQ(context.dictionaries()[0]->converted(slot).state(), ConvertedHeaders::State::kEmpty);
    context.adjustTuning([&](SearchTuning &t) { t.useConvertedHeaders = true; });

    context.adjustTuning([&](SearchTuning &t) { t.scanChunkBytes = 4096; });
    bool answered = true;
    context.setProgress([&](double) { answered = prepareConvertedHeaders(context, 1000); }, 0);
    const char codes[] = {kCodeA, 0};
    context.replaceKey(codes, 1, SearchKind::kPhonetic);
    searchConvertedHeaders(context, *table, slot, kAreaAnywhere);
    EXPECT_FALSE(answered);
    EXPECT_EQ(context.dictionaries()[0]->converted(slot).state(), ConvertedHeaders::State::kComplete);
}

}  // namespace

namespace {

// Both caches of every real dictionary fit within the budget together: after an approximate
// and a phonetic search, switching back and forth keeps both complete (no search rebuilds
// one), and the searches still give the results of converting every header.
TEST(ConvertedHeaders, BothKindsStayCachedOnTheRealDictionaries) {
    const std::vector<std::string> paths = realDictionaries();
    if (paths.empty()) GTEST_SKIP() << "no real dictionaries in " << PELLIX_SHARED_DATA;
    for (const std::string &path : paths) {
        SearchContext context;
        int approxSlot = 0, phoneticSlot = 0;
        AssocTable *approx = loadShippedTable(context, "wylieapp.tbl", &approxSlot);
        AssocTable *phonetic = loadShippedTable(context, "peloose.pho", &phoneticSlot);
        ASSERT_EQ(context.loadDictionary(path.c_str()), nullptr) << path;
        const LoadedDictionary &d = *context.dictionaries()[0];
        const char codes[] = {kCodeA, 0};
        for (int round = 0; round < 3; ++round) {
            context.replaceKey("grub pa", 7, SearchKind::kApprox);
            context.reset();
            const std::string approxReference = outcome(context, scanHeaderLines(context, *approx, kAreaAnywhere));
            context.reset();
            EXPECT_EQ(outcome(context, searchConvertedHeaders(context, *approx, approxSlot, kAreaAnywhere)),
                      approxReference)
                << path;
            context.replaceKey(codes, 1, SearchKind::kPhonetic);
            context.reset();
            const std::string phoneticReference = outcome(context, scanHeaderLines(context, *phonetic, kAreaAnywhere));
            context.reset();
            EXPECT_EQ(outcome(context, searchConvertedHeaders(context, *phonetic, phoneticSlot, kAreaAnywhere)),
                      phoneticReference)
                << path;
            EXPECT_EQ(d.converted(approxSlot).state(), ConvertedHeaders::State::kComplete) << path;
            EXPECT_EQ(d.converted(phoneticSlot).state(), ConvertedHeaders::State::kComplete) << path;
            EXPECT_LE(d.converted(0).bytes() + d.converted(1).bytes(), convertedHeadersBudget(d)) << path;
        }
    }
}

}  // namespace
