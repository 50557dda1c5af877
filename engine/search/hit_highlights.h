// Which bytes of a hit to highlight: one rule for the program's result display
// (result_display.h) and for pellix-search.
//   - After a plain search: every case-insensitive occurrence of the key in the header and
//     in the definition, by the rule of the encoding of the hit's dictionary (TextNeedle),
//     taken left to right without overlapping. A header in which the key does not occur
//     as written, but occurs in the standard spelling of the header or the key (a "+" that
//     the standard leaves out: canonical_header_match.h, as the search at the start of
//     entries and in headers finds it), has those occurrences marked on the header as
//     written: "bha" marks all of "b+ha", "b+ha" all of "bha".
//   - After an approximate or phonetic search: the hit's header span (HeaderSpan, worked
//     out by SearchContext::hitSpan when the hit is first shown or printed), kept inside the
//     header; the definition has none. The span is one highlight even when it is empty
//     (nothing covered), so that it keeps its place in the header.
// A text that is well-formed UTF-8 (NUL bytes allowed) is read by whole characters, also
// in a Latin-1 dictionary, where a line may happen to be UTF-8: a highlight that begins or
// ends inside a character takes in the whole character (an empty one inside a character
// too), so that no piece of the text holds half of one. Any other text is one character a
// byte, and nothing is widened.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/text/text_encoding.h"

class TextNeedle;

// The part of a header that an approximate or phonetic search found the key in: the whole
// syllables whose converted form holds the key's match, [start, start + length) in header
// bytes. Start 0, length 0 when nothing is to be highlighted.
struct HeaderSpan {
    int32_t start = 0;
    int32_t length = 0;
    bool operator==(const HeaderSpan &other) const { return start == other.start && length == other.length; }
};

// A highlighted range [start, start + length) of a text.
struct Highlight {
    size_t start;
    size_t length;
};

// The highlights of one text of a hit, in order and without overlapping, and how the text
// reads: by whole UTF-8 characters (utf8) or one Latin-1 character a byte.
struct TextHighlights {
    bool utf8 = false;
    std::vector<Highlight> marks;
};

// The highlights of the hits of one search. Holds copies of what it needs, so that it
// outlives the search's key.
//
// Invariant: key_ is empty for a span search; needles_[0] and needles_[1], once made, are
// key_ prepared for Latin-1 and for UTF-8 text.
class HitHighlighter {
public:
    // For the hits of a plain search of key[0, length) (as typed: UTF-8, as Tcl passes it;
    // null for none).
    static HitHighlighter forKey(const char *key, size_t length);
    // For the hits of an approximate or phonetic search.
    static HitHighlighter forSpans();

    ~HitHighlighter();
    HitHighlighter(HitHighlighter &&) noexcept;
    HitHighlighter &operator=(HitHighlighter &&) noexcept;

    // True for a span search: header() then takes the span of the hit.
    bool marksSpan() const { return span_; }

    // Sets *out to the highlights of a hit's header text[0, length), from a dictionary of
    // encoding; span is the hit's header span (SearchContext::hitSpan; unused after a
    // plain search). The marks' storage is reused.
    void header(const char *text, size_t length, TextEncoding encoding, HeaderSpan span, TextHighlights *out) const;

    // Sets *out to the highlights of a hit's definition text[0, length), from a dictionary
    // of encoding.
    void definition(const char *text, size_t length, TextEncoding encoding, TextHighlights *out) const;

private:
    HitHighlighter(bool span, std::string key);

    // The occurrences of the key in text[0, length) into *out (out->utf8 set).
    void occurrences(const char *text, size_t length, TextEncoding encoding, TextHighlights *out) const;
    // When a header holds no occurrence as written: those by the standard spellings.
    void standardOccurrences(const char *text, size_t length, TextEncoding encoding, TextHighlights *out) const;
    const TextNeedle &needleFor(TextEncoding encoding) const;

    bool span_;
    std::string key_;
    // Made when a text of that encoding first needs it.
    mutable std::unique_ptr<TextNeedle> needles_[2];
    // The key in its standard spelling (standardSpellingOfKey), and its needles.
    std::string standardKey_;
    mutable std::unique_ptr<TextNeedle> standardNeedles_[2];
};
