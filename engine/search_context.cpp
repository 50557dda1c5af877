// SearchContext: dictionary loading, reset, the plain-text search, the shared line test
// and hit recorder (offerHit), refine filters and the hit list.
#include "engine/search_context.h"

#include <cstring>

#include "engine/text_search.h"

SearchContext::SearchContext()
    : dictText(nullptr), dictSize(0), mapping(), key(nullptr), keyLength(0), keyKind(0),
      phoneticTable(nullptr), approxTable(nullptr), hitLimit(10000000),
      headerCursor(nullptr), definitionCursor(nullptr), hitListVersion(0) {}

SearchContext::~SearchContext() {
    unmapDictionaryFile(&mapping);
    delete[] key;
    releaseTables();
}

const char *SearchContext::loadDictionary(const char *path) {
    if (dictText != nullptr) {
        unmapDictionaryFile(&mapping);
        dictText = nullptr;
        dictSize = 0;
    }
    if (path == nullptr) return nullptr;
    return mapDictionaryFile(path, &dictText, &dictSize, &mapping);
}

bool SearchContext::reset() {
    clearHits();
    requireFilters.freeTextList();
    excludeFilters.freeTextList();
    return dictText != nullptr;
}

void SearchContext::clearHits() {
    hitHeaders.freeTextList();
    hitDefinitions.freeTextList();
    headerCursor = nullptr;
    definitionCursor = nullptr;
    ++hitListVersion;
}

void SearchContext::replaceKey(const char *bytes, int32_t length, char kind) {
    char *copy = new char[static_cast<size_t>(length) + 1];
    if (length > 0) std::memcpy(copy, bytes, static_cast<size_t>(length));
    copy[length] = '\0';
    delete[] key;
    key = copy;
    keyLength = length;
    keyKind = kind;
}

/*
 * searchText --
 *	Case-folded search for the input in the whole dictionary. Each line is tested once,
 *	on the leftmost occurrence that begins in it; the search then goes on at the next
 *	line.
 * Results:
 *	The number of accepted lines (not bounded by hitLimit), or -1 for an empty input.
 * Side effects:
 *	Replaces key ('W'); empties earlier hits and records up to hitLimit new ones;
 *	rewinds the cursors.
 */
int32_t SearchContext::searchText(const char *input, int area) {
    size_t length = std::strlen(input);
    if (length == 0) return -1;
    // The key is a 32-bit length; a longer input could never match a line anyway.
    if (length > static_cast<size_t>(INT32_MAX)) return -1;
    replaceKey(input, static_cast<int32_t>(length), 'W');
    clearHits();

    int32_t count = 0;
    if (dictText != nullptr) {
        const char *end = dictEnd();
        const FoldedNeedle needle(key, length);
        const char *position = dictText;
        while (position < end) {
            const char *occurrence = needle.find(position, end, end);
            if (occurrence == nullptr) break;
            const char *lineEnd = static_cast<const char *>(
                std::memchr(occurrence, '\n', static_cast<size_t>(end - occurrence)));
            if (lineEnd == nullptr) lineEnd = end;
            // 32-bit count with wrap-around (a file below 4 GB holds fewer than 2^32
            // lines), added without signed overflow.
            if (offerHit(occurrence, lineEnd, area, count) != 0) {
                count = static_cast<int32_t>(static_cast<uint32_t>(count) + 1u);
            }
            position = lineEnd + 1;
        }
    }
    rewindHits();
    return count;
}

namespace {

// The last LF before position, searched back to text, or null.
const char *lastLineFeedBefore(const char *text, const char *position) {
    return static_cast<const char *>(memrchr(text, '\n', static_cast<size_t>(position - text)));
}

}  // namespace

/*
 * offerHit --
 *	The line test shared by all three searches: area, require filters, exclude filters,
 *	hit limit; records the line when it passes below the limit.
 * Results:
 *	1 when the line counts as a hit (recorded or not), 0 when it is rejected.
 * Side effects:
 *	May append a header and a definition node and move both cursors to them.
 */
int SearchContext::offerHit(const char *position, const char *lineEnd, int area,
                            int32_t hitsSoFar) {
    const char *textEnd = dictEnd();
    const char *lf = lastLineFeedBefore(dictText, position);
    const char *lineStart = lf ? lf + 1 : dictText;

    const char *dash = static_cast<const char *>(
        std::memchr(lineStart, '-', static_cast<size_t>(lineEnd - lineStart)));
    const bool hasDash = dash != nullptr;
    if (!hasDash) {
        dash = lineStart;  // no dash: empty header, every area passes
    } else {
        switch (area) {
        case kAreaStart:
            if (position != lineStart) return 0;
            break;
        case kAreaHeader:
            if (position >= dash) return 0;
            break;
        case kAreaDefinition:
            if (position <= dash) return 0;
            break;
        default:
            break;
        }
    }

    for (const TextNode *f = requireFilters.first(); f != nullptr; f = f->next) {
        const char *text = f->text + 1;
        size_t n = f->length - 1;
        bool holds;
        switch (f->text[0]) {
        case 'S':
            // Case-sensitive comparison of the line's first bytes; they may run past the
            // line end but never past the end of the text.
            holds = static_cast<size_t>(textEnd - lineStart) >= n &&
                    std::memcmp(lineStart, text, n) == 0;
            break;
        case 'D':
            holds = findFolded(dash, lineEnd, text, static_cast<ptrdiff_t>(n), textEnd) != nullptr;
            break;
        case 'E':
            holds = findFolded(lineStart, dash, text, static_cast<ptrdiff_t>(n), textEnd) != nullptr;
            break;
        default:
            holds = findFolded(lineStart, lineEnd, text, static_cast<ptrdiff_t>(n), textEnd) != nullptr;
            break;
        }
        if (!holds) return 0;
    }

    for (const TextNode *f = excludeFilters.first(); f != nullptr; f = f->next) {
        const char *text = f->text + 1;
        ptrdiff_t n = static_cast<ptrdiff_t>(f->length - 1);
        bool rejects;
        switch (f->text[0]) {
        case 'S':
            rejects = findFolded(lineStart, dash, text, n, textEnd) == lineStart;
            break;
        case 'D':
            rejects = findFolded(dash, lineEnd, text, n, textEnd) != nullptr;
            break;
        case 'E':
            rejects = findFolded(lineStart, dash, text, n, textEnd) != nullptr;
            break;
        default:
            rejects = findFolded(lineStart, lineEnd, text, n, textEnd) != nullptr;
            break;
        }
        if (rejects) return 0;
    }

    if (hitsSoFar >= hitLimit) return 1;

    size_t headerLength = 0, definitionLength = 0;
    char *header = trimmedCopy(lineStart, static_cast<size_t>(dash - lineStart), &headerLength);
    const char *definitionStart = hasDash ? dash + 1 : lineStart;
    char *definition = trimmedCopy(definitionStart,
                                   static_cast<size_t>(lineEnd - definitionStart), &definitionLength);
    headerCursor = hitHeaders.appendAfter(headerCursor, header, headerLength);
    definitionCursor = hitDefinitions.appendAfter(definitionCursor, definition, definitionLength);
    return 1;
}

namespace {

// "<area letter><text>" as a new[] string; *length receives its length.
char *filterString(const char *text, int area, size_t *length) {
    size_t n = std::strlen(text);
    char *s = new char[n + 2];
    s[0] = areaLetter(area);
    std::memcpy(s + 1, text, n + 1);
    *length = n + 1;
    return s;
}

}  // namespace

void SearchContext::addRequire(const char *text, int area) {
    if (text == nullptr || text[0] == '\0') return;
    size_t length;
    char *s = filterString(text, area, &length);
    requireFilters.pushFront(s, length);
}

void SearchContext::addExclude(const char *text, int area) {
    if (text == nullptr || text[0] == '\0') return;
    size_t length;
    char *s = filterString(text, area, &length);
    excludeFilters.pushFront(s, length);
}

void SearchContext::rewindHits() {
    headerCursor = hitHeaders.first();
    definitionCursor = hitDefinitions.first();
}

bool SearchContext::nextHit(const TextNode **header, const TextNode **definition) {
    if (headerCursor == nullptr || definitionCursor == nullptr) return false;
    *header = headerCursor;
    *definition = definitionCursor;
    headerCursor = headerCursor->next;
    definitionCursor = definitionCursor->next;
    return true;
}

bool SearchContext::nextHitWithSpan(const TextNode **header, int32_t *spanStart,
                                    int32_t *spanLength, const TextNode **definition) {
    if (!nextHit(header, definition)) return false;
    computeHeaderSpan((*header)->text, spanStart, spanLength);
    return true;
}
