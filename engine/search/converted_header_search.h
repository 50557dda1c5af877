// The approximate and phonetic searches as they run in the program: each header converted
// once per dictionary and table, the converted headers of each dictionary kept for the
// next searches with the same table (converted_headers.h).
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/tables/assoc_table.h"
#include "engine/search/search_context.h"

// The most that the two converted-header caches of a dictionary hold together: the
// dictionary's own size. Each takes about two fifths of a real dictionary (the forms, and
// 4 bytes of index per line), so both fit, and switching between approximate and phonetic
// searches rebuilds nothing; a dictionary of headers alone cannot keep even one.
size_t convertedHeadersBudget(const LoadedDictionary &d);

/*
 * searchConvertedHeaders --
 *   Scans every dictionary for the context's key in its converted headers under table
 *   (whose caches live in `slot` of each dictionary: LoadedDictionary::kApproxSlot or
 *   kPhoneticSlot), with exactly the results of scanHeaderLines: the same count, the same
 *   hits in the same order.
 * Results:
 *   The number of accepted lines (not bounded by hitLimit; 32-bit wrap); 0 with
 *   context.searchFailure() set when a dictionary changed.
 * Side effects:
 *   Empties earlier hits, records new ones; builds the caches of
 *   dictionaries that have none for the table (a cache that would pass its budget is
 *   refused), and drops a dictionary's other cache when that makes room.
 */
int32_t searchConvertedHeaders(SearchContext &context, AssocTable &table, int slot, int area);

/*
 * prepareConvertedHeaders --
 *   Builds the converted-header caches ahead of the searches, for about `milliseconds`:
 *   for the table of firstSlot, then the other one, and each dictionary in list order,
 *   the build goes on from where it paused (or starts, when the dictionary has no cache
 *   for the table in use), and the dictionary's encoding is decided. A search that comes
 *   before a build is over searches the lines built so far in the cache and builds on.
 *   Run in idle time after the dictionaries or a table were loaded, it spares the first
 *   table search the conversion of every header.
 *   A cache built ahead only takes the room that the dictionary's other cache leaves
 *   within the budget (convertedHeadersBudget): one that does not fit is left to the
 *   first search of its kind (ConvertedHeaders::kLeftToSearch), which drops the other
 *   cache to make room, so that the cache of the kind of search in use is kept.
 * Results:
 *   True when nothing is left to build (every cache complete, refused or left to the
 *   searches; no table or dictionary; or the caches switched off:
 *   SearchTuning::useConvertedHeaders); false when time ran out first (also waiting for
 *   a large dictionary still read through on its own thread: LoadedDictionary::examinedBy),
 *   or while a search runs (nothing is done then).
 * Side effects:
 *   Builds caches; maps a dictionary whose file changed again (dropping its caches).
 */
bool prepareConvertedHeaders(SearchContext &context, uint32_t milliseconds,
                             int firstSlot = LoadedDictionary::kApproxSlot);
