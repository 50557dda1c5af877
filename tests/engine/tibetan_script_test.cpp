// Conversion between Extended Wylie and Tibetan script: the word table in both directions,
// the spelling rules case by case, the read-back guarantee on generated text, and errors.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/tibetan/tibetan_alphabet.h"
#include "engine/tibetan/tibetan_script.h"
#include "engine/text/unicode_text.h"

using tibetan::ScriptConversion;
using tibetan::tibetanToWylie;
using tibetan::wylieToTibetan;

namespace {

// UTF-8 of code points given in hex ("0F42 0F61 0F74").
std::string codes(const std::string &hex) {
    std::istringstream in(hex);
    std::string word;
    std::string out;
    while (in >> word) tibetan::appendUtf8(&out, static_cast<char32_t>(std::stoul(word, nullptr, 16)));
    return out;
}

// Code points of UTF-8 text in hex, for readable failures.
std::string hexOf(const std::string &text) {
    std::vector<char32_t> decoded;
    size_t bad = 0;
    tibetan::decodeUtf8(text, &decoded, &bad);
    std::string out;
    char buffer[16];
    for (char32_t c : decoded) {
        std::snprintf(buffer, sizeof buffer, "%s%04X", out.empty() ? "" : " ", static_cast<unsigned>(c));
        out += buffer;
    }
    return out;
}

std::string toTibetan(const std::string &wylie) {
    ScriptConversion r = wylieToTibetan(wylie);
    EXPECT_TRUE(r.ok) << wylie << ": " << r.message;
    return hexOf(r.text);
}

std::string toWylie(const std::string &tibetanText) {
    ScriptConversion r = tibetanToWylie(tibetanText);
    EXPECT_TRUE(r.ok) << hexOf(tibetanText) << ": " << r.message;
    return r.text;
}

struct WordRow {
    std::string wylie;
    std::string tibetan;
    int line;
};

std::vector<WordRow> readWordTable() {
    std::vector<WordRow> rows;
    std::ifstream in(PELLIX_TIBETAN_WORDS);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        if (line.empty() || line[0] == '#') continue;
        size_t tab = line.find('\t');
        if (tab == std::string::npos) {
            ADD_FAILURE() << "line " << number << " has no TAB";
            continue;
        }
        rows.push_back({line.substr(0, tab), line.substr(tab + 1), number});
    }
    return rows;
}

}  // namespace

// The table's Tibetan column comes from an independent converter (see the file's header).
TEST(TibetanWordTable, ConvertsInBothDirections) {
    std::vector<WordRow> rows = readWordTable();
    ASSERT_GT(rows.size(), 300u) << "cannot read " << PELLIX_TIBETAN_WORDS;
    for (const WordRow &row : rows) {
        ScriptConversion tib = wylieToTibetan(row.wylie);
        ASSERT_TRUE(tib.ok) << row.wylie << ": " << tib.message;
        EXPECT_EQ(hexOf(tib.text), hexOf(row.tibetan)) << "line " << row.line << ": " << row.wylie;
        ScriptConversion back = tibetanToWylie(row.tibetan);
        ASSERT_TRUE(back.ok) << row.wylie << ": " << back.message;
        EXPECT_EQ(back.text, row.wylie) << "line " << row.line;
    }
}

// Wylie -> code points, one spelling rule per case.
TEST(WylieToTibetan, SpellingRules) {
    const struct { const char *wylie; const char *expected; } cases[] = {
        // Prefix or stack: a stack when the letters stack, "." to keep the prefix.
        {"gyu", "0F42 0FB1 0F74"},
        {"g.yu", "0F42 0F61 0F74"},
        {"blugs", "0F56 0FB3 0F74 0F42 0F66"},
        {"b.lugs", "0F56 0F63 0F74 0F42 0F66"},
        // The stack is counted back from the vowel: b stands alone, lt and rl stack.
        {"blta", "0F56 0F63 0F9F"},
        {"brla", "0F56 0F62 0FB3"},
        {"bsgrubs", "0F56 0F66 0F92 0FB2 0F74 0F56 0F66"},
        {"brgyad", "0F56 0F62 0F92 0FB1 0F51"},
        // Two subscripts: r or y with the wa-zur.
        {"grwa", "0F42 0FB2 0FAD"},
        {"phywa", "0F55 0FB1 0FAD"},
        {"rtswa", "0F62 0FA9 0FAD"},
        // Suffixes never stack, not even an archaic second suffix d after l.
        {"sgrold", "0F66 0F92 0FB2 0F7C 0F63 0F51"},
        // A stack after the first vowel still forms when it carries a vowel.
        {"shAkya", "0F64 0F71 0F40 0FB1"},
        {"padma", "0F54 0F51 0F58"},
        {"pad+ma", "0F54 0F51 0FA8"},
        // "+" for Sanskrit stacks, with aspirates decomposed (0F43 = 0F42 0FB7).
        {"k+Sha", "0F40 0FB5"},
        {"g+ha", "0F42 0FB7"},
        {"t+t+wa", "0F4F 0F9F 0FAD"},
        // Vowels, long vowels and the letter a.
        {"kI", "0F40 0F71 0F72"},
        {"kU", "0F40 0F71 0F74"},
        {"k-I", "0F40 0F71 0F80"},
        {"kai", "0F40 0F7B"},
        {"kau", "0F40 0F7D"},
        {"a", "0F68"},
        {"i", "0F68 0F72"},
        {"aoM", "0F68 0F7C 0F7E"},
        {"ka.i", "0F40 0F68 0F72"},
        {"kaA", "0F40 0F68 0F71"},
        {"ki+u", "0F40 0F72 0F74"},
        // Vocalic r and l, alone and under a letter (bo-ewts doubles the r in kr-i).
        {"r-i", "0F62 0F80"},
        {"kr-i", "0F40 0FB2 0F80"},
        {"l-I", "0F63 0F71 0F80"},
        // Signs, in canonical order whatever order they were written in.
        {"hU~M", "0F67 0F71 0F74 0F83"},
        {"ki~M`", "0F40 0F72 0F82"},
        {"kaH", "0F40 0F7F"},
        {"kA?", "0F40 0F84 0F71"},
        {"fa", "0F55 0F39"},
        {"vi", "0F56 0F72 0F39"},
        {"k^i", "0F40 0F72 0F39"},
        // The syllable om, and om written out in a longer syllable.
        {"oM", "0F68 0F7C 0F7E"},
        {"hoM", "0F67 0F7C 0F7E"},
        // Punctuation and digits.
        {"ka kha/", "0F40 0F0B 0F41 0F0D"},
        {"ka//_kha", "0F40 0F0E 0020 0F41"},
        {"@#/ ka;|!:=", "0F04 0F05 0F0D 0F0B 0F40 0F0F 0F11 0F08 0F14 0F34"},
        {"(ka)<kha>*$%&", "0F3C 0F40 0F3D 0F3A 0F41 0F3B 0F0C 0F06 0F07 0F85"},
        {"1959", "0F21 0F29 0F25 0F29"},
        // Escapes and kept white space.
        {"\\u0F13ka\\U00000F14", "0F13 0F40 0F14"},
        {"ka\nkha", "0F40 000A 0F41"},
    };
    for (const auto &c : cases) EXPECT_EQ(toTibetan(c.wylie), c.expected) << c.wylie;
}

// Tibetan -> Wylie: finding the root, the a-chung, dots where needed, other encodings.
TEST(TibetanToWylie, SpellingRules) {
    const struct { const char *tibetan; const char *expected; } cases[] = {
        // Without vowel signs the root follows from the letter count and the rules.
        {"0F51 0F42", "dag"},
        {"0F51 0F42 0F60", "dga'"},
        {"0F56 0F51 0F42", "bdag"},
        {"0F42 0F53 0F66", "gnas"},
        {"0F42 0F44 0F66", "gangs"},
        {"0F51 0F42 0F66", "dags"},
        {"0F60 0F42 0F66", "'gas"},
        {"0F42 0F53 0F51", "gnad"},
        {"0F58 0F51 0F60", "mda'"},
        // Particles.
        {"0F54 0F60 0F72", "pa'i"},
        {"0F51 0F42 0F60 0F7C", "dga'o"},
        {"0F54 0F60 0F58", "pa'am"},
        {"0F53 0F60 0F44", "na'ang"},
        {"0F56 0F40 0F60 0F66", "bka's"},
        // A prefix that would read as a stack takes a dot.
        {"0F42 0F61 0F74", "g.yu"},
        {"0F42 0F61 0F42", "g.yag"},
        {"0F42 0FB1 0F74", "gyu"},
        // Non-standard stacks take "+", other vowels after a vowel a dot.
        {"0F54 0F51 0FA8 0F7A", "pad+me"},
        {"0F40 0FB5", "kSha"},
        {"0F4F 0FB1 0F71", "tyA"},
        {"0F40 0F68 0F72", "ka.i"},
        {"0F40 0F68 0F71", "kaA"},
        // Sanskrit written without "+" keeps its usual spelling.
        {"0F54 0F51 0F58", "padma"},
        {"0F56 0F67", "bah"},
        {"0F62 0F4F 0F53", "ratna"},
        {"0F58 0F4E 0F72", "maNi"},
        // A letter before a sha that ends the syllable opens its akshara: ksha, not kash.
        {"0F40 0F64", "ksha"},
        {"0F40 0F64 0F71 0F74", "kshU"},
        {"0F40 0F65", "k.Sha"},  // kSha is the one letter kSh
        // Precomposed and deprecated characters are read as their parts.
        {"0F43", "gha"},
        {"0F40 0F73", "kI"},
        {"0F40 0F76", "kr-i"},
        {"0F69 0F75", "kShU"},
        // Om in both encodings.
        {"0F00", "oM"},
        {"0F68 0F7C 0F7E", "oM"},
        // Punctuation: space between phrases, digits; trailing tshegs and shads go.
        {"0F40 0F0D 0020 0F41 0F0B", "ka/_kha"},
        {"0F56 0F40 0FB2 0F0B 0F64 0F72 0F66 0F0B 0F0D", "bkra shis"},
        {"0020 0F40 0F0B 0F0B 0F0D 0F0D", "ka"},
        {"0F21 0F29 0F25 0F29", "1959"},
        // Tibetan characters without an EWTS name are escaped.
        {"0F13 0F40", "\\u0F13ka"},
        {"0F40 0F86", "\\u0F40\\u0F86"},
        // So are signs with no letter to stand on.
        {"0F72 0F40", "\\u0F72ka"},
        {"0F40 0F0B 0FB2", "ka \\u0FB2"},
    };
    for (const auto &c : cases) EXPECT_EQ(toWylie(codes(c.tibetan)), c.expected) << c.tibetan;
}

// The standard's spelling of Sanskrit and its punctuation, both ways: the Tibetan of each
// Wylie, and towylie of that Tibetan, which is the Wylie again.
TEST(TibetanScript, SanskritLettersStacksDotsAndCommasBothWays) {
    const struct { const char *wylie; const char *tibetan; } cases[] = {
        // gh dh Dh bh dzh kSh are single letters: the first with h (or Sh) subjoined.
        {"bha", "0F56 0FB7"},
        {"gha", "0F42 0FB7"},
        {"dhi", "0F51 0FB7 0F72"},
        {"Dho", "0F4C 0FB7 0F7C"},
        {"dzhyo", "0F5B 0FB7 0FB1 0F7C"},
        {"kShi", "0F40 0FB5 0F72"},
        {"gandha", "0F42 0F53 0F51 0FB7"},
        {"garbha", "0F42 0F62 0F56 0FB7"},
        {"bhrU", "0F56 0FB7 0FB2 0F71 0F74"},
        // ya ra la wa stack under a letter that cannot be their prefix.
        {"ba dzra", "0F56 0F0B 0F5B 0FB2"},
        {"sUrya", "0F66 0F71 0F74 0F62 0FB1"},
        {"zre", "0F5F 0FB2 0F7A"},
        {"tya", "0F4F 0FB1"},
        {"indra", "0F68 0F72 0F53 0F51 0FB2"},
        // ... but not under a prefix ("." keeps letters apart where they would stack).
        {"g.ya", "0F42 0F61"},
        {"g.yu", "0F42 0F61 0F74"},
        {"b.lugs", "0F56 0F63 0F74 0F42 0F66"},
        // Dots that do not stand between letters, and commas, are kept as text.
        {"dge ba ... mngon", "0F51 0F42 0F7A 0F0B 0F56 0F0B 002E 002E 002E 0F0B 0F58 0F44 0F7C 0F53"},
        {"khungs...dpyad", "0F41 0F74 0F44 0F66 002E 002E 002E 0F51 0F54 0FB1 0F51"},
        {"bcas pa, bcas", "0F56 0F45 0F66 0F0B 0F54 002C 0F0B 0F56 0F45 0F66"},
        {"pa.", "0F54 002E"},
        {"ga...\\u0F6B", "0F42 002E 002E 002E 0F6B"},
        {".pa", "002E 0F54"},
        // oM is a-chen with o and anusvara.
        {"oM", "0F68 0F7C 0F7E"},
        {"oM A hU~M", "0F68 0F7C 0F7E 0F0B 0F68 0F71 0F0B 0F67 0F71 0F74 0F83"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(toTibetan(c.wylie), c.tibetan) << c.wylie;
        EXPECT_EQ(toWylie(codes(c.tibetan)), c.wylie) << c.tibetan;
    }
    // The single character om reads as oM too.
    EXPECT_EQ(toWylie(codes("0F00")), "oM");
}

// A dot between a letter and an escaped one keeps them apart like any other: it is no text.
TEST(WylieToTibetan, ADotBeforeAnEscapedLetterKeepsLettersApart) {
    EXPECT_EQ(toTibetan("na g.\\u0F53"), "0F53 0F0B 0F42 0F53");
    ScriptConversion back = tibetanToWylie(codes("0F42 002E 0F6B"));
    EXPECT_FALSE(back.ok);
}

// A single dot between two letters of Tibetan text has no Wylie: "." there keeps letters
// apart and is not text.
TEST(TibetanToWylie, RefusesADotBetweenLetters) {
    ScriptConversion r = tibetanToWylie(codes("0F40 002E 0F41"));
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.errorIndex, 1u);
    EXPECT_EQ(r.message, "cannot convert \".\" (U+002E) at position 1");
}

// Text that towylie does not write back exactly: the reading is the same, the spelling
// the standard one.
TEST(TibetanToWylie, NormalisesSpelling) {
    const struct { const char *wylie; const char *back; } cases[] = {
        {"rgyal po/", "rgyal po"},     // trailing shad
        {"aoM", "oM"},                 // a-chen with o and M
        {"b+h+ha", "bh+ha"},
        // Sanskrit stacks written with "+" have the standard spelling without it.
        {"b+ha", "bha"},
        {"dz+ra", "dzra"},
        {"k+Sha", "kSha"},
        {"g+ha", "gha"},
        {"badz+ra", "badzra"},
        // A vowel written after a prefix that cannot be one.
        {"dakhyil", "dkhyil"},
        {"mnga", "mang"},              // mnga is spelled mnga'
    };
    for (const auto &c : cases) {
        ScriptConversion tib = wylieToTibetan(c.wylie);
        ASSERT_TRUE(tib.ok) << c.wylie;
        EXPECT_EQ(toWylie(tib.text), c.back) << c.wylie;
    }
}

/*
 * Every Tibetan text made of letters, subjoined letters, vowel signs and signs, however
 * unusual, is written in Wylie that reads back to the same text: syllables of up to five
 * random stacks, each of one to three letters with up to two signs.
 */
TEST(TibetanToWylie, EveryGeneratedSyllableReadsBack) {
    std::mt19937 random(20240613);
    const char32_t signs[] = {0x0F71, 0x0F72, 0x0F74, 0x0F7A, 0x0F7B, 0x0F7C, 0x0F7D, 0x0F80,
                              0x0F7E, 0x0F7F, 0x0F82, 0x0F83, 0x0F84, 0x0F37, 0x0F39};
    const char32_t punctuation[] = {0x0F0B, 0x0F0D, 0x0F0E, 0x0020, 0x0F14, 0x0F22};
    auto pick = [&](size_t n) { return static_cast<size_t>(random() % n); };
    int failures = 0;
    for (int round = 0; round < 20000 && failures < 10; ++round) {
        std::vector<tibetan::SourcedCode> text;
        size_t syllables = 1 + pick(3);
        for (size_t s = 0; s < syllables; ++s) {
            if (s > 0) text.push_back({punctuation[pick(6)], 0});
            size_t stacks = 1 + pick(5);
            for (size_t k = 0; k < stacks; ++k) {
                // Mostly the common letters, so that real spelling rules come into play.
                size_t range = pick(4) == 0 ? tibetan::LetterCount : tibetan::ACHEN;
                tibetan::Letter base = static_cast<tibetan::Letter>(pick(range));
                if (base == tibetan::FIXED_Y || base == tibetan::FIXED_W) base = tibetan::Y;
                text.push_back({tibetan::kLetters[base].base, 0});
                size_t below = pick(4) == 0 ? pick(3) : 0;
                for (size_t b = 0; b < below; ++b) {
                    tibetan::Letter sub = static_cast<tibetan::Letter>(pick(tibetan::LetterCount));
                    text.push_back({tibetan::kLetters[sub].subjoined, 0});
                }
                size_t marks = pick(3) == 0 ? 1 + pick(2) : 0;
                for (size_t m = 0; m < marks; ++m) text.push_back({signs[pick(15)], 0});
            }
        }
        tibetan::decomposeTibetan(&text);
        tibetan::canonicalOrder(&text, [](const tibetan::SourcedCode &c) { return c.code; });
        std::string input;
        for (const auto &c : text) tibetan::appendUtf8(&input, c.code);
        // A trailing tsheg or shad is dropped by design; keep the text from ending in one.
        ScriptConversion wylie = tibetanToWylie(input + codes("0F40"));
        ASSERT_TRUE(wylie.ok) << hexOf(input) << ": " << wylie.message;
        ScriptConversion back = wylieToTibetan(wylie.text);
        ASSERT_TRUE(back.ok) << wylie.text << ": " << back.message;
        if (back.text != input + codes("0F40")) {
            ++failures;
            ADD_FAILURE() << hexOf(input) << " -> " << wylie.text << " -> " << hexOf(back.text);
        }
    }
}

TEST(WylieToTibetan, ReportsWhatItCannotConvert) {
    const struct { const char *wylie; size_t index; const char *message; } cases[] = {
        {"kaq", 2, "cannot convert \"q\" at position 2"},
        {"bE", 1, "cannot convert \"E\" at position 1"},
        {"+ka", 0, "misplaced \"+\" at position 0"},
        {"ka+", 2, "misplaced \"+\" at position 2"},
        {"k++a", 1, "misplaced \"+\" at position 1"},
        {"k+ M", 1, "misplaced \"+\" at position 1"},
        {"ka\\u0F1", 2, "cannot convert \"\\\" at position 2"},
        {"ka\\u0000", 2, "cannot convert \"\\\" at position 2"},
        {"ka\\uD800", 2, "cannot convert \"\\\" at position 2"},
        {"ka\\u5F13", 2, "cannot convert \"\\\" at position 2"},  // not Tibetan
        // Positions count characters, not bytes.
        {"ka \xE0\xBD\x80", 3, "cannot convert \"\xE0\xBD\x80\" at position 3"},
    };
    for (const auto &c : cases) {
        ScriptConversion r = wylieToTibetan(c.wylie);
        EXPECT_FALSE(r.ok) << c.wylie;
        EXPECT_EQ(r.errorIndex, c.index) << c.wylie;
        EXPECT_EQ(r.message, c.message) << c.wylie;
        EXPECT_TRUE(r.text.empty()) << c.wylie;
    }
}

TEST(TibetanToWylie, ReportsWhatItCannotConvert) {
    const struct { std::string tibetan; size_t index; const char *message; } cases[] = {
        {codes("0F56 0F40 0FB2 0F0B 0061"), 4, "cannot convert \"a\" (U+0061) at position 4"},
        {codes("0F40 0F0B 0031"), 2, "cannot convert \"1\" (U+0031) at position 2"},
        {codes("0F40 0F0B 4E2D"), 2, "cannot convert \"\xE4\xB8\xAD\" (U+4E2D) at position 2"},
        {std::string("\xE0\xBD\x80\xE0\xBD"), 1, "invalid UTF-8 at position 1"},
    };
    for (const auto &c : cases) {
        ScriptConversion r = tibetanToWylie(c.tibetan);
        EXPECT_FALSE(r.ok) << hexOf(c.tibetan);
        EXPECT_EQ(r.errorIndex, c.index) << hexOf(c.tibetan);
        EXPECT_EQ(r.message, c.message) << hexOf(c.tibetan);
    }
}

TEST(TibetanScript, EmptyTextConvertsToEmptyText) {
    EXPECT_TRUE(wylieToTibetan("").ok);
    EXPECT_EQ(wylieToTibetan("").text, "");
    EXPECT_EQ(toWylie(""), "");
    EXPECT_EQ(toWylie(codes("0F0B 0F0D")), "");
}
