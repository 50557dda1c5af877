// The engine's finders and the trimming copy, shared by every search and by the display.
// All ranges are half-open: [start, end).
//
// Case-insensitive finding depends on the text's encoding (text_encoding.h):
//   Latin1Needle  one byte per character, compared through FoldTable;
//   Utf8Needle    whole UTF-8 characters: ASCII through FoldTable, others by case key;
//   TextNeedle    a key as typed (UTF-8, from Tcl) prepared for a text of a given
//                 encoding: the one the searches, the refine filters and the display use.
// All three offer the same operations:
//   find(start, end, limit, &matchEnd)  the first match that begins in [start, end); the
//       rest of the match is compared with the bytes after it up to `limit` (the end of
//       the readable text, limit >= end), and bytes at or beyond limit never match. An
//       empty needle never matches. *matchEnd (when asked for) receives the match's end.
//   matchEnd(p, limit)  the end of a match that begins at p, or null.
//   countLines(start, end, limit, &lastCounted)  the number of lines in which a match
//       begins in [start, end), by the same rules, as if find were called again after the
//       LF of each line found (a match that begins on an LF belongs to the line it ends);
//       the line that holds `start` counts as not found yet. *lastCounted is the start of
//       the match that counted the last line, or null.
//   walkLines(start, end, limit, walk)  the line walk of line_walk.h from start (a line
//       start; walk's rule, acceptor, line and decision set by the caller) over the starts
//       in [start, end), by the same rules, as far as the vector scanner goes: returns
//       where it stopped (start when it cannot run), the walk holding the line there.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/text/candidate_scan.h"
#include "engine/text/line_walk.h"
#include "engine/text/text_encoding.h"

#if defined(__x86_64__)
#include <emmintrin.h>
#endif

// Returns the leftmost occurrence of needle[0, length) that lies wholly in [start, end),
// or null. An empty needle never matches.
const char *findExact(const char *start, const char *end, const char *needle, size_t length);

// The letters a learner of Wylie takes for one another, taken as one: the vowels o and u (a
// learner who reads dung for dong), the voiced and plain letters b p, d t, g k and j c
// (gros written kros, bya written pya, whose forms are j and c), and the long vowels of
// Sanskrit and the short ones, A a, I i, U u (shri for shrI, dakini for DAkinI): the
// approximate search's near matches. Two bytes are alike when they are equal or of one of
// these pairs.
inline bool alikeAsNear(char a, char b) {
    if (a == b) return true;
    switch (a) {
    case 'o': return b == 'u';
    case 'u': return b == 'o' || b == 'U';
    case 'U': return b == 'u';
    case 'a': return b == 'A';
    case 'A': return b == 'a';
    case 'i': return b == 'I';
    case 'I': return b == 'i';
    case 'b': return b == 'p';
    case 'p': return b == 'b';
    case 'd': return b == 't';
    case 't': return b == 'd';
    case 'g': return b == 'k';
    case 'k': return b == 'g';
    case 'c': return b == 'j';
    case 'j': return b == 'c';
    default: return false;
    }
}
// Whether byte i of needle[0, length), an a that ends a syllable of the key (a space or
// the key's end follows), may stand for the e that ends a syllable of a form: a final s
// (or d, or an attached 'i) after a left out, the form of rgyas being gye (rgya for rgyas,
// gzhung na for gzhung nas). afterE is the form's byte after that e (a space when it
// ends its syllable), or 0 when the form ends there.
inline bool endingAForE(const char *needle, size_t length, size_t i, char afterE) {
    return needle[i] == 'a' && (i + 1 == length || needle[i + 1] == ' ') && afterE == ' ';
}
// Whether text s (the form, which ends at end) holds needle[0, length) at its start with
// the letters above taken as one and an ending a of the key for an ending e of the form.
inline bool nearMatchAt(const char *s, const char *end, const char *needle, size_t length) {
    for (size_t i = 0; i < length; ++i) {
        if (alikeAsNear(s[i], needle[i])) continue;
        if (s[i] == 'e' && endingAForE(needle, length, i, s + i + 1 < end ? s[i + 1] : '\0')) continue;
        return false;
    }
    return true;
}
// True when text[0, length) holds a letter of one of those pairs.
bool holdsNearLetters(const char *text, size_t length);
// findExact with near matches as nearMatchAt takes them.
const char *findNear(const char *start, const char *end, const char *needle, size_t length);

// A needle compared byte for byte (no folding), or with o and u taken as one letter
// (vowelsTogether), for text whose byte frequencies are known (counts[b] is how often byte
// b occurs): its anchors are its three rarest bytes there (an o or u of a needle whose
// vowels go together is anchored by the bits in which o and u differ, and chosen last).
// find(start, end, limit): the first occurrence that begins in [start, end) and lies wholly
// before limit, or null; an empty needle never matches.
class ExactNeedle {
public:
    ExactNeedle(const char *needle, size_t length, const uint32_t counts[256], bool vowelsTogether = false);

    const char *find(const char *start, const char *end, const char *limit) const;

private:
    std::string bytes_;
    AnchorSet anchors_;
    bool vowelsTogether_;
};

// A needle folded through FoldTable, prepared once and searched many times. Short needles
// live inside the object, so preparing one allocates nothing.
//
// Invariant: folded_ holds length_ folded bytes. anchors_ are the needle's three rarest
// bytes that do not fold to a space (the rarest repeated when there are fewer);
// hasAnchors_ is false when every byte of the needle folds to a space. The first
// prefixLength_ bytes (at most 16) fold to no space; byte i of them is matched exactly by
// the text bytes x with (x | prefixMask_[i]) == prefixValue_[i] (a letter and its other
// case differ in bit 0x20 alone; any other byte only matches itself), so that they are
// compared 16 at a time.
class Latin1Needle {
public:
    Latin1Needle(const char *needle, size_t length);
    ~Latin1Needle();
    Latin1Needle(const Latin1Needle &) = delete;
    Latin1Needle &operator=(const Latin1Needle &) = delete;

    size_t length() const { return length_; }
    const char *find(const char *start, const char *end, const char *limit,
                     const char **matchEnd = nullptr) const;
    const char *matchEnd(const char *p, const char *limit) const;
    uint32_t countLines(const char *start, const char *end, const char *limit, const char **lastCounted) const;
    const char *walkLines(const char *start, const char *end, const char *limit, LineWalk *walk) const;
    bool anchorsExact() const { return anchorsExact_; }
    bool matchesAt(const char *p, const char *limit) const {
#if defined(__x86_64__)
        // The prefix in one comparison when 16 bytes are readable (nearly always).
        if (prefixLength_ > 0 && limit - p >= 16) {
            const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
            const __m128i same = _mm_cmpeq_epi8(_mm_or_si128(x, prefixMask_), prefixValue_);
            const uint32_t want = (1u << prefixLength_) - 1;
            if ((static_cast<uint32_t>(_mm_movemask_epi8(same)) & want) != want) return false;
            return prefixLength_ == length_ || matchEnd(p, limit) != nullptr;
        }
#endif
        return matchEnd(p, limit) != nullptr;
    }

private:
    static const size_t kInline = 128;
    uint8_t inline_[kInline];
    uint8_t *folded_;
    size_t length_;
    bool hasAnchors_;
    AnchorSet anchors_;
    bool anchorsExact_;  // a start where the anchors hold is a match (a key of up to three bytes)
#if defined(__x86_64__)
    __m128i prefixMask_;
    __m128i prefixValue_;
#endif
    size_t prefixLength_;
};

// A needle of whole UTF-8 characters for UTF-8 text. A match begins and ends on character
// boundaries. An ASCII character of the needle matches an ASCII character that folds
// equal through FoldTable (so a blank matches a TAB or a line end, never a byte of a
// multi-byte character); any other character matches a non-ASCII character of the same
// case key (unicode_case.h). A needle that is not well-formed UTF-8 matches nothing.
//
// Invariant: units_ holds the needle's characters. The candidate filter's anchors lie
// in the needle's fixed prefix: the characters before the first one whose case variants
// differ in UTF-8 length (so each anchor is at the same distance from the start of every
// match); hasAnchors_ is false when that prefix offers no usable byte (then every start
// is verified). minLength_ is the fewest bytes a match can take.
class Utf8Needle {
public:
    Utf8Needle(const char *needle, size_t length);

    bool empty() const { return units_.empty(); }
    const char *find(const char *start, const char *end, const char *limit,
                     const char **matchEnd = nullptr) const;
    const char *matchEnd(const char *p, const char *limit) const;
    uint32_t countLines(const char *start, const char *end, const char *limit, const char **lastCounted) const;
    const char *walkLines(const char *start, const char *end, const char *limit, LineWalk *walk) const;
    bool anchorsExact() const { return anchorsExact_; }
    bool matchesAt(const char *p, const char *limit) const { return matchEnd(p, limit) != nullptr; }

private:
    struct Unit {
        uint32_t key;      // FoldTable's fold for ASCII, the case key otherwise
        uint8_t bytes[4];  // the character as given
        uint8_t length;
        bool ascii;
    };
    std::vector<Unit> units_;
    bool valid_;
    bool hasAnchors_;
    AnchorSet anchors_;
    bool anchorsExact_ = false;  // a start where the anchors hold is a match (ASCII keys of up to three bytes)
    size_t minLength_;
};

// A key as typed (UTF-8 as Tcl passes it; Tcl's C0 80 for a NUL character is read as
// NUL) prepared for text of one encoding: as a Utf8Needle for UTF-8 text, or converted to
// ISO 8859-1 as a Latin1Needle for Latin-1 text. A key character beyond U+00FF cannot
// occur in Latin-1 text, so such a key matches nothing there. Bytes of the key that are
// not well-formed UTF-8 are taken as Latin-1 bytes as they stand.
class TextNeedle {
public:
    TextNeedle(const char *key, size_t length, TextEncoding encoding);

    TextEncoding encoding() const { return encoding_; }
    const char *find(const char *start, const char *end, const char *limit,
                     const char **matchEnd = nullptr) const;
    const char *matchEnd(const char *p, const char *limit) const;
    uint32_t countLines(const char *start, const char *end, const char *limit, const char **lastCounted) const;
    const char *walkLines(const char *start, const char *end, const char *limit, LineWalk *walk) const;
    bool matchesAt(const char *p, const char *limit) const { return matchEnd(p, limit) != nullptr; }
    // Whether the candidate filter alone decides a match (a key of up to three letters or
    // other bytes without a blank): a walk then counts whole blocks by their masks.
    bool anchorsExact() const;

private:
    TextEncoding encoding_;
    std::optional<Latin1Needle> latin1_;  // set for kLatin1 unless the key cannot match
    std::optional<Utf8Needle> utf8_;      // set for kUtf8
};

// The bytes of a text as Tcl passes it: Tcl writes a NUL character as C0 80, which stands
// for the byte 0 here. Everything else is left as it is.
std::string fromTclUtf8(const char *text, size_t length);

// The text in ISO 8859-1 when every character of it is there (bytes that are not
// well-formed UTF-8 pass as they stand); false when a character is beyond U+00FF.
bool utf8ToLatin1(const char *text, size_t length, std::string *out);

// findFolded (start, end, needle, length, limit): the first occurrence of the needle,
// folded through FoldTable byte by byte (Latin-1 text), that begins in [start, end),
// compared up to `limit`. A negative length means the needle's string length.
const char *findFolded(const char *start, const char *end, const char *needle,
                       ptrdiff_t length, const char *limit);

// The bounds of [start, start + length) without white space at either end (space, TAB,
// LF, VT, FF, CR; no byte >= 128 is white space): *first is the offset of the first kept
// byte, the result the number kept (0 for an empty or all-blank range).
size_t trimmedBounds(const char *start, size_t length, size_t *first);

// A new heap string (new[]) holding the trimmed range, NUL-terminated. `*outLength`
// receives the copied length. An empty or all-blank range gives "".
char *trimmedCopy(const char *start, size_t length, size_t *outLength);

// True for the six white-space bytes that trimmedCopy removes.
inline bool isTrimSpace(uint8_t c) { return c == 32 || (c >= 9 && c <= 13); }
