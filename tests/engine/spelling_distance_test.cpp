// The spelling distance that orders equally good hits of a table search.
#include <string>

#include <gtest/gtest.h>

#include "engine/spelling_distance.h"

namespace {

uint32_t distance(const std::string &input, const std::string &header) {
    return SpellingDistance(input.data(), input.size()).to(header.data(), header.size());
}

TEST(SpellingDistance, HeaderLettersLeftOutCostLessThanLettersAddedOrChanged) {
    struct Case {
        const char *input;
        const char *header;
        uint32_t distance;
    } cases[] = {
        {"sam", "bsam", 1},           // a silent prefix left out
        {"sam", "bsams", 2},          // and a silent second final
        {"sam", "bsang", 1 + 2 + 1},  // m for n, g left out
        {"kha", "kha", 0},
        {"kha", "ka", 2},             // a letter typed that the header lacks
        {"kha", "ga", 4},             // changed, and added
        {"kha", "ka ba", 3},          // h changed into b, a left out
        {"ka", "", 4},                // a header without letters
        {"", "bsgrub", 6},
        {"tashi", "bkra shis", 5},    // b, r and the last s left out, k changed into t
        // Only letters count, case-folded; vowels with a diacritic as their base vowel,
        // in UTF-8 and in Latin-1.
        {"Tashi-Delek", "bkra shis bde legs", 9},  // and b, k for g, the last s
        {"TH\xc3\x96", "tho", 0},
        {"th\xf6", "tho", 0},
        {"ts\xc3\xa9", "tse", 0},
        {"ka", "\xe0\xbd\x80", 4},   // Tibetan script holds no letter here
    };
    for (const Case &c : cases) {
        EXPECT_EQ(distance(c.input, c.header), c.distance) << c.input << " / " << c.header;
    }
}

TEST(SpellingDistance, LettersOfText) {
    auto letters = [](const std::string &text) { return SpellingDistance::lettersOf(text.data(), text.size()); };
    EXPECT_EQ(letters("Rin-po che'i"), "rinpochei");
    // UTF-8 ü ä, Tibetan ka, then Latin-1 Ü É (no UTF-8: C9 does not continue DC).
    EXPECT_EQ(letters("\xc3\xbc \xc3\xa4 \xe0\xbd\x80 \xdc\xc9"), "uaue");
    // A UTF-8 lead byte at the end of the text is a Latin-1 letter.
    EXPECT_EQ(letters("k\xc3"), "ka");
    // A long input is cut: the distance only orders hits.
    const std::string longInput(200, 'a');
    EXPECT_EQ(SpellingDistance(longInput.data(), longInput.size()).to("", 0),
              SpellingDistance::kMostLetters * SpellingDistance::kLetterAdded);
}

}  // namespace
