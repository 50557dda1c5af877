// Which bytes of a hit to highlight: the same rule as the program's result display, built on
// the engine's own finder, so that it follows the engine when its matching changes.
//   - plain search: every case-insensitive occurrence of the key in the header and in the
//     definition, by the rule of the dictionary's encoding, taken left to right without
//     overlapping (TextNeedle);
//   - approximate and phonetic searches: the header span that the engine reports for the
//     hit (SearchContext::nextHitWithSpan), the definition not at all.
// In UTF-8 text a highlight is widened to whole characters.
#pragma once

#include <cstddef>
#include <vector>

#include "engine/text_encoding.h"

class TextNeedle;

// A highlighted range [start, start + length) of a text.
struct Highlight {
    size_t start;
    size_t length;
};

// The occurrences of needle in text[0, length).
std::vector<Highlight> FindHighlights(const char *text, size_t length, const TextNeedle &needle);

// The span [start, start + spanLength) kept inside text[0, length) and, in UTF-8 text
// (by the encoding of the text's dictionary), widened to whole characters; none when it
// is empty.
std::vector<Highlight> SpanHighlight(const char *text, size_t length, long start, long spanLength,
                                     TextEncoding encoding);
