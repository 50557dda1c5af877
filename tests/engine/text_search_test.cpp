// FoldTable, findExact, findFolded and trimmedCopy.
#include <cstring>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "engine/fold_table.h"
#include "engine/text_search.h"

namespace {

TEST(FoldTable, FoldsCaseAndBlanksAsTheEngineCompares) {
    struct Case {
        int a, b;
        bool equal;
    } cases[] = {
        {'a', 'A', true},   {'z', 'Z', true},   {'{', '[', false},  {'@', '`', false},
        {'\t', ' ', true},  {'\n', ' ', true},  {'\r', ' ', true},  {0, ' ', true},
        {127, ' ', true},   {0x80, ' ', true},  {0x9F, ' ', true},  {255, ' ', true},
        {0xA0, ' ', false}, {233, 201, true},   {224, 192, true},   {246, 214, true},
        {248, 216, true},   {254, 222, true},   {247, 215, false},  {223, 255, false},
        {0xC3, 0xE3, true}, {'-', '-', true},
    };
    for (const Case &c : cases) {
        bool equal = FoldTable::fold(static_cast<uint8_t>(c.a)) == FoldTable::fold(static_cast<uint8_t>(c.b));
        EXPECT_EQ(equal, c.equal) << c.a << " vs " << c.b;
    }
    // Exactly 67 bytes fold to a space (the space among them); every other fold class
    // has one or two members.
    int blanks = 0;
    for (int b = 0; b < 256; ++b) blanks += FoldTable::foldsToSpace(static_cast<uint8_t>(b));
    EXPECT_EQ(blanks, 67);
}

TEST(FindExact, LeftmostOccurrenceWhollyInRange) {
    const char text[] = "ab-cd-ef";
    const char *end = text + 8;
    EXPECT_EQ(findExact(text, end, "-", 1), text + 2);
    EXPECT_EQ(findExact(text + 3, end, "-", 1), text + 5);
    EXPECT_EQ(findExact(text, end, "ef", 2), text + 6);
    EXPECT_EQ(findExact(text, end - 1, "ef", 2), nullptr);  // would run past the range
    EXPECT_EQ(findExact(text, end, "", 0), nullptr);
    EXPECT_EQ(findExact(text, text, "a", 1), nullptr);
    EXPECT_EQ(findExact(text, end, "cx", 2), nullptr);
}

TEST(FindFolded, OnlyTheFirstByteMustLieInTheRange) {
    const char text[] = "xx KA ba";
    const char *limit = text + 8;
    // Occurrence starts inside [text, text+4) and runs on past that end.
    EXPECT_EQ(findFolded(text, text + 4, "ka b", -1, limit), text + 3);
    // ... but never past the end of the readable text.
    EXPECT_EQ(findFolded(text, text + 8, "ba!", -1, limit), nullptr);
    EXPECT_EQ(findFolded(text, text + 8, "BA", -1, limit), text + 6);
    // An occurrence that starts before the range is not found.
    EXPECT_EQ(findFolded(text + 4, limit, "ka", -1, limit), nullptr);
    EXPECT_EQ(findFolded(text, limit, "", 0, limit), nullptr);
}

TEST(FindFolded, BlanksMatchTabsLineEndsAndControlBytes) {
    const char text[] = "one\ttwo\nthree\x85" "four";
    const char *limit = text + std::strlen(text);
    EXPECT_EQ(findFolded(text, limit, "ONE TWO", -1, limit), text);
    EXPECT_EQ(findFolded(text, limit, "two three", -1, limit), text + 4);
    EXPECT_EQ(findFolded(text, limit, "e f", -1, limit), text + 12);
    EXPECT_EQ(findFolded(text, limit, "\n", -1, limit), text + 3);  // a needle of blanks only
}

TEST(FindFolded, Latin1CapitalsFindSmallLetters) {
    const char text[] = "caf\xe9 \xfb" "ber";
    const char *limit = text + std::strlen(text);
    EXPECT_EQ(findFolded(text, limit, "CAF\xc9", -1, limit), text);
    EXPECT_EQ(findFolded(text, limit, "\xdb" "BER", -1, limit), text + 5);
}

// The first case-folded occurrence found a byte at a time, as the definition states it.
const char *referenceFind(const char *start, const char *end, const std::string &needle,
                          const char *limit) {
    for (const char *p = start; p < end; ++p) {
        if (static_cast<size_t>(limit - p) < needle.size()) return nullptr;
        size_t i = 0;
        while (i < needle.size() && FoldTable::fold(p[i]) == FoldTable::fold(needle[i])) ++i;
        if (!needle.empty() && i == needle.size()) return p;
    }
    return nullptr;
}

// Each candidate scanner against the reference, on text made of a few letters in both
// cases and blanks, with needles up to 200 bytes (longer than the inline needle buffer)
// and ranges that end at every alignment.
TEST(FindFolded, EveryScannerAgreesWithAPlainReferenceSearch) {
    for (const char *scanner : {"avx2", "sse2", "plain", "best"}) {
        if (!selectCandidateScanner(scanner)) continue;  // not on this processor
        SCOPED_TRACE(scanner);
        std::mt19937 random(12345);
        const char alphabet[] = "aAbB \t\n-\xe9\xc9";
        std::string text;
        for (int i = 0; i < 4000; ++i) text += alphabet[random() % (sizeof alphabet - 1)];
        const char *base = text.data();
        const char *limit = base + text.size();
        for (int round = 0; round < 3000; ++round) {
            size_t length = 1 + random() % (round % 10 == 0 ? 200 : 6);
            std::string needle = text.substr(random() % text.size(), length);
            for (char &c : needle) {
                if (random() % 2) c = static_cast<char>(FoldTable::otherCase(static_cast<uint8_t>(c)));
            }
            const char *start = base + random() % text.size();
            const char *end = start + random() % (limit - start + 1);
            ASSERT_EQ(findFolded(start, end, needle.data(), static_cast<ptrdiff_t>(needle.size()), limit),
                      referenceFind(start, end, needle, limit))
                << "needle length " << needle.size() << ", range " << (start - base) << ".."
                << (end - base);
        }
    }
    selectCandidateScanner("best");
}

TEST(TrimmedCopy, RemovesTheSixBlanksAtBothEndsOnly) {
    struct Case {
        std::string in, out;
    } cases[] = {
        {"  kha   ", "kha"},
        {"word\r", "word"},
        {" \t\n\v\f\r", ""},
        {"", ""},
        {" a  b ", "a  b"},
        {"\xa0x\xa0", "\xa0x\xa0"},  // no byte >= 128 is white space
        {std::string("a\0b", 3), std::string("a\0b", 3)},
    };
    for (const Case &c : cases) {
        size_t n = 99;
        char *copy = trimmedCopy(c.in.data(), c.in.size(), &n);
        EXPECT_EQ(std::string(copy, n), c.out);
        EXPECT_EQ(copy[n], '\0');
        delete[] copy;
    }
}

}  // namespace
