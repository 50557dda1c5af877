// The line matching and the line loop shared by the approximate and the phonetic
// search. Both convert the header of every dictionary line with their rule table and look
// for their key in the converted form; they differ only in the table they pass.
#pragma once

#include <cstdint>
#include <cstring>

#include "engine/assoc_table.h"
#include "engine/line_end_finder.h"
#include "engine/search_area.h"
#include "engine/search_context.h"
#include "engine/text_search.h"

/*
 * convertedHeaderRank --
 *   How a converted header of n bytes in which the key was found at offset ranks under
 *   the best order: the whole form is the key (an approximate form without the space that
 *   ends it), or it begins with the key, or neither.
 */
inline HitRank convertedHeaderRank(const SearchContext &context, int32_t offset, int32_t n) {
    if (offset != 0) return kRankOther;
    const int32_t whole = context.keyKind == 'A' ? context.keyLength + 1 : context.keyLength;
    return n == whole ? kRankWhole : kRankStart;
}

/*
 * matchConvertedHeader --
 *   Converts the text from lineStart with table's syllable loop (which stops at the
 *   header's '-' or the line end) into a stack buffer and looks for the context's key in
 *   the converted bytes.
 * Results:
 *   The key's offset in the converted header, or -1 (always for a key of length 0);
 *   *stop is where the conversion stopped, *length the length of the converted header.
 */
inline int32_t matchConvertedHeader(const SearchContext &context, AssocTable &table, const char *lineStart,
                                    const char **stop, int32_t *length = nullptr) {
    char form[kConvertBufferSize];
    const int32_t n = convertSyllables(table, lineStart, context.dictEnd(), form, kConvertBufferSize, stop);
    if (length != nullptr) *length = n;
    const char *found = findExact(form, form + n, context.key, static_cast<size_t>(context.keyLength));
    return found != nullptr ? static_cast<int32_t>(found - form) : -1;
}

/*
 * scanHeaderLines --
 *   Runs over each mapped dictionary once, line by line, matching each line with
 *   matchConvertedHeader and table. The line at p ends at the first LF at or after
 *   where its conversion stopped (a header token without a vowel can carry the
 *   conversion past line ends: the lines it passed are not examined by themselves), or
 *   at the end of the text. A line whose form holds the key is offered to offerHit with
 *   its start as the match position; at the start of the entry (S) the form must begin
 *   with the key. The hit's rank under the best order comes from the converted header.
 *   The scan runs through SearchContext::scanDictionaries: a changed dictionary is mapped
 *   again first, and one that cannot be, or shrinks during the scan, ends it.
 * Results:
 *   The number of accepted lines (not bounded by hitLimit; 32-bit wrap); 0 with
 *   context.searchFailure set when the dictionary changed.
 * Side effects:
 *   Empties earlier hits, records up to hitLimit new ones, rewinds the cursors.
 */
inline int32_t scanHeaderLines(SearchContext &context, AssocTable &table, int area) {
    context.clearHits();
    int32_t count = 0;
    const bool scanned = context.scanDictionaries([&](LoadedDictionary &d, const char *from, const char *chunkEnd) {
        const char *end = d.end();
        LineEndFinder lineEnds(d.text(), end);
        const char *p = from;
        while (p < chunkEnd) {
            const char *stop;
            int32_t length;
            const int32_t offset = matchConvertedHeader(context, table, p, &stop, &length);
            const char *lineEnd = lineEnds.next(stop);
            const bool candidate = offset == 0 || (offset > 0 && area != kAreaStart);
            if (candidate && context.offerHit(p, lineEnd, area, convertedHeaderRank(context, offset, length)) != 0)
                count = static_cast<int32_t>(static_cast<uint32_t>(count) + 1u);  // 32-bit wrap
            p = lineEnd + 1;
        }
        return p;
    });
    if (!scanned) count = 0;
    context.rewindHits();
    return count;
}
