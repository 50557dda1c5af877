// The line ends of a text, 64 bytes at a time.
#include "engine/text/line_end_finder.h"

#if defined(__x86_64__)
#include <emmintrin.h>
#endif

namespace {

// Bit i set when byte i of the 64 at p (64-aligned) is an LF.
inline uint64_t lineFeedBits(const char *p) {
#if defined(__x86_64__)
    // SSE2, which every x86-64 has: four compares and four masks are about as fast as the
    // memory delivers the bytes, so wider vectors would gain little here.
    const __m128i lf = _mm_set1_epi8('\n');
    uint64_t bits = 0;
    for (int k = 0; k < 4; ++k) {
        const __m128i x = _mm_load_si128(reinterpret_cast<const __m128i *>(p + 16 * k));
        bits |= static_cast<uint64_t>(static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(x, lf)))) << (16 * k);
    }
    return bits;
#else
    uint64_t bits = 0;
    for (int i = 0; i < 64; ++i)
        if (p[i] == '\n') bits |= uint64_t{1} << i;
    return bits;
#endif
}

}  // namespace

void LineEndFinder::load(const char *block) {
    blockStart_ = block;
    if (block >= text_ && end_ - block >= 64) {
        bits_ = lineFeedBits(block);
        return;
    }
    // The first or last block of the text: only its bytes inside the text.
    bits_ = 0;
    for (int i = 0; i < 64; ++i) {
        const char *p = block + i;
        if (p >= text_ && p < end_ && *p == '\n') bits_ |= uint64_t{1} << i;
    }
}
