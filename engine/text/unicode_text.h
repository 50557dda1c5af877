// UTF-8 decoding and encoding, and the canonical (NFD) form of Tibetan text, for the
// conversion between Tibetan script and Wylie.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tibetan {

// Decodes UTF-8 into code points. Tcl's encoding of NUL (C0 80) is read as U+0000.
// Returns false at the first malformed sequence and sets *badIndex to the number of
// characters decoded before it.
bool decodeUtf8(std::string_view text, std::vector<char32_t> *codes, size_t *badIndex);

void appendUtf8(std::string *out, char32_t code);

// The character for an error message: in quotes, followed by its code point when
// withCode is set ("q", "a" (U+0061)); control characters only by code point (U+0000),
// so that a message never carries a NUL or a line break.
std::string describeCharacter(char32_t code, bool withCode);

// A code point with the index, in the text it came from, of the character it belongs to.
struct SourcedCode {
    char32_t code;
    size_t index;
};

// Replaces every Tibetan character that has a canonical (or, for the two deprecated vocalic
// signs, compatibility) decomposition by its parts: 0F43 -> 0F42 0FB7, 0F73 -> 0F71 0F72...
// Each part keeps the index of the character it came from.
void decomposeTibetan(std::vector<SourcedCode> *codes);

// The canonical combining class of a Tibetan code point (0 for every other code point).
int tibetanCombiningClass(char32_t code);

// Sorts each run of combining marks by combining class, keeping the order of equal
// classes: the canonical ordering of Unicode normalisation.
template <typename T, typename CodeOf>
void canonicalOrder(std::vector<T> *items, CodeOf codeOf) {
    std::vector<T> &v = *items;
    for (size_t i = 1; i < v.size(); ++i) {
        int cc = tibetanCombiningClass(codeOf(v[i]));
        if (cc == 0) continue;
        // Insertion sort within the run: move left past marks of a higher class.
        size_t j = i;
        while (j > 0) {
            int prev = tibetanCombiningClass(codeOf(v[j - 1]));
            if (prev <= cc) break;
            std::swap(v[j - 1], v[j]);
            --j;
        }
    }
}

}  // namespace tibetan
