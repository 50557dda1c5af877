// The spelling distance between typed input and a dictionary header.
#include "engine/text/spelling_distance.h"

#include <algorithm>

namespace {

// The base vowel of a Latin-1 letter with a diacritic (the same code points in UTF-8),
// or 0.
char baseVowel(unsigned char c) {
    switch (c | 0x20) {  // small and capital alike
    case 0xe0: case 0xe1: case 0xe2: case 0xe3: case 0xe4: case 0xe5: return 'a';
    case 0xe8: case 0xe9: case 0xea: case 0xeb: return 'e';
    case 0xec: case 0xed: case 0xee: case 0xef: return 'i';
    case 0xf2: case 0xf3: case 0xf4: case 0xf5: case 0xf6: return 'o';
    case 0xf9: case 0xfa: case 0xfb: case 0xfc: return 'u';
    default: return 0;
    }
}

// The letter that begins at text[*k] of n bytes, or 0 for a byte that is none; *k is moved
// onto the last byte of a UTF-8 character. A header is UTF-8 or Latin-1: a well-formed
// UTF-8 sequence is read as one character (only U+00C0..U+00FF can be a vowel; Tibetan
// script gives none), any other byte above 0x7f as a Latin-1 character.
char letterAt(const char *text, size_t n, size_t *k) {
    const unsigned char c = static_cast<unsigned char>(text[*k]);
    if (c < 0x80) return (c | 0x20) >= 'a' && (c | 0x20) <= 'z' ? static_cast<char>(c | 0x20) : 0;
    const size_t length = c >= 0xc2 && c <= 0xdf ? 2 : c >= 0xe0 && c <= 0xef ? 3 : c >= 0xf0 && c <= 0xf4 ? 4 : 0;
    bool utf8 = length > 0 && *k + length <= n;
    for (size_t i = 1; utf8 && i < length; ++i)
        utf8 = (static_cast<unsigned char>(text[*k + i]) & 0xc0) == 0x80;
    if (!utf8) return baseVowel(c);
    const unsigned char second = static_cast<unsigned char>(text[*k + 1]);
    *k += length - 1;
    // U+00C0..U+00FF: the Latin-1 letter is the second byte plus 0x40.
    return c == 0xc3 ? baseVowel(static_cast<unsigned char>(second + 0x40)) : 0;
}

}  // namespace

std::string SpellingDistance::lettersOf(const char *text, size_t n) {
    std::string letters;
    for (size_t k = 0; k < n; ++k)
        if (const char letter = letterAt(text, n, &k)) letters += letter;
    return letters;
}

SpellingDistance::SpellingDistance(const char *input, size_t length) : input_(lettersOf(input, length)) {
    if (input_.size() > kMostLetters) input_.resize(kMostLetters);
    row_.resize(input_.size() + 1);
}

uint32_t SpellingDistance::to(const char *header, size_t n, uint32_t bound) const {
    // row_[i]: the distance from the first i input letters to the header letters read so
    // far; the header is read letter by letter, without building its letter string.
    const size_t m = input_.size();
    for (size_t i = 0; i <= m; ++i) row_[i] = static_cast<uint32_t>(i) * kLetterAdded;
    for (size_t k = 0; k < n; ++k) {
        const char letter = letterAt(header, n, &k);
        if (letter == 0) continue;
        uint32_t diagonal = row_[0];
        row_[0] += kHeaderLetterLeftOut;
        uint32_t least = row_[0];
        for (size_t i = 1; i <= m; ++i) {
            const uint32_t above = row_[i];
            const uint32_t changed = diagonal + (input_[i - 1] == letter ? 0 : kLetterChanged);
            row_[i] = std::min({above + kHeaderLetterLeftOut, row_[i - 1] + kLetterAdded, changed});
            least = std::min(least, row_[i]);
            diagonal = above;
        }
        // Every cell only grows with the letters still to come.
        if (least >= bound) return bound;
    }
    return std::min(row_[m], bound);
}
