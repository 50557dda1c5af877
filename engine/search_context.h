// SearchContext: the one object that holds all state of the search engine — the mapped
// dictionary, the key of the last search, the two rule tables, the refine filters and the
// hit list with its limit. `zolfen` creates it on its first call and keeps it for the life
// of the process; every search view shares it.
//
// The members are public fields on purpose: the plain search (search_context.cpp), the
// approximate and phonetic searches (approx_search.cpp, phonetic_search.cpp) and the
// display (result_display.cpp) all work on the same state. Invariants:
//   - dictText is null exactly when no dictionary is mapped, and then dictSize is 0;
//     otherwise [dictText, dictText + dictSize) is the whole read-only file.
//   - key is null or an owned new[] string of keyLength bytes plus a NUL; change it only
//     through replaceKey.
//   - hitHeaders and hitDefinitions have the same number of nodes; node n of each belongs
//     to hit n, in file order.
//   - While a search appends, the cursors point at the last node of each list (null while
//     empty); afterwards, and after rewindHits, at the next hit to read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/dictionary_file.h"
#include "engine/search_area.h"
#include "engine/text_list.h"

class ApproxTable;
class PhoneticTable;

class SearchContext {
public:
    SearchContext();
    ~SearchContext();
    SearchContext(const SearchContext &) = delete;
    SearchContext &operator=(const SearchContext &) = delete;

    // ---- Dictionary and reset --------------------------------------------------------

    // Releases the mapped dictionary, then (path not null) maps the file at path.
    // Returns null on success or the mapping's message ("no access", "bad size",
    // "cannot create mapping", "cannot map"); after a failure no dictionary is mapped.
    // Recorded hits are copies and survive.
    const char *loadDictionary(const char *path);

    // Empties the hit list and both filter lists; returns whether a dictionary is
    // mapped. key, keyKind, hitLimit, the tables and the mapping stay.
    bool reset();

    // Frees both hit lists, sets both cursors to null and counts up hitListVersion.
    void clearHits();

    // ---- Plain search, filters and hit list -----------------------------------------

    // Case-folded search for input in area (SearchArea). Returns the number of accepted
    // lines (not bounded by hitLimit), or -1 for an empty input (nothing changes then).
    // Empties hits left from an earlier search first.
    int32_t searchText(const char *input, int area);

    // The line test and hit recorder shared by all three searches. `position` is the
    // occurrence of the key (plain search) or the line start (approximate and phonetic
    // searches); lineEnd is the line's LF or the end of the text. Applies the area test,
    // the require and exclude filters and the hit limit; records the line's trimmed header
    // and definition when hitsSoFar < hitLimit. Returns 1 when the line counts as a hit
    // (recorded or not), 0 when rejected. Needs a mapped dictionary.
    int offerHit(const char *position, const char *lineEnd, int area, int32_t hitsSoFar);

    // Refine filters: an empty text adds nothing; otherwise the node "<letter><text>" is
    // pushed at the front of requireFilters / excludeFilters.
    void addRequire(const char *text, int area);
    void addExclude(const char *text, int area);

    void setHitLimit(int32_t n) { hitLimit = n; }

    // Cursors back to the first hit.
    void rewindHits();

    // Hands out the hit under the cursors (nodes stay owned by the lists) and advances;
    // false at the end of the list.
    bool nextHit(const TextNode **header, const TextNode **definition);

    // Like nextHit, plus the span of header bytes to highlight after an approximate or
    // phonetic search (start 0, length 0 when nothing is to be highlighted).
    bool nextHitWithSpan(const TextNode **header, int32_t *spanStart, int32_t *spanLength,
                         const TextNode **definition);

    // Replaces key with a copy of bytes[0, length) (NUL added), sets keyLength and
    // keyKind ('W' plain, 'A' approximate, 'P' phonetic).
    void replaceKey(const char *bytes, int32_t length, char kind);

    // ---- Rule tables (search_context_tables.cpp) and the searches that use them
    // ---- (approx_search.cpp, phonetic_search.cpp) ------------------------------------

    // Load a table; null on success, else the loader's message. A failed load keeps the
    // table held before.
    const char *loadApproxTable(const char *path);
    const char *loadPhoneticTable(const char *path);

    // Hit count, or -999 (table not loaded), -1 (no key), -1 - p (phonetic input not
    // convertible from byte p on). Like searchText they empty earlier hits before
    // scanning and rewind the cursors at the end.
    int32_t approxSearch(const char *input, int area);
    int32_t phoneticSearch(const char *input, int area);

    // ---- Fields -----------------------------------------------------------------------

    const char *dictText;           // first byte of the mapped dictionary, or null
    uint32_t dictSize;              // bytes of the dictionary (32-bit; 0 when none)
    DictionaryMapping mapping;      // keeps the view alive while dictText is set
    char *key;                      // key of the last search, or null
    int32_t keyLength;              // bytes of key
    char keyKind;                   // 'W', 'A' or 'P' (0 before the first search)
    PhoneticTable *phoneticTable;   // owned, or null
    ApproxTable *approxTable;       // owned, or null
    TextList requireFilters;        // "<area letter><text>" nodes
    TextList excludeFilters;
    TextList hitHeaders;            // trimmed headers of recorded hits, file order
    TextList hitDefinitions;        // trimmed definitions, parallel to hitHeaders
    int32_t hitLimit;               // most hits recorded per search (10000000 at start)
    TextNode *headerCursor;
    TextNode *definitionCursor;
    // The syllables of the input that took part in the last approximate search, as
    // typed and separated by single spaces (a syllable without a rule converts to
    // nothing and is left out); empty before the first one and after one without a key.
    std::string approxSearched;
    // Changes whenever the hit nodes are freed, so that a display whose insertion scripts
    // reset or search again can tell that the hits it holds are gone (32-bit wrap).
    uint32_t hitListVersion;

    // End of the mapped text (dictText + dictSize), or null when none is mapped.
    const char *dictEnd() const { return dictText ? dictText + dictSize : nullptr; }

private:
    // The highlight span of a stored header for the current key: converts the header with
    // the table chosen by keyKind and maps the key's match back to whole syllables.
    // Sets *start and *length to 0, 0 when nothing is to be highlighted.
    void computeHeaderSpan(const char *header, int32_t *start, int32_t *length) const;

    // Destroys both tables (used by the destructor; the tables' types are complete only
    // in the files that define them).
    void releaseTables();
};
