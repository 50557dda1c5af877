// One whole search as a value: what to look for (SearchRequest) and what came of it
// (SearchResult). runSearch does the steps every front end did one by one: reset, hit
// limit, refine filters, the search of the chosen kind, and reading back its count, its
// near matches, the syllables it searched, or why it found nothing to search.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/search/hit_collector.h"
#include "engine/search/search_area.h"

class SearchContext;

// How the key is read: as text, as approximate Wylie syllables, or as phonetics.
enum class SearchKind { kPlain, kApprox, kPhonetic };

// A refine line: text that must (require) or must not (exclude) occur in area.
struct SearchFilter {
    bool require = true;
    std::string text;
    SearchArea area = kAreaAnywhere;
};

struct SearchRequest {
    SearchKind kind = SearchKind::kPlain;
    SearchArea area = kAreaAnywhere;
    std::string key;  // as typed (UTF-8)
    std::vector<SearchFilter> filters;
    // The most hits to record (0: only count); unset keeps the limit in effect.
    std::optional<int32_t> limit;
    // The order of the hits and whether approximate searches take o and u as one; unset
    // keeps the setting in effect.
    std::optional<HitOrder> order;
    std::optional<bool> vowelsTogether;
};

// Why a search found nothing to search, or could not finish.
enum class SearchError {
    kNone,
    kNoDictionary,       // none is loaded
    kNoTable,            // the kind's rule table is not loaded
    kNoKey,              // the input gives no key (empty, or no syllable converts)
    kBadInput,           // the phonetic input cannot be read from inputPosition on
    kDictionaryChanged,  // a dictionary changed on disk and cannot be read (failurePath)
    kStopped,            // the search was asked to stop
};

struct SearchResult {
    SearchError error = SearchError::kNone;
    int32_t count = 0;      // matching entries, recorded or not
    int32_t nearCount = 0;  // of them, near matches (o and u taken as one)
    // The input syllables an approximate search used, as typed; empty for other kinds.
    std::string searched;
    size_t inputPosition = 0;  // kBadInput: the byte of the key from which it cannot be read
    // kDictionaryChanged: the dictionary and what went wrong with it ("dictionary
    // changed", or its mapping's message when it cannot be mapped again).
    std::string failurePath;
    std::string failureMessage;

    bool ok() const { return error == SearchError::kNone; }
    // The number the single search commands return: the count, or -999 (no table), -1 (no
    // key), -1 - p (input unreadable from byte p on); 0 for the other errors.
    int32_t code() const;
};

// Runs request on context: empties the hit list and the filters, applies the limit, order
// and vowel settings that are set, adds the filters and searches. The context keeps the
// hits, the key, the filters and the settings afterwards, as after the single calls.
SearchResult runSearch(SearchContext &context, const SearchRequest &request);

// The message of an error that ends a search: "dictionary non initialised", the
// dictionary's failureMessage, "search stopped"; empty for the others, which the front
// ends word themselves.
std::string searchFailureMessage(const SearchResult &result);
