// Case equivalence of non-ASCII characters in UTF-8 text, from libutf8proc's simple
// (one character to one character) case mappings.
//
// Two non-ASCII characters are equal ignoring case when their case keys are equal. The
// key of c is tolower(toupper(c)): É, é -> é; Ṃ, ṃ -> ṃ; ǅ, Ǆ, ǆ -> ǆ; a character without
// case is its own key. ASCII keeps FoldTable's rule, and a non-ASCII character never
// matches an ASCII one: a character whose key would be ASCII (KELVIN SIGN, LATIN SMALL
// LETTER LONG S, LATIN CAPITAL LETTER I WITH DOT ABOVE, ...) is its own key, so it
// matches only itself and k, s or i never find it.
#pragma once

#include <cstddef>
#include <cstdint>

// The case key of a non-ASCII code point (see above). Any value at or above 0x110000
// (a raw byte of invalid text) is its own key.
uint32_t unicodeCaseKey(uint32_t c);

// Most members of one case class (Unicode's largest has 4).
constexpr size_t kMaxCaseVariants = 8;

// Writes the code points whose key equals that of c (c among them), in ascending order,
// to out and returns their number (1 for a character without case): the inverse of the
// key. The classes are built once, on first use, over the whole code space.
size_t unicodeCaseVariants(uint32_t c, uint32_t out[kMaxCaseVariants]);
