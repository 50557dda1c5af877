// The vector scanners of the candidate filter and the byte-commonness estimate.
#include "engine/text/candidate_scan.h"

#include "engine/text/line_walk.h"

#include <cstring>


#if defined(__x86_64__)
#include <immintrin.h>
#define PELLIX_X86 1
#endif

int byteCommonness(uint8_t byte) {
    // Letters from most to least common in Wylie and English taken together.
    static const char kLetterOrder[] = "AESNTIORGHDLPBKUCMYWFZVJXQ";
    uint8_t upper = (byte >= 'a' && byte <= 'z') ? static_cast<uint8_t>(byte - 32) : byte;
    if (upper >= 'A' && upper <= 'Z') {
        const char *at = std::strchr(kLetterOrder, upper);
        return 1000 - static_cast<int>(at - kLetterOrder) * 10;
    }
    switch (byte) {
    case ',': case '.': case '-': case '\'': return 600;
    case ';': case '(': case ')': case '/': case '[': case ']': return 400;
    default: break;
    }
    if (byte >= '0' && byte <= '9') return 450;
    if (byte < 0x80) return 300;  // other ASCII punctuation
    // UTF-8 lead bytes of three-byte characters: E0 starts every Tibetan letter, E1 and E2
    // many Latin extensions and punctuation; the other non-ASCII bytes (continuation
    // bytes, two-byte leads, Latin-1 letters) say more about one character.
    if (byte >= 0xE0 && byte <= 0xE2) return 500;
    return 100;
}

namespace {

#ifdef PELLIX_X86
// The start of the line that holds position p of a walk that began at the line start
// `from`: after the last LF before p, looked for only when needed (no branch of the loops
// depends on where the LFs were).
inline const char *lineStartBefore(const char *from, const char *p) {
    const void *lf = memrchr(from, '\n', static_cast<size_t>(p - from));
    return lf != nullptr ? static_cast<const char *>(lf) + 1 : from;
}

/*
 * countedBeforeItsEnd --
 *   Whether a count by masks (countBlockByMasks) has counted the line that begins at
 *   lineStart and runs on past the blocks it counted, which end at blocksEnd: under the
 *   start rule when its start holds a match, under the definition rule when its first
 *   match lies after its first '-' (anchors that decide a match alone).
 */
inline bool countedBeforeItsEnd(LineRule rule, const AnchorSet &anchors, const char *lineStart,
                                const char *blocksEnd) {
    if (lineStart >= blocksEnd) return false;
    if (rule == LineRule::kStart) return anchorsHold(anchors, lineStart);
    if (rule != LineRule::kDefinition) return false;
    for (const char *p = lineStart; p < blocksEnd; ++p) {
        if (anchorsHold(anchors, p))
            return std::memchr(lineStart, '-', static_cast<size_t>(p - lineStart)) != nullptr;
    }
    return false;
}

// The candidate bits of the block at s, those at or beyond sEnd cleared.
inline uint64_t within(uint64_t bits, const char *s, const char *sEnd, ptrdiff_t width) {
    const ptrdiff_t left = sEnd - s;
    return left >= width ? bits : bits & ((uint64_t{1} << left) - 1);
}

// The three anchors' tests for one width of vector: each scanner below loads, at a block
// start s, the bytes at s + offset for every anchor and ANDs the three class tests.

struct Avx512Anchors {
    __m512i mask[kAnchorCount], value[kAnchorCount];
    ptrdiff_t offset[kAnchorCount];
    __attribute__((target("avx512bw"))) explicit Avx512Anchors(const AnchorSet &anchors) {
        for (int k = 0; k < kAnchorCount; ++k) {
            mask[k] = _mm512_set1_epi8(static_cast<char>(anchors.at[k].mask));
            value[k] = _mm512_set1_epi8(static_cast<char>(anchors.at[k].value));
            offset[k] = anchors.at[k].offset;
        }
    }
    __attribute__((target("avx512bw"))) uint64_t candidates(const char *s) const {
        uint64_t hit = ~uint64_t{0};
        for (int k = 0; k < kAnchorCount; ++k)
            hit = _mm512_mask_cmpeq_epi8_mask(hit, _mm512_or_si512(_mm512_loadu_si512(s + offset[k]), mask[k]), value[k]);
        return hit;
    }
};

struct Avx2Anchors {
    __m256i mask[kAnchorCount], value[kAnchorCount];
    ptrdiff_t offset[kAnchorCount];
    __attribute__((target("avx2"))) explicit Avx2Anchors(const AnchorSet &anchors) {
        for (int k = 0; k < kAnchorCount; ++k) {
            mask[k] = _mm256_set1_epi8(static_cast<char>(anchors.at[k].mask));
            value[k] = _mm256_set1_epi8(static_cast<char>(anchors.at[k].value));
            offset[k] = anchors.at[k].offset;
        }
    }
    __attribute__((target("avx2"))) __m256i candidates(const char *s) const {
        __m256i hit = _mm256_set1_epi8(-1);
        for (int k = 0; k < kAnchorCount; ++k) {
            const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(s + offset[k]));
            hit = _mm256_and_si256(hit, _mm256_cmpeq_epi8(_mm256_or_si256(x, mask[k]), value[k]));
        }
        return hit;
    }
};

struct Sse2Anchors {
    __m128i mask[kAnchorCount], value[kAnchorCount];
    ptrdiff_t offset[kAnchorCount];
    explicit Sse2Anchors(const AnchorSet &anchors) {
        for (int k = 0; k < kAnchorCount; ++k) {
            mask[k] = _mm_set1_epi8(static_cast<char>(anchors.at[k].mask));
            value[k] = _mm_set1_epi8(static_cast<char>(anchors.at[k].value));
            offset[k] = anchors.at[k].offset;
        }
    }
    __m128i candidates(const char *s) const {
        __m128i hit = _mm_set1_epi8(-1);
        for (int k = 0; k < kAnchorCount; ++k) {
            const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s + offset[k]));
            hit = _mm_and_si128(hit, _mm_cmpeq_epi8(_mm_or_si128(x, mask[k]), value[k]));
        }
        return hit;
    }
};

__attribute__((target("avx512bw"))) const char *nextCandidateAvx512(const char *s, const char *sEnd,
                                                                    const AnchorSet &anchors, uint64_t *bits) {
    const Avx512Anchors test(anchors);
    for (; s < sEnd; s += 64) {
        const uint64_t found = test.candidates(s);
        if (found != 0) {
            *bits = within(found, s, sEnd, 64);
            if (*bits != 0) return s;
        }
    }
    *bits = 0;
    return sEnd;
}

__attribute__((target("avx2"))) const char *nextCandidateAvx2(const char *s, const char *sEnd,
                                                              const AnchorSet &anchors, uint64_t *bits) {
    const Avx2Anchors test(anchors);
    for (; s < sEnd; s += 32) {
        const uint64_t found = static_cast<uint32_t>(_mm256_movemask_epi8(test.candidates(s)));
        if (found != 0) {
            *bits = within(found, s, sEnd, 32);
            if (*bits != 0) return s;
        }
    }
    *bits = 0;
    return sEnd;
}

const char *nextCandidateSse2(const char *s, const char *sEnd, const AnchorSet &anchors, uint64_t *bits) {
    const Sse2Anchors test(anchors);
    for (; s < sEnd; s += 16) {
        const uint64_t found = static_cast<uint32_t>(_mm_movemask_epi8(test.candidates(s)));
        if (found != 0) {
            *bits = within(found, s, sEnd, 16);
            if (*bits != 0) return s;
        }
    }
    *bits = 0;
    return sEnd;
}

// The line counters. A block matters only for its candidates while its line is not
// counted yet, and only for its LFs while it is; the others are passed in an inner loop
// without calls, which keeps its constants in registers.

__attribute__((target("avx512bw"))) void countLinesAvx512(const char *s, const char *sEnd, const AnchorSet &anchors,
                                                         VerifyFunction verify, const void *context,
                                                         LineCount *state) {
    const Avx512Anchors test(anchors);
    const __m512i lf = _mm512_set1_epi8('\n');
    while (s < sEnd) {
        uint64_t found, feeds;
        if (state->counted) {
            for (;; s += 64) {
                if (s >= sEnd) return;
                feeds = _mm512_cmpeq_epi8_mask(_mm512_loadu_si512(s), lf);
                if (feeds != 0) break;
            }
            found = test.candidates(s);
        } else {
            for (;; s += 64) {
                if (s >= sEnd) return;
                found = test.candidates(s);
                if (found != 0) break;
            }
            feeds = _mm512_cmpeq_epi8_mask(_mm512_loadu_si512(s), lf);
        }
        countBlockLines(s, within(found, s, sEnd, 64), within(feeds, s, sEnd, 64), verify, context, state);
        s += 64;
    }
}

__attribute__((target("avx2"))) void countLinesAvx2(const char *s, const char *sEnd, const AnchorSet &anchors,
                                                   VerifyFunction verify, const void *context, LineCount *state) {
    const Avx2Anchors test(anchors);
    const __m256i lf = _mm256_set1_epi8('\n');
    auto lineFeeds = [&](const char *at) __attribute__((target("avx2"))) {
        return static_cast<uint64_t>(static_cast<uint32_t>(
            _mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(at)), lf))));
    };
    while (s < sEnd) {
        uint64_t found, feeds;
        if (state->counted) {
            for (;; s += 32) {
                if (s >= sEnd) return;
                feeds = lineFeeds(s);
                if (feeds != 0) break;
            }
            found = static_cast<uint32_t>(_mm256_movemask_epi8(test.candidates(s)));
        } else {
            for (;; s += 32) {
                if (s >= sEnd) return;
                found = static_cast<uint32_t>(_mm256_movemask_epi8(test.candidates(s)));
                if (found != 0) break;
            }
            feeds = lineFeeds(s);
        }
        countBlockLines(s, within(found, s, sEnd, 32), within(feeds, s, sEnd, 32), verify, context, state);
        s += 32;
    }
}

void countLinesSse2(const char *s, const char *sEnd, const AnchorSet &anchors, VerifyFunction verify,
                    const void *context, LineCount *state) {
    const Sse2Anchors test(anchors);
    const __m128i lf = _mm_set1_epi8('\n');
    auto lineFeeds = [&](const char *at) {
        return static_cast<uint64_t>(static_cast<uint32_t>(
            _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i *>(at)), lf))));
    };
    while (s < sEnd) {
        uint64_t found, feeds;
        if (state->counted) {
            for (;; s += 16) {
                if (s >= sEnd) return;
                feeds = lineFeeds(s);
                if (feeds != 0) break;
            }
            found = static_cast<uint32_t>(_mm_movemask_epi8(test.candidates(s)));
        } else {
            for (;; s += 16) {
                if (s >= sEnd) return;
                found = static_cast<uint32_t>(_mm_movemask_epi8(test.candidates(s)));
                if (found != 0) break;
            }
            feeds = lineFeeds(s);
        }
        countBlockLines(s, within(found, s, sEnd, 16), within(feeds, s, sEnd, 16), verify, context, state);
        s += 16;
    }
}

// The line walkers (line_walk.h): the state of the walk lives in registers, and only a block
// with a candidate that can decide a line leaves the loop. A block in a decided line matters
// only for its LFs. The header of the line carried in from the block before is the part of
// the block before its first dash, so that the chain from block to block is short; each
// rule has a loop of its own, which leaves out what the rule does not need. A block whose
// lines the masks can count (exact anchors, counting: countDecidedByMasks) is not looked at
// candidate by candidate.
//
// PELLIX_WALK_BLOCK(WIDTH, FEEDS, DASHES, CANDIDATES) is one block at s (bits past the walked
// range clear), PELLIX_WALK_LOOP(WIDTH, ...) all of [s, sEnd): the full blocks without
// masking, then the last one.
#define PELLIX_WALK_BLOCK(WIDTH, FEEDS, DASHES, CANDIDATES)                                           \
    do {                                                                                               \
        const uint64_t feeds = FEEDS;                                                                  \
        /* The part of the block that belongs to a line decided before: through its LF. */             \
        const uint64_t decidedPart = (feeds ^ (feeds - 1)) & (0 - static_cast<uint64_t>(decided));     \
        const bool stillDecided = decided && feeds == 0;                                               \
        const uint64_t cands = CANDIDATES;                                                             \
        const uint64_t dashes = rule == LineRule::kAnywhere ? 0 : (DASHES);                            \
        const BlockLines b = blockLines(feeds, dashes, lineStartNext, inHeader);                       \
        const uint64_t relevantAll = candidatesThatDecide(rule, cands, b);                             \
        const uint64_t relevant = relevantAll & ~decidedPart;                                          \
        const uint64_t dashless = dashlessLineEnds(rule, feeds, b);                                    \
        uint32_t accepted;                                                                             \
        bool runsOn;                                                                                   \
        if (exact && countOnly &&                                                                      \
            countDecidedByMasks(rule, relevantAll, decidedPart, dashless, feeds, b, WIDTH, &accepted,  \
                                &runsOn)) {                                                            \
            counted += accepted;                                                                       \
            decided = stillDecided || runsOn;                                                          \
        } else if ((relevant | dashless) != 0) {                                                       \
            walk->counted = counted;                                                                   \
            decided = decideLines(s, relevant, dashless, PELLIX_LINE_START(), feeds, b, *walk);        \
            countOnly = walk->countOnly;                                                               \
            counted = walk->counted;                                                                   \
        } else {                                                                                       \
            decided = stillDecided;                                                                    \
        }                                                                                              \
        lineStartNext = ((feeds >> (WIDTH - 1)) & 1) != 0;                                             \
        inHeader = ((b.header >> (WIDTH - 1)) & 1) != 0;                                               \
    } while (0)

// Once the walk only counts, from the next line start on, the full blocks are counted by
// their masks (countByMasks, for the anchors' test at hand); the line they leave
// unfinished is left to the caller.
#define PELLIX_WALK_RULE(WIDTH, RULE, LOAD, FEEDS, DASHES, CANDIDATES)                                \
    {                                                                                                  \
        constexpr LineRule rule = RULE;                                                                \
        for (; sEnd - s >= WIDTH; s += WIDTH) {                                                        \
            if (exact && countOnly && lineStartNext) {                                                 \
                countRestart = countByMasks(s, sEnd, rule, anchors, test, &counted);                   \
                s = sEnd;                                                                              \
                break;                                                                                 \
            }                                                                                          \
            LOAD;                                                                                      \
            PELLIX_WALK_BLOCK(WIDTH, FEEDS, DASHES, CANDIDATES);                                       \
        }                                                                                              \
        if (countRestart == nullptr && s < sEnd) {                                                     \
            LOAD;                                                                                      \
            PELLIX_WALK_BLOCK(WIDTH, within(FEEDS, s, sEnd, WIDTH), within(DASHES, s, sEnd, WIDTH),    \
                              within(CANDIDATES, s, sEnd, WIDTH));                                     \
        }                                                                                              \
        break;                                                                                         \
    }

// The start of the line that runs into the block at s.
#define PELLIX_LINE_START() lineStartBefore(firstLineStart, s)

#define PELLIX_WALK_LOOP(WIDTH, LOAD, FEEDS, DASHES, CANDIDATES)                                      \
    const bool exact = walk->anchorsExact;                                                             \
    bool countOnly = walk->countOnly;                                                                  \
    uint32_t counted = walk->counted;                                                                  \
    bool decided = walk->decided, lineStartNext = walk->lineStartNext, inHeader = walk->inHeader;      \
    const char *const firstLineStart = walk->lineStart;                                                \
    /* Set once the blocks are counted by their masks: the start of the line left over. */           \
    const char *countRestart = nullptr;                                                                \
    switch (walk->rule) {                                                                              \
    case LineRule::kAnywhere: PELLIX_WALK_RULE(WIDTH, LineRule::kAnywhere, LOAD, FEEDS, DASHES, CANDIDATES) \
    case LineRule::kStart: PELLIX_WALK_RULE(WIDTH, LineRule::kStart, LOAD, FEEDS, DASHES, CANDIDATES)  \
    case LineRule::kHeader: PELLIX_WALK_RULE(WIDTH, LineRule::kHeader, LOAD, FEEDS, DASHES, CANDIDATES) \
    case LineRule::kDefinition:                                                                        \
        PELLIX_WALK_RULE(WIDTH, LineRule::kDefinition, LOAD, FEEDS, DASHES, CANDIDATES)                \
    }                                                                                                  \
    walk->counted = counted;                                                                           \
    if (countRestart != nullptr) {                                                                     \
        walk->decided = false;                                                                         \
        walk->lineStartNext = true;                                                                    \
        walk->inHeader = true;                                                                         \
        walk->lineStart = countRestart;                                                                \
    } else {                                                                                           \
        walk->decided = decided;                                                                       \
        walk->lineStartNext = lineStartNext;                                                           \
        walk->inHeader = inHeader;                                                                     \
        walk->lineStart = lineStartBefore(firstLineStart, sEnd);                                       \
    }

// The anchors' tests of a block from its bytes and those of the next block, each anchor's
// bytes put in place by a permutation (AVX-512 VBMI): one load a block.
struct Avx512ShiftedAnchors {
    __m512i mask[kAnchorCount], value[kAnchorCount], index[kAnchorCount];
    __attribute__((target("avx512bw,avx512vbmi"))) explicit Avx512ShiftedAnchors(const AnchorSet &anchors) {
        for (int k = 0; k < kAnchorCount; ++k) {
            mask[k] = _mm512_set1_epi8(static_cast<char>(anchors.at[k].mask));
            value[k] = _mm512_set1_epi8(static_cast<char>(anchors.at[k].value));
            alignas(64) uint8_t at[64];
            for (int i = 0; i < 64; ++i) at[i] = static_cast<uint8_t>(anchors.at[k].offset + i);
            index[k] = _mm512_load_si512(at);
        }
    }
    __attribute__((target("avx512bw,avx512vbmi"))) uint64_t candidates(__m512i block, __m512i next) const {
        uint64_t hit = ~uint64_t{0};
        for (int k = 0; k < kAnchorCount; ++k) {
            const __m512i x = _mm512_permutex2var_epi8(block, index[k], next);
            hit = _mm512_mask_cmpeq_epi8_mask(hit, _mm512_or_si512(x, mask[k]), value[k]);
        }
        return hit;
    }
};

// The count by masks from a line start s over the full blocks before sEnd (reading as the
// walk reads): adds the lines accepted to *counted and returns the start of the line left
// unfinished (s when no LF was seen).
#define PELLIX_COUNT_RULE(WIDTH, RULE, LOAD, FEEDS, DASHES, CANDIDATES)                               \
    {                                                                                                  \
        constexpr LineRule rule = RULE;                                                                \
        MaskCount state;                                                                               \
        for (; sEnd - s >= WIDTH; s += WIDTH) {                                                        \
            LOAD;                                                                                      \
            uint64_t dashlessEnds = 0;                                                                 \
            n += countBlockByMasks<rule>(CANDIDATES, FEEDS, rule == LineRule::kAnywhere ? 0 : (DASHES), \
                                         WIDTH, &state, &dashlessEnds);                                \
            /* A line without a '-' counted at its start too (start rule; seldom). */                  \
            for (; dashlessEnds != 0; dashlessEnds &= dashlessEnds - 1)                                \
                if (anchorsHold(anchors, lineStartBefore(restart, s + __builtin_ctzll(dashlessEnds)))) \
                    --n;                                                                               \
        }                                                                                              \
        break;                                                                                         \
    }

#define PELLIX_COUNT_LOOP(WIDTH, LOAD, FEEDS, DASHES, CANDIDATES)                                     \
    const char *restart = s;                                                                           \
    uint32_t n = *counted;                                                                             \
    switch (rule) {                                                                                    \
    case LineRule::kAnywhere: PELLIX_COUNT_RULE(WIDTH, LineRule::kAnywhere, LOAD, FEEDS, DASHES, CANDIDATES) \
    case LineRule::kStart: PELLIX_COUNT_RULE(WIDTH, LineRule::kStart, LOAD, FEEDS, DASHES, CANDIDATES) \
    case LineRule::kHeader: PELLIX_COUNT_RULE(WIDTH, LineRule::kHeader, LOAD, FEEDS, DASHES, CANDIDATES) \
    case LineRule::kDefinition:                                                                        \
        PELLIX_COUNT_RULE(WIDTH, LineRule::kDefinition, LOAD, FEEDS, DASHES, CANDIDATES)               \
    }                                                                                                  \
    /* The line left unfinished is the caller's: taken back if counted at its start (start) or */     \
    /* at its first match (definition). */                                                            \
    const char *unfinished = lineStartBefore(restart, s);                                              \
    if (countedBeforeItsEnd(rule, anchors, unfinished, s)) --n;                                        \
    *counted = n;                                                                                      \
    return unfinished;

__attribute__((target("avx512bw,avx512vbmi"), noinline)) const char *countByMasks(
    const char *s, const char *sEnd, LineRule rule, const AnchorSet &anchors, const Avx512ShiftedAnchors &test,
    uint32_t *counted) {
    const __m512i lf = _mm512_set1_epi8('\n');
    const __m512i dash = _mm512_set1_epi8('-');
    __m512i next = _mm512_loadu_si512(s);
    PELLIX_COUNT_LOOP(64, const __m512i x = next; next = _mm512_loadu_si512(s + 64), _mm512_cmpeq_epi8_mask(x, lf),
                      _mm512_cmpeq_epi8_mask(x, dash), test.candidates(x, next))
}

__attribute__((target("avx512bw"), noinline)) const char *countByMasks(const char *s, const char *sEnd, LineRule rule,
                                                                      const AnchorSet &anchors,
                                                                      const Avx512Anchors &test, uint32_t *counted) {
    const __m512i lf = _mm512_set1_epi8('\n');
    const __m512i dash = _mm512_set1_epi8('-');
    PELLIX_COUNT_LOOP(64, const __m512i x = _mm512_loadu_si512(s), _mm512_cmpeq_epi8_mask(x, lf),
                      _mm512_cmpeq_epi8_mask(x, dash), test.candidates(s))
}

__attribute__((target("avx2"), noinline)) const char *countByMasks(const char *s, const char *sEnd, LineRule rule,
                                                                  const AnchorSet &anchors,
                                                                  const Avx2Anchors &test, uint32_t *counted) {
    const __m256i lf = _mm256_set1_epi8('\n');
    const __m256i dash = _mm256_set1_epi8('-');
    PELLIX_COUNT_LOOP(32, const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(s)),
                      static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(x, lf))),
                      static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(x, dash))),
                      static_cast<uint32_t>(_mm256_movemask_epi8(test.candidates(s))))
}
#undef PELLIX_COUNT_LOOP
#undef PELLIX_COUNT_RULE

__attribute__((target("avx512bw,avx512vbmi"))) void walkLinesAvx512Vbmi(const char *s, const char *sEnd,
                                                                       const AnchorSet &anchors, LineWalk *walk) {
    const Avx512ShiftedAnchors test(anchors);
    const __m512i lf = _mm512_set1_epi8('\n');
    const __m512i dash = _mm512_set1_epi8('-');
    __m512i next = _mm512_loadu_si512(s);
    PELLIX_WALK_LOOP(64, const __m512i x = next; next = _mm512_loadu_si512(s + 64), _mm512_cmpeq_epi8_mask(x, lf),
                     _mm512_cmpeq_epi8_mask(x, dash), test.candidates(x, next))
}

__attribute__((target("avx512bw"))) void walkLinesAvx512Bw(const char *s, const char *sEnd, const AnchorSet &anchors,
                                                          LineWalk *walk) {
    const Avx512Anchors test(anchors);
    const __m512i lf = _mm512_set1_epi8('\n');
    const __m512i dash = _mm512_set1_epi8('-');
    PELLIX_WALK_LOOP(64, const __m512i x = _mm512_loadu_si512(s), _mm512_cmpeq_epi8_mask(x, lf),
                     _mm512_cmpeq_epi8_mask(x, dash), test.candidates(s))
}

// Anchors within a block of their start: one load a block where the processor can.
void walkLinesAvx512(const char *s, const char *sEnd, const AnchorSet &anchors, LineWalk *walk) {
    static const bool vbmi = __builtin_cpu_supports("avx512vbmi");
    if (vbmi && anchors.reach() < 64) return walkLinesAvx512Vbmi(s, sEnd, anchors, walk);
    walkLinesAvx512Bw(s, sEnd, anchors, walk);
}

__attribute__((target("avx2"))) void walkLinesAvx2(const char *s, const char *sEnd, const AnchorSet &anchors,
                                                  LineWalk *walk) {
    const Avx2Anchors test(anchors);
    const __m256i lf = _mm256_set1_epi8('\n');
    const __m256i dash = _mm256_set1_epi8('-');
    PELLIX_WALK_LOOP(32, const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(s)),
                     static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(x, lf))),
                     static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(x, dash))),
                     static_cast<uint32_t>(_mm256_movemask_epi8(test.candidates(s))))
}
#undef PELLIX_WALK_LOOP
#undef PELLIX_WALK_RULE
#undef PELLIX_WALK_BLOCK
#undef PELLIX_LINE_START

CandidateScanner bestScanner() {
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx512bw")) return CandidateScanner{nextCandidateAvx512, countLinesAvx512, walkLinesAvx512, 64};
    if (__builtin_cpu_supports("avx2")) return CandidateScanner{nextCandidateAvx2, countLinesAvx2, walkLinesAvx2, 32};
    return CandidateScanner{nextCandidateSse2, countLinesSse2, nullptr, 16};  // SSE2 is part of every x86-64
}

CandidateScanner gScanner = bestScanner();
#else
CandidateScanner gScanner{nullptr, nullptr, nullptr, 0};
#endif

}  // namespace

CandidateScanner currentCandidateScanner() { return gScanner; }

bool selectCandidateScanner(const char *name) {
#ifdef PELLIX_X86
    if (std::strcmp(name, "best") == 0) {
        gScanner = bestScanner();
        return true;
    }
    if (std::strcmp(name, "avx512") == 0) {
        if (!__builtin_cpu_supports("avx512bw")) return false;
        gScanner = CandidateScanner{nextCandidateAvx512, countLinesAvx512, walkLinesAvx512, 64};
        return true;
    }
    if (std::strcmp(name, "avx512bw") == 0) {
        if (!__builtin_cpu_supports("avx512bw")) return false;
        gScanner = CandidateScanner{nextCandidateAvx512, countLinesAvx512, walkLinesAvx512Bw, 64};
        return true;
    }
    if (std::strcmp(name, "avx2") == 0) {
        if (!__builtin_cpu_supports("avx2")) return false;
        gScanner = CandidateScanner{nextCandidateAvx2, countLinesAvx2, walkLinesAvx2, 32};
        return true;
    }
    if (std::strcmp(name, "sse2") == 0) {
        gScanner = CandidateScanner{nextCandidateSse2, countLinesSse2, nullptr, 16};
        return true;
    }
    if (std::strcmp(name, "plain") == 0) {
        gScanner = CandidateScanner{nullptr, nullptr, nullptr, 0};
        return true;
    }
    return false;
#else
    return std::strcmp(name, "best") == 0 || std::strcmp(name, "plain") == 0;
#endif
}
