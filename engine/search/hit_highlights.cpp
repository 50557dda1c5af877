// Highlights of a hit's header and definition.
#include "engine/search/hit_highlights.h"

#include <cstring>
#include <utility>

#include "engine/search/canonical_header_match.h"
#include "engine/text/text_search.h"

namespace {

inline bool isContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Widens [*from, *to) within [0, length) to whole UTF-8 characters: an occurrence found
// by the Latin-1 rule in a text that reads as UTF-8, or a span, may begin or end inside
// one.
void widenToCharacters(const char *text, size_t length, size_t *from, size_t *to) {
    while (*from > 0 && isContinuationByte(text[*from])) --*from;
    while (*to < length && isContinuationByte(text[*to])) ++*to;
}

}  // namespace

HitHighlighter::HitHighlighter(bool span, std::string key) : span_(span), key_(std::move(key)) {
    if (!span_ && key_.find('+') != std::string::npos) standardKey_ = standardSpellingOfKey(key_);
    if (standardKey_.empty()) standardKey_ = key_;
}
HitHighlighter::~HitHighlighter() = default;
HitHighlighter::HitHighlighter(HitHighlighter &&) noexcept = default;
HitHighlighter &HitHighlighter::operator=(HitHighlighter &&) noexcept = default;

HitHighlighter HitHighlighter::forKey(const char *key, size_t length) {
    return HitHighlighter(false, key != nullptr ? std::string(key, length) : std::string());
}

HitHighlighter HitHighlighter::forSpans() { return HitHighlighter(true, std::string()); }

const TextNeedle &HitHighlighter::needleFor(TextEncoding encoding) const {
    std::unique_ptr<TextNeedle> &n = needles_[encoding == TextEncoding::kUtf8 ? 1 : 0];
    if (!n) n.reset(new TextNeedle(key_.data(), key_.size(), encoding));
    return *n;
}

/*
 * HitHighlighter::occurrences --
 *	The occurrences of the key in text[0, length), left to right without overlapping,
 *	each widened to whole characters when the text reads as UTF-8.
 */
void HitHighlighter::occurrences(const char *text, size_t length, TextEncoding encoding,
                                 TextHighlights *out) const {
    out->marks.clear();
    out->utf8 = isWellFormedUtf8(text, length);
    const TextNeedle &needle = needleFor(encoding);
    const char *end = text + length;
    size_t position = 0;
    while (position < length) {
        const char *matchEnd = nullptr;
        const char *occurrence = needle.find(text + position, end, end, &matchEnd);
        if (occurrence == nullptr) break;
        size_t from = static_cast<size_t>(occurrence - text);
        size_t to = static_cast<size_t>(matchEnd - text);
        // A widened occurrence never reaches back before position: the end of the one
        // before lies between characters.
        if (out->utf8) widenToCharacters(text, length, &from, &to);
        out->marks.push_back(Highlight{from, to - from});
        // A needle never matches nothing; should it, the search still moves on.
        position = to > from ? to : from + 1;
    }
}

/*
 * HitHighlighter::standardOccurrences --
 *	The occurrences of the key in its standard spelling in the header's standard
 *	spelling, or else in the header as written, each marked on the header as written
 *	(from the byte of its first letter to that of its last).
 */
void HitHighlighter::standardOccurrences(const char *text, size_t length, TextEncoding encoding,
                                         TextHighlights *out) const {
    const std::string header(text, length);
    std::string spelt;
    const bool respelt = std::memchr(text, '+', length) != nullptr && standardSpellingOfHeader(header, &spelt);
    if (!respelt && standardKey_ == key_) return;
    if (!respelt) spelt = header;
    // where[i]: the byte of the header that byte i of its standard spelling stands for.
    std::vector<size_t> where;
    for (size_t i = 0; i < length; ++i)
        if (!respelt || text[i] != '+') where.push_back(i);
    std::unique_ptr<TextNeedle> &n = standardNeedles_[encoding == TextEncoding::kUtf8 ? 1 : 0];
    if (!n) n.reset(new TextNeedle(standardKey_.data(), standardKey_.size(), encoding));
    const char *begin = spelt.data();
    const char *end = begin + spelt.size();
    size_t position = 0;
    while (position < spelt.size()) {
        const char *matchEnd = nullptr;
        const char *occurrence = n->find(begin + position, end, end, &matchEnd);
        if (occurrence == nullptr || matchEnd <= occurrence) break;
        const size_t from = where[static_cast<size_t>(occurrence - begin)];
        const size_t to = where[static_cast<size_t>(matchEnd - begin) - 1] + 1;
        out->marks.push_back(Highlight{from, to - from});
        position = static_cast<size_t>(matchEnd - begin);
    }
}

void HitHighlighter::header(const char *text, size_t length, TextEncoding encoding, HeaderSpan span,
                            TextHighlights *out) const {
    if (!span_) {
        occurrences(text, length, encoding, out);
        if (out->marks.empty() && !key_.empty()) standardOccurrences(text, length, encoding, out);
        return;
    }
    out->marks.clear();
    out->utf8 = isWellFormedUtf8(text, length);
    // Kept inside the header whatever the conversion reported.
    size_t from = span.start > 0 ? static_cast<size_t>(span.start) : 0;
    if (from > length) from = length;
    size_t n = span.length > 0 ? static_cast<size_t>(span.length) : 0;
    if (n > length - from) n = length - from;
    size_t to = from + n;
    if (out->utf8) widenToCharacters(text, length, &from, &to);
    out->marks.push_back(Highlight{from, to - from});
}

void HitHighlighter::definition(const char *text, size_t length, TextEncoding encoding,
                                TextHighlights *out) const {
    if (!span_) {
        occurrences(text, length, encoding, out);
        return;
    }
    out->marks.clear();
    out->utf8 = isWellFormedUtf8(text, length);
}
