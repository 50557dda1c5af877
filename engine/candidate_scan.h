// The candidate filter behind every case-insensitive finder: a start position is a
// candidate when the text holds, at two fixed offsets from it, a byte of the needle's
// chosen anchor classes. A class is tested as (x | mask) == value: mask is the OR of the
// bit differences between the byte and each byte that may stand in its place (its other
// case), so the test lets through every true match and a few others, which the finder
// then verifies exactly. 32 (AVX2) or 16 (SSE2) starts are tested at once.
#pragma once

#include <cstddef>
#include <cstdint>

struct Anchor {
    ptrdiff_t offset;  // from the start of a match
    uint8_t mask;
    uint8_t value;     // byte | mask
};

inline bool anchorHolds(const Anchor &a, const char *start) {
    return (static_cast<uint8_t>(start[a.offset]) | a.mask) == a.value;
}

// How common a byte is in dictionary text (Wylie headers, English definitions, some
// Tibetan script and accented letters): higher is more common. Only the order matters.
// ASCII letters count in either case.
int byteCommonness(uint8_t byte);

// The vector part of the filter: the first start in [s, sEnd) at which both anchors hold,
// or sEnd. Reads up to sEnd + max anchor offset + width - 1, which the caller keeps
// before the end of the readable text. Width 0: no vector scanner (plain loop only).
struct CandidateScanner {
    const char *(*scan)(const char *s, const char *sEnd, const Anchor &a, const Anchor &b);
    ptrdiff_t width;
};
CandidateScanner currentCandidateScanner();

/*
 * findCandidate --
 *   The first start s in [start, startsEnd) at which both anchors hold and verify(s) is
 *   true, or null. Bytes are read only before limit: the caller makes sure that every
 *   start below startsEnd leaves room for both anchors before it.
 */
template <typename Verify>
const char *findCandidate(const char *start, const char *startsEnd, const char *limit, const Anchor &a,
                          const Anchor &b, Verify verify) {
    const char *s = start;
    const CandidateScanner scanner = currentCandidateScanner();
    // The vector loop reads [s + offset, s + offset + width) for both anchors, so it runs
    // only while that stays before limit; the rest goes through the plain loop.
    const ptrdiff_t reach = (a.offset > b.offset ? a.offset : b.offset) + scanner.width;
    if (scanner.width > 0 && limit - s > reach) {
        const char *lastSafe = limit - reach;
        const char *vectorEnd = lastSafe < startsEnd ? lastSafe : startsEnd;
        while (s < vectorEnd) {
            const char *c = scanner.scan(s, vectorEnd, a, b);
            if (c >= vectorEnd) {
                s = vectorEnd;
                break;
            }
            if (verify(c)) return c;
            s = c + 1;
        }
    }
    for (; s < startsEnd; ++s) {
        if (anchorHolds(a, s) && anchorHolds(b, s) && verify(s)) return s;
    }
    return nullptr;
}
