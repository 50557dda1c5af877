// SearchContext: the one object that holds all state of the search engine — the mapped
// dictionary, the key of the last search, the two rule tables, the refine filters and the
// hit list with its limit. `zolfen` creates it on its first call and keeps it for the life
// of the process; every search view shares it.
//
// The members are public fields on purpose: the plain search (search_context.cpp), the
// approximate and phonetic searches (approx_search.cpp, phonetic_search.cpp) and the
// display (result_display.cpp) all work on the same state. Invariants:
//   - dictionary holds the one dictionary (loaded_dictionary.h); every search first
//     refreshes it and scans its mapping under a SIGBUS guard (scan_guard.h).
//   - key is null or an owned new[] string of keyLength bytes plus a NUL; change it only
//     through replaceKey.
//   - hitHeaders and hitDefinitions have the same number of nodes; node n of each belongs
//     to hit n, in file order.
//   - While a search appends, the cursors point at the last node of each list (null while
//     empty); afterwards, and after rewindHits, at the next hit to read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/loaded_dictionary.h"
#include "engine/search_area.h"
#include "engine/text_list.h"
#include "engine/scan_guard.h"
#include "engine/text_search.h"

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
    // "cannot create mapping", "cannot map", "dictionary changed"); after a failure no
    // dictionary is set. Recorded hits are copies and survive.
    const char *loadDictionary(const char *path);

    // Empties the hit list and both filter lists; returns whether a dictionary is set
    // (loaded, even if a change on disk has left it unmapped until the next search).
    // key, keyKind, hitLimit, the tables and the mapping stay.
    bool reset();

    // Frees both hit lists, sets both cursors to null and counts up hitListVersion.
    void clearHits();

    // ---- Plain search, filters and hit list -----------------------------------------

    // Case-insensitive search for input (UTF-8, as typed) in area (SearchArea), by the
    // rule of the dictionary's encoding (text_search.h). Returns the number of accepted
    // lines (not bounded by hitLimit), or -1 for an empty input (nothing changes then).
    // Empties hits left from an earlier search first. When the dictionary changed and
    // cannot be mapped again, or shrank during the scan, returns 0 with no hits and sets
    // searchFailure to "dictionary changed".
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
    // scanning, rewind the cursors at the end and report a changed dictionary through
    // searchFailure.
    int32_t approxSearch(const char *input, int area);
    int32_t phoneticSearch(const char *input, int area);

    // ---- Fields -----------------------------------------------------------------------

    LoadedDictionary dictionary;    // the mapped dictionary, its encoding and identity
    // Null, or why the last search could not scan ("dictionary changed"); set by every
    // search that got past its input check.
    const char *searchFailure;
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

    // Start and end of the mapped text, or null when none is mapped.
    const char *dictText() const { return dictionary.text(); }
    const char *dictEnd() const { return dictionary.end(); }

    // ---- Scanning the mapping (used by the three searches) ---------------------------

    /*
     * scanDictionary --
     *   Refreshes the dictionary (mapping it again when the file changed), prepares the
     *   refine filters for its encoding and runs scan() over the mapping under the SIGBUS
     *   guard. scan() may call offerHit.
     * Results:
     *   True when scan() ran to its end, or when no dictionary is mapped (nothing to
     *   scan). False when the file changed and cannot be mapped, or shrank during the
     *   scan: the hit list is then empty and searchFailure says "dictionary changed".
     */
    template <typename Scan>
    bool scanDictionary(Scan &&scan) {
        if (!beginScan()) return false;
        if (dictionary.text() == nullptr) return true;
        if (runGuardedScan(dictionary.text(), dictionary.size(), std::forward<Scan>(scan))) return true;
        abandonScan();
        return false;
    }

private:
    // A refine filter prepared for the dictionary's encoding.
    struct PreparedFilter {
        PreparedFilter(char area, const char *text, size_t length, TextEncoding encoding);
        char area;              // A, S, E or D
        TextNeedle needle;      // the text, for the case-insensitive tests
        bool hasExactBytes;     // false when the text cannot occur as whole characters
        std::string exactBytes; // the text in the dictionary's encoding, for a required S
    };

    // Refreshes the dictionary; false (with searchFailure set) when it changed and cannot
    // be mapped again.
    bool beginScan();
    // After a scan cut short: releases what the scan held, empties the hit list, drops the
    // stale mapping and sets searchFailure.
    void abandonScan();
    // Builds the prepared filters for encoding unless they are current.
    void prepareFilters(TextEncoding encoding);
    // A new[] copy of the trimmed range, registered in scanScratch_ while it is filled
    // (the bytes come from the mapping, which may fault).
    char *copyTrimmed(const char *start, size_t length, size_t *outLength, int slot);

    std::vector<std::unique_ptr<PreparedFilter>> preparedRequire_;
    std::vector<std::unique_ptr<PreparedFilter>> preparedExclude_;
    bool filtersPrepared_ = false;
    TextEncoding filtersEncoding_ = TextEncoding::kLatin1;
    // Copies being filled from the mapping by offerHit: released by abandonScan.
    char *scanScratch_[2] = {nullptr, nullptr};

    // The highlight span of a stored header for the current key: converts the header with
    // the table chosen by keyKind and maps the key's match back to whole syllables.
    // Sets *start and *length to 0, 0 when nothing is to be highlighted.
    void computeHeaderSpan(const char *header, int32_t *start, int32_t *length) const;

    // Destroys both tables (used by the destructor; the tables' types are complete only
    // in the files that define them).
    void releaseTables();
};
