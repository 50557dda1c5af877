// Deciding the lines of a block of a walk by their candidates (line_walk.h).
#include "engine/text/line_walk.h"

namespace {

// Whether the candidate at p (whose anchors hold) is a match.
inline bool verified(const LineWalk &w, const char *p) { return w.anchorsExact || w.verify(w.verifyContext, p); }

// An accepted line, decided by the match at p: counted, or passed to accept.
inline void acceptLine(LineWalk &w, const char *p) {
    if (w.countOnly)
        ++w.counted;
    else
        w.accept(w.acceptContext, p);
}

// The start rule's decision of a line without a '-' that ends at the LF block + lf, begun
// at start: accepted by its first match, unless the match at its start accepted it already.
void decideDashlessLine(const char *start, const char *lfAt, LineWalk &w) {
    if (start < w.startsLimit && anchorsHold(*w.anchors, start) && verified(w, start)) return;
    const char *stop = lfAt + 1 < w.startsLimit ? lfAt + 1 : w.startsLimit;
    for (const char *q = start + 1; q < stop; ++q) {
        if (anchorsHold(*w.anchors, q) && verified(w, q)) {
            acceptLine(w, q);
            return;
        }
    }
}

}  // namespace

bool decideLines(const char *block, uint64_t relevant, uint64_t dashless, const char *firstLineStart, uint64_t feeds,
                 const BlockLines &b, LineWalk &w) {
    bool decided = false;
    // Candidates and the ends of lines without a '-' in the order of the text, so that the
    // lines are accepted in their order.
    while ((relevant | dashless) != 0) {
        const int c = __builtin_ctzll(relevant | dashless);
        const uint64_t bit = uint64_t{1} << c;
        if ((relevant & bit) != 0) {
            const char *p = block + c;
            if (!verified(w, p)) {
                relevant &= ~bit;
            } else {
                bool accepted;
                switch (w.rule) {
                case LineRule::kDefinition:
                    accepted = (b.header & bit) != 0 ? holdsNoDash(p, w.textEnd) : (b.firstDashes & bit) == 0;
                    break;
                default:  // the start rule sees only line starts
                    accepted = true;
                    break;
                }
                if (accepted) acceptLine(w, p);
                // The line is decided: on to the one after its LF (which may be p itself).
                const uint64_t after = feeds & ~(bit - 1);
                if (after == 0) {
                    relevant = 0;
                    decided = true;
                } else {
                    relevant &= ~throughFirst(after);
                }
            }
            continue;
        }
        const uint64_t before = feeds & (bit - 1);
        decideDashlessLine(before != 0 ? block + (63 - __builtin_clzll(before)) + 1 : firstLineStart, block + c, w);
        dashless &= ~bit;
    }
    return decided;
}
