// Encoding detection and UTF-8 decoding for the matchers.
#include "engine/text/text_encoding.h"

#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#define PELLIX_X86 1
#endif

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
    if (limit - p <= static_cast<ptrdiff_t>(need)) return DecodedChar{kRawByteBase + c, 1};
    for (uint32_t k = 1; k <= need; ++k) {
        const uint8_t d = p[k];
        if ((d & 0xC0) != 0x80) return DecodedChar{kRawByteBase + c, 1};
        code = (code << 6) | (d & 0x3Fu);
    }
    if ((need == 2 && (code < 0x800 || (code >= 0xD800 && code <= 0xDFFF))) ||
        (need == 3 && (code < 0x10000 || code > 0x10FFFF))) {
        return DecodedChar{kRawByteBase + c, 1};
    }
    return DecodedChar{code, need + 1};
}

bool isWellFormedUtf8(const char *text, size_t size) {
    const uint8_t *p = reinterpret_cast<const uint8_t *>(text);
    const uint8_t *end = p + size;
    while (p < end) {
        // ASCII sixteen (else eight) bytes at a time: most dictionary text is.
#ifdef PELLIX_X86
        if (end - p >= 16) {
            if (_mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i *>(p))) == 0) {
                p += 16;
                continue;
            }
        } else
#endif
        if (end - p >= 8) {
            uint64_t word;
            std::memcpy(&word, p, 8);
            if ((word & 0x8080808080808080ull) == 0) {
                p += 8;
                continue;
            }
        }
        if (*p < 0x80) {
            ++p;
            continue;
        }
        const DecodedChar d = decodeUtf8(p, end);
        if (d.code >= kRawByteBase) return false;
        p += d.length;
    }
    return true;
}

bool encodingNeutral(const char *text, size_t length) {
    for (size_t i = 0; i < length; ++i) {
        const uint8_t c = static_cast<uint8_t>(text[i]);
        if (c < 0x21 || c > 0x7E) return false;
    }
    return true;
}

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

// The first byte at or after p (before end) with its high bit set, or end. 16 bytes at a
// time is enough: with AVX2 the plain detection only ever sees the few bytes detectAvx2
// leaves at the end of a text.
const uint8_t *skipAscii(const uint8_t *p, const uint8_t *end) {
#ifdef PELLIX_X86
    while (end - p >= 16) {
        uint32_t bits = static_cast<uint32_t>(
            _mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i *>(p))));
        if (bits != 0) return p + __builtin_ctz(bits);
        p += 16;
    }
#endif
    while (p < end && *p < 0x80) ++p;
    return p;
}

}  // namespace

TextEncoding detectTextEncodingPlain(const char *text, size_t size) {
    const uint8_t *p = reinterpret_cast<const uint8_t *>(text);
    const uint8_t *end = p + size;
    bool multiByte = false;
    while (p < end) {
        p = skipAscii(p, end);
        // Validate the run of non-ASCII characters here a character at a time; the
        // skipper takes over again at the next ASCII byte.
        while (p < end && *p >= 0x80) {
            const DecodedChar d = decodeUtf8(p, end);
            if (d.code >= kRawByteBase) return TextEncoding::kLatin1;
            multiByte = true;
            p += d.length;
        }
    }
    return multiByte ? TextEncoding::kUtf8 : TextEncoding::kLatin1;
}

#ifdef PELLIX_X86
namespace {

// UTF-8 validation 32 bytes at a time with AVX2, by the table lookups of Keiser and
// Lemire ("Validating UTF-8 In Less Than One Instruction Per Byte", 2021). Each byte is
// classified together with the byte before it by three 16-entry tables (high nibble of
// the previous byte, its low nibble, high nibble of this byte); a bit that survives the
// AND of the three names an error: a lead byte not followed by a continuation (too short),
// a continuation after ASCII (too long) or after a complete character (two
// continuations), overlong forms, surrogates, values above U+10FFFF. The third and fourth
// bytes of long sequences are checked against the bytes two and three places back.
constexpr uint8_t kTooShort = 1 << 0;
constexpr uint8_t kTooLong = 1 << 1;
constexpr uint8_t kOverlong3 = 1 << 2;
constexpr uint8_t kTooLarge = 1 << 3;
constexpr uint8_t kSurrogate = 1 << 4;
constexpr uint8_t kOverlong2 = 1 << 5;
constexpr uint8_t kTooLarge1000 = 1 << 6;
constexpr uint8_t kOverlong4 = 1 << 6;
constexpr uint8_t kTwoConts = 1 << 7;
constexpr uint8_t kCarry = kTooShort | kTooLong | kTwoConts;

__attribute__((target("avx2"))) inline __m256i table16(uint8_t t0, uint8_t t1, uint8_t t2, uint8_t t3,
                                                       uint8_t t4, uint8_t t5, uint8_t t6, uint8_t t7,
                                                       uint8_t t8, uint8_t t9, uint8_t t10, uint8_t t11,
                                                       uint8_t t12, uint8_t t13, uint8_t t14, uint8_t t15) {
    return _mm256_setr_epi8(
        static_cast<char>(t0), static_cast<char>(t1), static_cast<char>(t2), static_cast<char>(t3),
        static_cast<char>(t4), static_cast<char>(t5), static_cast<char>(t6), static_cast<char>(t7),
        static_cast<char>(t8), static_cast<char>(t9), static_cast<char>(t10), static_cast<char>(t11),
        static_cast<char>(t12), static_cast<char>(t13), static_cast<char>(t14), static_cast<char>(t15),
        static_cast<char>(t0), static_cast<char>(t1), static_cast<char>(t2), static_cast<char>(t3),
        static_cast<char>(t4), static_cast<char>(t5), static_cast<char>(t6), static_cast<char>(t7),
        static_cast<char>(t8), static_cast<char>(t9), static_cast<char>(t10), static_cast<char>(t11),
        static_cast<char>(t12), static_cast<char>(t13), static_cast<char>(t14), static_cast<char>(t15));
}

// The input shifted by n bytes, the last n bytes of previous shifted in (n = 1, 2, 3).
template <int n>
__attribute__((target("avx2"))) inline __m256i previous(__m256i input, __m256i prior) {
    return _mm256_alignr_epi8(input, _mm256_permute2x128_si256(prior, input, 0x21), 16 - n);
}

__attribute__((target("avx2"))) TextEncoding detectAvx2(const char *text, size_t size) {
    const __m256i byte1High = table16(
        kTooLong, kTooLong, kTooLong, kTooLong, kTooLong, kTooLong, kTooLong, kTooLong,   // 0___
        kTwoConts, kTwoConts, kTwoConts, kTwoConts,                                       // 10__
        kTooShort | kOverlong2,                                                           // 1100
        kTooShort,                                                                        // 1101
        kTooShort | kOverlong3 | kSurrogate,                                              // 1110
        kTooShort | kTooLarge | kTooLarge1000 | kOverlong4);                              // 1111
    const __m256i byte1Low = table16(
        kCarry | kOverlong3 | kOverlong2 | kOverlong4,  // ____0000
        kCarry | kOverlong2,                            // ____0001
        kCarry, kCarry,                                 // ____001_
        kCarry | kTooLarge,                             // ____0100
        kCarry | kTooLarge | kTooLarge1000,             // ____0101
        kCarry | kTooLarge | kTooLarge1000, kCarry | kTooLarge | kTooLarge1000,
        kCarry | kTooLarge | kTooLarge1000, kCarry | kTooLarge | kTooLarge1000,
        kCarry | kTooLarge | kTooLarge1000, kCarry | kTooLarge | kTooLarge1000,
        kCarry | kTooLarge | kTooLarge1000,
        kCarry | kTooLarge | kTooLarge1000 | kSurrogate,  // ____1101
        kCarry | kTooLarge | kTooLarge1000, kCarry | kTooLarge | kTooLarge1000);
    const __m256i byte2High = table16(
        kTooShort, kTooShort, kTooShort, kTooShort, kTooShort, kTooShort, kTooShort, kTooShort,
        kTooLong | kOverlong2 | kTwoConts | kOverlong3 | kTooLarge1000 | kOverlong4,  // 1000
        kTooLong | kOverlong2 | kTwoConts | kOverlong3 | kTooLarge,                   // 1001
        kTooLong | kOverlong2 | kTwoConts | kSurrogate | kTooLarge,                   // 101_
        kTooLong | kOverlong2 | kTwoConts | kSurrogate | kTooLarge,
        kTooShort, kTooShort, kTooShort, kTooShort);                                  // 11__
    const __m256i nibble = _mm256_set1_epi8(0x0F);
    // A block that ends inside a character: the bytes it still needs decide.
    const __m256i incompleteLimit = _mm256_setr_epi8(
        -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
        -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, static_cast<char>(0xF0 - 1),
        static_cast<char>(0xE0 - 1), static_cast<char>(0xC0 - 1));

    const char *p = text;
    const char *end = text + size;
    __m256i prior = _mm256_setzero_si256();
    __m256i error = _mm256_setzero_si256();
    __m256i priorIncomplete = _mm256_setzero_si256();
    bool multiByte = false;
    unsigned blocks = 0;
    while (end - p >= 32) {
        const __m256i input = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p));
        if (_mm256_movemask_epi8(input) == 0) {
            error = _mm256_or_si256(error, priorIncomplete);
            priorIncomplete = _mm256_setzero_si256();
            // ASCII runs are most of a dictionary: pass them 64 bytes at a time.
            p += 32;
            while (end - p >= 64 &&
                   _mm256_movemask_epi8(_mm256_or_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(p)),
                                                        _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p + 32)))) == 0)
                p += 64;
            prior = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p - 32));  // ASCII
            continue;
        }
        multiByte = true;
        const __m256i prev1 = previous<1>(input, prior);
        const __m256i high1 = _mm256_shuffle_epi8(byte1High, _mm256_and_si256(_mm256_srli_epi16(prev1, 4), nibble));
        const __m256i low1 = _mm256_shuffle_epi8(byte1Low, _mm256_and_si256(prev1, nibble));
        const __m256i high2 = _mm256_shuffle_epi8(byte2High, _mm256_and_si256(_mm256_srli_epi16(input, 4), nibble));
        const __m256i special = _mm256_and_si256(_mm256_and_si256(high1, low1), high2);
        const __m256i third = _mm256_subs_epu8(previous<2>(input, prior), _mm256_set1_epi8(static_cast<char>(0xE0 - 0x80)));
        const __m256i fourth = _mm256_subs_epu8(previous<3>(input, prior), _mm256_set1_epi8(static_cast<char>(0xF0 - 0x80)));
        const __m256i must23 = _mm256_and_si256(_mm256_or_si256(third, fourth), _mm256_set1_epi8(static_cast<char>(0x80)));
        error = _mm256_or_si256(error, _mm256_xor_si256(must23, special));
        priorIncomplete = _mm256_subs_epu8(input, incompleteLimit);
        prior = input;
        p += 32;
        // Stop early on an error now and then, without a test in every round.
        if ((++blocks & 127) == 0 && !_mm256_testz_si256(error, error)) return TextEncoding::kLatin1;
    }
    if (!_mm256_testz_si256(error, error)) return TextEncoding::kLatin1;
    // The rest a character at a time, from the start of the first character that begins
    // at most 3 bytes before it: a character the vector loop cut at its end is checked
    // whole (a continuation byte always follows its lead within 3 bytes).
    const char *rest = p - 3 > text ? p - 3 : text;
    while (rest < p && (static_cast<uint8_t>(*rest) & 0xC0) == 0x80) ++rest;
    const TextEncoding tail = detectTextEncodingPlain(rest, static_cast<size_t>(end - rest));
    if (tail == TextEncoding::kLatin1) {
        // Malformed, or plain ASCII: only the former decides.
        for (const char *q = rest; q < end; ++q)
            if (static_cast<uint8_t>(*q) >= 0x80) return TextEncoding::kLatin1;
    }
    return (multiByte || tail == TextEncoding::kUtf8) ? TextEncoding::kUtf8 : TextEncoding::kLatin1;
}

}  // namespace
#endif

TextEncoding combineTextEncodings(const char *first, size_t firstSize, TextEncoding firstEncoding,
                                  const char *second, size_t secondSize, TextEncoding secondEncoding) {
    if (firstEncoding == secondEncoding) return firstEncoding;
    // One part is UTF-8; the other was found Latin-1, for a malformed sequence or for
    // holding nothing but ASCII.
    const char *other = firstEncoding == TextEncoding::kLatin1 ? first : second;
    const size_t size = firstEncoding == TextEncoding::kLatin1 ? firstSize : secondSize;
    uint8_t high = 0;
    for (size_t i = 0; i < size; ++i) high |= static_cast<uint8_t>(other[i]);
    return high < 0x80 ? TextEncoding::kUtf8 : TextEncoding::kLatin1;
}

TextEncoding detectTextEncoding(const char *text, size_t size) {
#ifdef PELLIX_X86
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx2) return detectAvx2(text, size);
#endif
    return detectTextEncodingPlain(text, size);
}
