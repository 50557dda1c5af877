// Pasted Tibetan script against headers written with a "+" that the standard Wylie spelling
// leaves out: the plain search at the start of entries and in headers compares those
// headers through their standard spelling too, and nothing else changes.
#include <string>

#include <gtest/gtest.h>

#include "engine/search/search_area.h"
#include "engine/search/search_context.h"
#include "engine/tibetan/canonical_wylie.h"
#include "engine/tibetan/searched_text.h"
#include "tests/engine/engine_test_support.h"

namespace {

TEST(CanonicalWylie, TheStandardSpellingOfATextKeepsItsBlanks) {
    const struct { const char *wylie; const char *canonical; } cases[] = {
        {"b+ha", "bha"},
        {"ba dz+ra", "ba dzra"},
        {"k+Sha", "kSha"},
        {"ku ru ku l+le", "ku ru ku lle"},
        {"ga t+yA'i bya", "ga tyA'i bya"},
        {"g+ya", "gya"},
        {"dakhyil", "dkhyil"},
        {"pad+ma", "pad+ma"},   // a stack that needs its "+"
        {"bla ma", "bla ma"},
        {" b+ha ", " bha "},    // a plain search's blanks are part of its key
    };
    for (const auto &c : cases) {
        std::string canonical;
        ASSERT_TRUE(tibetan::canonicalWylie(c.wylie, &canonical)) << c.wylie;
        EXPECT_EQ(canonical, c.canonical) << c.wylie;
    }
    // Not Wylie: a character outside printable ASCII, an escape, no letter, a letter
    // that EWTS does not know.
    for (const char *text : {"", "   ", "caf\xc3\xa9", "\\u0F40", "123", "a\nb", "q"}) {
        std::string canonical = "unchanged";
        EXPECT_FALSE(tibetan::canonicalWylie(text, &canonical)) << text;
        EXPECT_EQ(canonical, "unchanged") << text;
    }
}

// One dictionary with each header spelling, searched for each pasted form, in headers and
// at the start of entries.
TEST(CanonicalMatch, PastedTibetanFindsTheHeaderWrittenWithPlus) {
    const struct { const char *header; const char *pasted; } cases[] = {
        {"ga t+yA'i bya", u8"ག་ཏྱཱའི་བྱ"},
        {"ku ru ku l+le", u8"ཀུ་རུ་ཀུ་ལླེ"},
        {"shakyA shrI b+ha dra", u8"ཤཀྱཱ་ཤྲཱི་བྷ་དྲ"},
        {"b+ha ga ba", u8"བྷ་ག་བ"},
        {"ba dz+ra", u8"བ་ཛྲ"},
        {"k+Sha ya", u8"ཀྵ་ཡ"},
        {"g+yang", u8"གྱང"},
        // Written the standard way, found as before.
        {"bha dra", u8"བྷ་དྲ"},
        {"in+d+ra", u8"ཨིནྡྲ"},
        {"pad+ma", u8"པདྨ"},
    };
    std::string dictionary;
    for (const auto &c : cases) dictionary += std::string(c.header) + " - " + c.header + " defined\n";
    LoadedContext loaded(dictionary);
    for (const auto &c : cases) {
        const tibetan::SearchedText key = tibetan::searchedText(c.pasted);
        ASSERT_TRUE(key.ok) << c.header;
        const std::string entry = std::string(c.header) + "|" + c.header + " defined\n";
        for (int area : {kAreaHeader, kAreaStart}) {
            EXPECT_GE(loaded.context.searchText(key.wylie.c_str(), area), 1) << c.header << " area " << area;
            // The header as written, as the dictionary holds it.
            EXPECT_NE(loaded.hits().find(entry), std::string::npos)
                << c.header << " by " << key.wylie << " area " << area << ":\n" << loaded.hits();
        }
    }
}

// Hits in file order with the lines found as written, filters and the limit applied to
// them alike, and the best order ranking them by their standard spelling.
TEST(CanonicalMatch, LinesFoundByTheStandardSpellingTakeTheirPlace) {
    LoadedContext loaded(
        "bha - one\n"
        "b+ha - two\n"
        "nothing - bha\n"
        "  b+ha dra - three\n"
        "dz+ra - four\n"
        "b+ha ra - five\n");
    EXPECT_EQ(loaded.context.searchText("bha", kAreaHeader), 4);
    EXPECT_EQ(loaded.hits(), "bha|one\nb+ha|two\nb+ha dra|three\nb+ha ra|five\n");
    // At the start: the line that begins with blanks does not begin with the key.
    EXPECT_EQ(loaded.context.searchText("bha", kAreaStart), 3);
    EXPECT_EQ(loaded.hits(), "bha|one\nb+ha|two\nb+ha ra|five\n");
    // Found as written and by the standard spelling at once: counted once.
    EXPECT_EQ(loaded.context.searchText("b+h", kAreaHeader), 3);
    EXPECT_EQ(loaded.context.searchText("ha", kAreaHeader), 4);

    loaded.context.addExclude("five", kAreaAnywhere);
    EXPECT_EQ(loaded.context.searchText("bha", kAreaHeader), 3);
    EXPECT_EQ(loaded.hits(), "bha|one\nb+ha|two\nb+ha dra|three\n");
    loaded.context.reset();
    loaded.context.setHitLimit(2);
    EXPECT_EQ(loaded.context.searchText("bha", kAreaHeader), 4);
    EXPECT_EQ(loaded.hits(), "bha|one\nb+ha|two\n");
    loaded.context.setHitLimit(0);
    EXPECT_EQ(loaded.context.searchText("bha", kAreaHeader), 4);
    EXPECT_EQ(loaded.hits(), "");

    loaded.context.setHitLimit(10);
    loaded.context.setHitOrder(HitOrder::kBest);
    EXPECT_EQ(loaded.context.searchText("bha", kAreaHeader), 4);
    EXPECT_EQ(loaded.hits(), "bha|one\nb+ha|two\nb+ha dra|three\nb+ha ra|five\n");
    EXPECT_EQ(loaded.context.searchText("bha ra", kAreaHeader), 1);
    EXPECT_EQ(loaded.context.searchText("dzra", kAreaStart), 1);
    EXPECT_EQ(loaded.hits(), "dz+ra|four\n");
}

// In a tab or pipe file the header ends at its separator.
TEST(CanonicalMatch, TheHeaderEndsAtTheDictionarysSeparator) {
    for (const char *separator : {"\t", "|"}) {
        const std::string s(separator);
        LoadedContext loaded("bha" + s + "one\nb+ha ga" + s + "two - b+ha\nx" + s + "b+ha\n");
        ASSERT_NE(loaded.context.dictionaries()[0]->separator(), EntrySeparator::kDash) << separator;
        EXPECT_EQ(loaded.context.searchText("bha g", kAreaHeader), 1) << separator;
        EXPECT_EQ(loaded.hits(), "b+ha ga|two - b+ha\n") << separator;
        EXPECT_EQ(loaded.context.searchText("bha", kAreaStart), 2) << separator;
    }
}

// A key typed with a "+" the standard leaves out finds the header written either way;
// one whose "+" the standard keeps, or typed for a definition, is searched as typed.
TEST(CanonicalMatch, AKeyTypedWithPlusFindsTheStandardSpellingToo) {
    LoadedContext loaded(
        "bha - one\n"
        "b+ha - two\n"
        "b+hxa - not Wylie, but holds the key as typed\n"
        "x - b+ha defined\n"
        "pad+ma - three\n"
        "padma - four\n"
        "ba dzra - five\n");
    const struct { const char *key; int area; const char *hits; } cases[] = {
        {"b+ha", kAreaHeader, "bha|one\nb+ha|two\n"},
        {"b+ha", kAreaStart, "bha|one\nb+ha|two\n"},
        {"b+h", kAreaHeader, "b+ha|two\nb+hxa|not Wylie, but holds the key as typed\n"},  // "bh" is no spelling of b+h
        {"dz+ra", kAreaHeader, "ba dzra|five\n"},
        {"pad+ma", kAreaHeader, "pad+ma|three\n"},
        {"b+ha", kAreaDefinition, "x|b+ha defined\n"},
        {"b+ha", kAreaAnywhere, "b+ha|two\nx|b+ha defined\n"},
    };
    for (const auto &c : cases) {
        loaded.context.searchText(c.key, c.area);
        EXPECT_EQ(loaded.hits(), c.hits) << c.key << " area " << c.area;
    }
}

// What must not match: other letters, other readings of the same letters, the other areas.
TEST(CanonicalMatch, OnlyThePlusSignsThatTheStandardLeavesOutAreIgnored) {
    LoadedContext loaded(
        "pad+ma - a stack\n"
        "bak shi - a teacher\n"
        "mi mnga ba - not having\n"
        "rak+Sha - a letter the standard reads otherwise\n"
        "b+ha - the letter\n"
        "x - b+ha in a definition\n");
    const struct { const char *key; int area; int count; } cases[] = {
        {"padma", kAreaHeader, 0},   // pad+ma needs its "+": other letters
        {"bka", kAreaHeader, 0},     // bak is read bka in script; matched as written only
        {"mang", kAreaHeader, 0},    // mnga likewise
        {"rakSha", kAreaHeader, 0},  // its standard form is another reading (rakSh)
        {"bha", kAreaDefinition, 0}, // definitions as written
        {"bha", kAreaAnywhere, 0},   // and whole lines
        {"b+ha", kAreaAnywhere, 2},
        {"bha", kAreaHeader, 1},
    };
    for (const auto &c : cases)
        EXPECT_EQ(loaded.context.searchText(c.key, c.area), c.count) << c.key << " area " << c.area;
}

}  // namespace
