// The header span of a hit of an approximate or phonetic search: the whole syllables of
// the header whose converted form holds the key (HeaderSpan, hit_highlights.h). Worked out
// the first time it is asked for (SearchContext::hitSpan, by the display and pellix-search
// as they show a hit), not as the search keeps the hit: most kept hits are never shown, and
// a span costs a conversion of the header.
//
// The rule: the header (up to its first NUL) is converted with the search's table, noting
// where each syllable starts in the header and in the converted form; the key's first
// occurrence there (or, when the search looks for near matches and there is none, its first
// near occurrence; for a phonetic form with optional sounds, the variant the search itself
// prefers) is widened to whole syllables: from the first syllable whose form starts at or
// after the match up to the first whose form starts at or after the match's end.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/search/hit_highlights.h"

class AssocTable;

// The key a span is worked out for: key[0, length) as the search made it, whether it was
// made by the phonetic table (else the approximate one), and whether near matches count.
struct SpanKey {
    const char *key;
    int32_t length;
    bool phonetic;
    bool nearToo;
};

/*
 * spanByConversion --
 *   The span of header (NUL-terminated) for key, by converting the header with table (the
 *   table key was made with).
 * Results:
 *   The span in header bytes; start 0, length 0 when the key is not in the header's form
 *   or there is no key.
 */
HeaderSpan spanByConversion(AssocTable &table, const SpanKey &key, const char *header);
