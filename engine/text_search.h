// The engine's byte-range finders and the trimming copy, shared by every search and by
// the display. All ranges are half-open: [start, end).
#pragma once

#include <cstddef>
#include <cstdint>

// Returns the leftmost occurrence of needle[0, length) that lies wholly in [start, end),
// or null. An empty needle never matches.
const char *findExact(const char *start, const char *end, const char *needle, size_t length);

// A needle folded through FoldTable, prepared once and searched many times. Short needles
// live inside the object, so preparing one allocates nothing.
//
// Invariant: folded_ holds length_ folded bytes. rareOffset_ is the offset of the needle's
// rarest byte that does not fold to a space and secondOffset_ that of the next rarest
// (equal to rareOffset_ when there is only one); both are -1 when every byte of the
// needle folds to a space.
class FoldedNeedle {
public:
    FoldedNeedle(const char *needle, size_t length);
    ~FoldedNeedle();
    FoldedNeedle(const FoldedNeedle &) = delete;
    FoldedNeedle &operator=(const FoldedNeedle &) = delete;

    size_t length() const { return length_; }

    // The first position p in [start, end) at which the text folds equal to the needle,
    // or null. Only p itself must lie in the range: the rest of the needle is compared with
    // the bytes after it up to `limit` (the end of the readable text, limit >= end), and
    // bytes at or beyond `limit` never match. An empty needle never matches.
    const char *find(const char *start, const char *end, const char *limit) const;

    // True when the needle folds equal to the text at p (p + length <= limit required).
    bool matchesAt(const char *p, const char *limit) const;

private:
    static const size_t kInline = 128;
    uint8_t inline_[kInline];
    uint8_t *folded_;
    size_t length_;
    ptrdiff_t rareOffset_;
    ptrdiff_t secondOffset_;
};

// findFolded (start, end, needle, length, limit): the first case-folded occurrence of the
// needle that begins in [start, end), compared up to `limit` (see FoldedNeedle::find).
// A negative length means the needle's string length.
const char *findFolded(const char *start, const char *end, const char *needle,
                       ptrdiff_t length, const char *limit);

// Chooses how FoldedNeedle::find scans for candidates: "best" (the default: AVX2 when the
// processor has it, else SSE2), "avx2", "sse2" or "plain" (no vector instructions).
// Returns false when this machine lacks the named scanner. Lets tests cover every path.
bool selectCandidateScanner(const char *name);

// A new heap string (new[]) holding [start, start + length) without white space at either
// end (space, TAB, LF, VT, FF, CR; no byte >= 128 is white space), NUL-terminated.
// `*outLength` receives the copied length. An empty or all-blank range gives "".
char *trimmedCopy(const char *start, size_t length, size_t *outLength);

// True for the six white-space bytes that trimmedCopy removes.
inline bool isTrimSpace(uint8_t c) { return c == 32 || (c >= 9 && c <= 13); }
