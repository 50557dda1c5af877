// The header span of a hit of an approximate or phonetic search: the whole syllables of
// the header whose converted form holds the key (HeaderSpan, hit_highlights.h). The search
// records it in the hit as it keeps the hit; the display and pellix-search print it.
//
// The rule: the header (up to its first NUL) is converted with the search's table, noting
// where each syllable starts in the header and in the converted form; the key's first
// occurrence there (or, when the search looks for near matches and there is none, its first
// near occurrence; for a phonetic form with optional sounds, the variant the search itself
// prefers) is widened to whole syllables: from the first syllable whose form starts at or
// after the match up to the first whose form starts at or after the match's end.
//
// spanByConversion follows the rule by converting the header. An approximate search that
// has the line's converted form at hand (its cache, or the form it just made) gets the same
// span from that form without converting again (spanFromApproxForm): every syllable's
// approximate form ends in one blank and holds no other (the table reader ends a rule value
// at a blank), so the blanks of the form say where each syllable's form starts.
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

/*
 * spanFromApproxForm --
 *   The span of spanByConversion for an approximate key of keyLength bytes whose match
 *   (as spanByConversion finds it: the first occurrence, else with near matches the first
 *   near one) starts at matchStart (-1: none) in form[0, formLength), the converted header
 *   of the dictionary line whose trimmed header is header[0, headerLength) (lineStart <=
 *   header; header + headerLength <= separator, the byte that ends the line's header; the
 *   text readable up to textEnd). The header's syllables are found with table's scanner; no
 *   rule is looked up.
 * Results:
 *   True with *span set when the form is the header's own conversion syllable for
 *   syllable (the header's bytes give the same syllables read on their own as read in the
 *   line, and each syllable left a form). False when that cannot be told without
 *   converting: the caller then converts (spanByConversion).
 */
bool spanFromApproxForm(AssocTable &table, const char *form, int32_t formLength, int32_t matchStart,
                        int32_t keyLength, const char *lineStart, const char *header, size_t headerLength,
                        const char *separator, const char *textEnd, HeaderSpan *span);
