// findExact, findFolded (FoldedNeedle) and trimmedCopy.
//
// FoldedNeedle::find does not walk the text a byte at a time. It picks the needle's two
// rarest bytes that do not fold to a space (by a fixed estimate of how common each byte
// is in dictionary text) and tests 32 (AVX2) or 16 (SSE2) candidate start positions at
// once: a start is a candidate when the text holds either case form of both chosen bytes
// at their offsets. Only candidates are verified through FoldTable. Every case pair of
// FoldTable differs in bit 0x20 alone, so "either case form of c" is the single test
// (x | 0x20) == (c | 0x20); for a byte without case the mask is 0.
#include "engine/text_search.h"

#include <cstring>

#include "engine/fold_table.h"

#if defined(__x86_64__)
#include <immintrin.h>
#define PELLIX_X86 1
#endif

const char *findExact(const char *start, const char *end, const char *needle, size_t length) {
    if (length == 0 || start >= end || static_cast<size_t>(end - start) < length) return nullptr;
    const char *last = end - length;  // last start at which the needle fits wholly
    const char *p = start;
    while (p <= last) {
        p = static_cast<const char *>(std::memchr(p, needle[0], static_cast<size_t>(last - p) + 1));
        if (p == nullptr) return nullptr;
        if (std::memcmp(p + 1, needle + 1, length - 1) == 0) return p;
        ++p;
    }
    return nullptr;
}

namespace {

// How common a folded byte is in dictionary text (Wylie headers, English definitions):
// higher is more common. Only the order matters.
int commonness(uint8_t folded) {
    // Letters from most to least common in Wylie and English taken together.
    static const char kLetterOrder[] = "AESNTIORGHDLPBKUCMYWFZVJXQ";
    if (folded >= 'A' && folded <= 'Z') {
        const char *at = std::strchr(kLetterOrder, folded);
        return 1000 - static_cast<int>(at - kLetterOrder) * 10;
    }
    switch (folded) {
    case ',': case '.': case '-': case '\'': return 600;
    case ';': case '(': case ')': case '/': case '[': case ']': return 400;
    default: break;
    }
    if (folded >= '0' && folded <= '9') return 450;
    if (folded < 128) return 300;  // other ASCII punctuation
    return 100;                    // Latin-1 letters and UTF-8 lead bytes
}

struct Anchor {
    ptrdiff_t offset;
    uint8_t mask;   // 0x20 for a letter, else 0
    uint8_t value;  // the lower-case (bit 0x20 set) form for a letter, else the byte
};

Anchor anchorFor(ptrdiff_t offset, uint8_t folded) {
    uint8_t other = FoldTable::otherCase(folded);
    if (other != folded) return Anchor{offset, 0x20, static_cast<uint8_t>(folded | 0x20)};
    return Anchor{offset, 0, folded};
}

inline bool anchorHolds(const Anchor &a, const char *start) {
    return (static_cast<uint8_t>(start[a.offset]) | a.mask) == a.value;
}

#ifdef PELLIX_X86
// Candidate starts in [s, sEnd) whose two anchors hold; reads up to
// sEnd + max anchor offset + 31 bytes, which the caller guarantees lie before the limit.
// Returns the first candidate start or sEnd.
__attribute__((target("avx2"))) const char *nextCandidateAvx2(const char *s, const char *sEnd,
                                                              const Anchor &a, const Anchor &b) {
    const __m256i maskA = _mm256_set1_epi8(static_cast<char>(a.mask));
    const __m256i valueA = _mm256_set1_epi8(static_cast<char>(a.value));
    const __m256i maskB = _mm256_set1_epi8(static_cast<char>(b.mask));
    const __m256i valueB = _mm256_set1_epi8(static_cast<char>(b.value));
    for (; s < sEnd; s += 32) {
        __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(s + a.offset));
        __m256i y = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(s + b.offset));
        __m256i hit = _mm256_and_si256(_mm256_cmpeq_epi8(_mm256_or_si256(x, maskA), valueA),
                                       _mm256_cmpeq_epi8(_mm256_or_si256(y, maskB), valueB));
        uint32_t bits = static_cast<uint32_t>(_mm256_movemask_epi8(hit));
        if (bits != 0) {
            const char *c = s + __builtin_ctz(bits);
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

using CandidateScanner = const char *(*)(const char *, const char *, const Anchor &, const Anchor &);

// The vector scanner in use; width 0 means none (every start goes through the plain loop).
struct Scanner {
    CandidateScanner scan;
    ptrdiff_t width;
};

Scanner bestScanner() {
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2")) return Scanner{nextCandidateAvx2, 32};
    return Scanner{nextCandidateSse2, 16};  // SSE2 is part of every x86-64
}

Scanner gScanner = bestScanner();
#endif

}  // namespace

FoldedNeedle::FoldedNeedle(const char *needle, size_t length)
    : folded_(length <= kInline ? inline_ : new uint8_t[length]),
      length_(length), rareOffset_(-1), secondOffset_(-1) {
    int rareScore = 0, secondScore = 0;
    for (size_t i = 0; i < length; ++i) {
        uint8_t f = FoldTable::fold(needle[i]);
        folded_[i] = f;
        if (f == 32) continue;  // 67 raw bytes fold to a space: useless as an anchor
        ptrdiff_t at = static_cast<ptrdiff_t>(i);
        int score = commonness(f);
        if (rareOffset_ < 0 || score < rareScore) {
            secondOffset_ = rareOffset_;
            secondScore = rareScore;
            rareOffset_ = at;
            rareScore = score;
        } else if (secondOffset_ < 0 || score < secondScore) {
            secondOffset_ = at;
            secondScore = score;
        }
    }
    if (secondOffset_ < 0) secondOffset_ = rareOffset_;
}

FoldedNeedle::~FoldedNeedle() {
    if (folded_ != inline_) delete[] folded_;
}

bool FoldedNeedle::matchesAt(const char *p, const char *limit) const {
    if (limit - p < static_cast<ptrdiff_t>(length_)) return false;
    const uint8_t *text = reinterpret_cast<const uint8_t *>(p);
    for (size_t i = 0; i < length_; ++i) {
        if (FoldTable::fold(text[i]) != folded_[i]) return false;
    }
    return true;
}

const char *FoldedNeedle::find(const char *start, const char *end, const char *limit) const {
    const ptrdiff_t n = static_cast<ptrdiff_t>(length_);
    if (n == 0 || start >= end || limit - start < n) return nullptr;
    // Starts must lie in [start, end) and leave room for the whole needle before limit.
    const char *startsEnd = (limit - n + 1 < end) ? limit - n + 1 : end;
    const char *s = start;
    if (rareOffset_ >= 0) {
        const Anchor a = anchorFor(rareOffset_, folded_[rareOffset_]);
        const Anchor b = anchorFor(secondOffset_, folded_[secondOffset_]);
#ifdef PELLIX_X86
        // The vector loop reads [s + offset, s + offset + width) for both anchors, so it
        // runs only while that stays before limit; the rest goes through the plain loop.
        const ptrdiff_t reach = (a.offset > b.offset ? a.offset : b.offset) + gScanner.width;
        const char *vectorEnd = s;
        if (gScanner.width > 0 && limit - s > reach) {
            const char *lastSafe = limit - reach;
            vectorEnd = lastSafe < startsEnd ? lastSafe : startsEnd;
        }
        while (s < vectorEnd) {
            const char *c = gScanner.scan(s, vectorEnd, a, b);
            if (c >= vectorEnd) {
                s = vectorEnd;
                break;
            }
            if (matchesAt(c, limit)) return c;
            s = c + 1;
        }
#endif
        for (; s < startsEnd; ++s) {
            if (anchorHolds(a, s) && anchorHolds(b, s) && matchesAt(s, limit)) return s;
        }
        return nullptr;
    }
    // A needle of blanks only: every start is a candidate.
    for (; s < startsEnd; ++s) {
        if (matchesAt(s, limit)) return s;
    }
    return nullptr;
}

const char *findFolded(const char *start, const char *end, const char *needle,
                       ptrdiff_t length, const char *limit) {
    size_t n = length < 0 ? std::strlen(needle) : static_cast<size_t>(length);
    FoldedNeedle folded(needle, n);
    return folded.find(start, end, limit);
}

char *trimmedCopy(const char *start, size_t length, size_t *outLength) {
    const uint8_t *b = reinterpret_cast<const uint8_t *>(start);
    size_t first = 0, last = length;
    while (first < last && isTrimSpace(b[first])) ++first;
    while (last > first && isTrimSpace(b[last - 1])) --last;
    size_t n = last - first;
    char *copy = new char[n + 1];
    if (n > 0) std::memcpy(copy, start + first, n);
    copy[n] = '\0';
    if (outLength) *outLength = n;
    return copy;
}

bool selectCandidateScanner(const char *name) {
#ifdef PELLIX_X86
    if (std::strcmp(name, "best") == 0) {
        gScanner = bestScanner();
        return true;
    }
    if (std::strcmp(name, "avx2") == 0) {
        if (!__builtin_cpu_supports("avx2")) return false;
        gScanner = Scanner{nextCandidateAvx2, 32};
        return true;
    }
    if (std::strcmp(name, "sse2") == 0) {
        gScanner = Scanner{nextCandidateSse2, 16};
        return true;
    }
    if (std::strcmp(name, "plain") == 0) {
        gScanner = Scanner{nullptr, 0};
        return true;
    }
    return false;
#else
    return std::strcmp(name, "best") == 0 || std::strcmp(name, "plain") == 0;
#endif
}
