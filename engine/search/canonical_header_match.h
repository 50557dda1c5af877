// The plain search at the start of entries and in headers reads Wylie in its standard
// spelling on both sides where a "+" is all that differs:
//   - a header written with a "+" that the standard spelling leaves out ("b+ha") is
//     compared through that spelling ("bha") too, so that the Wylie of pasted Tibetan
//     script, which is the standard spelling, finds it;
//   - a key typed with such a "+" ("b+ha") is searched in its standard spelling ("bha"),
//     and the headers that hold a "+" also as written.
// A line counts when its header holds the key by either reading; every other line as
// before (canonical_headers.h says which headers are read both ways).
#pragma once

#include <string>

#include "engine/dictionary/loaded_dictionary.h"
#include "engine/search/hit_collector.h"
#include "engine/text/text_search.h"

/*
 * standardSpellingOfKey --
 *	The key a plain search at the start of entries or in headers scans for: key in its
 *	standard spelling when that differs from it only by "+" signs left out (and the key
 *	holds no '-', which would reach into a definition), else key itself.
 */
std::string standardSpellingOfKey(const std::string &key);

/*
 * standardSpellingOfHeader --
 *	A trimmed header's standard spelling when that differs from it only by "+" signs
 *	left out (so that each of its bytes is the header's byte at the same place, less the
 *	"+" signs before it).
 * Results:
 *	True with *standard set; false otherwise (nothing set).
 */
bool standardSpellingOfHeader(const std::string &header, std::string *standard);

/*
 * canonicalHeadersOf --
 *	The lines of d's mapping whose header holds a "+", built on first use.
 * Results:
 *	The lines in file order.
 * Side effects:
 *	Reads the whole mapping once per mapping: call it inside a guarded scan.
 */
const CanonicalHeaders &canonicalHeadersOf(LoadedDictionary &d);

/*
 * acceptedByStandardSpelling --
 *	Whether the plain search in area (kAreaStart or kAreaHeader), which scans for the key
 *	in its standard spelling (standard) and was typed as written, takes line by its
 *	header in the standard spelling or by the typed key as written, where the scan for
 *	standard would not take it (so that no line is counted twice). text is the mapping
 *	the line was found in, ending at textEnd.
 * Results:
 *	True with *rank the line's rank in best order (the key whole, at the start of the
 *	header, or elsewhere); false otherwise.
 */
bool acceptedByStandardSpelling(const CanonicalHeaderLine &line, const char *text, const char *textEnd,
                                const TextNeedle &standard, const TextNeedle &written, int area, HitRank *rank);
