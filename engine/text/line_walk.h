// Walking the lines of a text with the candidate filter (candidate_scan.h) and deciding each
// line by where its leftmost match begins: anywhere, at the line start, in the header
// (before the line's first '-') or in the definition (after it). A line without a '-' has an
// empty header and is decided by any match, whatever the rule. Each line is decided once,
// and the rest of it is passed over by its LF alone; a match that begins on an LF belongs to
// the line that LF ends. Only the candidates that can decide a line are verified: at the
// line start (start), before the first '-' (header); a header line is given up at its
// first '-'.
//
// The vector scanners hand each block to walkBlock with three masks (candidates, LF bytes,
// '-' bytes); the state of the line being walked carries over from block to block.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/text/candidate_scan.h"

enum class LineRule : uint8_t { kAnywhere, kStart, kHeader, kDefinition };

// Called with the match that decided a line as accepted.
using AcceptFunction = void (*)(void *context, const char *match);

struct LineWalk {
    LineRule rule = LineRule::kAnywhere;
    // The verifier of a candidate start; starts at or beyond startsLimit cannot hold a match.
    VerifyFunction verify = nullptr;
    const void *verifyContext = nullptr;
    const AnchorSet *anchors = nullptr;
    // Every start at which the anchors hold (below startsLimit) holds a match: nothing is
    // verified, and whole blocks of a count are decided by their masks alone.
    bool anchorsExact = false;
    const char *startsLimit = nullptr;
    const char *textEnd = nullptr;  // end of the readable text
    AcceptFunction accept = nullptr;
    void *acceptContext = nullptr;
    // Set (by the caller, or by accept) once accepted lines are only to be counted: from
    // then on each one adds to counted instead of being passed to accept.
    bool countOnly = false;
    uint32_t counted = 0;
    // The line being walked: where it starts, and whether it is decided (accepted, or
    // rejected by its leftmost match; its other candidates are passed over).
    const char *lineStart = nullptr;
    bool decided = false;
    // Carried from block to block: the next block begins a line; it begins in the header
    // (no '-' since the start of its line).
    bool lineStartNext = true;
    bool inHeader = true;
};

/*
 * holdsNoDash --
 *   Whether the line goes on from p (which lies before the line's first '-', if any) to its
 *   LF or the end of the text without a '-'.
 */
inline bool holdsNoDash(const char *p, const char *textEnd) {
    for (const char *q = p; q < textEnd && *q != '\n'; ++q)
        if (*q == '-') return false;
    return true;
}

// The bits from bit 0 through the first bit of x set (all bits when it is bit 63).
inline uint64_t throughFirst(uint64_t x) { return (uint64_t{2} << __builtin_ctzll(x)) - 1; }

// The masks of one block of a walk that say where its lines and headers are.
struct BlockLines {
    uint64_t starts;       // the first byte of a line (after an LF, or the walk's start)
    uint64_t header;       // a byte of a header: from a line start to before its first '-',
                           // through its LF when it has none
    uint64_t firstDashes;  // the first '-' of a line
};

/*
 * blockLines --
 *   The line masks of a block from its LF and '-' masks and the state carried from the block
 *   before (the block begins a line; it begins in a header). Each header that begins in the
 *   block is a run of non-dash bytes filled from its start by one addition: the carry of
 *   seed + open runs through the ones of open and stops at the first dash. The header
 *   carried in is the part of the block before its first dash, so that the chain from
 *   block to block is short.
 */
inline BlockLines blockLines(uint64_t feeds, uint64_t dashes, bool lineStartNext, bool inHeader) {
    BlockLines b;
    b.starts = (feeds << 1) | (lineStartNext ? 1u : 0u);
    const uint64_t open = ~dashes;
    const uint64_t seeds = b.starts & open;
    const uint64_t carried = ((dashes & (0 - dashes)) - 1) & (0 - static_cast<uint64_t>(inHeader));
    b.header = ((((seeds + open) ^ open) | seeds) & open) | carried;
    b.firstDashes = dashes & (b.starts | (b.header << 1) | (inHeader ? 1u : 0u));
    return b;
}

// The candidates that can decide a line under the rule: at a line start (start; a line
// without a '-' is decided at its LF, see decideLines), in a header (header), any.
inline uint64_t candidatesThatDecide(LineRule rule, uint64_t cands, const BlockLines &b) {
    switch (rule) {
    case LineRule::kStart: return cands & b.starts;
    case LineRule::kHeader: return cands & b.header;
    default: return cands;
    }
}

// The LFs that end a line without a '-' (its header runs through its LF), which the start
// rule decides by a match anywhere in it.
inline uint64_t dashlessLineEnds(LineRule rule, uint64_t feeds, const BlockLines &b) {
    return rule == LineRule::kStart ? feeds & b.header : 0;
}

/*
 * decideLines --
 *   Verifies the candidates `relevant` of the block at block in order; the first match of a
 *   line decides it (accepted or not by the rule; w->accept is called for an accepted one)
 *   and its other candidates are passed over. Then, for the start rule, each line that
 *   ends at an LF of dashless without a match at its start (the first one began at
 *   firstLineStart) is accepted by its first match anywhere.
 * Results:
 *   True when the line that runs on past the block was decided here.
 */
bool decideLines(const char *block, uint64_t relevant, uint64_t dashless, const char *firstLineStart, uint64_t feeds,
                 const BlockLines &b, LineWalk &w);

/*
 * countDecidedByMasks --
 *   The count of a block decided by its masks alone, for a walk whose anchors are exact:
 *   relevant are the block's candidates that can decide a line; those in decidedPart (the
 *   part of a line decided before) do not count. The first candidate of each line decides
 *   it: the lines are counted when their first candidate accepts them. Gives up (false,
 *   nothing counted) where the masks cannot tell: the start rule's lines without a '-'
 *   (dashless), and a definition-rule line whose first candidate lies in its header.
 * Results:
 *   True with *accepted the number of lines accepted and *runsOn whether the line that
 *   runs on past the block (width bits) holds a candidate here (when it is the line
 *   decided before, it is decided still: the caller knows).
 */
inline bool countDecidedByMasks(LineRule rule, uint64_t relevant, uint64_t decidedPart, uint64_t dashless,
                                uint64_t feeds, const BlockLines &b, int width, uint32_t *accepted, bool *runsOn) {
    if (dashless != 0) return false;
    // Each candidate fills its line from there up to (not through) its LF, so that the
    // candidates with no fill just before them are the first ones of their lines. The
    // line decided before is left out only at the end, which keeps the chain of decisions
    // from block to block short.
    const uint64_t open = ~feeds;
    const uint64_t seeds = relevant & open;
    const uint64_t fill = (((seeds + open) ^ open) | seeds) & open;
    const uint64_t first = relevant & ~(fill << 1) & ~decidedPart;
    uint64_t taken = first;
    if (rule == LineRule::kDefinition) {
        if ((first & b.header) != 0) return false;
        taken = first & ~b.firstDashes;
    }
    *accepted = static_cast<uint32_t>(__builtin_popcountll(taken));
    *runsOn = ((fill >> (width - 1)) & 1) != 0;
    return true;
}

/*
 * walkBlock --
 *   One block of a walk, width (at most 64) starts long: bit i of cands marks a candidate
 *   start block + i, of feeds an LF and of dashes a '-' at block + i; bits at or past the
 *   walked range are clear in all three. Decides the lines that have a candidate there and
 *   carries the state over to the next block. (The vector scanners inline the same steps.)
 */
inline void walkBlock(const char *block, int width, uint64_t cands, uint64_t feeds, uint64_t dashes, LineWalk *w) {
    if (w->decided) {
        if (feeds == 0) return;
        cands &= ~throughFirst(feeds);
        w->decided = false;
    }
    const BlockLines b = blockLines(feeds, dashes, w->lineStartNext, w->inHeader);
    const uint64_t relevant = candidatesThatDecide(w->rule, cands, b);
    const uint64_t dashless = dashlessLineEnds(w->rule, feeds, b);
    if ((relevant | dashless) != 0) w->decided = decideLines(block, relevant, dashless, w->lineStart, feeds, b, *w);
    if (feeds != 0) w->lineStart = block + (63 - __builtin_clzll(feeds)) + 1;
    w->lineStartNext = ((feeds >> (width - 1)) & 1) != 0;
    w->inHeader = ((b.header >> (width - 1)) & 1) != 0;
}

// The state of a count by masks (countBlockByMasks) from block to block, as 0 or 1: the next
// block begins a line; it begins in a header; the line that runs on holds a candidate; it
// holds one in its header (header rule).
struct MaskCount {
    uint64_t lineStartNext = 1;
    uint64_t inHeader = 1;
    uint64_t any = 0;
    uint64_t marked = 0;
};

/*
 * endsOfMarkedLines --
 *   The LFs of the block (width bits) whose line holds a bit of marks: each mark fills its
 *   line up to the LF by one addition. *carry says so for the line that runs in from the
 *   block before and receives it for the line that runs on past the block.
 */
inline uint64_t endsOfMarkedLines(uint64_t marks, uint64_t feeds, int width, uint64_t *carry) {
    const uint64_t open = ~feeds;
    const uint64_t seeds = (marks | *carry) & open;
    const uint64_t fill = (((seeds + open) ^ open) | seeds) & open;
    const uint64_t ends = feeds & ((fill << 1) | marks | *carry);
    *carry = (fill >> (width - 1)) & 1;
    return ends;
}

/*
 * countBlockByMasks --
 *   A count of the lines a rule accepts, for a needle whose anchors decide a match alone
 *   (cands are its matches, never on an LF), decided from the masks of each block without
 *   a test per candidate. A line is accepted, as the walk accepts it by its leftmost match,
 *   when it holds a match (anywhere), one in its header (header), one at its start (start),
 *   or none up to its first '-' and one after it (definition); a line without a '-' (its LF
 *   lies in the header) when it holds a match. A line is counted at its first match that
 *   accepts it, a line without a '-' at its LF. For the start rule such a line is counted
 *   at its LF whatever its start holds: *dashlessEnds receives those LFs, and the caller
 *   takes back the ones whose line was counted at its start.
 * Results:
 *   The number of lines of the block accepted; *c carried on.
 */
template <LineRule rule>
inline uint32_t countBlockByMasks(uint64_t cands, uint64_t feeds, uint64_t dashes, int width, MaskCount *c,
                                  uint64_t *dashlessEnds) {
    if (rule == LineRule::kAnywhere)
        return static_cast<uint32_t>(__builtin_popcountll(endsOfMarkedLines(cands, feeds, width, &c->any)));
    const BlockLines b = blockLines(feeds, dashes, c->lineStartNext != 0, c->inHeader != 0);
    c->lineStartNext = (feeds >> (width - 1)) & 1;
    c->inHeader = (b.header >> (width - 1)) & 1;
    if (rule == LineRule::kHeader)
        return static_cast<uint32_t>(
            __builtin_popcountll(endsOfMarkedLines(cands & b.header, feeds, width, &c->marked)));
    // The first match of each line: no fill of an earlier one just before it.
    const uint64_t carried = c->any;
    const uint64_t open = ~feeds;
    const uint64_t seeds = (cands | carried) & open;
    const uint64_t fill = (((seeds + open) ^ open) | seeds) & open;
    const uint64_t markedEnds = feeds & ((fill << 1) | carried) & b.header;
    c->any = (fill >> (width - 1)) & 1;
    if (rule == LineRule::kStart) {
        *dashlessEnds = markedEnds;
        return static_cast<uint32_t>(__builtin_popcountll(cands & b.starts) + __builtin_popcountll(markedEnds));
    }
    const uint64_t first = cands & ~((fill << 1) | carried);
    return static_cast<uint32_t>(__builtin_popcountll(first & ~(b.header | b.firstDashes)) +
                                 __builtin_popcountll(markedEnds));
}
