// The phonetic alphabet, the phonetic table file and the codes of header syllables.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/tables/phonetic_table.h"
#include "engine/tables/optional_codes.h"
#include "tests/phonetics/table_test_support.h"

namespace {

std::string parsed(const char *text) {
    char *codes = parseSymbols(text);
    std::string names = codeNames(codes);
    delete[] codes;
    return names;
}

TEST(PhoneticAlphabet, SymbolAndVowelCodes) {
    const std::pair<const char *, int> symbols[] = {
        {"?", 1}, {"K", 2}, {"CHH", 7}, {"NY", 9}, {"TSH", 19}, {"W", 21}, {"R", 25},
        {"r", 28}, {"A", 29}, {"U", 33}, {"u", 34}, {"EU", 35}, {"EY", 36}};
    for (const auto &s : symbols) EXPECT_EQ(symbolCode(s.first), s.second) << s.first;

    testing::internal::CaptureStderr();
    EXPECT_EQ(symbolCode("k"), 0);
    EXPECT_EQ(symbolCode(""), 0);  // the name of code 0: no warning
    EXPECT_EQ(symbolCode("Kh"), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "???Pho 'k'\n???Pho 'Kh'\n");

    const std::string vowels = "aAeEiIoOuU";
    const int codes[] = {29, 29, 30, 30, 31, 31, 32, 32, 33, 33};
    for (size_t i = 0; i < vowels.size(); ++i) EXPECT_EQ(vowelCode(vowels[i]), codes[i]) << vowels[i];
    for (char c : std::string("k'?- \xE0")) EXPECT_EQ(vowelCode(c), 1) << c;
}

TEST(PhoneticAlphabet, ParseSymbols) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(parsed("K KH G\n"), "K KH G");
    EXPECT_EQ(parsed(" \t? NG # nasal\r\n"), "? NG");
    EXPECT_EQ(parsed(""), "");
    EXPECT_EQ(parsed("  # only a comment"), "");
    EXPECT_EQ(parsed("K XY A"), "K");  // an unknown name ends the code string
    EXPECT_EQ(parsed("K#x A"), "");    // '#' ends the list only where a name would start
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "???Pho 'XY'\n???Pho 'K#x'\n");
}

TEST(PhoneticAlphabet, DecodeSymbolsStopsAtItsBuffer) {
    const char codes[] = {10, 29, 22, 31, 0};  // T A SH I
    char out[16];
    EXPECT_EQ(decodeSymbols(codes, out, sizeof out), 5);
    EXPECT_STREQ(out, "TASHI");
    std::vector<char> small(5);
    EXPECT_EQ(decodeSymbols(codes, small.data(), 5), 4);  // "I" would need the NUL's byte
    EXPECT_STREQ(small.data(), "TASH");
    EXPECT_EQ(decodeSymbols("", out, sizeof out), 0);
    EXPECT_STREQ(out, "");
}

TEST(PhoneticTableFile, SectionsDiagnosticsAndFailures) {
    PhoneticTable table;
    testing::internal::CaptureStderr();
    loadTable(table,
              "# Test phonetics\n"
              "ka=K\n"                 // before the first marker: diagnostic only
              "%words of the table\n"
              "tashi = T A SH I\n"
              "%left\n"
              "k=K XY A\n"           // cut at the unknown name
              "k=K\n"                // duplicate
              "\n"                     // the empty consonant run
              "%right\n"
              "a=A\n"
              "%inputs\n"              // "%input" by its first six characters
              "ka=K A\n"
              "ka=KH A\n");            // replaces silently
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "what? ka -> K\n\n"  // the rest of the line keeps its line end
              "word tashi  -> T A SH I\n\n"
              "???Pho 'XY'\n"
              "Warning: duplicate left-assoc 'k'\n");
    EXPECT_EQ(phoneticCodes(table, "ka a"), "K A A");
    EXPECT_EQ(codeNames(table.inputMapping().lookup("ka", -1)), "KH A");
    EXPECT_EQ(table.inputMapping().lookup("tashi", -1), nullptr);

    for (const char *bad : {"%Input\n", "%Left\n", "%lef\n", "%wordy\n"}) {
        PhoneticTable failing;
        const std::string path = writeTableFile(std::string("%left\nk=K\n") + bad);
        EXPECT_STREQ(failing.load(path.c_str()), "bad area") << bad;
    }
    PhoneticTable missing;
    EXPECT_STREQ(missing.load((testing::TempDir() + "no-such-dir/peloose.pho").c_str()), "cannot open");
}

TEST(PhoneticTableFile, SpacesBelongToKeys) {
    PhoneticTable table;
    loadTable(table, "%input\nt =T\na = A\n");  // the key "t " and the key "a "
    EXPECT_NE(table.inputMapping().lookup("t ", -1), nullptr);
    EXPECT_EQ(table.inputMapping().lookup("t", -1), nullptr);
    EXPECT_NE(table.inputMapping().lookup("a ", -1), nullptr);
}

TEST(PhoneticTableFile, LongKeysAreRefused) {
    PhoneticTable table;
    testing::internal::CaptureStderr();
    loadTable(table, "%input\n" + std::string(100, 'k') + "=K\nk=K\n");
    EXPECT_NE(testing::internal::GetCapturedStderr().find("refused"), std::string::npos);
    EXPECT_NE(table.inputMapping().lookup("k", -1), nullptr);
}

class PhoneticRules : public testing::Test {
protected:
    void SetUp() override {
        loadTable(table,
                  "# Rules for the tests\n"
                  "%left\n"
                  "db=?\n"
                  "b=?\n"
                  "by=? Y\n"
                  "x=?\n"
                  "g=G\n"
                  "dg=G\n"
                  "'d=D\n"
                  "d=D\n"
                  "'b=B\n"
                  "md=D\n"
                  "ld=D\n"
                  "rd=D\n"
                  "'=\n"
                  "\n"
                  "%right\n"
                  "a=A\n"
                  "ar=A R\n"
                  "as=E\n"
                  "ad=A D\n"
                  "a'=A\n"
                  "e=E\n"
                  "o=O\n"
                  "u=U\n"
                  "un=U N\n"
                  "ang=A NG\n"
                  "?ng=? NG\n");
    }
    PhoneticTable table;
};

TEST_F(PhoneticRules, CodesOfSyllables) {
    struct Case {
        std::string text, codes;
    } cases[] = {
        {"dbang", "W A NG"},
        {"dbu", "U"},
        {"ba", "B A"},           // a first syllable keeps its b (ba glang)
        {"ga ba", "G A W A"},    // after another syllable, ba and bo are wa and wo
        {"ga bo", "G A W O"},
        {"ga ba'", "G A W A"},
        {"ga bar", "G A W A R"}, // also with a final r or s ('gyur bas, dus bor)
        {"ga bas", "G A W E"},
        {"ga bang", "G A B A NG"},
        {"ga bu", "G A B U"},
        {"bang", "B A NG"},
        {"bu", "B U"},
        {"gong", "G O NG"},      // through the ?ng rule
        {"ang", "A NG"},
        {"xa", "A"},             // a "?" on neither d nor b writes no initial
        {"bya", "B Y A"},        // codes after the "?" follow the initial
        {"ga bya", "G A W Y A"},
        {"byu", "B Y U"},
        {"gi", ""},              // no rule for i: the syllable leaves nothing
        {"ka", ""},              // no rule for k
        {"ga g", "G A G"},       // a trailing fragment: its initial only
        {"ga db", "G A"},
    };
    for (const Case &c : cases) EXPECT_EQ(phoneticCodes(table, c.text), c.codes) << c.text;
}

// The sounds carried across a syllable boundary are optional codes: the searches find the
// header with or without them (optional_codes.h).
TEST_F(PhoneticRules, OptionalSoundsAcrossSyllables) {
    struct Case {
        std::string text, codes;
    } cases[] = {
        // The linking nasal after an open syllable, before an a-chung prefix...
        {"dge 'dun", "G E (N) D U N"},
        {"dge   'dun", "G E (N) D U N"},
        {"dga' 'dun", "G A (N) D U N"},   // a final part of one apostrophe
        {"dge 'a", "G E (N) A"},          // also where the a-chung is the root (ja 'od: janö)
        {"dge 'bu", "G E (M) B U"},       // the table's final m before 'b
        {"dge 'bru", "G E (N)"},          // ... but n where a subscript changes the b (no rule for 'br here)
        // ... before an m prefix and before ld, lj
        {"dge mdun", "G E (M) D U N"},
        {"dge ldun", "G E (N) D U N"},
        {"dge ma", "G E"},                // m before a vowel is no prefix (no rule for m here)
        {"dge", "G E"},
        {"dge dun", "G E D U N"},
        {"dgang 'dun", "G A NG D U N"},   // a closed syllable never
        {"dge, 'dun", "G E D U N"},       // only spaces are skipped
        // A superscript r heard on the syllable before (rdo rje: dor je)
        {"dge rdun", "G E (R) D U N"},
        {"dgang rdun", "G A NG D U N"},
        // A consonant written twice across the boundary: the first becomes optional
        {"dgad dun", "G A (D) D U N"},
        {"dgad 'dun", "G A (D) D U N"},   // a closed syllable takes no nasal; the codes
                                          // decide what is written twice
    };
    for (const Case &c : cases) EXPECT_EQ(phoneticCodes(table, c.text), c.codes) << c.text;
}

TEST(PhoneticRulesOptional, TableValuesMarkOptionalSounds) {
    // "(K)" in a value is K, optional; the header then has a variant without it.
    PhoneticTable table;
    testing::internal::CaptureStderr();
    loadTable(table, "%left\nng=NG\n'd=D\nw=W\n\n%right\n?g=? (K)\n?=?\n?ng=? NG\n?r=? R\n?n=? N\n?m=? M\n"
                     "%input\nx=(K) A\n");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(phoneticCodes(table, "ngag wang"), "NG A (K) W A NG");
    char names[64];
    const char marked[] = {kCodeA, static_cast<char>(2 | kOptionalMark), 0};
    decodeSymbols(marked, names, sizeof names);
    EXPECT_STREQ(names, "A(K)");
    // A header's variants: every combination of its optional codes, all kept first.
    std::vector<char> out(kConvertBufferSize);
    const char *stop;
    const std::string text = "ngag wang";
    const int32_t n = table.convertHeader(text.c_str(), text.c_str() + text.size(), out.data(), kConvertBufferSize, &stop);
    EXPECT_EQ(codeNames(std::string(out.data(), static_cast<size_t>(n))), "NG A K W A NG | NG A W A NG");
    // Two optional codes, four variants; the nasal takes the table's final n.
    const std::string two = "ngag wa 'da";
    const int32_t m = table.convertHeader(two.c_str(), two.c_str() + two.size(), out.data(), kConvertBufferSize, &stop);
    EXPECT_EQ(codeNames(std::string(out.data(), static_cast<size_t>(m))),
              "NG A K W A N D A | NG A W A N D A | NG A K W A D A | NG A W A D A");
    // Variants that do not fit say so with a stop inside the text.
    const int32_t cut = table.convertHeader(two.c_str(), two.c_str() + two.size(), out.data(), 20, &stop);
    EXPECT_EQ(cut, 0);
    EXPECT_TRUE(conversionWasCut(stop, two.c_str() + two.size()));
}

TEST(OptionalCodes, VariantsAndOffsets) {
    struct Case {
        int32_t k;
        std::vector<uint32_t> masks;
    } cases[] = {
        {0, {0}},
        {1, {1, 0}},
        {2, {3, 2, 1, 0}},
        {3, {7, 6, 5, 3, 0}},  // beyond two: all, each one out, none
        {4, {15, 14, 13, 11, 7, 0}},
    };
    for (const Case &c : cases) {
        const std::basic_string<uint32_t> masks = variantMasks(c.k);
        EXPECT_EQ(std::vector<uint32_t>(masks.begin(), masks.end()), c.masks) << c.k;
    }
    // G E (N) D U N: offsets of the variant without N map past the optional code.
    const char marked[] = {4, 30, static_cast<char>(13 | kOptionalMark), 12, 33, 13};
    EXPECT_EQ(variantOffsetToMarked(marked, 6, 0, 2), 3);  // D
    EXPECT_EQ(variantOffsetToMarked(marked, 6, 1, 2), 2);  // N
    EXPECT_EQ(variantOffsetToMarked(marked, 6, 0, 5), 6);  // the end
    EXPECT_EQ(withoutOptionalCodes(marked, 6), std::string({4, 30, 12, 33, 13}));
}

TEST(PhoneticRulesOrder, VowelEntryBeforeAnyVowelEntry) {
    PhoneticTable table;
    loadTable(table, "%left\n\n%right\nang=A NG\n?ng=O NG\n");
    EXPECT_EQ(phoneticCodes(table, "ang"), "A NG");
    EXPECT_EQ(phoneticCodes(table, "eng"), "O NG");
}

TEST_F(PhoneticRules, LongHeadersStopAtTheBuffer) {
    std::string text;
    for (int i = 0; i < 400; ++i) text += "dbang ";
    std::vector<char> out(kConvertBufferSize);
    const char *stop;
    const int32_t n = convertPhonetic(table, text.c_str(), text.c_str() + text.size(), out.data(),
                                      kConvertBufferSize, &stop);
    EXPECT_EQ(n, 999);  // 333 syllables of three codes
    EXPECT_EQ(out[n], '\0');
    EXPECT_EQ(stop - text.c_str(), 333 * 6);
}

}  // namespace

namespace {

TEST(PhoneticRulesWindow, AWiderWindowFindsLongFinalParts) {
    // Only the default window is used by the searches; a wider one must still look up
    // long final parts (through the "?" rule too) without overrunning anything.
    PhoneticTable table;
    const std::string final(40, 'n');
    loadTable(table, "%left\ng=G\n%right\n?" + final + "=? NG\n");
    const std::string text = "go" + final;
    ASSERT_EQ(table.scanSyllable(text.c_str(), text.c_str() + text.size(), 60), 42);
    char out[8];
    ASSERT_EQ(table.emitSyllable(out, sizeof out), 3);
    EXPECT_EQ(codeNames(std::string(out, 3)), "G O NG");
}

}  // namespace

namespace {

// The %normal section: typed text rewritten before the input map reads it.
TEST(PhoneticNormalSection, ParsesRulesAndRewritesTypedText) {
    PhoneticTable table;
    testing::internal::CaptureStderr();
    loadTable(table, "%normal\na'i=e\nai=e\nee=e   # a comment\nshy=sh\n\xC3\xA9=e\nx=\n=q\n"
                     "%input\nl=L\na=A\nm=M\ne=E\nsh=SH\ni=I\nn=N\n");
    const std::string warnings = testing::internal::GetCapturedStderr();
    EXPECT_EQ(warnings, "Warning: %normal line without a key: q\n");
    struct Case {
        std::string typed, normal;
    } cases[] = {
        {"lamai", "lame"},      {"lama'i", "lame"},     {"LAMAI", "LAMe"},  // keys without case
        {"dorjee", "dorje"},    {"shyine", "shine"},    {"lam\xC3\xA9", "lame"},
        {"xlxax", "la"},        // an empty value deletes
        {"aai", "ae"},          // the longest key at each place, from the left
        {"eee", "ee"},          // what was written is not read again
        {"", ""},               {"tashi", "tashi"},
    };
    for (const Case &c : cases) EXPECT_EQ(table.normaliseInput(c.typed), c.normal) << c.typed;
    // Positions map back to the typed text.
    std::vector<size_t> from;
    EXPECT_EQ(table.normaliseInput("ma'ix", &from), "me");
    EXPECT_EQ(from, (std::vector<size_t>{0, 1, 5}));
}

TEST(PhoneticNormalSection, ATableWithoutItLeavesTheInputAndOldMarkersStillWork) {
    PhoneticTable table;
    loadTable(table, "%left\nk=K\n%right\na=A\n%input\nka=K A\n");
    EXPECT_EQ(table.normaliseInput("ka'i ee"), "ka'i ee");
    PhoneticTable bad;
    const std::string path = writeTableFile("%Normal\na=e\n");
    EXPECT_STREQ(bad.load(path.c_str()), "bad area");
    std::remove(path.c_str());
}

}  // namespace
