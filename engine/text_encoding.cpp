// Encoding detection and UTF-8 decoding for the matchers.
#include "engine/text_encoding.h"

#if defined(__x86_64__)
#include <immintrin.h>
#define PELLIX_X86 1
#endif

// Needs p < limit, since the first byte is read unchecked. Every malformed sequence yields
// kRawByteBase plus its first byte with length 1, so a caller that steps by length always advances
// and tries again at the very next byte.
DecodedChar decodeUtf8(const uint8_t *p, const uint8_t *limit) {
    const uint8_t c = p[0];
    if (c < 0x80) return DecodedChar{c, 1};
    uint32_t need, code;
    if (c >= 0xC2 && c <= 0xDF) {
        need = 1;
        code = c & 0x1Fu;
    } else if (c >= 0xE0 && c <= 0xEF) {
        need = 2;
        code = c & 0x0Fu;
    } else if (c >= 0xF0 && c <= 0xF4) {
        need = 3;
        code = c & 0x07u;
    } else {
        return DecodedChar{kRawByteBase + c, 1};  // continuation, overlong lead C0/C1, F5-FF
    }
    // The character takes need + 1 bytes, so one cut off by limit counts as malformed: E0 with two
    // bytes left gives 2 <= 2.
    if (limit - p <= static_cast<ptrdiff_t>(need)) return DecodedChar{kRawByteBase + c, 1};
    for (uint32_t k = 1; k <= need; ++k) {
        const uint8_t d = p[k];
        if ((d & 0xC0) != 0x80) return DecodedChar{kRawByteBase + c, 1};
        code = (code << 6) | (d & 0x3Fu);
    }
    // Rejects overlong forms, surrogates and values past the last code point: E0 80 80 gives 0, ED
    // A0 80 gives D800, F4 90 80 80 gives 110000. Two-byte forms need no test, as lead C2 already
    // starts at 80.
    if ((need == 2 && (code < 0x800 || (code >= 0xD800 && code <= 0xDFFF))) ||
        (need == 3 && (code < 0x10000 || code > 0x10FFFF))) {
        return DecodedChar{kRawByteBase + c, 1};
    }
    return DecodedChar{code, need + 1};
}

// The caller must pass a valid code point, as nothing is checked here. U+0F40 becomes E0 BD 80.
int encodeUtf8(uint32_t c, uint8_t out[4]) {
    if (c < 0x80) {
        out[0] = static_cast<uint8_t>(c);
        return 1;
    }
    if (c < 0x800) {
        out[0] = static_cast<uint8_t>(0xC0 | (c >> 6));
        out[1] = static_cast<uint8_t>(0x80 | (c & 0x3F));
        return 2;
    }
    if (c < 0x10000) {
        out[0] = static_cast<uint8_t>(0xE0 | (c >> 12));
        out[1] = static_cast<uint8_t>(0x80 | ((c >> 6) & 0x3F));
        out[2] = static_cast<uint8_t>(0x80 | (c & 0x3F));
        return 3;
    }
    out[0] = static_cast<uint8_t>(0xF0 | (c >> 18));
    out[1] = static_cast<uint8_t>(0x80 | ((c >> 12) & 0x3F));
    out[2] = static_cast<uint8_t>(0x80 | ((c >> 6) & 0x3F));
    out[3] = static_cast<uint8_t>(0x80 | (c & 0x3F));
    return 4;
}

namespace {

// The first byte at or after p (before end) with its high bit set, or end.
#ifdef PELLIX_X86
__attribute__((target("avx2"))) const uint8_t *skipAsciiAvx2(const uint8_t *p, const uint8_t *end) {
    while (end - p >= 64) {
        __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p));
        __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p + 32));
        // Only tells that one of the 64 bytes is non-ASCII; the 32-byte loop below then finds
        // which.
        if (_mm256_movemask_epi8(_mm256_or_si256(a, b)) != 0) break;
        p += 64;
    }
    while (end - p >= 32) {
        uint32_t bits = static_cast<uint32_t>(
            _mm256_movemask_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(p))));
        // Bit i of the mask is the high bit of byte i, so the lowest set bit gives the offset.
        if (bits != 0) return p + __builtin_ctz(bits);
        p += 32;
    }
    while (p < end && *p < 0x80) ++p;
    return p;
}

const uint8_t *skipAsciiSse2(const uint8_t *p, const uint8_t *end) {
    while (end - p >= 16) {
        uint32_t bits = static_cast<uint32_t>(
            _mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i *>(p))));
        if (bits != 0) return p + __builtin_ctz(bits);
        p += 16;
    }
    while (p < end && *p < 0x80) ++p;
    return p;
}

using AsciiSkipper = const uint8_t *(*)(const uint8_t *, const uint8_t *);

AsciiSkipper bestSkipper() {
    // Fills in the CPU data that the next line reads, as this runs during static initialisation.
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") ? skipAsciiAvx2 : skipAsciiSse2;
}

// Set before main starts, so detectTextEncoding must not be called from a static initialiser in
// another source file.
const AsciiSkipper gSkipAscii = bestSkipper();
#else
const uint8_t *gSkipAscii(const uint8_t *p, const uint8_t *end) {
    while (p < end && *p < 0x80) ++p;
    return p;
}
#endif

}  // namespace

// The first malformed sequence settles the answer as Latin-1: a text ending in a lone E9 is
// Latin-1, one ending in C3 A9 is UTF-8.
TextEncoding detectTextEncoding(const char *text, size_t size) {
    const uint8_t *p = reinterpret_cast<const uint8_t *>(text);
    const uint8_t *end = p + size;
    bool multiByte = false;
    while (p < end) {
        p = gSkipAscii(p, end);
        // Validate the run of non-ASCII characters here a character at a time; the
        // skipper takes over again at the next ASCII byte.
        while (p < end && *p >= 0x80) {
            const DecodedChar d = decodeUtf8(p, end);
            if (d.code >= kRawByteBase) return TextEncoding::kLatin1;
            multiByte = true;
            p += d.length;
        }
    }
    // Empty and pure ASCII texts end up as Latin-1, which reads ASCII bytes the same way.
    return multiByte ? TextEncoding::kUtf8 : TextEncoding::kLatin1;
}
