// The phonetic input conversion and both searches through the search context.
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/tables/approx_table.h"
#include "engine/tables/phonetic_table.h"
#include "engine/search/search_area.h"
#include "engine/search/search_context.h"
#include "tests/phonetics/table_test_support.h"

namespace {

std::string inputCodes(const PhoneticTable &table, const std::string &input, int32_t *result) {
    char out[kConvertBufferSize];
    *result = convertPhoneticInput(table, input.c_str(), out, kConvertBufferSize);
    return *result >= 0 ? codeNames(std::string(out, static_cast<size_t>(*result))) : "";
}

TEST(PhoneticInput, GreedyLongestMatch) {
    PhoneticTable table;
    loadTable(table, "%input\nt=T\na=A\nsh=SH\ni=I\ntsh=TSH\nts=TS\nh=H\n-=N\n");
    struct Case {
        std::string input, codes;
        int32_t result;
    } cases[] = {
        {"tashi", "T A SH I", 4},
        {"ta shi", "T A SH I", 4},
        {" \t\ntashi\r\v\f", "T A SH I", 4},
        {"tsha", "TSH A", 2},      // tsh wins over ts
        {"   ", "", 0},
        {"ta-shi", "T A N SH I", 5},  // no stop characters: '-' converts when it has an entry
    };
    for (const Case &c : cases) {
        int32_t result;
        EXPECT_EQ(inputCodes(table, c.input, &result), c.codes) << c.input;
        EXPECT_EQ(result, c.result) << c.input;
    }

    PhoneticTable noTsh;
    loadTable(noTsh, "%input\nts=TS\nh=H\na=A\n");
    int32_t result;
    EXPECT_EQ(inputCodes(noTsh, "tsha", &result), "TS H A");
}

TEST(PhoneticInput, UnusableInputGivesMinusOneMinusPosition) {
    PhoneticTable table;
    loadTable(table, "%input\nt=T\na=A\nsh=SH\ni=I\n");
    const std::pair<std::string, int32_t> cases[] = {
        {"ta X", -4}, {"X", -1}, {"tas", -3}, {"ta-shi", -3}, {"tashi!", -6}, {"t\xC3\xB6", -2}};
    for (const auto &c : cases) {
        int32_t result;
        inputCodes(table, c.first, &result);
        EXPECT_EQ(result, c.second) << c.first;
    }
}

TEST(PhoneticInput, LongInputStopsAtTheBuffer) {
    PhoneticTable table;
    loadTable(table, "%input\na=A\nsh=SH A\n");
    std::vector<char> out(kConvertBufferSize);
    EXPECT_EQ(convertPhoneticInput(table, std::string(1500, 'a').c_str(), out.data(), kConvertBufferSize), 999);
    EXPECT_EQ(out[999], '\0');
    // Two-code entries: the last one that fits ends at 998.
    std::string shs;
    for (int i = 0; i < 600; ++i) shs += "sh";
    EXPECT_EQ(convertPhoneticInput(table, shs.c_str(), out.data(), kConvertBufferSize), 998);
}

// A search context over a dictionary and tables written by the test.
class SearchFixture : public testing::Test {
protected:
    void useDictionary(const std::string &content) {
        dictionaryPath = writeTableFile(content);
        ASSERT_EQ(context.loadDictionary(dictionaryPath.c_str()), nullptr);
    }
    void TearDown() override {
        context.loadDictionary(nullptr);
        if (!dictionaryPath.empty()) std::remove(dictionaryPath.c_str());
    }
    const char *loadApprox(const std::string &content) {
        return context.loadApproxTable(writeTableFile(content).c_str());
    }
    const char *loadPhonetic(const std::string &content) {
        return context.loadPhoneticTable(writeTableFile(content).c_str());
    }
    // Search results per area letter, e.g. "A1 S1 E1 D0".
    template <typename Search>
    std::string countsByArea(const char *input, Search search) {
        std::string result;
        const char letters[] = "ASED";
        for (int area = 0; area < 4; ++area) {
            context.reset();
            testing::internal::CaptureStdout();
            const int32_t n = search(input, area);
            testing::internal::GetCapturedStdout();
            if (!result.empty()) result += ' ';
            result += letters[area] + std::to_string(n);
        }
        return result;
    }
    std::string approxCounts(const char *input) {
        return countsByArea(input, [this](const char *i, int a) { return context.approxSearch(i, a); });
    }
    std::string phoneticCounts(const char *input) {
        return countsByArea(input, [this](const char *i, int a) { return context.phoneticSearch(i, a); });
    }
    // The searches with their trace line swallowed.
    int32_t quietApprox(const char *input, int area) {
        testing::internal::CaptureStdout();
        const int32_t n = context.approxSearch(input, area);
        testing::internal::GetCapturedStdout();
        return n;
    }
    int32_t quietPhonetic(const char *input, int area) {
        testing::internal::CaptureStdout();
        const int32_t n = context.phoneticSearch(input, area);
        testing::internal::GetCapturedStdout();
        return n;
    }
    // Headers of the recorded hits with their spans marked by brackets.
    std::string hitsWithSpans() {
        std::string out;
        for (size_t i = 0; i < context.hits().size(); ++i) {
            const Hit &hit = context.hits()[i];
            const HeaderSpan span = context.hitSpan(i);
            const size_t start = static_cast<size_t>(span.start), length = static_cast<size_t>(span.length);
            std::string h(hit.header);
            if (length > 0) h = h.substr(0, start) + "[" + h.substr(start, length) + "]" + h.substr(start + length);
            out += h + " | " + hit.definition + "\n";
        }
        return out;
    }

    SearchContext context;
    std::string dictionaryPath;
};

const char kApproxRules[] = "bsgr = gr\nsgr = gr\np = p\nk = k\nkh = kh\n' =\n";

TEST_F(SearchFixture, ApproxSearchAreasAndTrace) {
    ASSERT_EQ(loadApprox(kApproxRules), nullptr);
    useDictionary("bsgrub pa - to accomplish\n"
                  "dkar po sgrub pa - white practice\n"
                  "ka ba - pillar\n"
                  "zla ba - moon");  // no final line feed
    EXPECT_EQ(approxCounts("sgrub pa"), "A2 S1 E2 D0");

    context.reset();
    testing::internal::CaptureStdout();
    EXPECT_EQ(context.approxSearch("sgrub pa", kAreaAnywhere), 2);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "approxWylie |grub pa|\n");
    EXPECT_EQ(context.keyKind(), SearchKind::kApprox);
    EXPECT_EQ(hitsWithSpans(), "[bsgrub pa] | to accomplish\ndkar po [sgrub pa] | white practice\n");
    // The trace line can be switched off; the search is the same.
    context.adjustTuning([&](SearchTuning &t) { t.writeTraceLines = false; });
    context.reset();
    testing::internal::CaptureStdout();
    EXPECT_EQ(context.approxSearch("sgrub pa", kAreaAnywhere), 2);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_STREQ(context.key(), "grub pa");
    context.adjustTuning([&](SearchTuning &t) { t.writeTraceLines = true; });

    // The key is matched anywhere in the form, also inside a syllable; the last line
    // without a line feed is a line like the others.
    useDictionary("kang - x\nka - y\npa ka - z\nzla ba ka");
    EXPECT_EQ(approxCounts("ka"), "A4 S3 E4 D1");
    // A header token without a vowel carries the conversion into the next line, which
    // is then not examined by itself.
    useDictionary("k\nka - x\npa ka - y\n");
    EXPECT_EQ(approxCounts("ka"), "A1 S0 E1 D0");
}

TEST_F(SearchFixture, ApproxSearchFailures) {
    useDictionary("ka - x\n");
    EXPECT_EQ(context.approxSearch("ka", kAreaAnywhere), -999);
    EXPECT_STREQ(loadApprox("%wrong\n"), "bad area");
    EXPECT_EQ(context.approxSearch("ka", kAreaAnywhere), -999);
    ASSERT_EQ(loadApprox(kApproxRules), nullptr);
    testing::internal::CaptureStdout();
    EXPECT_EQ(context.approxSearch("ka", kAreaAnywhere), 1);
    for (const char *input : {"", " , ,", "- -", "zla", "'"}) {
        EXPECT_EQ(context.approxSearch(input, kAreaAnywhere), -1) << input;
        EXPECT_STREQ(context.key(), "ka") << input;  // the key stays
    }
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "approxWylie |ka|\n");
    // A failed load keeps the table that serves.
    EXPECT_STREQ(loadApprox("k=q\n%Left\n"), "bad area");
    EXPECT_STREQ(context.loadApproxTable((testing::TempDir() + "none/wylieapp.tbl").c_str()), "cannot open");
    context.reset();
    testing::internal::CaptureStdout();
    EXPECT_EQ(context.approxSearch("-ka", kAreaAnywhere), 1);  // a hyphen only separates
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "approxWylie |ka|\n");
}

// The input is read with capitals folded where they only start a word and with hyphens
// as spaces; the syllables that converted are reported as typed.
TEST_F(SearchFixture, ApproxInputCapitalsHyphensAndSearchedSyllables) {
    ASSERT_EQ(loadApprox("s = s\nsky = ky\nrgy = gy\nlh = lh\np = p\nk = k\nkh = kh\nl = l\n"
                         "= \n%right\n"),
              nullptr);
    useDictionary("sa skya - a monastery\n"
                  "lha sa - the city\n"
                  "rgyal po - king\n"
                  "ka kha pa - x\n"
                  "A li - the vowels\n"
                  "a li - y\n");
    struct Case {
        const char *input;
        int32_t count;
        const char *key, *searched;
    } cases[] = {
        {"Sa skya", 1, "sa kya", "Sa skya"},
        {"SA SKYA", 1, "sa kya", "SA SKYA"},
        {"Sa, Skya", 1, "sa kya", "Sa Skya"},
        {"Lha sa", 1, "lha sa", "Lha sa"},
        {"RGYAL po", 1, "gyal po", "RGYAL po"},
        {"Rgyal-po", 1, "gyal po", "Rgyal po"},
        {"rgyal--po", 1, "gyal po", "rgyal po"},
        {"A li", 1, "A li", "A li"},           // a capital alone is the long vowel
        {"ka zla kha", 1, "ka kha", "ka kha"},  // zl has no rule here: left out
        {"ka-zla-kha-pa", 1, "ka kha pa", "ka kha pa"},
        {"ka kha}zla", 1, "ka kha", "ka kha"},  // the conversion stops at '}'
    };
    for (const Case &c : cases) {
        context.reset();
        testing::internal::CaptureStdout();
        EXPECT_EQ(context.approxSearch(c.input, kAreaHeader), c.count) << c.input;
        testing::internal::GetCapturedStdout();
        EXPECT_STREQ(context.key(), c.key) << c.input;
        EXPECT_EQ(context.approxSearched(), c.searched) << c.input;
    }
    // Nothing searched: no syllable converts, or no table.
    EXPECT_EQ(context.approxSearch("zla", kAreaHeader), -1);
    EXPECT_EQ(context.approxSearched(), "");
}


const char kPhoneticRules[] =
    "# Test phonetics\n"
    "%left\nbkr=T\nsh=SH\nrgy=G Y\nbd=D\nl=L\n\n"
    "%right\na=A\nis=I\ne=E\negs=E K\nal=A L\n"
    "%input\nt=T\na=A\nsh=SH\ni=I\nd=D\ne=E\n";

TEST_F(SearchFixture, PhoneticSearchAreasSpansAndTrace) {
    ASSERT_EQ(loadPhonetic(kPhoneticRules), nullptr);
    useDictionary("bkra shis - auspicious\n"
                  "bkra shis bde legs - greeting\n"
                  "rgyal bkra shis - a name\n"
                  "rgyal po - king\n"
                  "bkra shis");
    // The last line has no dash: it passes every area, with an empty header.
    EXPECT_EQ(phoneticCounts("tashi"), "A4 S3 E4 D1");
    EXPECT_EQ(phoneticCounts("ta shi"), "A4 S3 E4 D1");

    context.reset();
    testing::internal::CaptureStdout();
    EXPECT_EQ(context.phoneticSearch("tashi", kAreaHeader), 4);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "-> TASHI\n");
    EXPECT_EQ(context.keyKind(), SearchKind::kPhonetic);
    EXPECT_EQ(hitsWithSpans(),
              "[bkra shis] | auspicious\n"
              "[bkra shis ]bde legs | greeting\n"  // up to where the next syllable starts
              "rgyal [bkra shis] | a name\n"
              " | bkra shis\n");
    // The trace line can be switched off; the search is the same.
    context.adjustTuning([&](SearchTuning &t) { t.writeTraceLines = false; });
    context.reset();
    testing::internal::CaptureStdout();
    EXPECT_EQ(context.phoneticSearch("tashi", kAreaHeader), 4);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(context.keyLength(), 4);
    context.adjustTuning([&](SearchTuning &t) { t.writeTraceLines = true; });
}

TEST_F(SearchFixture, PhoneticSearchFailures) {
    useDictionary("bkra shis - auspicious\n");
    EXPECT_EQ(context.phoneticSearch("tashi", kAreaAnywhere), -999);
    ASSERT_EQ(loadPhonetic(kPhoneticRules), nullptr);
    EXPECT_STREQ(loadPhonetic("%input\nt=T\n%Input\n"), "bad area");
    testing::internal::CaptureStdout();
    EXPECT_EQ(context.phoneticSearch("", kAreaAnywhere), -1);
    EXPECT_EQ(context.phoneticSearch("tax", kAreaAnywhere), -3);
    EXPECT_EQ(context.phoneticSearch("x", kAreaAnywhere), -1);
    EXPECT_EQ(context.key(), nullptr);  // nothing set a key yet
    EXPECT_EQ(context.phoneticSearch("   ", kAreaAnywhere), 0);  // a key of length 0 finds nothing
    EXPECT_EQ(context.keyLength(), 0);
    EXPECT_EQ(context.phoneticSearch("tashi", kAreaAnywhere), 1);  // the first table still serves
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "-> \n-> TASHI\n");
}

TEST_F(SearchFixture, SpansStartAtTheSyllableAfterAMatchInsideOne) {
    ASSERT_EQ(loadApprox("k=k\n\n"), nullptr);
    useDictionary("kang ka - x\n");
    EXPECT_EQ(quietApprox("ang", kAreaAnywhere), 1);
    // "ang" starts inside the form of kang: the highlight starts at ka and, ending before
    // ka's form begins, is empty.
    ASSERT_FALSE(context.hits().empty());
    EXPECT_EQ(context.hitSpan(0).start, 5);
    EXPECT_EQ(context.hitSpan(0).length, 0);
}

TEST_F(SearchFixture, HugeHeadersAndKeysAreConvertedWhole) {
    ASSERT_EQ(loadApprox(kApproxRules), nullptr);
    ASSERT_EQ(loadPhonetic(kPhoneticRules), nullptr);
    std::string header;
    for (int i = 0; i < 3000; ++i) header += "ka ";
    std::string shorter;  // 700 syllables
    for (int i = 0; i < 700; ++i) shorter += "ka ";
    useDictionary(header + "bsgrub pa - long\nbkra shis " + header + "- long too\n" + header + "\n" + shorter +
                  "- shorter\n");
    // With the headers converted and kept by the first search, from the kept forms, and
    // converted by every search without keeping them.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        context.adjustTuning([&](SearchTuning &t) { t.useConvertedHeaders = round < 2; });
        EXPECT_EQ(quietApprox("ka ka", kAreaStart), 4);
        // The syllable after 3000 others is seen.
        EXPECT_EQ(quietApprox("bsgrub", kAreaAnywhere), 1);
        // A key of 3000 syllables: whole, so the header of 700 does not hold it.
        EXPECT_EQ(quietApprox(header.c_str(), kAreaAnywhere), 3);
        EXPECT_EQ(context.keyLength(), 3 * 3000 - 1);
        EXPECT_EQ(quietApprox((header + "ka").c_str(), kAreaAnywhere), 0);
        std::string tashis;
        for (int i = 0; i < 1500; ++i) tashis += "tashi ";
        EXPECT_EQ(quietPhonetic(tashis.c_str(), kAreaAnywhere), 0);
        EXPECT_EQ(context.keyLength(), 4 * 1500);
        EXPECT_EQ(quietPhonetic("tashi", kAreaStart), 1);
        ASSERT_FALSE(context.hits().empty());
        EXPECT_EQ(context.hitSpan(0).start, 0);
        EXPECT_EQ(context.hitSpan(0).length, 10);  // "bkra shis " up to the next syllable
    }
    // The highlight of a match past the first 1000 bytes of the form.
    EXPECT_EQ(quietApprox("bsgrub", kAreaAnywhere), 1);
    ASSERT_FALSE(context.hits().empty());
    EXPECT_EQ(context.hitSpan(0).start, 9000);
    EXPECT_EQ(context.hitSpan(0).length, 7);
}

}  // namespace
