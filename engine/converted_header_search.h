// The approximate and phonetic searches as they run in the program: each header converted
// once per dictionary and table, the converted headers of each dictionary kept for the
// next searches with the same table (converted_headers.h).
#pragma once

#include <cstdint>

#include "engine/assoc_table.h"
#include "engine/search_context.h"

/*
 * searchConvertedHeaders --
 *   Scans every dictionary for the context's key in its converted headers under table
 *   (whose caches live in `slot` of each dictionary: LoadedDictionary::kApproxSlot or
 *   kPhoneticSlot), with exactly the results of scanHeaderLines: the same count, the same
 *   hits in the same order.
 * Results:
 *   The number of accepted lines (not bounded by hitLimit; 32-bit wrap); 0 with
 *   context.searchFailure set when a dictionary changed.
 * Side effects:
 *   Empties earlier hits, records new ones, rewinds the cursors; builds the caches of
 *   dictionaries that have none for the table (a cache that would pass its budget is
 *   refused), and drops a dictionary's other cache when that makes room.
 */
int32_t searchConvertedHeaders(SearchContext &context, AssocTable &table, int slot, int area);
