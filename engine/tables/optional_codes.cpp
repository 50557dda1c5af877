#include "engine/tables/optional_codes.h"

#include <cstring>

#if defined(__x86_64__)
#include <emmintrin.h>
#endif

int32_t countOptionalCodes(const char *codes, int32_t n) {
    int32_t k = 0;
    for (int32_t i = 0; i < n; ++i) k += isOptionalCode(codes[i]) ? 1 : 0;
    return k;
}

std::basic_string<uint32_t> variantMasks(int32_t k) {
    std::basic_string<uint32_t> masks;
    if (k <= 0) {
        masks.push_back(0);
        return masks;
    }
    const int32_t bits = k < 32 ? k : 32;
    const uint32_t all = bits == 32 ? ~uint32_t{0} : (uint32_t{1} << bits) - 1;
    if (k <= kAllSubsetsUpTo) {
        for (uint32_t m = all + 1; m-- > 0;) masks.push_back(m);  // all kept first, none last
        return masks;
    }
    auto add = [&](uint32_t m) {
        if (masks.find(m) == std::basic_string<uint32_t>::npos) masks.push_back(m);
    };
    add(all);
    for (int32_t i = 0; i < bits; ++i) add(all & ~(uint32_t{1} << i));
    add(0);
    return masks;
}

std::string variantOf(const char *marked, int32_t n, uint32_t mask) {
    std::string v;
    int32_t site = 0;
    for (int32_t i = 0; i < n; ++i) {
        const char c = marked[i];
        if (!isOptionalCode(c)) {
            v.push_back(c);
            continue;
        }
        // Sites past the 32nd are kept exactly when the last one is.
        const int32_t bit = site < 32 ? site : 31;
        if ((mask >> bit) & 1u) v.push_back(plainCode(c));
        ++site;
    }
    return v;
}

namespace {

// Writes the variant of marked[0, n) given by mask at out; returns the bytes written.
inline int32_t writeVariant(const char *marked, int32_t n, uint32_t mask, char *out) {
    int32_t o = 0;
    int32_t site = 0;
    for (int32_t i = 0; i < n; ++i) {
        const char c = marked[i];
        if (!isOptionalCode(c)) {
            out[o++] = c;
            continue;
        }
        const int32_t bit = site < 32 ? site : 31;
        if ((mask >> bit) & 1u) out[o++] = plainCode(c);
        ++site;
    }
    return o;
}

}  // namespace

int32_t writeVariants(char *form, int32_t n, int32_t capacity, const int32_t *knownSites, int32_t siteCount) {
    // Where the optional codes are (the first kSites of them), and how many.
    constexpr int32_t kSites = 32;
    int32_t foundSites[kSites];
    const int32_t *sites = knownSites;
    int32_t k = siteCount;
    if (knownSites == nullptr) {
        sites = foundSites;
        k = 0;
        for (int32_t i = 0; i < n; ++i) {
            if (!isOptionalCode(form[i])) continue;
            if (k < kSites) foundSites[k] = i;
            ++k;
        }
    }
    const int32_t room = capacity - 1;
    if (k == 0) {
        if (n > room) return -1;
        form[n] = '\0';
        return n;
    }
    // The masks of variantMasks, made here without a list: with more than kAllSubsetsUpTo
    // optional codes, all kept, each of the first 32 left out, none kept (all distinct).
    const int32_t bits = k < 32 ? k : 32;
    const uint32_t all = bits == 32 ? ~uint32_t{0} : (uint32_t{1} << bits) - 1;
    const int64_t variants = k <= kAllSubsetsUpTo ? int64_t{1} << k : bits + 2;
    // Each variant is at most n bytes: check the room once, then write them.
    if (variants * (n + 1) > room) return -1;
    // The first variant (all kept) takes the place of the marked form: the others are
    // written after it from the marks, then its marks are cleared.
#if defined(__x86_64__)
    if (k == 1 && n <= 32 && capacity >= 2 * n + 34) {
        // The commonest form (one optional sound, a short header): the second variant is the
        // codes before the site and those after it, each moved as 32 bytes (loaded before
        // they are stored, since the two overlap; the bytes past each piece are written
        // over or lie past the form, within the buffer).
        const int32_t site = sites[0];
        char *second = form + n + 1;
        const __m128i head0 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(form));
        const __m128i head1 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(form + 16));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(second), head0);
        _mm_storeu_si128(reinterpret_cast<__m128i *>(second + 16), head1);
        const __m128i tail0 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(form + site + 1));
        const __m128i tail1 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(form + site + 17));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(second + site), tail0);
        _mm_storeu_si128(reinterpret_cast<__m128i *>(second + site + 16), tail1);
        form[n] = kVariantSeparator;
        form[site] = plainCode(form[site]);
        form[2 * n] = '\0';
        return 2 * n;
    }
#endif
    int32_t o = n;
    auto write = [&](uint32_t mask) {
        form[o++] = kVariantSeparator;
        if (k > kSites) {  // sites past the 32nd go with the 32nd (writeVariant)
            o += writeVariant(form, n, mask, form + o);
            return;
        }
        // The stretches between the optional codes, and each code the mask keeps.
        int32_t from = 0;
        for (int32_t j = 0; j < k; ++j) {
            const int32_t at = sites[j];
            std::memcpy(form + o, form + from, static_cast<size_t>(at - from));
            o += at - from;
            if ((mask >> j) & 1u) form[o++] = plainCode(form[at]);
            from = at + 1;
        }
        std::memcpy(form + o, form + from, static_cast<size_t>(n - from));
        o += n - from;
    };
    if (k <= kAllSubsetsUpTo) {
        for (uint32_t m = all; m-- > 0;) write(m);
    } else {
        for (int32_t i = 0; i < bits; ++i) write(all & ~(uint32_t{1} << i));
        write(0);
    }
    if (k > kSites) {
        for (int32_t i = 0; i < n; ++i) form[i] = plainCode(form[i]);
    } else {
        for (int32_t j = 0; j < k; ++j) form[sites[j]] = plainCode(form[sites[j]]);
    }
    form[o] = '\0';
    return o;
}

std::string withoutOptionalCodes(const char *marked, int32_t n) { return variantOf(marked, n, 0); }

int32_t variantOffsetToMarked(const char *marked, int32_t n, uint32_t mask, int32_t offset) {
    int32_t written = 0;
    int32_t site = 0;
    for (int32_t i = 0; i < n; ++i) {
        const char c = marked[i];
        bool kept = true;
        if (isOptionalCode(c)) {
            const int32_t bit = site < 32 ? site : 31;
            kept = ((mask >> bit) & 1u) != 0;
            ++site;
        }
        if (!kept) continue;
        if (written == offset) return i;
        ++written;
    }
    return n;
}
