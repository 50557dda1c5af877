// The line matching and the line loop shared by the approximate and the phonetic
// search. Both convert the header of every dictionary line with their rule table and look
// for their key in the converted form; they differ only in the table they pass.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/tables/assoc_table.h"
#include "engine/tables/optional_codes.h"
#include "engine/text/line_end_finder.h"
#include "engine/search/search_area.h"
#include "engine/search/search_context.h"
#include "engine/text/text_search.h"

// Where the key lies in a converted header: its first occurrence (offset -1: none), and
// whether it is there only with o and u taken as one letter (a near match). A phonetic
// form may hold several variants (optional_codes.h): offset then counts from the start of
// the variant that holds the key, and length is that variant's length (the form's length
// otherwise).
struct FormMatch {
    int32_t offset;
    bool near;
    int32_t length = -1;
};

/*
 * matchPlainForm --
 *   The first occurrence of key[0, keyLength) in form[0, n), or, with nearToo and none
 *   there, its first occurrence with o and u taken as one.
 */
inline FormMatch matchPlainForm(const char *form, int32_t n, const char *key, size_t keyLength, bool nearToo) {
    const char *found = findExact(form, form + n, key, keyLength);
    if (found != nullptr) return FormMatch{static_cast<int32_t>(found - form), false, n};
    if (nearToo) {
        found = findNear(form, form + n, key, keyLength);
        if (found != nullptr) return FormMatch{static_cast<int32_t>(found - form), true, n};
    }
    return FormMatch{-1, false, n};
}

/*
 * matchForm --
 *   matchPlainForm on the converted header form[0, n), or, for a phonetic form
 *   (variants true) of several variants, the best match among them: an exact one before a near one, and among those
 *   the one that is the whole variant, then one at a variant's start, then the first.
 */
inline FormMatch matchForm(const char *form, int32_t n, const char *key, size_t keyLength, bool nearToo,
                           bool variants) {
    const char *end = form + n;
    // A variant holds the key only where the whole form does, and most forms hold it
    // nowhere: the variants are told apart only for a form that holds it.
    const FormMatch whole = matchPlainForm(form, n, key, keyLength, nearToo);
    if (whole.offset < 0 || !variants || std::memchr(form, kVariantSeparator, static_cast<size_t>(n)) == nullptr)
        return whole;
    auto score = [&](const FormMatch &m) {
        if (m.offset < 0) return 0;
        return m.offset != 0 ? 1 : static_cast<size_t>(m.length) == keyLength ? 3 : 2;
    };
    for (int pass = 0; pass < (nearToo ? 2 : 1); ++pass) {
        FormMatch best{-1, false, n};
        for (const char *v = form; v <= end;) {
            const char *sep = static_cast<const char *>(std::memchr(v, kVariantSeparator, static_cast<size_t>(end - v)));
            const char *vEnd = sep != nullptr ? sep : end;
            const int32_t length = static_cast<int32_t>(vEnd - v);
            const FormMatch m = pass == 0 ? matchPlainForm(v, length, key, keyLength, false)
                                          : [&] {
                                                const char *f = findNear(v, vEnd, key, keyLength);
                                                return FormMatch{f != nullptr ? static_cast<int32_t>(f - v) : -1, true,
                                                                 length};
                                            }();
            if (score(m) > score(best)) best = m;
            if (score(best) == 3) break;
            v = vEnd + 1;
        }
        if (best.offset >= 0) return best;
    }
    return FormMatch{-1, false, n};
}

// matchForm for the context's key, near matches when the search looks for them
// (SearchContext::searchesNearMatches).
inline FormMatch matchForm(const SearchContext &context, const char *form, int32_t n) {
    return matchForm(form, n, context.key(), static_cast<size_t>(context.keyLength()), context.searchesNearMatches(),
                     context.keyKind() == SearchKind::kPhonetic);
}

/*
 * convertedHeaderRank --
 *   How a converted header of n bytes that holds the key as `match` says ranks under the
 *   best order: the whole form is the key (an approximate form without the space that
 *   ends it), or it begins with the key, or neither. A near match whose whole form is the
 *   key with o and u as one comes before the rest (a learner who swapped the vowel
 *   meant that word more likely than one that holds the syllable typed elsewhere); the
 *   other near matches come last.
 */
inline HitRank convertedHeaderRank(const SearchContext &context, FormMatch match, int32_t n) {
    if (match.length >= 0) n = match.length;  // the variant that holds the key
    const int32_t whole = context.keyKind() == SearchKind::kApprox ? context.keyLength() + 1 : context.keyLength();
    if (match.near) return match.offset == 0 && n == whole ? kRankNearWhole : kRankNear;
    if (match.offset != 0) return kRankOther;
    return n == whole ? kRankWhole : kRankStart;
}

/*
 * offerConvertedHeader --
 *   Offers the line [lineStart, lineEnd), whose converted header of n bytes holds the key
 *   as `match` says, to offerHit: at the start of the entry (S) the form must begin with
 *   the key (or its near form).
 * Results:
 *   True when the line counts as a hit (a near match is counted in nearMatchCount() too).
 */
inline bool offerConvertedHeader(SearchContext &context, const char *lineStart, const char *lineEnd, int area,
                                 FormMatch match, int32_t n) {
    const bool candidate = match.offset == 0 || (match.offset > 0 && area != kAreaStart);
    return candidate && context.offerHit(lineStart, lineEnd, area, convertedHeaderRank(context, match, n)) != 0;
}

/*
 * matchConvertedHeader --
 *   Converts the text from lineStart with table's syllable loop (which stops at the
 *   header's '-' or the line end) into a stack buffer (the whole header: a longer form
 *   is made on the heap) and looks for the context's key in
 *   the converted bytes (matchForm).
 * Results:
 *   Where the key lies in the converted header (offset -1, always for a key of length 0,
 *   when nowhere); *stop is where the conversion stopped, *length the length of the
 *   converted header.
 */
inline FormMatch matchConvertedHeader(const SearchContext &context, AssocTable &table, const char *lineStart,
                                      const char **stop, int32_t *length) {
    char buffer[kConvertBufferSize];
    std::vector<char> spill;  // a header whose form is longer than the buffer
    const char *end = context.dictEnd();
    const char *form = convertWhole(
        [&](char *out, int32_t capacity, const char **s) {
            return table.convertHeader(lineStart, end, out, capacity, s);
        },
        end, buffer, kConvertBufferSize, spill, length, stop);
    return matchForm(form, *length, context.key(), static_cast<size_t>(context.keyLength()), context.searchesNearMatches(),
                     context.keyKind() == SearchKind::kPhonetic && table.wroteOptionalCodes());
}

/*
 * scanHeaderLines --
 *   Runs over each mapped dictionary once, line by line, matching each line with
 *   matchConvertedHeader and table. The line at p ends at the first LF at or after
 *   where its conversion stopped (a header token without a vowel can carry the
 *   conversion past line ends: the lines it passed are not examined by themselves), or
 *   at the end of the text. A line whose form holds the key (or, when the search looks for
 *   them, its near form) is offered with its start as the match position
 *   (offerConvertedHeader). The hit's rank under the best order comes from the converted
 *   header.
 *   The scan runs through SearchContext::scanDictionaries: a changed dictionary is mapped
 *   again first, and one that cannot be, or shrinks during the scan, ends it.
 * Results:
 *   The number of accepted lines (not bounded by hitLimit; 32-bit wrap), near matches
 *   included (nearMatchCount says how many); 0 with context.searchFailure() set when the
 *   dictionary changed.
 * Side effects:
 *   Empties earlier hits, records up to hitLimit new ones.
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
            const FormMatch match = matchConvertedHeader(context, table, p, &stop, &length);
            const char *lineEnd = lineEnds.next(stop);
            if (offerConvertedHeader(context, p, lineEnd, area, match, length))
                count = static_cast<int32_t>(static_cast<uint32_t>(count) + 1u);  // 32-bit wrap
            p = lineEnd + 1;
        }
        return p;
    });
    if (!scanned) count = 0;
    return count;
}
