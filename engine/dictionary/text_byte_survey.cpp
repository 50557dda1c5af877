// Surveying the bytes of a dictionary text in one pass.
#include "engine/dictionary/text_byte_survey.h"

#include <algorithm>
#include <memory>
#include <system_error>
#include <thread>

#include "engine/dictionary/scan_guard.h"

#if defined(__x86_64__)
#include <immintrin.h>
#define PELLIX_X86 1
#endif

namespace {

// A range needs at least this much per thread before it is split.
constexpr size_t kLeastPartBytes = size_t(8) << 20;
// The caller and at most seven helpers. Most of the pass is the kernel mapping in the
// pages, which scales with the threads that fault them in: on 1 GB, 4 threads took 45 ms
// (and the process's exit 40 ms more to unmap them), 8 threads 20-30 ms (and the exit
// 1-2 ms, for reasons of the kernel's).
constexpr unsigned kMostThreads = 8;

// The byte-at-a-time survey, for the tails and for processors without AVX2.
void surveyPlain(const unsigned char *p, const unsigned char *stop, const unsigned char *limit, TextByteSurvey *s) {
    for (; p < stop; ++p) {
        const unsigned char c = *p;
        s->controlBytes += (static_cast<unsigned>(c < 0x20) & static_cast<unsigned>(c != '\t') &
                            static_cast<unsigned>(c != '\r')) |
                           static_cast<unsigned>(c == 0x7F);
        if (c == '\\') s->backslash = true;
        if (c == 0xE0 && p + 1 < limit && (p[1] & 0xFC) == 0xBC) s->tibetanBlock = true;
    }
}

#ifdef PELLIX_X86
__attribute__((target("avx2"))) void surveyAvx2(const unsigned char *p, const unsigned char *stop,
                                                const unsigned char *limit, TextByteSurvey *s) {
    const __m256i below = _mm256_set1_epi8(0x1F), tab = _mm256_set1_epi8('\t'), cr = _mm256_set1_epi8('\r');
    const __m256i del = _mm256_set1_epi8(0x7F), backslash = _mm256_set1_epi8('\\');
    const __m256i lead = _mm256_set1_epi8(static_cast<char>(0xE0)), high = _mm256_set1_epi8(static_cast<char>(0xFC));
    const __m256i block = _mm256_set1_epi8(static_cast<char>(0xBC));
    __m256i seen = _mm256_setzero_si256(), tibetan = _mm256_setzero_si256();
    __m256i total = _mm256_setzero_si256();  // four 64-bit sums of control bytes
    // Each block loads 33 bytes (the byte after the last one judges an 0xE0 there).
    while (stop - p >= 32 && limit - p >= 33) {
        // Counts per byte lane for at most 255 blocks, then added up.
        __m256i counts = _mm256_setzero_si256();
        for (int round = 0; round < 255 && stop - p >= 32 && limit - p >= 33; ++round, p += 32) {
            const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p));
            const __m256i next = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p + 1));
            const __m256i low = _mm256_cmpeq_epi8(_mm256_min_epu8(v, below), v);
            const __m256i allowed = _mm256_or_si256(_mm256_cmpeq_epi8(v, tab), _mm256_cmpeq_epi8(v, cr));
            const __m256i control = _mm256_or_si256(_mm256_andnot_si256(allowed, low), _mm256_cmpeq_epi8(v, del));
            counts = _mm256_sub_epi8(counts, control);
            seen = _mm256_or_si256(seen, _mm256_cmpeq_epi8(v, backslash));
            tibetan = _mm256_or_si256(tibetan, _mm256_and_si256(_mm256_cmpeq_epi8(v, lead),
                                                                _mm256_cmpeq_epi8(_mm256_and_si256(next, high), block)));
        }
        total = _mm256_add_epi64(total, _mm256_sad_epu8(counts, _mm256_setzero_si256()));
    }
    alignas(32) uint64_t sums[4];
    _mm256_store_si256(reinterpret_cast<__m256i *>(sums), total);
    s->controlBytes += sums[0] + sums[1] + sums[2] + sums[3];
    if (!_mm256_testz_si256(seen, seen)) s->backslash = true;
    if (!_mm256_testz_si256(tibetan, tibetan)) s->tibetanBlock = true;
    surveyPlain(p, stop, limit, s);
}
#endif

void add(const TextByteSurvey &part, TextByteSurvey *whole) {
    whole->controlBytes += part.controlBytes;
    whole->tibetanBlock = whole->tibetanBlock || part.tibetanBlock;
    whole->backslash = whole->backslash || part.backslash;
}

}  // namespace

TextByteSurvey surveyTextBytesHere(const char *start, const char *stop, const char *limit) {
    TextByteSurvey s;
    const auto *p = reinterpret_cast<const unsigned char *>(start);
    const auto *end = reinterpret_cast<const unsigned char *>(stop);
    const auto *last = reinterpret_cast<const unsigned char *>(limit);
#ifdef PELLIX_X86
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx2) {
        surveyAvx2(p, end, last, &s);
        return s;
    }
#endif
    surveyPlain(p, end, last, &s);
    return s;
}

/*
 * surveyTextBytes --
 *   Splits the range into equal parts, the caller surveying the first; each helper's part
 *   runs under a guard of its own, and so does the caller's, so that a fault in any part
 *   still lets every helper finish before the enclosing scan is ended.
 */
TextByteSurvey surveyTextBytes(const char *start, const char *stop) {
    const size_t size = static_cast<size_t>(stop - start);
    unsigned parts = static_cast<unsigned>(std::min<size_t>(size / kLeastPartBytes, kMostThreads));
    const unsigned processors = std::thread::hardware_concurrency();
    if (processors > 0 && parts > processors) parts = processors;
    if (parts < 2) return surveyTextBytesHere(start, stop, stop);

    struct Part {
        const char *from;
        const char *to;
        TextByteSurvey survey;
        bool read = false;
    };
    std::unique_ptr<Part[]> part(new Part[parts]);
    for (unsigned k = 0; k < parts; ++k) {
        part[k].from = start + size / parts * k;
        part[k].to = k + 1 == parts ? stop : start + size / parts * (k + 1);
    }
    std::unique_ptr<std::thread[]> helpers(new std::thread[parts - 1]);
    unsigned started = 0;
    for (unsigned k = 1; k < parts; ++k, ++started) {
        Part *job = &part[k];
        try {
            helpers[k - 1] = std::thread([job, start, size, stop] {
                job->read = runGuardedScan(start, size, [&] { job->survey = surveyTextBytesHere(job->from, job->to, stop); });
            });
        } catch (const std::system_error &) {
            break;  // the caller surveys what no helper took
        }
    }
    // The caller takes the first part and every part no helper was started for.
    for (unsigned k = 0; k < parts; ++k) {
        if (k >= 1 && k <= started) continue;
        Part *job = &part[k];
        job->read = runGuardedScan(start, size, [&] { job->survey = surveyTextBytesHere(job->from, job->to, stop); });
    }
    for (unsigned k = 0; k < started; ++k) helpers[k].join();
    TextByteSurvey whole;
    bool read = true;
    for (unsigned k = 0; k < parts; ++k) {
        read = read && part[k].read;
        add(part[k].survey, &whole);
    }
    if (!read) failGuardedScan();
    return whole;
}
