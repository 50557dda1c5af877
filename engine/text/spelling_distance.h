// SpellingDistance: how far a dictionary header is spelt from what the user typed, to order
// the hits of a table search that match the key equally well (HitCollector, best order).
//
// A learner types a word by ear or in loose Wylie: the letters a header holds but the
// input lacks are mostly silent ones (prefixes, superscripts, second finals), while a
// letter typed that the header lacks, or a changed letter, points to another word. So the
// distance is an edit distance over letters in which a header letter left out of the input
// costs 1, and an input letter that is not in the header, or a letter changed, costs 2.
// Only letters count: ASCII letters case-folded, and the vowels with a diacritic that
// phonetic spellings use (ä ö ü é è à and the like, in UTF-8 or Latin-1) as their base vowel;
// everything else (spaces, hyphens, apostrophes, Tibetan script) is left out.
//
// Invariant: the work row has one cell per letter of the input plus one, so measuring
// never allocates (it may run inside a guarded scan: scan_guard.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class SpellingDistance {
public:
    // Costs of the three edits (see above).
    static const uint32_t kHeaderLetterLeftOut = 1;
    static const uint32_t kLetterAdded = 2;
    static const uint32_t kLetterChanged = 2;
    // Inputs of more letters are cut here: the distance only orders hits.
    static const size_t kMostLetters = 64;

    explicit SpellingDistance(const char *input, size_t length);

    // The distance from the input to the header's letters (header: n bytes), or bound when
    // it is bound or more: min(distance, bound). Measuring stops as soon as the distance
    // cannot fall below bound any more.
    uint32_t to(const char *header, size_t n, uint32_t bound = UINT32_MAX) const;

    // The letters of text as this measure reads them (for tests and the constructor).
    static std::string lettersOf(const char *text, size_t n);

private:
    std::string input_;                 // the input's letters
    mutable std::vector<uint32_t> row_;  // input_.size() + 1 cells
};
