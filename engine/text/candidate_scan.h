// The candidate filter behind every case-insensitive finder: a start position is a
// candidate when the text holds, at three fixed offsets from it, a byte of the needle's
// chosen anchor classes (a needle of fewer usable bytes repeats one). A class is tested as
// (x | mask) == value: mask is the OR of the bit differences between the byte and each
// byte that may stand in its place (its other case), so the test lets through every true
// match and a few others, which the finder then verifies exactly. 64 (AVX-512), 32 (AVX2)
// or 16 (SSE2) starts are tested at once.
#pragma once

#include <cstddef>
#include <cstdint>

struct Anchor {
    ptrdiff_t offset;  // from the start of a match
    uint8_t mask;
    uint8_t value;     // byte | mask
};

constexpr int kAnchorCount = 3;
struct AnchorSet {
    Anchor at[kAnchorCount];
    // The largest offset of the three.
    ptrdiff_t reach() const {
        ptrdiff_t r = 0;
        for (const Anchor &a : at) r = a.offset > r ? a.offset : r;
        return r;
    }
};

inline bool anchorHolds(const Anchor &a, const char *start) {
    return (static_cast<uint8_t>(start[a.offset]) | a.mask) == a.value;
}
inline bool anchorsHold(const AnchorSet &anchors, const char *start) {
    return anchorHolds(anchors.at[0], start) && anchorHolds(anchors.at[1], start) && anchorHolds(anchors.at[2], start);
}

// How common a byte is in dictionary text (Wylie headers, English definitions, some
// Tibetan script and accented letters): higher is more common. Only the order matters.
// ASCII letters count in either case.
int byteCommonness(uint8_t byte);

// The vector part of the filter. scan(s, sEnd, anchors, &bits) tests the starts of
// [s, sEnd) `width` at a time, from s on, and returns the first block (a start s + k *
// width) that holds a candidate, with bit i of *bits set for each start block + i in
// [s, sEnd) at which the anchors hold; sEnd (and *bits 0) when there is none. It reads up
// to sEnd + anchors.reach() + width - 1, which the caller keeps before the end of the
// readable text. Width 0: no vector scanner (plain loop only).
//
// countLines(s, sEnd, anchors, verify, context, &state) is the same filter counting lines
// (countCandidateLines below) over the starts [s, sEnd), within the same reading bounds:
// it carries `state` on and calls verify(context, start) for each candidate of a line not
// counted yet.
struct LineCount {
    uint32_t count = 0;
    bool counted = false;        // the line of the current position was counted
    const char *last = nullptr;  // the start that counted the last line
};
using VerifyFunction = bool (*)(const void *context, const char *start);
struct LineWalk;
struct CandidateScanner {
    const char *(*scan)(const char *s, const char *sEnd, const AnchorSet &anchors, uint64_t *bits);
    void (*countLines)(const char *s, const char *sEnd, const AnchorSet &anchors, VerifyFunction verify,
                       const void *context, LineCount *state);
    // walkLines(s, sEnd, anchors, walk): the line walk of line_walk.h over the starts
    // [s, sEnd), within the same reading bounds and up to sEnd + 2 * width; null where
    // there is none (SSE2, plain).
    void (*walkLines)(const char *s, const char *sEnd, const AnchorSet &anchors, LineWalk *walk);
    ptrdiff_t width;
};

/*
 * countBlockLines --
 *   One block of a line count: bit i of bits marks a candidate start block + i, bit i of
 *   lineFeeds an LF at block + i. Passes over the candidates of a counted line up to its
 *   LF, verifies the others in order and counts the line of each one that holds.
 */
inline void countBlockLines(const char *block, uint64_t bits, uint64_t lineFeeds, VerifyFunction verify,
                            const void *context, LineCount *state) {
    if (state->counted) {
        if (lineFeeds == 0) return;  // the whole block belongs to the counted line
        const uint64_t through = (uint64_t{2} << __builtin_ctzll(lineFeeds)) - 1;
        bits &= ~through;
        lineFeeds &= ~through;
        state->counted = false;
    }
    while (bits != 0) {
        const int c = __builtin_ctzll(bits);
        if (!verify(context, block + c)) {
            bits &= bits - 1;
            continue;
        }
        ++state->count;
        state->last = block + c;
        // On to the line after this one's LF (which may be the start itself).
        const uint64_t after = lineFeeds & ~((uint64_t{1} << c) - 1);
        if (after == 0) {
            state->counted = true;
            return;
        }
        const uint64_t through = (uint64_t{2} << __builtin_ctzll(after)) - 1;
        bits &= ~through;
        lineFeeds &= ~through;
    }
}
// Chooses how the finders scan for candidates: "best" (the default: AVX-512 (BW) when the
// processor has it, else AVX2, else SSE2), "avx512" (the line walk with VBMI where the
// processor has it), "avx512bw" (the line walk without VBMI), "avx2", "sse2" or "plain" (no
// vector instructions).
// Returns false when this machine lacks the named scanner. Lets tests cover every path.
bool selectCandidateScanner(const char *name);


CandidateScanner currentCandidateScanner();

/*
 * vectorStartsEnd --
 *   Where the scanner's vector loop must stop among the starts [s, startsEnd): it reads
 *   [start + offset, start + offset + width) for every anchor, so it runs only while that
 *   stays before limit; the starts from the result on go through the plain loop. s itself
 *   when the loop cannot run at all (no scanner, or too little text).
 */
inline const char *vectorStartsEnd(const CandidateScanner &scanner, const AnchorSet &anchors, const char *s,
                                   const char *startsEnd, const char *limit) {
    const ptrdiff_t reach = anchors.reach() + scanner.width;
    if (scanner.width == 0 || limit - s <= reach) return s;
    const char *lastSafe = limit - reach;
    return lastSafe < startsEnd ? lastSafe : startsEnd;
}

/*
 * findCandidate --
 *   The first start s in [start, startsEnd) at which the anchors hold and verify(s) is
 *   true, or null. Bytes are read only before limit: the caller makes sure that every
 *   start below startsEnd leaves room for the anchors before it.
 */
template <typename Verify>
const char *findCandidate(const char *start, const char *startsEnd, const char *limit, const AnchorSet &anchors,
                          Verify verify) {
    const char *s = start;
    const CandidateScanner scanner = currentCandidateScanner();
    const char *vectorEnd = vectorStartsEnd(scanner, anchors, s, startsEnd, limit);
    while (s < vectorEnd) {
        uint64_t bits;
        const char *block = scanner.scan(s, vectorEnd, anchors, &bits);
        if (block >= vectorEnd) {
            s = vectorEnd;
            break;
        }
        // Every candidate of the block in turn, without scanning it again.
        for (; bits != 0; bits &= bits - 1) {
            const char *c = block + __builtin_ctzll(bits);
            if (verify(c)) return c;
        }
        // The block's starts at or beyond vectorEnd are left to the plain loop.
        s = vectorEnd - block > scanner.width ? block + scanner.width : vectorEnd;
    }
    for (; s < startsEnd; ++s) {
        if (anchorsHold(anchors, s) && verify(s)) return s;
    }
    return nullptr;
}

/*
 * countCandidateLines --
 *   Counts the lines that hold a start s in [start, startsEnd) at which the anchors hold
 *   and verify(s) is true: each line (LF-separated; a start on an LF belongs to the line
 *   that LF ends) counts once, at the first such start in it, and the rest of it is passed
 *   over without a test. The line that holds `start` counts as not counted yet. The same
 *   reading bounds as findCandidate.
 * Results:
 *   The number of lines; *lastCounted is the start at which the last one was counted, or
 *   null when none was.
 */
template <typename Verify>
uint32_t countCandidateLines(const char *start, const char *startsEnd, const char *limit, const AnchorSet &anchors,
                             const Verify &verify, const char **lastCounted) {
    LineCount state;
    const char *s = start;
    const CandidateScanner scanner = currentCandidateScanner();
    const char *vectorEnd = vectorStartsEnd(scanner, anchors, s, startsEnd, limit);
    if (s < vectorEnd) {
        scanner.countLines(
            s, vectorEnd, anchors,
            [](const void *context, const char *p) { return (*static_cast<const Verify *>(context))(p); },
            &verify, &state);
        s = vectorEnd;
    }
    for (; s < startsEnd; ++s) {
        if (state.counted) {
            if (*s == '\n') state.counted = false;
            continue;
        }
        if (anchorsHold(anchors, s) && verify(s)) {
            ++state.count;
            state.last = s;
            state.counted = *s != '\n';
        }
    }
    *lastCounted = state.last;
    return state.count;
}

/*
 * walkCandidateLines --
 *   Walks the lines from start (a line start, the walk's line) over the starts
 *   [start, startsEnd) as far as the vector scanner can go within limit (line_walk.h).
 * Results:
 *   Where the walk stopped: the walk's state holds the line there (its start may lie
 *   before); start itself when no vector walk can run.
 */
inline const char *walkCandidateLines(const char *start, const char *startsEnd, const char *limit,
                                      const AnchorSet &anchors, LineWalk *walk) {
    const CandidateScanner scanner = currentCandidateScanner();
    if (scanner.walkLines == nullptr) return start;
    // A walk may read a whole block ahead of the starts it tests.
    const ptrdiff_t reach = (anchors.reach() < scanner.width ? scanner.width : anchors.reach()) + scanner.width;
    if (limit - start <= reach) return start;
    const char *vectorEnd = limit - reach < startsEnd ? limit - reach : startsEnd;
    if (vectorEnd <= start) return start;
    scanner.walkLines(start, vectorEnd, anchors, walk);
    return vectorEnd;
}
