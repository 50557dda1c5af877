// The plain search at the start of entries and in headers compares a header written with
// a "+" that the standard Wylie spelling leaves out ("b+ha") through that spelling ("bha")
// too, so that the Wylie of pasted Tibetan script, which is the standard spelling, finds
// it; such a line counts when its header as written or in the standard spelling holds the
// key (canonical_headers.h says which headers these are).
#pragma once

#include "engine/dictionary/loaded_dictionary.h"
#include "engine/search/hit_collector.h"
#include "engine/text/text_search.h"

/*
 * canonicalHeadersOf --
 *	The canonical headers of d's mapping, built on first use.
 * Results:
 *	The lines in file order.
 * Side effects:
 *	Reads the whole mapping once per mapping: call it inside a guarded scan.
 */
const CanonicalHeaders &canonicalHeadersOf(LoadedDictionary &d);

/*
 * acceptedByStandardSpelling --
 *	Whether the plain search for needle in area (kAreaStart or kAreaHeader) takes line by
 *	its header in the standard spelling and would not take it as written (so that no line
 *	is counted twice). text is the mapping the line was found in, ending at textEnd.
 * Results:
 *	True with *rank the line's rank in best order (the key whole, at the start of the
 *	standard spelling, or elsewhere); false otherwise.
 */
bool acceptedByStandardSpelling(const CanonicalHeaderLine &line, const char *text, const char *textEnd,
                                const TextNeedle &needle, int area, HitRank *rank);
