// SearchContext: the one object that holds all state of the search engine — the list of
// mapped dictionaries, the key of the last search, the two rule tables, the refine filters
// and the hit list with its limit. `zolfen` creates it on its first call and keeps it for
// the life of the process; every search view shares it.
//
// Everything is reached through calls: the settings of the next searches (hit limit, order,
// vowels, progress, the hit receiver, the tuning), the dictionaries and tables (changed only
// by their load calls), the filters, and what the last search left (its key, its hits, its
// near-match count, the syllables it searched, why it failed). Invariants:
//   - dictionaries() is the ordered list of dictionaries (loaded_dictionary.h), each set;
//     every search first refreshes them all and then scans their mappings in list order,
//     each under a SIGBUS guard (scan_guard.h), matching each by its own encoding.
//   - key() is null or an owned string of keyLength() bytes plus a NUL; only replaceKey
//     changes it.
//   - hits() holds the recorded hits in display order; a hit's `source` is the position of
//     its dictionary in the list as it was searched, and hitSourceNames() holds those
//     dictionaries' names. Only a search and clearHits change it.
//   - nearMatchCount() is the number of hits offered with a near rank (kRankNearWhole,
//     kRankNear) and accepted since the hits were last cleared.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/search/hit_collector.h"
#include "engine/search/header_span.h"
#include "engine/search/hit_list.h"
#include "engine/search/noted_hit_lines.h"
#include "engine/dictionary/loaded_dictionary.h"
#include "engine/search/search_area.h"
#include "engine/search/search_request.h"
#include "engine/search/search_tuning.h"
#include "engine/text/spelling_distance.h"
#include "engine/dictionary/scan_guard.h"
#include "engine/text/text_search.h"

class ApproxTable;
class AssocTable;
class PhoneticTable;

// A hit handed out as the scan finds it (SearchContext::setHitReceiver): its trimmed header and
// definition (copies in one piece, header, NUL, definition, NUL, valid during the call
// only), the position of its dictionary in the
// list and the rule that dictionary is compared by; `ahead` when it is handed out while its
// dictionary is still being scanned (so that the next hit may come only much later), not
// among the hits of a dictionary handed out once it is scanned (best order). Its header
// span is worked out only when asked for (SearchContext::foundHitSpan).
struct FoundHit {
    const char *header;
    size_t headerLength;
    const char *definition;
    size_t definitionLength;
    uint32_t source;
    TextEncoding encoding;
    bool ahead;
};

class SearchContext {
public:
    SearchContext();
    ~SearchContext();
    SearchContext(const SearchContext &) = delete;
    SearchContext &operator=(const SearchContext &) = delete;

    // ---- Dictionaries and reset -------------------------------------------------------

    // Releases every dictionary, then (path not null) maps the file at path as the only
    // one. Returns null on success or the mapping's message ("no access", "bad size",
    // "cannot create mapping", "cannot map", "dictionary changed"); after a failure no
    // dictionary is set. Recorded hits are copies and survive.
    const char *loadDictionary(const char *path);

    // Makes paths (at least one) the dictionary list, in that order, all or nothing:
    // every file is mapped before the list is replaced; when one fails, the list stays as
    // it was, the message of its mapping is returned and *failed is its position in paths.
    // A dictionary already in the list under the same path is kept as it is (its mapping
    // and what was built for it), unless its file changed. Titles are cleared.
    const char *loadDictionaries(const std::vector<std::string> &paths, size_t *failed);

    // Gives the dictionaries titles, in list order (an empty title, or a missing one at the
    // end, means the file name). Returns null, or "too many titles" (nothing changes).
    const char *setTitles(const std::vector<std::string> &titles);

    // Empties the hit list and both filter lists; returns whether a dictionary is set
    // (loaded, even if a change on disk has left it unmapped until the next search).
    // key, keyKind, hitLimit, the tables and the mappings stay.
    bool reset();

    // Frees the recorded hits and counts up hitListVersion.
    void clearHits();

    // ---- Plain search, filters and hit list -----------------------------------------

    // Case-insensitive search for input (UTF-8, as typed) in area (SearchArea) in every
    // dictionary, each by the rule of its encoding (text_search.h). Returns the number of
    // accepted lines of all of them (not bounded by hitLimit), or -1 for an empty input
    // (nothing changes then). Empties hits left from an earlier search first. When a
    // dictionary changed and cannot be mapped again, or shrank during the scan, returns 0
    // with no hits and sets searchFailure() to "dictionary changed" (and
    // searchFailurePath()). At the start of entries and in headers, Wylie written with a "+"
    // that its standard spelling leaves out reads as that spelling too, in the input and in
    // the headers (canonical_header_match.h).
    int32_t searchText(const char *input, int area);

    // The line test and hit recorder shared by all three searches. `position` is the
    // occurrence of the key (plain search) or the line start (approximate and phonetic
    // searches); lineEnd is the line's LF or the end of the text. Applies the area test,
    // the require and exclude filters; hands the line, with its rank, to the hit collector
    // (hit_collector.h), which copies its trimmed header and definition when the hit
    // limit and the order keep it. Returns 1 when the line counts as a hit (recorded or
    // not), 0 when rejected. Works on the dictionary being scanned, which must be mapped;
    // called by the scan functions of scanDictionaries.
    // The rank is given by the caller (approximate and phonetic searches, which know the
    // converted header), or found by matching headerKey against the line's trimmed header.
    // An accepted line given a near rank (kRankNearWhole, kRankNear) counts in
    // nearMatchCount() too.
    int offerHit(const char *position, const char *lineEnd, int area, HitRank rank = kRankOther);
    int offerHit(const char *position, const char *lineEnd, int area, const TextNeedle &headerKey);

    // Refine filters: an empty text adds nothing; otherwise the text and its area are added
    // to filters().
    void addRequire(const char *text, int area);
    void addExclude(const char *text, int area);

    // The most hits the next searches record (10000000 at start; 0 or less: only count).
    void setHitLimit(int32_t n) { hitLimit_ = n; }
    int32_t hitLimit() const { return hitLimit_; }

    // The order of the hits of the next searches (hit_collector.h); file order at start.
    void setHitOrder(HitOrder order) { hitOrder_ = order; }
    HitOrder hitOrder() const { return hitOrder_; }

    // Whether the next approximate searches also find, after every other hit, the lines
    // whose converted header holds the key only with o and u taken as one letter (near
    // matches, HitRank kRankNear): `zolfen vowels together`. False at start.
    void setVowelsTogether(bool together) { vowelsTogether_ = together; }
    bool vowelsTogether() const { return vowelsTogether_; }

    // The refine filters in the order they were added (emptied by reset).
    const std::vector<SearchFilter> &filters() const { return filters_; }

    // The recorded hits of the last search, in display order, with the highlighter that
    // makes their highlights (hit_list.h): set by every search as it starts to scan.
    const HitList &hits() const { return hits_; }

    // The header span of hit i (i < hits().size()) of the last approximate or phonetic
    // search (header_span.h): worked out by converting its header with the search's table
    // the first time it is asked for, then kept in the hit; HeaderSpan() after a plain
    // search or without the table. The search records nothing for it as it keeps a hit:
    // only the hits shown or printed need one. Side effect: the span kept in the hit.
    HeaderSpan hitSpan(size_t i);
    // The header span of a hit the running search hands out (valid during the receiver's
    // call only), by the same rule.
    HeaderSpan foundHitSpan(const FoundHit &hit);

    // Whether no further hit of the running search can be recorded (or handed out): file
    // order and the limit reached, or the receiver refused one (in either order). The
    // scans then only count.
    bool hitListFull() const {
        if (handingOutInOrder()) return receiverRefused_;
        return hitOrder_ == HitOrder::kFile && (streaming() ? handedOut_ >= hitLimit_ || receiverRefused_
                                                           : collector_.closenessToBeat(kRankOther) == 0);
    }

    // Replaces key with a copy of bytes[0, length) (NUL added), sets keyLength and
    // keyKind (how the key was made: plain text, approximate or phonetic codes).
    void replaceKey(const char *bytes, int32_t length, SearchKind kind);
    // Orders the hits of the search that follows (best order) within each group by the
    // spelling distance from input to their headers (spelling_distance.h): approximate and
    // phonetic searches call it after setting their key. replaceKey forgets it.
    void orderBySpellingOf(const char *input);

    // ---- Rule tables (search_context_tables.cpp) and the searches that use them
    // ---- (approx_search.cpp, phonetic_search.cpp) ------------------------------------

    // Load a table; null on success, else the loader's message. A failed load keeps the
    // table held before.
    const char *loadApproxTable(const char *path);
    const char *loadPhoneticTable(const char *path);

    // Hit count, or -999 (table not loaded), -1 (no key), -1 - p (phonetic input not
    // convertible from byte p on). Like searchText they empty earlier hits before
    // scanning and report a changed dictionary through
    // searchFailure. They build and use the converted-header caches of the dictionaries
    // (converted_headers.h) unless the tuning's useConvertedHeaders is false.
    int32_t approxSearch(const char *input, int area);
    int32_t phoneticSearch(const char *input, int area);

    // ---- Dictionaries and tables in use --------------------------------------------------

    // The dictionaries, in the order their hits are shown (changed by loadDictionary,
    // loadDictionaries and setTitles only).
    const std::vector<std::unique_ptr<LoadedDictionary>> &dictionaries() const { return dictionaries_; }
    // The tables in use (owned), or null before one was loaded.
    PhoneticTable *phoneticTable() const { return phoneticTable_; }
    ApproxTable *approxTable() const { return approxTable_; }
    // The files the tables in use were loaded from (empty for none): export never
    // overwrites them.
    const std::string &phoneticTablePath() const { return phoneticTablePath_; }
    const std::string &approxTablePath() const { return approxTablePath_; }

    // ---- What the last search left ----------------------------------------------------

    // The key of the last search, or null before the first; its length in bytes; how it
    // was made (plain before the first search).
    const char *key() const { return key_; }
    int32_t keyLength() const { return keyLength_; }
    SearchKind keyKind() const { return keyKind_; }
    // Null, or why the last search could not scan ("dictionary changed", "search
    // stopped"); cleared by every search as it starts. searchFailurePath() names the
    // dictionary that changed (empty for a stop).
    const char *searchFailure() const { return searchFailure_; }
    const std::string &searchFailurePath() const { return searchFailurePath_; }
    // The syllables of the input that took part in the last approximate search, as
    // typed and separated by single spaces (a syllable without a rule converts to
    // nothing and is left out); empty before the first one and after one without a key.
    const std::string &approxSearched() const { return approxSearched_; }
    // The hits of the last search that are near matches (counted in its total too).
    int32_t nearMatchCount() const { return nearMatchCount_; }
    // Whether the current search looks for near matches: vowelsTogether(), an approximate
    // key, and an o or u in it.
    bool searchesNearMatches() const { return vowelsTogether_ && keyHoldsNearLetters_; }
    // Changes whenever the hit nodes are freed, so that a display whose insertion scripts
    // reset or search again can tell that the hits it holds are gone (32-bit wrap).
    uint32_t hitListVersion() const { return hitListVersion_; }

    // ---- How the next searches work -----------------------------------------------------

    // How the searches go about their work (search_tuning.h): set all at once.
    void setTuning(const SearchTuning &tuning) { tuning_ = tuning; }
    const SearchTuning &tuning() const { return tuning_; }
    // Changes some settings of the tuning: adjustTuning([](SearchTuning &t) { ... }).
    template <typename Change>
    void adjustTuning(Change change) {
        SearchTuning tuning = tuning_;
        change(tuning);
        setTuning(tuning);
    }

    // With a receiver set (not empty), a search in file order records no hit: it hands
    // each one it would record (up to hitLimit), in file order, to the receiver as soon as
    // it is found, inside the guarded scan (the receiver must not read the mapping, keep
    // the hit's pointers or throw). The count is the same. When the receiver returns
    // false, no further hit is handed out and the search only counts the rest. In best
    // order with no hit limit (INT32_MAX: every hit is kept) the hits are handed out in
    // display order too: those that come first in their dictionary (whole header, spelt as
    // typed) as soon as they are found, the others, whose lines are only noted meanwhile,
    // once their dictionary is scanned. With a limit the search records the hits as
    // without a receiver (at most the limit's worth). An empty function (as at start) sets
    // no receiver.
    void setHitReceiver(std::function<bool(const FoundHit &)> receiver) { hitReceiver_ = std::move(receiver); }
    bool streaming() const { return hitReceiver_ && hitOrder_ == HitOrder::kFile; }
    bool handingOutInOrder() const { return hitReceiver_ && hitOrder_ == HitOrder::kBest && hitLimit_ == INT32_MAX; }
    // Whether the running search holds noted hits that it will hand out once their
    // dictionary is scanned (handingOutInOrder): a receiver is sure to get more.
    bool handsOutLater() const { return !notedHitLines_.empty(); }

    // ---- Progress and stop --------------------------------------------------------------

    // The callback is called between two chunks of a search once it has run for
    // intervalMs, and then about every intervalMs, with the share of the dictionaries'
    // bytes done (0 to 1). It runs outside any guarded scan, while the search holds no
    // pointer into a mapping; it may call requestStop(). Nothing is called while it is
    // empty (as at start; the interval is 100 ms at start).
    void setProgress(std::function<void(double fraction)> callback, uint32_t intervalMs) {
        progressCallback_ = std::move(callback);
        progressIntervalMs_ = intervalMs;
    }
    uint32_t progressIntervalMs() const { return progressIntervalMs_; }
    // Makes the running search end at its next chunk, with no hits and searchFailure
    // "search stopped". Does nothing when no search runs.
    void requestStop() {
        if (searching_) stopRequested_ = true;
    }
    // True while a search scans (so also while its progress callback runs).
    bool searching() const { return searching_; }
    // The names (title or file name) of the dictionaries the hits came from, by the hits'
    // `source`: the list as it was when the hits were searched (empty before any search).
    // The display heads each dictionary's hits with its name when there is more than one.
    const std::vector<std::string> &hitSourceNames() const { return hitSourceNames_; }

    // The dictionary being scanned (outside scans the first one), or null when the list is
    // empty.
    LoadedDictionary *currentDictionary() const {
        return current_ < dictionaries_.size() ? dictionaries_[current_].get() : nullptr;
    }
    // Start and end of the mapped text of the dictionary being scanned, or null when it is
    // not mapped.
    const char *dictText() const {
        const LoadedDictionary *d = currentDictionary();
        return d ? d->text() : nullptr;
    }
    const char *dictEnd() const {
        const LoadedDictionary *d = currentDictionary();
        return d ? d->end() : nullptr;
    }
    // The rule by which the dictionary being scanned is compared (its matchingEncoding).
    TextEncoding dictEncoding() const {
        const LoadedDictionary *d = currentDictionary();
        return d ? d->matchingEncoding() : TextEncoding::kLatin1;
    }

    // Counts up with every table loaded into the slot (LoadedDictionary::kApproxSlot or
    // kPhoneticSlot), so that a cache built for an earlier table is never taken for the
    // table in use.
    uint64_t tableGeneration(int slot) const { return tableGenerations_[slot]; }

    // ---- Scanning the mapping (used by the three searches) ---------------------------

    /*
     * scanDictionaries --
     *   Refreshes every dictionary (mapping it again when its file changed), then scans
     *   them in list order: for each, decides its encoding when the key (keyReadsEncoding)
     *   or a refine filter is compared differently by the two rules (encodingNeutral),
     *   prepares the refine filters for its matchingEncoding() and calls
     *   scanChunk(dictionary, from, chunkEnd) under the SIGBUS guard, first with
     *   from at the start of its text. scanChunk examines the lines that begin in
     *   [from, chunkEnd) (the last of them may run on past chunkEnd, to the end of the
     *   text) and returns where the next line to examine begins, which may lie past
     *   chunkEnd; it is called again from there until the text is done. scanChunk may call
     *   offerHit; it must keep nothing that points into the mapping between calls.
     *   The names of the dictionaries are noted in hitSourceNames. At the end, the
     *   encoding of every dictionary that kept hits is decided (the hits carry it).
     *   Between chunks the progress callback may run, and a stop be asked for.
     * Results:
     *   True when every dictionary was scanned to its end (also when there is none).
     *   False when a file changed and cannot be mapped, or shrank during the scan, or when
     *   the search was stopped: the hit list is then empty and searchFailure says
     *   "dictionary changed" or "search stopped".
     */
    template <typename ScanChunk>
    bool scanDictionaries(ScanChunk &&scanChunk, bool keyReadsEncoding = false) {
        if (!beginScan()) return false;
        const bool readsEncoding = keyReadsEncoding || filtersReadEncoding();
        uint64_t bytesBefore = 0;  // of the dictionaries scanned before the current one
        for (current_ = 0; current_ < dictionaries_.size(); ++current_) {
            LoadedDictionary &d = *dictionaries_[current_];
            if (d.text() == nullptr) continue;
            if (readsEncoding && !d.decideEncoding()) {
                abandonScan();
                return false;
            }
            prepareFilters(d.matchingEncoding());
            uint32_t offset = 0;
            while (offset < d.size()) {
                const char *resume = nullptr;
                const uint32_t from = offset;
                const uint32_t chunkEnd = chunkEndOffset(d.size(), from);
                const bool scanned = runGuardedScan(d.text(), d.size(), [&] {
                    resume = scanChunk(d, d.text() + from, d.text() + chunkEnd);
                });
                if (!scanned) {
                    abandonScan();
                    return false;
                }
                // The next chunk begins where the scan left off, never before the chunk's end.
                offset = resume >= d.end() ? d.size() : static_cast<uint32_t>(resume - d.text());
                if (offset < chunkEnd) offset = chunkEnd;
                if (!afterChunk(bytesBefore + offset)) {
                    stopScan();
                    return false;
                }
            }
            if (handingOutInOrder() && !handOutHitLines()) {
                abandonScan();
                return false;
            }
            bytesBefore += d.size();
        }
        return finishScan();
    }

private:
    std::vector<std::unique_ptr<LoadedDictionary>> dictionaries_;
    PhoneticTable *phoneticTable_ = nullptr;
    ApproxTable *approxTable_ = nullptr;
    std::string phoneticTablePath_;
    std::string approxTablePath_;
    char *key_ = nullptr;  // new[]
    int32_t keyLength_ = 0;
    SearchKind keyKind_ = SearchKind::kPlain;
    const char *searchFailure_ = nullptr;
    std::string searchFailurePath_;
    std::string approxSearched_;
    int32_t nearMatchCount_ = 0;
    uint32_t hitListVersion_ = 0;
    std::vector<std::string> hitSourceNames_;
    std::function<bool(const FoundHit &)> hitReceiver_;
    SearchTuning tuning_;
    HitList hits_;
    int32_t hitLimit_ = 10000000;
    HitOrder hitOrder_ = HitOrder::kFile;
    bool vowelsTogether_ = false;
    std::function<void(double fraction)> progressCallback_;
    uint32_t progressIntervalMs_ = 100;
    std::vector<SearchFilter> filters_;
    bool keyHoldsNearLetters_ = false;  // the key is approximate and holds a letter of a near pair
    // The spelling distance from the input of the table search in progress; null when
    // the hits of a group stay in file order.
    std::unique_ptr<SpellingDistance> spellingDistance_;

    // A refine filter prepared for the dictionary's encoding.
    struct PreparedFilter {
        PreparedFilter(SearchArea area, const char *text, size_t length, TextEncoding encoding);
        SearchArea area;
        TextNeedle needle;      // the text, for the case-insensitive tests
        bool hasExactBytes;     // false when the text cannot occur as whole characters
        std::string exactBytes; // the text in the dictionary's encoding, for a required S
    };

    // Refreshes every dictionary, notes their names and starts the hit collector; false
    // (with searchFailure set) when one changed and cannot be mapped again.
    bool beginScan();
    // Where the chunk that starts at `from` of a text of `size` bytes ends.
    uint32_t chunkEndOffset(uint32_t size, uint32_t from) const;
    // After every dictionary was scanned: decides the encoding of each dictionary that kept
    // hits, puts the kept hits into the hit list and the scan's state back to outside
    // scans. False (after abandonScan) when a file shrank while its encoding was decided.
    bool finishScan();
    // True when every line of every dictionary is an entry (Pellix's own format): a count
    // may then count the lines with an occurrence without looking at them.
    bool everyLineIsEntry() const;
    // True when a refine filter's text is compared differently by the two encodings' rules.
    bool filtersReadEncoding() const;
    // After a chunk, done bytes into the scan: reports progress when it is time; false when
    // a stop was asked for.
    bool afterChunk(uint64_t done);
    // Ends a stopped scan: no hits, no half-built cache, searchFailure "search stopped".
    void stopScan();
    // offerHit: the rank is `rank`, or (headerKey not null, best order) found from the
    // header.
    int offerLine(const char *position, const char *lineEnd, int area, HitRank rank, const TextNeedle *headerKey);
    // After a scan cut short: releases what the scan held, empties the hit list, drops the
    // stale mapping of the dictionary being scanned and sets searchFailure.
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
    // The hits a scan keeps, until finishScan puts them into the hit list.
    HitCollector collector_;
    // While streaming: the hits handed out by the running search, whether the receiver
    // refused one, and the reused copy of the line handed out (header, NUL, definition,
    // NUL), whose room is allocated before the mapping is read.
    int32_t handedOut_ = 0;
    bool receiverRefused_ = false;
    std::unique_ptr<char[]> handout_;
    size_t handoutRoom_ = 0;
    // Hands the accepted line [lineStart, lineEnd) with the header ending at dash to the
    // receiver (ahead: FoundHit::ahead).
    void handOut(const char *lineStart, const char *dash, const char *lineEnd, bool hasDash, bool ahead);
    // Best order without a limit (handingOutInOrder): the hits of the dictionary being
    // scanned that come first in display order (whole header, spelt as typed) are handed
    // out as they are found; where the lines of the others lie is noted (about a byte a plain
    // hit), and they are handed out in display order once the dictionary is scanned.
    NotedHitLines notedHitLines_;
    // Hands out the noted hits of the dictionary being scanned and forgets them; false when
    // its file shrank while they were read.
    bool handOutHitLines();
    uint64_t tableGenerations_[2] = {0, 0};
    // After a table of the slot was loaded: a new generation, every cache of the slot gone.
    void tableChanged(int slot);
    // The position in dictionaries_ of the one being scanned; 0 outside scans.
    size_t current_ = 0;
    // The running search: its start, its last progress report, the bytes of all its
    // dictionaries, whether a stop was asked for.
    bool searching_ = false;
    bool stopRequested_ = false;
    std::chrono::steady_clock::time_point scanStarted_;
    std::chrono::steady_clock::time_point lastProgress_;
    uint64_t scanBytes_ = 0;

    // The table the spans of the last search's hits are made with (null after a plain
    // search or without a table), and its key.
    AssocTable *spanTable() const;
    SpanKey spanKey() const;

    // Destroys both tables (used by the destructor; the tables' types are complete only
    // in the files that define them).
    void releaseTables();

    // The memo of line formats that the dictionaries loaded from now on use: the one of
    // the tuning's header index folder (stored_line_formats.h), or none.
    std::shared_ptr<const LineFormatMemo> formatMemo();
    std::shared_ptr<const LineFormatMemo> formatMemo_;
    std::string formatMemoDirectory_;
};
