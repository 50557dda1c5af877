// The syllable scanner, the approximation table file and the approximate conversion.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/tables/approx_table.h"
#include "engine/tables/string_hash_table.h"
#include "tests/phonetics/table_test_support.h"

namespace {

int32_t hashOf(const std::string &s) { return StringHashTable::hashBytes(s.c_str(), static_cast<int32_t>(s.size())); }

TEST(SyllableScan, SplitsRunVowelAndFinalPartWithTheirHashes) {
    struct Case {
        std::string text;
        int32_t taken, left, right;
    } cases[] = {
        {"bsgrubs", 7, 4, 2},
        {"ka/kha", 2, 1, 0},      // a final part stops at a slash
        {"/kha", 4, 3, 0},        // ... which then starts the next consonant run
        {"ong", 3, 0, 2},         // empty consonant run
        {"k ka", 4, 3, 0},        // spaces belong to the run of a token without vowel
        {"bsgrangsXYabc", 10, 4, 5},  // the window of 10 cuts the final part
        {"bcdfghjklmab", 10, 10, 0},  // a run that fills the window
        {"bsgr", 4, 4, 0},        // a run that reaches the end of the text
        {"kA", 2, 1, 0},          // capital vowels count
    };
    for (const Case &c : cases) {
        ScanProbe probe;
        EXPECT_EQ(probe.scanText(c.text), c.taken) << c.text;
        EXPECT_EQ(probe.left(), c.left) << c.text;
        EXPECT_EQ(probe.right(), c.right) << c.text;
        EXPECT_EQ(probe.leftHashValue(), hashOf(c.text.substr(0, c.left))) << c.text;
        if (c.left < static_cast<int32_t>(c.text.size())) {
            EXPECT_EQ(probe.rightHashValue(), hashOf(c.text.substr(c.left + 1, c.right))) << c.text;
        }
    }
}

TEST(SyllableScan, FinalPartStopsAtSeparatorsControlsAndHighBytes) {
    const std::string stops = std::string(" \t\n\r\x01-!?|{}()[]<>/;:,") + "\x80\xE0\xFF";
    for (char s : stops) {
        ScanProbe probe;
        const std::string text = std::string("kan") + s + "g";
        probe.scanText(text);
        EXPECT_EQ(probe.right(), 1) << "stop byte " << static_cast<int>(static_cast<unsigned char>(s));
    }
    ScanProbe probe;
    probe.scanText("kan'gs.x");  // apostrophes and dots belong to the final part
    EXPECT_EQ(probe.right(), 6);
}

TEST(SyllableScan, ReadsNothingPastTheEndOfTheText) {
    // A buffer without a NUL: the scan must stop at its end (ASan guards the last byte).
    std::unique_ptr<char[]> bytes(new char[3]{'b', 's', 'k'});
    ScanProbe probe;
    EXPECT_EQ(probe.scanSyllable(bytes.get(), bytes.get() + 3), 3);
    EXPECT_FALSE(probe.hasVowel());
    std::unique_ptr<char[]> vowelLast(new char[2]{'k', 'a'});
    EXPECT_EQ(probe.scanSyllable(vowelLast.get(), vowelLast.get() + 2), 2);
    EXPECT_EQ(probe.vowel(), 'a');
}

TEST(ApproxTableFile, KeyValueSplitting) {
    // Each line is a whole table; the text shows what the rule does.
    struct Case {
        std::string line, text, form;
    } cases[] = {
        {"k=K\n", "ka", "Ka "},
        {"k = K\n", "ka", "Ka "},
        {"k K\n", "ka", "Ka "},
        {"k\t\tK\n", "ka", "Ka "},
        {"k = K # a comment\n", "ka", "Ka "},
        {"k = K\r\n", "ka", "Ka "},
        {"k=K#comment\n", "ka", "Ka "},
        {"k\n", "ka", "a "},               // a key alone maps to the empty string
        {" K\n", "a", "Ka "},              // a leading space: the empty key
        {"k = K", "ka", "Ka "},            // no final line end
    };
    for (const Case &c : cases) {
        ApproxTable table;
        loadTable(table, c.line);
        EXPECT_EQ(approxForm(table, c.text), c.form) << "line: " << c.line;
    }
}

TEST(ApproxTableFile, SectionsAndMarkers) {
    {
        ApproxTable table;  // no marker: everything is a left rule
        loadTable(table, "k=k\nng=n\n");
        EXPECT_EQ(approxForm(table, "kang"), "kang ");
        EXPECT_EQ(approxForm(table, "nga"), "na ");
    }
    {
        ApproxTable table;
        loadTable(table, "%leftovers\nk=k\n%rights and more\nng = n # nasal\n");
        EXPECT_EQ(approxForm(table, "kang"), "kan ");
        EXPECT_EQ(approxForm(table, "nga"), "");  // ng is a right rule only
    }
    for (const char *bad : {"%Left\n", "%words\n", "%input\n", "%\n"}) {
        ApproxTable table;
        const std::string path = writeTableFile(std::string("k=k\n") + bad + "g=g\n");
        EXPECT_STREQ(table.load(path.c_str()), "bad area") << bad;
    }
    ApproxTable table;
    EXPECT_STREQ(table.load((testing::TempDir() + "no-such-dir/wylieapp.tbl").c_str()), "cannot open");
}

TEST(ApproxTableFile, DuplicatesWarnAndTheLaterValueWins) {
    ApproxTable table;
    testing::internal::CaptureStderr();
    loadTable(table, "\n\nk=x\nk=K\n%right\nng=n\nng=N\n");
    const std::string warnings = testing::internal::GetCapturedStderr();
    EXPECT_EQ(warnings,
              "Warning: duplicate left-assoc ''\n"
              "Warning: duplicate left-assoc 'k'\n"
              "Warning: duplicate right-assoc 'ng'\n");
    EXPECT_EQ(approxForm(table, "kang ong"), "KaN oN ");
}

TEST(ApproxTableFile, LongKeysAreRefusedAndLongLinesReadWhole) {
    const std::string key100(100, 'z');
    const std::string key198(198, 'q');
    const std::string longValue(5000, 'V');
    ScanProbe table;
    testing::internal::CaptureStderr();
    // Every line is read whole: the long comment stays a comment (its tail is no rule),
    // the 204-character line is one refused key, the long value is kept whole.
    loadTable(table, key100 + "=M\nk=k\n" + key198 + "y = Y\n#" + std::string(197, 'c') + "bl=ka\n" +
                         "g = " + longValue + "\n");
    const std::string warnings = testing::internal::GetCapturedStderr();
    EXPECT_NE(warnings.find("refused '" + key100.substr(0, 99) + "...'"), std::string::npos) << warnings;
    EXPECT_NE(warnings.find("refused '" + key198.substr(0, 99) + "...'"), std::string::npos) << warnings;
    EXPECT_EQ(table.leftValue(key100), nullptr);
    EXPECT_EQ(table.leftValue(key100.substr(0, 99)), nullptr);
    EXPECT_EQ(table.leftValue("y"), nullptr);
    EXPECT_EQ(table.leftValue("bl"), nullptr);
    EXPECT_EQ(approxForm(table, "ya ka"), "ka ");
    ASSERT_NE(table.leftValue("g"), nullptr);
    EXPECT_EQ(std::string(table.leftValue("g")), longValue);
}

TEST(ApproxTableFile, LinesOfAnyLengthFromAFileOrFromMemory) {
    // The same text read from a file and from memory gives the same rules, for lines far
    // longer than any buffer (a last line without a line end included).
    const std::string text = "k = k\n#" + std::string(100000, '#') + "\n%right\nng = n\nd = " +
                             std::string(70000, 'D') + "\ngs = g";
    ScanProbe fromFile, fromMemory;
    loadTable(fromFile, text);
    EXPECT_EQ(fromMemory.loadText(text.data(), text.size()), nullptr);
    for (ScanProbe *t : {&fromFile, &fromMemory}) {
        EXPECT_EQ(approxForm(*t, "kang kags"), "kan kag ");
        ASSERT_NE(t->rightValue("d"), nullptr);
        EXPECT_EQ(std::string(t->rightValue("d")).size(), 70000u);
    }
}

TEST(ApproxTableFile, DuplicateWarningsAreSummedUpAfterALimit) {
    // A table with many duplicate keys writes the first few warnings and then one line
    // that says how many more there were, per load.
    std::string text = "%left\n";
    const int keys = 5000;
    for (int copy = 0; copy < 2; ++copy)
        for (int i = 0; i < keys; ++i) text += "k" + std::to_string(i) + " = k\n";
    ScanProbe table;
    testing::internal::CaptureStderr();
    loadTable(table, text);
    const std::string warnings = testing::internal::GetCapturedStderr();
    size_t lines = 0;
    for (char c : warnings) lines += c == '\n';
    EXPECT_EQ(lines, static_cast<size_t>(AssocTable::kDiagnosticLimit) + 1) << warnings.substr(0, 2000);
    EXPECT_NE(warnings.find("Warning: duplicate left-assoc 'k0'\n"), std::string::npos);
    EXPECT_NE(warnings.find("Warning: and " + std::to_string(keys - AssocTable::kDiagnosticLimit) +
                            " more duplicate keys\n"),
              std::string::npos)
        << warnings;
    // A second load starts counting anew.
    ScanProbe again;
    testing::internal::CaptureStderr();
    loadTable(again, "k = k\nk = K\n");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Warning: duplicate left-assoc 'k'\n");
}

TEST(ApproxTableFile, KeyOfNinetyNineCharactersIsAccepted) {
    const std::string key99(99, 'x');
    ScanProbe table;
    testing::internal::CaptureStderr();
    loadTable(table, key99 + "=L\n%right\n" + key99 + "=R\n");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_STREQ(table.leftValue(key99), "L");
    EXPECT_STREQ(table.rightValue(key99), "R");
    EXPECT_EQ(table.leftValue(key99.substr(1)), nullptr);
}

// A right key that begins with a vowel letter holds the vowel and the final part
// together; it is looked up before the final part alone and its value stands for both.
TEST(ApproxTableFile, VowelAndFinalPartRules) {
    ApproxTable table;
    loadTable(table, "k = k\ng = g\n =\n%right\nas = e\nad = e\nan = en\ns =\n'i = 'i\na'i = e\n"
                     "i = I\ngs = g\n");
    struct Case {
        std::string text, form;
    } cases[] = {
        {"kas", "ke "},       // vowel and final part: as
        {"kos", "ko "},       // no rule for os: the vowel as written, the rule for s
        {"kad", "ke "},
        {"kan", "ken "},
        {"kang", "kang "},    // no rule for ang, nor for ng: copied
        {"ka", "ka "},        // no rule for a alone
        {"kAs", "kA "},       // the capital is another vowel: As has no rule
        {"ka'i", "ke "},      // a'i before 'i
        {"ko'i", "ko'i "},
        {"ki", "kI "},        // i: the vowel i with an empty final part ...
        {"kai", "kaI "},      // ... and, without a rule for ai, the final part i of kai
        {"gas kags", "ge kag "},
        {"as", "e "},         // the empty left key with a vowel rule
        {"k", "k "},          // a fragment without vowel has no ending to look up
    };
    for (const Case &c : cases) EXPECT_EQ(approxForm(table, c.text), c.form) << c.text;
    // A form that does not fit leaves the syllable and the rest out, as for any rule.
    char small[3];
    const char *stop;
    const std::string text = "kan";
    EXPECT_EQ(convertApprox(table, text.c_str(), text.c_str() + text.size(), small, sizeof small, &stop), 0);
    EXPECT_STREQ(small, "");
}

class ApproxConversion : public testing::Test {
protected:
    void SetUp() override { loadTable(table, "k = k\nkh = kh\n\nbsgr = gr\nsgr = gr\np = p\n' =\n%right\nbs = b\n"); }
    ApproxTable table;
};

TEST_F(ApproxConversion, FormsOfTheRules) {
    struct Case {
        std::string text, form;
    } cases[] = {
        {"kang", "kang "},
        {"ong", "ong "},          // the empty left key
        {"bsgrubs", "grub "},
        {"sgrub pa", "grub pa "},
        {"ka, kha", "ka kha "},   // spaces and commas only separate
        {"ka,kha", "ka kha "},
        {"ka/kha", "ka "},        // "/kh" has no rule
        {"  ka", "ka "},
        {"ka-kha", "ka "},        // stops at '-' where a syllable would start
        {"ka}kha", "ka "},
        {"ka\nkha", "ka "},
        {"ka\r\nkha", "ka "},
        {"-ka", ""},
        {"zla ka", "ka "},        // a run without a rule leaves nothing
        {"gkang", ""},            // (in a header; the input reads it: InputSlips)
        {"kA", "kA "},            // the vowel keeps its case
        {"bsgr", "gr "},          // a fragment still being typed: its left value
        {"ka bsgr", "ka gr "},
        {"ka '", "ka "},          // a fragment whose run maps to nothing leaves nothing
        {"'", ""},
        {"bsgrangsXYabc", "grangsXY abc "},  // cut at 10: the rest starts a syllable
    };
    for (const Case &c : cases) EXPECT_EQ(approxForm(table, c.text), c.form) << c.text;
}

// Reading the user's input, a run without a rule that begins with a prefix letter is read
// without it when the rest has a rule (a prefix mixed up with another, or one too many);
// headers are read as the table says.
TEST_F(ApproxConversion, InputSlips) {
    struct Case {
        std::string text, input, header;
    } cases[] = {
        {"gkang", "kang ", ""},
        {"'kha", "kha ", ""},
        {"dsgrub", "grub ", ""},
        {"gpa ka", "pa ka ", "ka "},
        {"gzla ka", "ka ", "ka "},     // zl has no rule either
        {"ggka ka", "ka ", "ka "},     // only one letter is left out
        {"bsgrub", "grub ", "grub "},  // a run with a rule is read by it
        {"zka ka", "ka ", "ka "},      // z is no prefix
    };
    for (const Case &c : cases) {
        table.setReadingInput(true);
        EXPECT_EQ(approxForm(table, c.text), c.input) << c.text;
        table.setReadingInput(false);
        EXPECT_EQ(approxForm(table, c.text), c.header) << c.text;
    }
}

// Only the capitals that start a word (or an input typed in capitals) are folded: a
// capital inside a word, or alone, is a Wylie letter of its own. Hyphens, and dots after
// a vowel, separate syllables.
TEST(ApproxInput, CapitalsHyphensAndDots) {
    struct Case {
        const char *input, *read;
    } cases[] = {
        {"Sa skya", "sa skya"},     {"Lha sa", "lha sa"},       {"Rgyal po", "rgyal po"},
        {"SA SKYA", "sa skya"},     {"RGYAL po", "rgyal po"},   {"Tsha ba", "tsha ba"},
        {"Om", "om"},               {"oM", "oM"},               {"dA", "dA"},
        {"paN Di ta", "paN di ta"}, {"shrI", "shrI"},           {"kSha", "kSha"},
        {"A li", "A li"},           {"A LI", "a li"},           {"rin-po-che", "rin po che"},
        {"Rin-Po-Che", "rin po che"}, {"Sa,Skya", "sa,skya"},   {"", ""},
        {"-", " "},                 {"\xc3\x96sel", "\xc3\x96sel"},
        {"E wam", "e wam"},         {"mChod", "mchod"},         {"O rgyan", "o rgyan"},
        {"ka I", "ka I"},           {"rGyal", "rgyal"},
        // A dot after the vowel of a syllable parts syllables, as the tsheg it stands for;
        // the dot of g.yu stays.
        {"bla.ma", "bla ma"},       {"sangs.rgyas", "sangs rgyas"}, {"g.yu", "g.yu"},
        {"g.yu.drung", "g.yu drung"}, {".ka", ".ka"},           {"ka.", "ka "},
        {"Bla.Ma", "bla ma"},       {"phog.yon", "phog.yon"},   {"bsod.nams", "bsod nams"},
        {"dam.ye", "dam ye"},       {"gsa'.yas", "gsa' yas"},
        {"'Dul ba", "'dul ba"},     {"'Dzam Gling", "'dzam gling"}, {"'dA", "'dA"},
    };
    for (const Case &c : cases) EXPECT_EQ(readApproxInput(c.input), c.read) << c.input;
}

TEST_F(ApproxConversion, WithoutTheEmptyLeftKeyVowelSyllablesDrop) {
    ApproxTable bare;
    loadTable(bare, "k=k\n");
    EXPECT_EQ(approxForm(bare, "kang ong ka"), "kang ka ");
}

TEST_F(ApproxConversion, StopPositions) {
    size_t stop = 0;
    approxForm(table, "bsgrub pa - to accomplish", &stop);
    EXPECT_EQ(stop, 10u);  // at the '-'
    approxForm(table, "k - ka\nnext", &stop);
    EXPECT_EQ(stop, 6u);   // the vowel-less token took " - ka" into its run
    approxForm(table, "ka", &stop);
    EXPECT_EQ(stop, 2u);
}

TEST_F(ApproxConversion, LongTextsStopAtTheBufferWithWholeSyllables) {
    std::string text;
    for (int i = 0; i < 600; ++i) text += "kang ";
    std::vector<char> out(kConvertBufferSize);  // exactly the buffer: ASan sees any overrun
    const char *stop;
    const int32_t n = convertApprox(table, text.c_str(), text.c_str() + text.size(), out.data(),
                                    kConvertBufferSize, &stop);
    EXPECT_EQ(n, 995);  // 199 forms of 5 bytes; the 200th would need the NUL's byte
    EXPECT_EQ(out[n], '\0');
    EXPECT_EQ(out[n - 1], ' ');
    EXPECT_EQ(stop - text.c_str(), 199 * 5);
    // A small buffer: the same rule.
    char small[8];
    EXPECT_EQ(convertApprox(table, text.c_str(), text.c_str() + text.size(), small, sizeof small, &stop), 5);
    EXPECT_STREQ(small, "kang ");
}

}  // namespace
