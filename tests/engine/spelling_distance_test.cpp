// The spelling distance that orders equally good hits of a table search.
#include <algorithm>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "engine/text/spelling_distance.h"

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

// Measuring with a bound gives min(distance, bound), whatever the bound: it may stop early
// only once the distance cannot fall below it.
TEST(SpellingDistance, ABoundGivesTheSmallerOfTheDistanceAndTheBound) {
    const char *pieces[] = {"b", "s", "g", "r", "a", "u", "o", "ng", " ", "'", "\xc3\xb6", "kh"};
    std::mt19937 random(1215);
    for (int round = 0; round < 2000; ++round) {
        std::string input, header;
        for (size_t i = random() % 6; i > 0; --i) input += pieces[random() % (sizeof pieces / sizeof pieces[0])];
        for (size_t i = random() % 10; i > 0; --i) header += pieces[random() % (sizeof pieces / sizeof pieces[0])];
        const SpellingDistance d(input.data(), input.size());
        const uint32_t full = d.to(header.data(), header.size());
        for (uint32_t bound : {0u, 1u, 2u, 3u, 5u, 8u, full, full + 1}) {
            ASSERT_EQ(d.to(header.data(), header.size(), bound), std::min(full, bound))
                << "'" << input << "' / '" << header << "' bound " << bound;
        }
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
