// The vector scanners of the candidate filter and the byte-commonness estimate.
#include "engine/candidate_scan.h"

#include <cstring>

#include "engine/text_search.h"

#if defined(__x86_64__)
#include <immintrin.h>
#define PELLIX_X86 1
#endif

int byteCommonness(uint8_t byte) {
    // Letters from most to least common in Wylie and English taken together.
    static const char kLetterOrder[] = "AESNTIORGHDLPBKUCMYWFZVJXQ";
    // Folding to a capital gives both cases one score: 'e' becomes 'E', at index 1, and scores
    // 990. The string holds all 26 letters, so strchr always finds one here.
    uint8_t upper = (byte >= 'a' && byte <= 'z') ? static_cast<uint8_t>(byte - 32) : byte;
    if (upper >= 'A' && upper <= 'Z') {
        const char *at = std::strchr(kLetterOrder, upper);
        // The last letter, 'Q' at index 25, still gets 750, so every letter ranks above the other
        // bytes.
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
// Only this function is compiled with AVX2 instructions, so it may be called only once the
// processor is known to have them.
__attribute__((target("avx2"))) const char *nextCandidateAvx2(const char *s, const char *sEnd,
                                                              const Anchor &a, const Anchor &b) {
    const __m256i maskA = _mm256_set1_epi8(static_cast<char>(a.mask));
    const __m256i valueA = _mm256_set1_epi8(static_cast<char>(a.value));
    const __m256i maskB = _mm256_set1_epi8(static_cast<char>(b.mask));
    const __m256i valueB = _mm256_set1_epi8(static_cast<char>(b.value));
    for (; s < sEnd; s += 32) {
        __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(s + a.offset));
        __m256i y = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(s + b.offset));
        // Both loads start at s plus their own anchor's offset, so lane i of each comparison
        // speaks of the same start s + i, and the AND keeps the starts where both anchors hold.
        // With mask 0x20 and value 0x6B, 'K' (0x4B) and 'k' (0x6B) both pass.
        __m256i hit = _mm256_and_si256(_mm256_cmpeq_epi8(_mm256_or_si256(x, maskA), valueA),
                                       _mm256_cmpeq_epi8(_mm256_or_si256(y, maskB), valueB));
        uint32_t bits = static_cast<uint32_t>(_mm256_movemask_epi8(hit));
        if (bits != 0) {
            const char *c = s + __builtin_ctz(bits);
            // The last block may run past sEnd: with 40 starts the second block tests 32 to 63,
            // and a hit at 45 must come back as sEnd. The lowest bit is taken, so no start before
            // sEnd is lost.
            return c < sEnd ? c : sEnd;
        }
    }
    return sEnd;
}

const char *nextCandidateSse2(const char *s, const char *sEnd, const Anchor &a, const Anchor &b) {
    const __m128i maskA = _mm_set1_epi8(static_cast<char>(a.mask));
    const __m128i valueA = _mm_set1_epi8(static_cast<char>(a.value));
    const __m128i maskB = _mm_set1_epi8(static_cast<char>(b.mask));
    const __m128i valueB = _mm_set1_epi8(static_cast<char>(b.value));
    for (; s < sEnd; s += 16) {
        __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s + a.offset));
        __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s + b.offset));
        __m128i hit = _mm_and_si128(_mm_cmpeq_epi8(_mm_or_si128(x, maskA), valueA),
                                    _mm_cmpeq_epi8(_mm_or_si128(y, maskB), valueB));
        uint32_t bits = static_cast<uint32_t>(_mm_movemask_epi8(hit));
        if (bits != 0) {
            const char *c = s + __builtin_ctz(bits);
            return c < sEnd ? c : sEnd;
        }
    }
    return sEnd;
}

CandidateScanner bestScanner() {
    // Needed because this first runs while globals are initialised, possibly before the processor
    // data is filled in.
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2")) return CandidateScanner{nextCandidateAvx2, 32};
    return CandidateScanner{nextCandidateSse2, 16};  // SSE2 is part of every x86-64
}

CandidateScanner gScanner = bestScanner();
#else
CandidateScanner gScanner{nullptr, 0};
#endif

}  // namespace

// Returned as a copy, so that a search keeps a function and its matching width to its end.
CandidateScanner currentCandidateScanner() { return gScanner; }

// On false the current scanner stays in place. The global is written without a lock, so call this
// while no other thread searches.
bool selectCandidateScanner(const char *name) {
#ifdef PELLIX_X86
    if (std::strcmp(name, "best") == 0) {
        gScanner = bestScanner();
        return true;
    }
    if (std::strcmp(name, "avx2") == 0) {
        if (!__builtin_cpu_supports("avx2")) return false;
        gScanner = CandidateScanner{nextCandidateAvx2, 32};
        return true;
    }
    if (std::strcmp(name, "sse2") == 0) {
        gScanner = CandidateScanner{nextCandidateSse2, 16};
        return true;
    }
    if (std::strcmp(name, "plain") == 0) {
        gScanner = CandidateScanner{nullptr, 0};
        return true;
    }
    return false;
#else
    return std::strcmp(name, "best") == 0 || std::strcmp(name, "plain") == 0;
#endif
}
