// Headers and keys written with a "+" the standard spelling leaves out, matched through it.
#include "engine/search/canonical_header_match.h"

#include <cstring>
#include <utility>

#include "engine/search/search_area.h"
#include "engine/tibetan/canonical_wylie.h"

namespace {

// The standard spelling of text when it differs from it only by "+" signs left out.
bool standardWithoutPlus(const std::string &text, std::string *canonical) {
    if (text.find('+') == std::string::npos) return false;
    if (!tibetan::canonicalWylie(text, canonical) || *canonical == text) return false;
    std::string withoutPlus;
    for (char c : text)
        if (c != '+') withoutPlus += c;
    return withoutPlus == *canonical;
}

// Whether the plain search's area test takes a line (with a header) on needle as written:
// the first occurrence in the line at its start, or before its dash.
bool takenAsWritten(const TextNeedle &needle, const char *lineStart, const char *dash, const char *textEnd,
                    int area) {
    if (area == kAreaStart) return needle.find(lineStart, lineStart + 1, textEnd) == lineStart;
    return needle.find(lineStart, dash, textEnd) != nullptr;
}

// The rank of a header [start, end) that holds needle: whole, at its start, elsewhere.
HitRank rankIn(const TextNeedle &needle, const char *start, const char *end) {
    const char *matchEnd = needle.matchEnd(start, end);
    return matchEnd == nullptr ? kRankOther : matchEnd == end ? kRankWhole : kRankStart;
}

}  // namespace

bool standardSpellingOfHeader(const std::string &header, std::string *standard) {
    std::string spelt;
    if (!standardWithoutPlus(header, &spelt)) return false;
    *standard = std::move(spelt);
    return true;
}

std::string standardSpellingOfKey(const std::string &key) {
    std::string standard;
    if (key.find('-') != std::string::npos || !standardWithoutPlus(key, &standard)) return key;
    return standard;
}

const CanonicalHeaders &canonicalHeadersOf(LoadedDictionary &d) {
    CanonicalHeaders &headers = d.canonicalHeaders();
    if (headers.built()) return headers;
    std::vector<CanonicalHeaderLine> lines;
    const char *text = d.text();
    const char *end = d.end();
    const char *p = text;
    // Find each "+", then its line.
    while (p != nullptr && p < end) {
        const char *plus = static_cast<const char *>(std::memchr(p, '+', static_cast<size_t>(end - p)));
        if (plus == nullptr) break;
        const char *lf = plus > text ? static_cast<const char *>(memrchr(text, '\n', static_cast<size_t>(plus - text)))
                                     : nullptr;
        const char *lineStart = lf == nullptr ? text : lf + 1;
        const char *lineEnd = static_cast<const char *>(std::memchr(plus, '\n', static_cast<size_t>(end - plus)));
        if (lineEnd == nullptr) lineEnd = end;
        // The header ends at the dictionary's separator ('-' in Pellix's own format).
        const char *dash = static_cast<const char *>(
            std::memchr(lineStart, d.separatorByte(), static_cast<size_t>(lineEnd - lineStart)));
        if (dash != nullptr && plus < dash) {
            // Trimmed as a hit's header is.
            size_t blanks = 0;
            const size_t length = trimmedBounds(lineStart, static_cast<size_t>(dash - lineStart), &blanks);
            std::string canonical;
            if (!standardSpellingOfHeader(std::string(lineStart + blanks, length), &canonical)) canonical.clear();
            lines.push_back(CanonicalHeaderLine{static_cast<uint32_t>(lineStart - text),
                                                static_cast<uint32_t>(dash - text),
                                                static_cast<uint32_t>(lineEnd - text), blanks > 0,
                                                std::move(canonical)});
        }
        p = lineEnd + 1;
    }
    headers.set(std::move(lines));
    return headers;
}

bool acceptedByStandardSpelling(const CanonicalHeaderLine &line, const char *text, const char *textEnd,
                                const TextNeedle &standard, const TextNeedle &written, int area, HitRank *rank) {
    const char *lineStart = text + line.lineStart;
    const char *dash = text + line.dash;
    if (takenAsWritten(standard, lineStart, dash, textEnd, area)) return false;
    const char *spelt = line.canonical.data();
    const char *speltEnd = spelt + line.canonical.size();
    if (!line.canonical.empty()) {
        const bool holds = area == kAreaStart ? !line.blankFirst && standard.matchEnd(spelt, speltEnd) != nullptr
                                              : standard.find(spelt, speltEnd, speltEnd) != nullptr;
        if (holds) {
            *rank = rankIn(standard, spelt, speltEnd);
            return true;
        }
    }
    if (&standard == &written || !takenAsWritten(written, lineStart, dash, textEnd, area)) return false;
    size_t blanks = 0;
    const size_t length = trimmedBounds(lineStart, static_cast<size_t>(dash - lineStart), &blanks);
    *rank = rankIn(written, lineStart + blanks, lineStart + blanks + length);
    return true;
}
