// The plain search: lines, areas, refine filters, the hit limit and the hit list.
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/text/candidate_scan.h"
#include "engine_test_support.h"
#include "fuzz/reference_search.h"

namespace {

TEST(SearchText, LinesHeadersAndDefinitionsAreTrimmedCopies) {
    // CR LF and LF files give the same hits; the last line needs no LF.
    const std::string lf = "ka - a word - another\n  kha -   \nsome ka text\n- x ka\nka ma - word\r\nga - ka";
    std::string crlf;
    for (char c : lf) crlf += (c == '\n') ? std::string("\r\n") : std::string(1, c);
    const std::string expected =
        "ka|a word - another\nkha|\n|some ka text\n|x ka\nka ma|word\nga|ka\n";
    for (const std::string &bytes : {lf, crlf}) {
        LoadedContext d(bytes);
        EXPECT_EQ(d.context.searchText("k", kAreaAnywhere), 6);
        EXPECT_EQ(d.hits(), expected);
    }
}

TEST(SearchText, AreasTestTheLeftmostOccurrenceOfEachLine) {
    const std::string dict =
        "ka ba - a cow ka\n"     // key in header and definition
        "ba - ka\n"              // key in definition only
        " ka - indented\n"       // header but not at the start
        "text ka without dash\n" // no dash: every area passes
        "ba -ka na\n"
        "na - x-ka\n";
    struct Case {
        int area;
        std::string hits;
    } cases[] = {
        {kAreaAnywhere, "ka ba|a cow ka\nba|ka\nka|indented\n|text ka without dash\nba|ka na\nna|x-ka\n"},
        {kAreaStart, "ka ba|a cow ka\n|text ka without dash\n"},
        {kAreaHeader, "ka ba|a cow ka\nka|indented\n|text ka without dash\n"},
        {kAreaDefinition, "ba|ka\n|text ka without dash\nba|ka na\nna|x-ka\n"},
    };
    for (const Case &c : cases) {
        LoadedContext d(dict);
        d.context.searchText("KA", c.area);
        EXPECT_EQ(d.hits(), c.hits) << "area " << c.area;
    }
}

TEST(SearchText, FoldingOfCaseBlanksAndLineEnds) {
    LoadedContext d("Ka - first\nkA ma - second\tword end\nla - a\xc9t\xe9 CAF\xc9\nma - one\nfull stop - x\n");
    EXPECT_EQ(d.context.searchText("ka", kAreaAnywhere), 2);
    EXPECT_EQ(d.context.searchText("second word", kAreaAnywhere), 1);   // TAB matches a space
    EXPECT_EQ(d.context.searchText("caf\xe9", kAreaAnywhere), 1);       // accented capital
    EXPECT_EQ(d.context.searchText("\xe9t\xc9", kAreaAnywhere), 1);
    // A space also matches a bare LF line end; the hit is the line where it begins.
    EXPECT_EQ(d.context.searchText("one full", kAreaAnywhere), 1);
    EXPECT_EQ(d.hits(), "ma|one\n");
}

TEST(SearchText, HitLimitBoundsRecordingNeverTheCount) {
    const std::string five = "a1 - x\na2 - x\na3 - x\na4 - x\na5 - x\n";
    struct Case {
        int32_t limit;
        std::string hits;
    } cases[] = {
        {0, ""}, {-3, ""}, {2, "a1|x\na2|x\n"}, {10000000, "a1|x\na2|x\na3|x\na4|x\na5|x\n"},
    };
    for (const Case &c : cases) {
        LoadedContext d(five);
        d.context.setHitLimit(c.limit);
        EXPECT_EQ(d.context.searchText("x", kAreaDefinition), 5);
        EXPECT_EQ(d.hits(), c.hits) << "limit " << c.limit;
    }
}

// Each case: filters as (require?, area, text), the lines that pass (by their headers).
TEST(OfferHit, RequireAndExcludeFiltersForEveryArea) {
    const std::string dict =
        "ka ba - cow\n"
        "Ka na - ba cow\n"
        "na ka - bull\n"
        "plain ka line\n"
        " ka ma - ba\n";
    struct Filter {
        bool require;
        int area;
        const char *text;
    };
    struct Case {
        std::vector<Filter> filters;
        std::string headers;
    } cases[] = {
        {{}, "ka ba,Ka na,na ka,,ka ma,"},
        {{{true, kAreaDefinition, "BA"}}, "Ka na,ka ma,"},
        {{{true, kAreaHeader, "ba"}}, "ka ba,"},
        {{{true, kAreaHeader, "line"}}, ""},          // no dash: the header is empty
        {{{true, kAreaStart, "ka"}}, "ka ba,"},       // case-sensitive, at the very start
        {{{true, kAreaStart, "plain"}}, ","},          // whatever the bytes belong to
        {{{true, kAreaAnywhere, "cow"}}, "ka ba,Ka na,"},
        {{{true, kAreaAnywhere, "cow"}, {true, kAreaHeader, "na"}}, "Ka na,"},
        {{{false, kAreaDefinition, "cow"}}, "na ka,,ka ma,"},
        {{{false, kAreaDefinition, "line"}}, "ka ba,Ka na,na ka,ka ma,"},  // no dash: whole line
        {{{false, kAreaHeader, "ba"}}, "Ka na,na ka,,ka ma,"},
        {{{false, kAreaHeader, "plain"}}, "ka ba,Ka na,na ka,,ka ma,"},   // no dash: never
        {{{false, kAreaStart, "ka"}}, "na ka,,ka ma,"},  // case-insensitive, at the start
        {{{false, kAreaStart, "plain"}}, "ka ba,Ka na,na ka,,ka ma,"},    // no dash: never
        {{{false, kAreaAnywhere, "bull"}, {false, kAreaAnywhere, "cow"}}, ",ka ma,"},
        {{{true, kAreaAnywhere, ""}, {false, kAreaAnywhere, ""}}, "ka ba,Ka na,na ka,,ka ma,"},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        LoadedContext d(dict);
        for (const Filter &f : cases[i].filters) {
            if (f.require) d.context.addRequire(f.text, f.area);
            else d.context.addExclude(f.text, f.area);
        }
        d.context.searchText("ka", kAreaAnywhere);
        std::string headers;
        for (const Hit &h : d.context.hits()) headers += std::string(h.header) + ",";
        EXPECT_EQ(headers, cases[i].headers) << "case " << i;
    }
}

TEST(OfferHit, FilterOccurrencesMayRunOnPastTheirRange) {
    LoadedContext d("ab-cd - x\nef - gh\nij");
    d.context.addRequire("b-c", kAreaHeader);  // begins in the header, runs across the dash
    EXPECT_EQ(d.context.searchText("ab", kAreaAnywhere), 1);
    d.context.reset();
    d.context.addRequire("gh ij", kAreaDefinition);  // runs on past the line end
    EXPECT_EQ(d.context.searchText("ef", kAreaAnywhere), 1);
    d.context.reset();
    d.context.addRequire("ijk", kAreaStart);  // never past the end of the text
    EXPECT_EQ(d.context.searchText("ij", kAreaAnywhere), 0);
}

TEST(SearchContext, FiltersAreStoredWithTheirArea) {
    SearchContext context;
    context.addRequire("ka ", kAreaDefinition);
    context.addRequire("x", kAreaStart);
    context.addExclude("y", kAreaHeader);
    context.addExclude("", kAreaHeader);
    context.addRequire("z", 7);  // out of range: anywhere, as the letter rule reads it
    const std::vector<SearchFilter> &f = context.filters();
    ASSERT_EQ(f.size(), 4u);  // in the order given; the empty one adds nothing
    EXPECT_TRUE(f[0].require && f[0].text == "ka " && f[0].area == kAreaDefinition);
    EXPECT_TRUE(f[1].require && f[1].text == "x" && f[1].area == kAreaStart);
    EXPECT_TRUE(!f[2].require && f[2].text == "y" && f[2].area == kAreaHeader);
    EXPECT_TRUE(f[3].require && f[3].text == "z" && f[3].area == kAreaAnywhere);
}

TEST(SearchContext, ResetEmptiesHitsAndFiltersAndReportsTheDictionary) {
    LoadedContext d("ka - x\n");
    d.context.setHitLimit(7);
    ASSERT_EQ(d.context.searchText("ka", kAreaAnywhere), 1);
    d.context.addRequire("x", kAreaAnywhere);
    d.context.addExclude("y", kAreaAnywhere);
    ASSERT_EQ(d.context.loadDictionary(nullptr), nullptr);
    EXPECT_FALSE(d.context.reset());
    EXPECT_TRUE(d.context.hits().empty());
    EXPECT_TRUE(d.context.filters().empty());
    EXPECT_STREQ(d.context.key(), "ka");  // key, kind and limit stay
    EXPECT_EQ(d.context.keyKind(), SearchKind::kPlain);
    EXPECT_EQ(d.context.hitLimit(), 7);
}

TEST(SearchText, EmptyInputNoDictionaryAndRepeatedSearches) {
    LoadedContext d("ka - x\nkha - y\n");
    ASSERT_EQ(d.context.searchText("kha", kAreaAnywhere), 1);
    EXPECT_EQ(d.context.searchText("", kAreaAnywhere), -1);
    EXPECT_STREQ(d.context.key(), "kha");  // an empty input changes nothing
    EXPECT_EQ(d.hits(), "kha|y\n");
    // A second search without reset replaces the hits instead of appending to them.
    EXPECT_EQ(d.context.searchText("x", kAreaAnywhere), 1);
    EXPECT_EQ(d.hits(), "ka|x\n");

    SearchContext none;
    EXPECT_EQ(none.searchText("ka", kAreaAnywhere), 0);
    EXPECT_EQ(none.keyKind(), SearchKind::kPlain);
}

// searchFailure() is the failure of the last search: every kind of search clears it as it
// starts, also when it cannot use its input (empty input, no table) and never scans.
TEST(SearchContext, EachSearchClearsTheFailureOfTheOneBefore) {
    const struct Case {
        const char *name;
        int32_t (SearchContext::*search)(const char *, int);
        const char *input;
        int32_t result;
    } cases[] = {
        {"plain, empty input", &SearchContext::searchText, "", -1},
        {"plain", &SearchContext::searchText, "kha", 1},
        {"approximate, no table", &SearchContext::approxSearch, "ka", -999},
        {"phonetic, no table", &SearchContext::phoneticSearch, "ka", -999},
    };
    for (const Case &c : cases) {
        LoadedContext d("ka - x\nkha - y\n");
        d.context.adjustTuning([](SearchTuning &t) { t.scanChunkBytes = 4; });  // a stop between chunks
        d.context.setProgress([&](double) { d.context.requestStop(); }, 0);
        ASSERT_EQ(d.context.searchText("ka", kAreaAnywhere), 0) << c.name;
        ASSERT_STREQ(d.context.searchFailure(), "search stopped") << c.name;
        d.context.setProgress(nullptr, 0);
        EXPECT_EQ((d.context.*c.search)(c.input, kAreaAnywhere), c.result) << c.name;
        EXPECT_EQ(d.context.searchFailure(), nullptr) << c.name;
    }
}

TEST(SearchText, ALineHoldingANulByteIsKeptWhole) {
    LoadedContext d(std::string("ka - a\0b\n", 9));
    ASSERT_EQ(d.context.searchText("b", kAreaAnywhere), 1);
    EXPECT_EQ(d.hits(), std::string("ka|a\0b\n", 7));
}

}  // namespace

namespace {

// Searches and refine filters of every area follow the dictionary's encoding. Each case:
// the dictionary, the key, filters, and the headers of the lines that pass.
TEST(SearchText, KeyAndFiltersAreMatchedByTheDictionarysEncoding) {
    const std::string utf8 =
        "s\xc3\xa9 - \xc3\x89TUDE of G\xc3\x96TTER\n"        // sé - ÉTUDE of GÖTTER
        "sa\xe1\xb9\x83 - sa\xe1\xb9\x82s\xc4\x81ra\n"      // saṃ - saṂsāra
        "ka - \xe0\xbd\x80\n"                              // ka - ཀ
        "kha - \xe0\xbd\x81\n"                             // kha - ཁ
        "ga - \xe0\xbd\x82 mah\xc4\x81" "bodhi\n"           // ga - ག mahābodhi
        "\xc3\x80 - \xc3\x87" "a\n";                        // À - Ça
    const std::string latin1 = "s\xe9 - \xc9TUDE\nna - caf\xe9\nsa - plain\n";
    struct Filter {
        bool require;
        int area;
        const char *text;
    };
    struct Case {
        const std::string *dict;
        const char *key;
        std::vector<Filter> filters;
        std::string headers;
    } cases[] = {
        {&utf8, "\xc3\xa9", {}, "s\xc3\xa9,"},                                  // é: é and É
        {&utf8, "\xc3\x89", {{true, kAreaDefinition, "\xc3\xa9tude"}}, "s\xc3\xa9,"},
        {&utf8, "\xc3\x89", {{false, kAreaDefinition, "g\xc3\xb6tter"}}, ""},
        {&utf8, "\xe1\xb9\x82", {}, "sa\xe1\xb9\x83,"},                         // Ṃ: ṃ and Ṃ
        {&utf8, "\xe0\xbd\x80", {}, "ka,"},                                     // ཀ alone
        {&utf8, "\xe0\xbd", {}, ""},                                            // no character
        {&utf8, " bo", {}, ""},                                                 // 81 is no blank
        {&utf8, "of", {{true, kAreaHeader, "S\xc3\x89"}}, "s\xc3\xa9,"},          // header sé
        {&utf8, "\xc3\xa0", {}, "\xc3\x80,"},                                   // à: À only
        {&utf8, "a", {{false, kAreaStart, "\xc3\xa0"}}, "sa\xe1\xb9\x83,ka,kha,ga,"},
        {&utf8, "a", {{true, kAreaStart, "\xc3\x80"}}, "\xc3\x80,"},            // exact bytes
        {&utf8, "a", {{true, kAreaStart, "\xc3"}}, ""},                        // half a character
        {&latin1, "\xc3\xa9", {}, "s\xe9,na,"},                                 // é typed in UTF-8
        {&latin1, "\xc3\x89tude", {}, "s\xe9,"},
        {&latin1, "s", {{true, kAreaStart, "s\xc3\xa9"}}, "s\xe9,"},            // S: converted bytes
        {&latin1, "a", {{false, kAreaDefinition, "CAF\xc3\x89"}}, "sa,"},
        {&latin1, "\xe1\xb9\x83", {}, ""},                                      // ṃ: not in Latin-1
        {&latin1, "a", {{true, kAreaAnywhere, "\xe1\xb9\x83"}}, ""},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        const Case &c = cases[i];
        LoadedContext d(*c.dict);
        for (const Filter &f : c.filters) {
            if (f.require) d.context.addRequire(f.text, f.area);
            else d.context.addExclude(f.text, f.area);
        }
        d.context.searchText(c.key, kAreaAnywhere);
        std::string headers;
        for (const Hit &h : d.context.hits()) {
            headers += std::string(h.header) + ",";
            EXPECT_EQ(h.encoding, c.dict == &utf8 ? TextEncoding::kUtf8 : TextEncoding::kLatin1);
        }
        EXPECT_EQ(headers, c.headers) << "case " << i;
    }
}

}  // namespace

namespace {

// All hits as "header|definition|encoding" lines.
std::string hitsWithEncodings(SearchContext &context) {
    std::string all;
    for (const Hit &h : context.hits()) {
        // One encoding for the header and the definition: they come from one line.
        const char *encoding = h.encoding == TextEncoding::kUtf8 ? "u" : "l";
        all += std::string(h.header, h.headerLength) + "|" + std::string(h.definition, h.definitionLength) + "|" +
               encoding + encoding + "\n";
    }
    return all;
}

// A dictionary's encoding is decided only when something depends on it: a key or refine
// text that the two rules compare differently, or hits kept from it. Whatever is decided
// when, a search gives what it gives with the encoding decided at load: the same count, the
// same hits, each marked with the dictionary's encoding. Random dictionaries (UTF-8,
// Latin-1 and ASCII, with blanks, control bytes and the bytes that fold to a blank in
// Latin-1 only), keys and filters, areas, limits and orders.
TEST(SearchText, TheEncodingIsDecidedOnlyWhenSomethingDependsOnItWithTheSameResults) {
    const char *ascii[] = {"ka", "Ka", "ba", "pa", "'i", " ", " ", "\t", "\x01", "-"};
    const char *utf8[] = {"\xc3\xa9", "\xc3\x89", "\xc2\x85", "\xe1\xb9\x83", "\xe0\xbd\x80"};
    const char *latin1[] = {"\xe9", "\xc9", "\x85", "\xff", "\xa0"};
    const char *keys[] = {"ka", "KA", "a'i", "-", "a b", "k\xc3\xa9", "\xc3\x89", "a\tb", "ba"};
    const char *filterTexts[] = {"pa", "Ba", "a p", "\xc3\xa9", "\xe1\xb9\x82", "'i"};
    std::mt19937 random(90210);
    ScratchDir dir;
    int refusedRounds = 0;
    for (int round = 0; round < 400; ++round) {
        const int kind = static_cast<int>(random() % 3);  // 0 ASCII, 1 UTF-8, 2 Latin-1
        auto piece = [&]() -> std::string {
            if (kind != 0 && random() % 4 == 0)
                return kind == 1 ? utf8[random() % (sizeof utf8 / sizeof utf8[0])]
                                 : latin1[random() % (sizeof latin1 / sizeof latin1[0])];
            return ascii[random() % (sizeof ascii / sizeof ascii[0])];
        };
        std::string dict;
        const size_t lines = 1 + random() % 12;
        for (size_t l = 0; l < lines; ++l) {
            for (size_t i = random() % 4; i > 0; --i) dict += piece();
            if (random() % 5 != 0) dict += " - ";
            for (size_t i = random() % 6; i > 0; --i) dict += piece();
            dict += "\n";
        }
        const std::string key = keys[random() % (sizeof keys / sizeof keys[0])];
        const int area = static_cast<int>(random() % 4);
        const int32_t limit = random() % 3 == 0 ? 0 : 1 + static_cast<int32_t>(random() % 4);
        const HitOrder order = random() % 2 ? HitOrder::kBest : HitOrder::kFile;
        struct Filter {
            bool require;
            int area;
            std::string text;
        };
        std::vector<Filter> filters;
        for (size_t i = random() % 3; i > 0; --i)
            filters.push_back(Filter{random() % 2 == 0, static_cast<int>(random() % 4),
                                     filterTexts[random() % (sizeof filterTexts / sizeof filterTexts[0])]});

        const std::string path = dir.write("dict.txt", dict);
        SearchContext lazy, eager;
        // A text with control bytes in many lines, or without separators in most, is no
        // dictionary: both refuse it alike, and the round is over.
        const char *refused = lazy.loadDictionary(path.c_str());
        ASSERT_STREQ(eager.loadDictionary(path.c_str()), refused);
        if (refused != nullptr) {
            ++refusedRounds;
            continue;
        }
        ASSERT_FALSE(lazy.dictionaries()[0]->encodingDecided());
        ASSERT_TRUE(eager.dictionaries()[0]->decideEncoding());
        bool dependsOnEncoding = !encodingNeutral(key.data(), key.size());
        for (SearchContext *c : {&lazy, &eager}) {
            c->setHitLimit(limit);
            c->setHitOrder(order);
            for (const Filter &f : filters) {
                if (f.require) c->addRequire(f.text.c_str(), f.area);
                else c->addExclude(f.text.c_str(), f.area);
            }
        }
        for (const Filter &f : filters) dependsOnEncoding = dependsOnEncoding || !encodingNeutral(f.text.data(), f.text.size());
        const int32_t count = eager.searchText(key.c_str(), area);
        ASSERT_EQ(lazy.searchText(key.c_str(), area), count) << "round " << round;
        ASSERT_EQ(hitsWithEncodings(lazy), hitsWithEncodings(eager)) << "round " << round;
        EXPECT_EQ(lazy.dictionaries()[0]->encodingDecided(), dependsOnEncoding || (limit > 0 && count > 0))
            << "round " << round;
    }
    std::printf("%d of 400 rounds refused as no dictionary\n", refusedRounds);
    EXPECT_LT(refusedRounds, 100);
}

}  // namespace

namespace {

// A count (anywhere, no filter, hit limit 0) may split each chunk between two threads, and
// each may map in its own half of a mapping made without populating it. Whatever the
// chunks and the split, it counts what the search that records every hit counts. Random
// dictionaries with short and long lines (longer than a chunk), keys that match across a
// line end ("a b": a space matches an LF) and UTF-8 keys.
TEST(SearchText, ACountSplitBetweenTwoThreadsCountsWhatOnePassCounts) {
    const char *pieces[] = {"ka", "KA", "b", "a", " ", "\n", "\t", "\xc3\xa9", "\xc3\x89", " - ", "xyz"};
    const char *keys[] = {"ka", "a b", "\xc3\xa9", "a", "kab", "a\n"};
    struct Split {
        uint32_t chunk;
        uint32_t countSplit;
        bool populate;
    } splits[] = {
        {7, 1, true}, {64, 1, false}, {1u << 20, 1, false}, {UINT32_MAX, 1, false}, {UINT32_MAX, 0, false},
    };
    std::mt19937 random(4711);
    ScratchDir dir;
    int otherRounds = 0;
    // About half the random texts read as another format: twice the rounds of old keep as
    // many in Pellix's own.
    for (int round = 0; round < 300; ++round) {
        std::string dict;
        const size_t size = 1 + random() % (round % 10 == 0 ? 5000 : 400);
        while (dict.size() < size) dict += pieces[random() % (sizeof pieces / sizeof pieces[0])];
        const std::string path = dir.write("dict.txt", dict);
        // Only a text in Pellix's own format is counted without looking at its lines.
        SearchContext probe;
        if (probe.loadDictionary(path.c_str()) != nullptr || probe.dictionaries()[0]->separator() != EntrySeparator::kDash) {
            ++otherRounds;
            continue;
        }
        for (const char *key : keys) {
            SearchContext recording;
            ASSERT_EQ(recording.loadDictionary(path.c_str()), nullptr);
            const int32_t expected = recording.searchText(key, kAreaAnywhere);
            for (const Split &s : splits) {
                SearchContext counting;
                counting.adjustTuning([&](SearchTuning &t) { t.populateMappings = s.populate; });
                ASSERT_EQ(counting.loadDictionary(path.c_str()), nullptr);
                ASSERT_EQ(counting.dictionaries()[0]->populated(), s.populate);
                counting.adjustTuning([&](SearchTuning &t) { t.scanChunkBytes = s.chunk; });
                counting.adjustTuning([&](SearchTuning &t) { t.countSplitBytes = s.countSplit; });
                counting.setHitLimit(0);
                ASSERT_EQ(counting.searchText(key, kAreaAnywhere), expected)
                    << "round " << round << " key '" << key << "' chunk " << s.chunk << " split " << s.countSplit;
                EXPECT_EQ(counting.searchFailure(), nullptr);
            }
        }
    }
    std::printf("%d of 300 rounds not in Pellix's own format\n", otherRounds);
    EXPECT_LT(otherRounds, 150);
}

}  // namespace

namespace {

// The hits a search hands to a receiver (as it finds them in file order; in display order
// after the scan in best order without a limit) are the hits it records without one, in the
// same order, with the same count, for every area, hit limit and filter; after the receiver
// refused one, none follows and the count still takes in every line. In best order with a
// limit the hits are recorded as without a receiver.
TEST(SearchText, HitsHandedOutWhileSearchingAreTheRecordedOnes) {
    const char *pieces[] = {"ka", "KA", "b", "a", " ", "\n", "\t", "\xc3\xa9", " - ", "-", "xyz", "the "};
    const char *keys[] = {"ka", "a b", "\xc3\xa9", "a", "the", "-"};
    const int32_t limits[] = {0, 1, 3, 10000000, INT32_MAX};
    std::mt19937 random(815);
    ScratchDir dir;
    for (int round = 0; round < 60; ++round) {
        std::string dict;
        const size_t size = 1 + random() % 600;
        while (dict.size() < size) dict += pieces[random() % (sizeof pieces / sizeof pieces[0])];
        const std::string path = dir.write("dict.txt", dict);
        for (const char *key : keys) {
            for (int area = 0; area < 4; ++area) {
                for (const int32_t limit : limits) {
                  for (const HitOrder order : {HitOrder::kFile, HitOrder::kBest}) {
                    const bool filtered = round % 3 == 0;
                    const bool handsOut = order == HitOrder::kFile || limit == INT32_MAX;
                    SearchContext recording;
                    ASSERT_EQ(recording.loadDictionary(path.c_str()), nullptr);
                    recording.setHitLimit(limit);
                    recording.setHitOrder(order);
                    if (filtered) recording.addExclude("b", kAreaDefinition);
                    const int32_t expected = recording.searchText(key, area);
                    std::string recorded;
                    for (const Hit &h : recording.hits())
                        recorded += std::string(h.header, h.headerLength) + "|" +
                                    std::string(h.definition, h.definitionLength) + "\n";

                    for (const int32_t refuseAfter : {-1, 1}) {
                        SearchContext streaming;
                        ASSERT_EQ(streaming.loadDictionary(path.c_str()), nullptr);
                        streaming.setHitLimit(limit);
                        streaming.setHitOrder(order);
                        const uint32_t chunk = 1 + static_cast<uint32_t>(random() % 50);
                        streaming.adjustTuning([&](SearchTuning &t) { t.scanChunkBytes = chunk; });
                        if (filtered) streaming.addExclude("b", kAreaDefinition);
                        std::string handed;
                        int32_t received = 0;
                        streaming.setHitReceiver([&](const FoundHit &hit) {
                            EXPECT_EQ(hit.header[hit.headerLength], '\0');
                            EXPECT_EQ(hit.source, 0u);
                            handed += std::string(hit.header, hit.headerLength) + "|" +
                                      std::string(hit.definition, hit.definitionLength) + "\n";
                            return ++received != refuseAfter;
                        });
                        const std::string where = "round " + std::to_string(round) + " key '" + key + "' area " +
                                                  std::to_string(area) + " limit " + std::to_string(limit) +
                                                  (order == HitOrder::kBest ? " best" : " file");
                        ASSERT_EQ(streaming.searchText(key, area), expected) << where;
                        std::string kept;
                        for (const Hit &h : streaming.hits())
                            kept += std::string(h.header, h.headerLength) + "|" +
                                    std::string(h.definition, h.definitionLength) + "\n";
                        if (!handsOut) {
                            EXPECT_EQ(handed, "") << where;
                            EXPECT_EQ(kept, recorded) << where;
                        } else if (refuseAfter < 0) {
                            EXPECT_EQ(kept, "") << where;
                            EXPECT_EQ(handed, recorded) << where;
                        } else {
                            EXPECT_EQ(kept, "") << where;
                            EXPECT_EQ(handed, recorded.substr(0, recorded.find('\n') + 1)) << where;
                        }
                    }
                  }
                }
            }
        }
    }
}

}  // namespace

namespace {

// The plain search against the reference model with every candidate scanner (the vector
// line walks of the start and header areas among them): random dictionaries long enough
// for the vector loops, lines with and without a dash, a dash at a line start, empty lines,
// keys that match across a line end or begin with a dash, every area, small chunks, hit
// limits and a filter.
TEST(SearchText, EveryScannerAgreesWithTheReferenceModel) {
    const char *pieces[] = {"ka", "KA", "the", " ", "\n", "\n", "-", " - ", "\t", "\xc3\xa9", "xyz", "kha ",
                            "a ka", "\n-ka", "\n\n"};
    const char *keys[] = {"ka", "the", "a k", "-k", "\xc3\xa9", "a\n"};
    std::mt19937 random(2027);
    ScratchDir dir;
    int otherRounds = 0, rounds = 0;
    for (const char *scanner : {"avx512", "avx512bw", "avx2", "sse2", "plain"}) {
        if (!selectCandidateScanner(scanner)) continue;  // not on this processor
        for (int round = 0; round < 40; ++round, ++rounds) {
            std::string dict;
            const size_t size = 100 + random() % 3000;
            while (dict.size() < size) dict += pieces[random() % (sizeof pieces / sizeof pieces[0])];
            const std::string path = dir.write("dict.txt", dict);
            // The model reads Pellix's own format: a text read as a tab file (or refused) is
            // another round's business (dictionary_formats_test.cpp).
            SearchContext probe;
            if (probe.loadDictionary(path.c_str()) != nullptr ||
                probe.dictionaries()[0]->separator() != EntrySeparator::kDash) {
                ++otherRounds;
                continue;
            }
            for (const char *key : keys) {
                for (int area = 0; area < 4; ++area) {
                    const int32_t limit = round % 2 == 0 ? 10000000 : static_cast<int32_t>(random() % 5);
                    std::vector<reference::Filter> filters;
                    if (round % 5 == 0) filters.push_back(reference::Filter{false, 'D', "xyz"});
                    std::vector<reference::Hit> expected;
                    const int32_t expectedCount = reference::search(dict, key, area, filters, limit, &expected);
                    SearchContext context;
                    ASSERT_EQ(context.loadDictionary(path.c_str()), nullptr);
                    const uint32_t chunk = round % 3 == 0 ? 1 + static_cast<uint32_t>(random() % 200) : 1u << 20;
                    // Walks split between two threads in pieces of a few hundred bytes, or
                    // (as the program splits them) never in texts this small.
                    const uint32_t piece = round % 4 < 2 ? 1 + static_cast<uint32_t>(random() % 2000) : 1u << 25;
                    context.adjustTuning([&](SearchTuning &t) {
                        t.scanChunkBytes = chunk;
                        t.walkSplitBytes = piece;
                    });
                    context.setHitLimit(limit);
                    if (!filters.empty()) context.addExclude("xyz", kAreaDefinition);
                    const std::string where = std::string(scanner) + " round " + std::to_string(round) + " key '" +
                                              key + "' area " + std::to_string(area) + " piece " +
                                              std::to_string(piece);
                    ASSERT_EQ(context.searchText(key, area), expectedCount) << where;
                    std::vector<reference::Hit> got;
                    for (const Hit &h : context.hits())
                        got.push_back(reference::Hit{std::string(h.header, h.headerLength),
                                                     std::string(h.definition, h.definitionLength)});
                    ASSERT_EQ(got.size(), expected.size()) << where;
                    for (size_t k = 0; k < got.size(); ++k) {
                        EXPECT_EQ(got[k].header, expected[k].header) << where << " hit " << k;
                        EXPECT_EQ(got[k].definition, expected[k].definition) << where << " hit " << k;
                    }
                }
            }
        }
    }
    selectCandidateScanner("best");
    std::printf("%d of %d rounds not in Pellix's own format\n", otherRounds, rounds);
    EXPECT_LT(otherRounds * 2, rounds);
}

// The standard spellings at the start of entries and in headers against the reference
// model: dictionaries made of Wylie with and without the "+" that the standard leaves out
// (and with one it keeps), keys typed either way, every area, small chunks, hit limits and
// a filter.
TEST(SearchText, StandardSpellingsAgreeWithTheReferenceModel) {
    const char *pieces[] = {"b+ha", "bha", "k+ya", "kya", "pad+ma", "padma", "b+h", " ", "  ", "\n", " - ",
                            "-", "ka", "+"};
    const char *keys[] = {"bha", "b+ha", "kya", "k+ya", "ha", "b+h", "pad+ma", " bha", "a k+ya", "+"};
    std::mt19937 random(2028);
    ScratchDir dir;
    for (int round = 0; round < 60; ++round) {
        std::string dict;
        const size_t size = 50 + random() % 2000;
        while (dict.size() < size) dict += pieces[random() % (sizeof pieces / sizeof pieces[0])];
        const std::string path = dir.write("dict.txt", dict);
        // No tab: the text reads as Pellix's own format, which the model reads.
        SearchContext probe;
        ASSERT_EQ(probe.loadDictionary(path.c_str()), nullptr);
        ASSERT_EQ(probe.dictionaries()[0]->separator(), EntrySeparator::kDash) << dict;
        for (const char *key : keys) {
            for (int area = 0; area < 4; ++area) {
                const int32_t limit = round % 2 == 0 ? 10000000 : static_cast<int32_t>(random() % 5);
                std::vector<reference::Filter> filters;
                if (round % 5 == 0) filters.push_back(reference::Filter{false, 'D', "kya"});
                std::vector<reference::Hit> expected;
                const int32_t expectedCount = reference::search(dict, key, area, filters, limit, &expected);
                SearchContext context;
                ASSERT_EQ(context.loadDictionary(path.c_str()), nullptr);
                const uint32_t chunk = round % 3 == 0 ? 1 + static_cast<uint32_t>(random() % 200) : 1u << 20;
                context.adjustTuning([&](SearchTuning &t) { t.scanChunkBytes = chunk; });
                context.setHitLimit(limit);
                if (!filters.empty()) context.addExclude("kya", kAreaDefinition);
                const std::string where =
                    "round " + std::to_string(round) + " key '" + key + "' area " + std::to_string(area);
                ASSERT_EQ(context.searchText(key, area), expectedCount) << where << "\n" << dict;
                std::vector<reference::Hit> got;
                for (const Hit &h : context.hits())
                    got.push_back(reference::Hit{std::string(h.header, h.headerLength),
                                                 std::string(h.definition, h.definitionLength)});
                ASSERT_EQ(got.size(), expected.size()) << where;
                for (size_t k = 0; k < got.size(); ++k) {
                    EXPECT_EQ(got[k].header, expected[k].header) << where << " hit " << k;
                    EXPECT_EQ(got[k].definition, expected[k].definition) << where << " hit " << k;
                }
            }
        }
    }
}

}  // namespace
