// Headers written with a "+" the standard spelling leaves out, matched through it.
#include "engine/search/canonical_header_match.h"

#include <cstring>

#include "engine/search/search_area.h"
#include "engine/tibetan/canonical_wylie.h"

namespace {

// The standard spelling of header when it differs from it only by "+" signs left out.
bool standardWithoutPlus(const std::string &header, std::string *canonical) {
    if (!tibetan::canonicalWylie(header, canonical) || *canonical == header) return false;
    std::string withoutPlus;
    for (char c : header)
        if (c != '+') withoutPlus += c;
    return withoutPlus == *canonical;
}

}  // namespace

const CanonicalHeaders &canonicalHeadersOf(LoadedDictionary &d) {
    CanonicalHeaders &headers = d.canonicalHeaders();
    if (headers.built()) return headers;
    std::vector<CanonicalHeaderLine> lines;
    const char *text = d.text();
    const char *end = d.end();
    const char *p = text;
    // Only a header with a "+" in it can be one: find each "+", then its line.
    while (p != nullptr && p < end) {
        const char *plus = static_cast<const char *>(std::memchr(p, '+', static_cast<size_t>(end - p)));
        if (plus == nullptr) break;
        const char *lf = plus > text ? static_cast<const char *>(memrchr(text, '\n', static_cast<size_t>(plus - text)))
                                     : nullptr;
        const char *lineStart = lf == nullptr ? text : lf + 1;
        const char *lineEnd = static_cast<const char *>(std::memchr(plus, '\n', static_cast<size_t>(end - plus)));
        if (lineEnd == nullptr) lineEnd = end;
        const char *dash = static_cast<const char *>(
            std::memchr(lineStart, '-', static_cast<size_t>(lineEnd - lineStart)));
        if (dash != nullptr && plus < dash) {
            // Trimmed as a hit's header is.
            size_t blanks = 0;
            const size_t length = trimmedBounds(lineStart, static_cast<size_t>(dash - lineStart), &blanks);
            const char *first = lineStart + blanks;
            std::string canonical;
            if (standardWithoutPlus(std::string(first, length), &canonical)) {
                lines.push_back(CanonicalHeaderLine{static_cast<uint32_t>(lineStart - text),
                                                    static_cast<uint32_t>(dash - text),
                                                    static_cast<uint32_t>(lineEnd - text), first != lineStart,
                                                    std::move(canonical)});
            }
        }
        p = lineEnd + 1;
    }
    headers.set(std::move(lines));
    return headers;
}

bool acceptedByStandardSpelling(const CanonicalHeaderLine &line, const char *text, const char *textEnd,
                                const TextNeedle &needle, int area, HitRank *rank) {
    const char *lineStart = text + line.lineStart;
    const char *dash = text + line.dash;
    const char *standard = line.canonical.data();
    const char *standardEnd = standard + line.canonical.size();
    if (area == kAreaStart) {
        if (needle.find(lineStart, lineStart + 1, textEnd) == lineStart) return false;
        if (line.blankFirst || needle.matchEnd(standard, standardEnd) == nullptr) return false;
    } else {
        if (needle.find(lineStart, dash, textEnd) != nullptr) return false;
        if (needle.find(standard, standardEnd, standardEnd) == nullptr) return false;
    }
    const char *matchEnd = needle.matchEnd(standard, standardEnd);
    *rank = matchEnd == nullptr ? kRankOther : matchEnd == standardEnd ? kRankWhole : kRankStart;
    return true;
}
