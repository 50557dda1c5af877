// Highlight ranges of a hit's header and definition.
#include "cli/hit_highlights.h"

#include <cstdint>

#include "engine/text_search.h"

namespace {

// Turns match positions into byte ranges that lie inside a text. FindHighlights steps a TextNeedle
// through the text and records each occurrence, while SpanHighlight takes one reported span,
// clamps it first and then widens it to whole characters; isContinuation picks out the 10xxxxxx
// bytes that widening steps over.
inline bool isContinuation(char c) { return (static_cast<uint8_t>(c) & 0xC0) == 0x80; }

// Widens [*from, *to) within [0, length) to whole UTF-8 characters.
void widen(const char *text, size_t length, size_t *from, size_t *to) {
    while (*from > 0 && isContinuation(text[*from])) --*from;
    while (*to < length && isContinuation(text[*to])) ++*to;
}

}  // namespace

std::vector<Highlight> FindHighlights(const char *text, size_t length, const TextNeedle &needle) {
    std::vector<Highlight> found;
    const char *end = text + length;
    size_t position = 0;
    while (position < length) {
        const char *matchEnd = nullptr;
        const char *occurrence = needle.find(text + position, end, end, &matchEnd);
        if (occurrence == nullptr) break;
        // In UTF-8 text a match begins and ends on character boundaries by itself.
        const size_t from = static_cast<size_t>(occurrence - text);
        const size_t to = static_cast<size_t>(matchEnd - text);
        found.push_back(Highlight{from, to - from});
        // An empty match still moves on by one byte, since staying at the same position would loop
        // forever.
        position = to > from ? to : from + 1;
    }
    return found;
}

std::vector<Highlight> SpanHighlight(const char *text, size_t length, long start, long spanLength,
                                     TextEncoding encoding) {
    size_t from = start > 0 ? static_cast<size_t>(start) : 0;
    if (from > length) from = length;
    size_t n = spanLength > 0 ? static_cast<size_t>(spanLength) : 0;
    // Comparing with the room left, not adding first, avoids overflow: with length 10, start 8 and
    // spanLength 5 give n = 2.
    if (n > length - from) n = length - from;
    if (n == 0) return {};
    size_t to = from + n;
    if (encoding == TextEncoding::kUtf8) widen(text, length, &from, &to);
    return {Highlight{from, to - from}};
}
