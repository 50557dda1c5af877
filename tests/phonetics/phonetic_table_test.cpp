// The phonetic alphabet, the phonetic table file and the codes of header syllables.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/tables/phonetic_table.h"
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
                  "\n"
                  "%right\n"
                  "a=A\n"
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
        {"ba", "W A"},
        {"bo", "W O"},
        {"ba'", "W A"},
        {"bang", "B A NG"},
        {"bu", "B U"},
        {"gong", "G O NG"},      // through the ?ng rule
        {"ang", "A NG"},
        {"xa", "A"},             // a "?" on neither d nor b writes no initial
        {"bya", "W Y A"},        // codes after the "?" follow the initial
        {"byu", "B Y U"},
        {"gi", ""},              // no rule for i: the syllable leaves nothing
        {"ka", ""},              // no rule for k
        {"ga g", "G A G"},       // a trailing fragment: its initial only
        {"ga db", "G A"},
    };
    for (const Case &c : cases) EXPECT_EQ(phoneticCodes(table, c.text), c.codes) << c.text;
}

TEST_F(PhoneticRules, NasalBeforeAnApostrophe) {
    struct Case {
        std::string text, codes;
    } cases[] = {
        {"dge 'dun", "G E N D U N"},
        {"dge   'dun", "G E N D U N"},
        {"dge", "G E"},
        {"dge dun", "G E D U N"},
        {"dga' 'dun", "G A N D U N"},   // a final part of one apostrophe
        {"dgang 'dun", "G A NG D U N"}, // a longer final part never
        {"dge, 'dun", "G E D U N"},     // only spaces are skipped
    };
    for (const Case &c : cases) EXPECT_EQ(phoneticCodes(table, c.text), c.codes) << c.text;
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
