// FoldTable, findExact, the needles of both encodings, encoding detection and trimmedCopy.
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/text/fold_table.h"
#include "engine/text/text_encoding.h"
#include "engine/text/text_search.h"
#include "engine/text/unicode_case.h"

namespace {

TEST(FoldTable, FoldsCaseAndBlanksAsTheEngineCompares) {
    struct Case {
        int a, b;
        bool equal;
    } cases[] = {
        {'a', 'A', true},   {'z', 'Z', true},   {'{', '[', false},  {'@', '`', false},
        {'\t', ' ', true},  {'\n', ' ', true},  {'\r', ' ', true},  {0, ' ', true},
        {127, ' ', true},   {0x80, ' ', false}, {0x9F, ' ', false}, {255, ' ', false},
        {0x80, 0x80, true}, {0x9F, 0xBF, false}, {255, 0xDF, false},
        {0xA0, ' ', false}, {233, 201, true},   {224, 192, true},   {246, 214, true},
        {248, 216, true},   {254, 222, true},   {247, 215, false},  {223, 255, false},
        {0xC3, 0xE3, true}, {'-', '-', true},
    };
    for (const Case &c : cases) {
        bool equal = FoldTable::fold(static_cast<uint8_t>(c.a)) == FoldTable::fold(static_cast<uint8_t>(c.b));
        EXPECT_EQ(equal, c.equal) << c.a << " vs " << c.b;
    }
    // Exactly 34 bytes fold to a space (the space among them): the controls and DEL, not
    // Latin-1's 0x80-0x9F and 0xFF; every other fold class has one or two members.
    int blanks = 0;
    for (int b = 0; b < 256; ++b) blanks += FoldTable::foldsToSpace(static_cast<uint8_t>(b));
    EXPECT_EQ(blanks, 34);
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
    const char text[] = "one\ttwo\nthree\x01" "four\x85" "five";
    const char *limit = text + std::strlen(text);
    EXPECT_EQ(findFolded(text, limit, "ONE TWO", -1, limit), text);
    EXPECT_EQ(findFolded(text, limit, "two three", -1, limit), text + 4);
    EXPECT_EQ(findFolded(text, limit, "e f", -1, limit), text + 12);
    // Latin-1's 0x80-0x9F are characters, no blanks.
    EXPECT_EQ(findFolded(text, limit, "r f", -1, limit), nullptr);
    EXPECT_EQ(findFolded(text, limit, "R\x85" "F", -1, limit), text + 17);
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
    for (const char *scanner : {"avx512", "avx2", "sse2", "plain", "best"}) {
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

// A Latin-1 needle compares up to 16 bytes at once through a mask per byte instead of the
// fold table: for every needle byte and every text byte, with 16 bytes or fewer readable,
// at the start of a match and after a longer prefix, it agrees with the table.
TEST(Latin1Needle, EveryByteMatchesExactlyWhatFoldsLikeIt) {
    for (int n = 0; n < 256; ++n) {
        for (int x = 0; x < 256; ++x) {
            const bool same = FoldTable::fold(static_cast<uint8_t>(n)) == FoldTable::fold(static_cast<uint8_t>(x));
            for (size_t before : {size_t{0}, size_t{5}, size_t{15}, size_t{16}}) {
                const std::string needle = std::string(before, 'q') + static_cast<char>(n) + "z";
                const std::string text = std::string(before, 'Q') + static_cast<char>(x) + "Z" + std::string(20, '.');
                const Latin1Needle prepared(needle.data(), needle.size());
                for (size_t readable : {needle.size(), needle.size() + 3, text.size()}) {
                    ASSERT_EQ(prepared.matchesAt(text.data(), text.data() + readable), same)
                        << "needle byte " << n << ", text byte " << x << ", after " << before << ", readable "
                        << readable;
                }
            }
        }
    }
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

namespace {

std::string u8(const char *s) { return s; }

TEST(DetectTextEncoding, Utf8NeedsAMultiByteSequenceAndNoMalformedByte) {
    struct Case {
        std::string bytes;
        TextEncoding encoding;
    } cases[] = {
        {"", TextEncoding::kLatin1},
        {"plain ascii - only\n", TextEncoding::kLatin1},
        {"caf\xc3\xa9 - x", TextEncoding::kUtf8},
        {"\xe0\xbd\x80 - ka", TextEncoding::kUtf8},
        {"caf\xe9 - x", TextEncoding::kLatin1},                      // Latin-1 é
        {"caf\xc3\xa9 and caf\xe9", TextEncoding::kLatin1},          // mixed
        {"x\xc3", TextEncoding::kLatin1},                            // cut short at the end
        {"\xc0\xaf", TextEncoding::kLatin1},                         // overlong
        {"\xed\xa0\x80", TextEncoding::kLatin1},                     // surrogate
        {"\xf4\x90\x80\x80", TextEncoding::kLatin1},                 // above U+10FFFF
        {std::string(100, 'a') + "\xf0\x9f\x98\x80" + std::string(100, 'b'), TextEncoding::kUtf8},
        {std::string(100, 'a') + "\x80" + std::string(100, 'b'), TextEncoding::kLatin1},
        {std::string("a\0\xc3\xa9", 4), TextEncoding::kUtf8},        // a NUL byte is ASCII
    };
    for (const Case &c : cases) {
        EXPECT_EQ(detectTextEncoding(c.bytes.data(), c.bytes.size()), c.encoding)
            << testing::PrintToString(c.bytes);
    }
    // A malformed byte after long ASCII runs at every alignment is still seen.
    for (size_t at = 0; at < 130; ++at) {
        std::string text = std::string(200, 'x') + "\xc3\xa9";
        text[at] = '\xe9';
        ASSERT_EQ(detectTextEncoding(text.data(), text.size()), TextEncoding::kLatin1) << at;
    }
}

// The vector validator against the character-at-a-time one, on text built from ASCII runs,
// characters of every length and now and then a malformed piece, at every length up to
// a dozen blocks (so that characters straddle every block boundary and the end, and ASCII
// runs are long enough to be passed 64 bytes at a time).
TEST(DetectTextEncoding, TheVectorValidatorAgreesWithThePlainOne) {
    const char *good[] = {"a", "ka ", "\n", "\xc3\xa9", "\xc4\x81", "\xe0\xbd\x80", "\xe1\xb9\x83",
                          "\xef\xbf\xbd", "\xf0\x9f\x98\x80", "\xf4\x8f\xbf\xbf", "\xed\x9f\xbf"};
    const char *bad[] = {"\x80", "\xbf", "\xc0\x80", "\xc1\xbf", "\xc3", "\xe0\xbd", "\xe0\x80\x80",
                         "\xed\xa0\x80", "\xf0\x80\x80\x80", "\xf4\x90\x80\x80", "\xf5\x80\x80\x80",
                         "\xff", "\xc3\xa9\x80", "\xf0\x9f\x98"};
    std::mt19937 random(4242);
    for (int round = 0; round < 20000; ++round) {
        std::string text;
        const size_t target = random() % 400;
        const bool withBad = random() % 3 == 0;
        while (text.size() < target) {
            if (random() % 4 == 0) text += std::string(random() % 100, 'x');
            text += good[random() % (sizeof good / sizeof good[0])];
        }
        if (withBad) text.insert(random() % (text.size() + 1), bad[random() % (sizeof bad / sizeof bad[0])]);
        ASSERT_EQ(detectTextEncoding(text.data(), text.size()), detectTextEncodingPlain(text.data(), text.size()))
            << testing::PrintToString(text);
    }
}

// A text cut in two at every line start: the encoding combined from the two parts' is the
// whole text's, for lines of ASCII, UTF-8 and malformed bytes in every mix.
TEST(DetectTextEncoding, TwoPartsCutAtALineStartCombineToTheWholeTextsEncoding) {
    const char *lines[] = {"ka - plain\n", "caf\xc3\xa9 - utf-8\n", "caf\xe9 - latin-1\n", "\xe0\xbd\x80 - ka\n",
                           "x\xc3\n"};
    for (int mask = 0; mask < 3125; ++mask) {  // five lines, each one of five kinds
        std::string text;
        std::vector<size_t> starts;
        for (int k = 0, m = mask; k < 5; ++k, m /= 5) {
            starts.push_back(text.size());
            text += lines[m % 5];
        }
        const TextEncoding whole = detectTextEncoding(text.data(), text.size());
        for (size_t cut : starts) {
            const TextEncoding first = detectTextEncoding(text.data(), cut);
            const TextEncoding second = detectTextEncoding(text.data() + cut, text.size() - cut);
            ASSERT_EQ(combineTextEncodings(text.data(), cut, first, text.data() + cut, text.size() - cut, second), whole)
                << testing::PrintToString(text) << " cut at " << cut;
        }
    }
}

// Case pairs, characters without case, Tibetan letters, combining marks and blanks, in
// UTF-8 text. Each case: key, text, whether the key occurs in it.
TEST(Utf8Needle, MatchesWholeCharactersByCaseKey) {
    struct Case {
        std::string key, text;
        bool found;
    } cases[] = {
        {u8("\xc3\x89"), u8("caf\xc3\xa9"), true},                  // É finds é
        {u8("\xc3\xa9"), u8("\xc3\x89TUDE"), true},                 // é finds É
        {u8("\xc3\x89"), u8("\xc3\x80 la \xc3\x87" "a"), false},       // É does not find À nor Ç
        {u8("\xe1\xb9\x83"), u8("sa\xe1\xb9\x82s\xc4\x81ra"), true},// ṃ finds Ṃ
        {u8("\xe1\xb9\x82"), u8("sa\xe1\xb9\x83s\xc4\x81ra"), true},// Ṃ finds ṃ
        {u8("\xe1\xb9\x83"), u8("sa\xe1\xb9\x85 \xe1\xb8\xa5"), false}, // not ṅ nor ḥ
        {u8("\xc3\x96"), u8("g\xc3\xb6tter"), true},                // Ö finds ö
        {u8("\xc3\xbc"), u8("\xc3\x9c" "ber"), true},               // ü finds Ü
        {u8("\xe0\xbd\x80"), u8("\xe0\xbd\x81\xe0\xbd\x82"), false},// ཀ finds neither ཁ nor ག
        {u8("\xe0\xbd\x80"), u8("\xe0\xbd\x82\xe0\xbd\x80"), true}, // ... but ཀ itself
        {u8("e\xcc\x81"), u8("cafe\xcc\x81"), true},                // e + combining acute
        {u8("e"), u8("caf\xc3\xa9"), false},                        // e is not é
        {u8("\xcc\x81"), u8("cafe\xcc\x81"), true},                 // a combining mark alone
        {u8("a b"), u8("a\xc2\xa0" "b"), false},                    // NO-BREAK SPACE is no blank
        {u8(" bo"), u8("mah\xc4\x81" "bodhi"), false},              // 81 is no blank
        {u8("a b"), u8("a\tb"), true},                              // TAB is a blank
        {u8("k"), u8("\xe2\x84\xaa"), false},                       // KELVIN SIGN only itself
        {u8("\xe2\x84\xaa"), u8("K"), false},
        {u8("\xe2\x84\xaa"), u8("\xe2\x84\xaa"), true},
        {u8("\xc8\xba"), u8("x\xe2\xb1\xa5y"), true},               // Ⱥ (2 bytes) finds ⱥ (3)
        {u8("\xe2\xb1\xa5y"), u8("x\xc8\xbaY"), true},
        {u8("\xce\xa3"), u8("\xcf\x82"), true},                     // Σ finds final ς
        {u8("\xc3\xa9"), u8("caf\xe9"), false},                     // not UTF-8 text there
    };
    for (const Case &c : cases) {
        const Utf8Needle needle(c.key.data(), c.key.size());
        const char *text = c.text.data();
        const char *end = text + c.text.size();
        const char *matchEnd = nullptr;
        const char *found = needle.find(text, end, end, &matchEnd);
        EXPECT_EQ(found != nullptr, c.found) << testing::PrintToString(c.key) << " in "
                                             << testing::PrintToString(c.text);
        if (found != nullptr) {
            // A match begins and ends on character boundaries.
            EXPECT_NE(static_cast<unsigned char>(*found) & 0xC0, 0x80);
            EXPECT_TRUE(matchEnd == end || (static_cast<unsigned char>(*matchEnd) & 0xC0) != 0x80);
        }
    }
}

TEST(TextNeedle, ConvertsTheKeyToLatin1ForLatin1Text) {
    const std::string text = "caf\xe9 \xc9t\xe9 \xd6l";
    const char *begin = text.data();
    const char *end = begin + text.size();
    struct Case {
        std::string key;
        ptrdiff_t at;  // -1: not found
    } cases[] = {
        {u8("caf\xc3\xa9"), 0},           // é typed in UTF-8 finds Latin-1 é
        {u8("CAF\xc3\x89"), 0},
        {u8("\xc3\xa9t\xc3\xa9"), 5},
        {u8("\xc3\xb6L"), 9},             // ö finds Ö
        {u8("\xe1\xb9\x83"), -1},         // ṃ is not in Latin-1
        {u8("caf\xe9"), 0},               // bytes that are no UTF-8 pass as Latin-1
        {u8("\xc3"), -1},                 // a lone C3 byte is Latin-1 Ã, not in the text
    };
    for (const Case &c : cases) {
        const TextNeedle needle(c.key.data(), c.key.size(), TextEncoding::kLatin1);
        const char *found = needle.find(begin, end, end);
        EXPECT_EQ(found ? found - begin : -1, c.at) << testing::PrintToString(c.key);
    }
    // Tcl's C0 80 is a NUL character, which folds to a blank like every control byte.
    const TextNeedle nul("a\xc0\x80" "b", 4, TextEncoding::kLatin1);
    const char spaced[] = "xa b";
    EXPECT_EQ(nul.find(spaced, spaced + 4, spaced + 4), spaced + 1);
}

// The first match by whole characters found one start at a time, with the case keys
// taken straight from libutf8proc: the reference the candidate filter must agree with.
std::string referenceUtf8Key(const std::string &s, size_t *at) {
    const uint8_t *p = reinterpret_cast<const uint8_t *>(s.data()) + *at;
    const DecodedChar d = decodeUtf8(p, reinterpret_cast<const uint8_t *>(s.data()) + s.size());
    *at += d.length;
    if (d.code < 0x80) return std::string(1, static_cast<char>(FoldTable::fold(static_cast<uint8_t>(d.code))));
    return "U" + std::to_string(unicodeCaseKey(d.code));
}

bool referenceUtf8MatchAt(const std::string &text, size_t p, const std::string &needle) {
    if (p < text.size() && (static_cast<uint8_t>(text[p]) & 0xC0) == 0x80) return false;
    size_t t = p, n = 0;
    while (n < needle.size()) {
        if (t >= text.size()) return false;
        if (referenceUtf8Key(text, &t) != referenceUtf8Key(needle, &n)) return false;
    }
    return true;
}

TEST(Utf8Needle, EveryScannerAgreesWithAPlainReferenceSearch) {
    const char *alphabet[] = {"a", "A", " ", "\t", "\n", "-", "\xc3\xa9", "\xc3\x89", "\xe1\xb9\x83",
                              "\xe1\xb9\x82", "\xe0\xbd\x80", "\xe0\xbd\x81", "\xc8\xba", "\xe2\xb1\xa5",
                              "\xe2\x84\xaa", "k", "\xcc\x81", "\xc4\x81"};
    const size_t letters = sizeof alphabet / sizeof alphabet[0];
    for (const char *scanner : {"avx512", "avx2", "sse2", "plain", "best"}) {
        if (!selectCandidateScanner(scanner)) continue;
        SCOPED_TRACE(scanner);
        std::mt19937 random(777);
        std::string text;
        std::vector<size_t> starts;
        while (text.size() < 3000) {
            starts.push_back(text.size());
            text += alphabet[random() % letters];
        }
        const char *base = text.data();
        const char *limit = base + text.size();
        for (int round = 0; round < 2000; ++round) {
            std::string needle;
            const size_t count = 1 + random() % 5;
            for (size_t i = 0; i < count; ++i) needle += alphabet[random() % letters];
            const Utf8Needle prepared(needle.data(), needle.size());
            const size_t from = random() % text.size();
            const size_t to = from + random() % (text.size() - from + 1);
            const char *found = prepared.find(base + from, base + to, limit);
            size_t expected = to;
            for (size_t p = from; p < to; ++p) {
                if (referenceUtf8MatchAt(text, p, needle)) {
                    expected = p;
                    break;
                }
            }
            ASSERT_EQ(found ? static_cast<size_t>(found - base) : to, expected)
                << testing::PrintToString(needle) << " in range " << from << ".." << to;
        }
    }
    selectCandidateScanner("best");
}

}  // namespace

namespace {

// Before a dictionary's encoding is decided, keys of printable ASCII without a space are
// matched by the Latin-1 rule, whatever the text is: the two rules must then find the same
// occurrences with the same ends, in any bytes (UTF-8 characters, bytes of 0x80-0x9F and
// 0xFF that fold to a blank in Latin-1, stray continuation bytes, control bytes).
TEST(EncodingNeutral, BothRulesFindTheSameOccurrencesOfANeutralKey) {
    EXPECT_TRUE(encodingNeutral("Ka-ba'i", 7));
    for (const char *text : {"a b", "a\tb", "\x7f", "caf\xc3\xa9", "\xe9", "a\xc0\x80"})
        EXPECT_FALSE(encodingNeutral(text, std::strlen(text))) << testing::PrintToString(text);
    const char *pieces[] = {"a", "A", "b", "K", "k", "-", "'", " ", "\t", "\n", "\x85", "\x9f", "\xff",
                            "\xc3\xa9", "\xc3\x89", "\xc2\x85", "\xe0\xbd\x80", "\xe1\xb9\x83", "\xe9",
                            "\xc1", "\x80", "\xe2\x84\xaa"};
    const char *keyLetters = "aAbBkK-'";
    std::mt19937 random(1215);
    for (const char *scanner : {"avx512", "avx2", "sse2", "plain", "best"}) {
        if (!selectCandidateScanner(scanner)) continue;
        SCOPED_TRACE(scanner);
        for (int round = 0; round < 3000; ++round) {
            std::string text;
            const size_t pieceCount = random() % 60;
            for (size_t i = 0; i < pieceCount; ++i) text += pieces[random() % (sizeof pieces / sizeof pieces[0])];
            std::string key;
            const size_t keyLength = 1 + random() % 3;
            for (size_t i = 0; i < keyLength; ++i) key += keyLetters[random() % std::strlen(keyLetters)];
            ASSERT_TRUE(encodingNeutral(key.data(), key.size()));
            const TextNeedle latin1(key.data(), key.size(), TextEncoding::kLatin1);
            const TextNeedle utf8(key.data(), key.size(), TextEncoding::kUtf8);
            const char *base = text.data();
            const char *limit = base + text.size();
            for (size_t from = 0; from <= text.size(); ++from) {
                const char *latin1End = nullptr;
                const char *utf8End = nullptr;
                const char *a = latin1.find(base + from, limit, limit, &latin1End);
                const char *b = utf8.find(base + from, limit, limit, &utf8End);
                ASSERT_EQ(a, b) << testing::PrintToString(key) << " in " << testing::PrintToString(text);
                if (a != nullptr) {
                    ASSERT_EQ(latin1End, utf8End);
                }
                if (from < text.size()) {
                    ASSERT_EQ(latin1.matchEnd(base + from, limit), utf8.matchEnd(base + from, limit));
                }
            }
        }
    }
    selectCandidateScanner("best");
}

}  // namespace

namespace {

// countLines against find called again after the LF of each line found, for both kinds of
// needle and every scanner: needles with blanks (which match LF, so that a match may begin
// on one or run across it), needles of blanks only (no anchors), needles whose every byte is
// an anchor (counted from the blocks' bits), lines shorter and longer than a vector block,
// ranges that begin inside a line and end anywhere.
TEST(TextNeedle, CountLinesAgreesWithFindingLineByLine) {
    const char *pieces[] = {"a", "A", "b", " ", "\n", "\n", "\t", "-", "\xc3\xa9", "\xc3\x89", "ab", "\n\n"};
    const char *keys[] = {"a", "ab", "A B", " ", "b\n", "\xc3\xa9", "a \xc3\x89", "  ", "ba", "\xc3\xa9" "a"};
    std::mt19937 random(31337);
    for (const char *scanner : {"avx512", "avx2", "sse2", "plain", "best"}) {
        if (!selectCandidateScanner(scanner)) continue;
        SCOPED_TRACE(scanner);
        for (int round = 0; round < 3000; ++round) {
            std::string text;
            const size_t pieceCount = random() % (round % 10 == 0 ? 400 : 60);
            // Every fifth text has few line ends: lines that run over several vector blocks.
            const bool longLines = round % 5 == 0;
            for (size_t i = 0; i < pieceCount; ++i) {
                const char *piece = pieces[random() % (sizeof pieces / sizeof pieces[0])];
                if (longLines && std::strchr(piece, '\n') != nullptr && random() % 16 != 0) continue;
                text += piece;
            }
            const std::string key = keys[random() % (sizeof keys / sizeof keys[0])];
            const TextEncoding encoding = random() % 2 ? TextEncoding::kUtf8 : TextEncoding::kLatin1;
            const TextNeedle needle(key.data(), key.size(), encoding);
            const char *base = text.data();
            const char *limit = base + text.size();
            const char *start = base + random() % (text.size() + 1);
            const char *end = start + random() % (limit - start + 1);
            uint32_t expected = 0;
            const char *expectedLast = nullptr;
            for (const char *p = start; p < end;) {
                const char *found = needle.find(p, end, limit);
                if (found == nullptr) break;
                ++expected;
                expectedLast = found;
                const char *lf = static_cast<const char *>(std::memchr(found, '\n', static_cast<size_t>(limit - found)));
                if (lf == nullptr) break;
                p = lf + 1;
            }
            const char *last = base;
            ASSERT_EQ(needle.countLines(start, end, limit, &last), expected)
                << testing::PrintToString(key) << " in " << testing::PrintToString(text) << " range "
                << (start - base) << ".." << (end - base);
            ASSERT_EQ(last, expectedLast);
        }
    }
    selectCandidateScanner("best");
}

}  // namespace
