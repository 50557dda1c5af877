// findExact, the three case-insensitive needles (Latin1Needle, Utf8Needle, TextNeedle),
// findFolded and the trimming copy.
//
// The needles do not walk the text a byte at a time: each picks three anchor bytes (its
// rarest, by a fixed estimate of how common each byte is in dictionary text) and lets the
// candidate filter of candidate_scan.h test 16, 32 or 64 start positions at once; only
// candidates are compared in full. In Latin-1 text every case pair of FoldTable differs in
// bit 0x20 alone, so a letter's anchor is (x | 0x20) == (c | 0x20). In UTF-8 text a byte
// of a non-ASCII character is anchored with the bits in which the same byte of its case
// variants differs.
#include "engine/text/text_search.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "engine/text/fold_table.h"
#include "engine/text/unicode_case.h"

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

bool holdsNearLetters(const char *text, size_t length) {
    for (const char c : {'o', 'u', 'b', 'p', 'd', 't', 'g', 'k', 'c', 'j', 'a', 'i', 'A', 'I', 'U'})
        if (std::memchr(text, c, length) != nullptr) return true;
    return false;
}

const char *findNear(const char *start, const char *end, const char *needle, size_t length) {
    if (length == 0 || start >= end || static_cast<size_t>(end - start) < length) return nullptr;
    const char *last = end - length;
    // A first letter that only matches itself (l of la ma): the starts are found by memchr.
    const bool firstAlone = std::strchr("oubpdtgkcjaAiIU", needle[0]) == nullptr;
    for (const char *p = start; p <= last; ++p) {
        if (firstAlone) {
            p = static_cast<const char *>(std::memchr(p, needle[0], static_cast<size_t>(last - p) + 1));
            if (p == nullptr) return nullptr;
        }
        if (nearMatchAt(p, end, needle, length)) return p;
    }
    return nullptr;
}

namespace {

// Keeps the kAnchorCount anchors of lowest score offered to it, the best first.
class AnchorChoice {
public:
    void offer(const Anchor &anchor, int score) {
        int k = count_ < kAnchorCount ? count_++ : kAnchorCount;
        // Insert in order of score; an anchor no better than the kept ones drops out.
        while (k > 0 && score < scores_[k - 1]) {
            if (k < kAnchorCount) {
                anchors_[k] = anchors_[k - 1];
                scores_[k] = scores_[k - 1];
            }
            --k;
        }
        if (k < kAnchorCount) {
            anchors_[k] = anchor;
            scores_[k] = score;
        }
    }
    // False when nothing was offered; with fewer anchors the best one fills the set.
    bool take(AnchorSet *out) const {
        if (count_ == 0) return false;
        for (int k = 0; k < kAnchorCount; ++k) out->at[k] = anchors_[k < count_ ? k : 0];
        return true;
    }

private:
    Anchor anchors_[kAnchorCount] = {};
    int scores_[kAnchorCount] = {};
    int count_ = 0;
};

// The anchor of an ASCII or Latin-1 byte under FoldTable (not one that folds to a space).
Anchor foldTableAnchor(ptrdiff_t offset, uint8_t byte) {
    uint8_t other = FoldTable::otherCase(byte);
    if (other != byte) return Anchor{offset, 0x20, static_cast<uint8_t>(byte | 0x20)};
    return Anchor{offset, 0, byte};
}

const char *earlier(const char *a, const char *b) { return a < b ? a : b; }

// An anchor that holds at every start, for needles without a usable byte.
constexpr AnchorSet kEveryStart{{{0, 0xFF, 0xFF}, {0, 0xFF, 0xFF}, {0, 0xFF, 0xFF}}};

/*
 * anchorsDecide --
 *   Whether the anchors alone decide a match of a needle of n bytes: together they cover
 *   every byte of it, and each one's class holds exactly the bytes x that match the
 *   needle's byte at its offset (matches(offset, x)).
 */
template <typename Matches>
bool anchorsDecide(const AnchorSet &anchors, size_t n, Matches matches) {
    if (n == 0 || n > static_cast<size_t>(kAnchorCount)) return false;
    bool covered[kAnchorCount] = {};
    for (const Anchor &a : anchors.at) {
        if (a.offset < 0 || static_cast<size_t>(a.offset) >= n) return false;
        covered[a.offset] = true;
        for (int x = 0; x < 256; ++x)
            if (((x | a.mask) == a.value) != matches(a.offset, static_cast<uint8_t>(x))) return false;
    }
    for (size_t i = 0; i < n; ++i)
        if (!covered[i]) return false;
    return true;
}

}  // namespace

// ---- ExactNeedle ------------------------------------------------------------------------

ExactNeedle::ExactNeedle(const char *needle, size_t length, const uint32_t counts[256], bool vowelsTogether)
    : bytes_(needle, length), anchors_(), vowelsTogether_(vowelsTogether) {
    AnchorChoice choice;
    for (size_t i = 0; i < length; ++i) {
        const uint8_t b = static_cast<uint8_t>(needle[i]);
        // Scores are compared as ints: counts of a sample never come near INT_MAX.
        if (vowelsTogether && (b == 'o' || b == 'u' || b == 'U')) {
            // o (0x6F), u (0x75) and U (0x55) differ in the bits 0x3A; the test lets
            // other bytes through (e, g and m among them), so it comes after any other byte.
            choice.offer(Anchor{static_cast<ptrdiff_t>(i), 0x3A, 0x7F}, INT32_MAX);
            continue;
        }
        if (vowelsTogether && std::strchr("bpdtgkcj", static_cast<char>(b)) != nullptr && b != 0) {
            // The voiced and plain letters: b p differ in 0x12, d t in 0x10, g k in 0x0C,
            // c j in 0x09; each test lets a few other bytes through, so it comes after the
            // others.
            const uint8_t mask = (b == 'b' || b == 'p')   ? 0x12
                                 : (b == 'd' || b == 't') ? 0x10
                                 : (b == 'g' || b == 'k') ? 0x0C
                                                          : 0x09;
            choice.offer(Anchor{static_cast<ptrdiff_t>(i), mask, static_cast<uint8_t>(b | mask)}, INT32_MAX - 1);
            continue;
        }
        // A long vowel and the short one differ in the bit 0x20 alone (a A, i I); an a that
        // ends a syllable of the key also matches an e (0x65, the bit 0x04 more). Such a
        // test is as rare as the letters it lets through together.
        auto rarity = [&](std::initializer_list<uint8_t> letters) {
            uint64_t sum = 0;
            for (uint8_t l : letters) sum += counts[l];
            return static_cast<int>(std::min<uint64_t>(sum, 1u << 30));
        };
        if (vowelsTogether && endingAForE(needle, length, i, ' ')) {
            choice.offer(Anchor{static_cast<ptrdiff_t>(i), 0x24, 0x65}, rarity({'a', 'A', 'e', 'E'}));
            continue;
        }
        if (vowelsTogether && (b == 'a' || b == 'A' || b == 'i' || b == 'I')) {
            const uint8_t small = static_cast<uint8_t>(b | 0x20), capital = static_cast<uint8_t>(b & ~0x20);
            choice.offer(Anchor{static_cast<ptrdiff_t>(i), 0x20, small}, rarity({small, capital}));
            continue;
        }
        choice.offer(Anchor{static_cast<ptrdiff_t>(i), 0, b}, static_cast<int>(std::min<uint32_t>(counts[b], 1u << 30)));
    }
    choice.take(&anchors_);
}

const char *ExactNeedle::find(const char *start, const char *end, const char *limit) const {
    const ptrdiff_t n = static_cast<ptrdiff_t>(bytes_.size());
    if (n == 0 || start >= end || limit - start < n) return nullptr;
    const char *startsEnd = earlier(limit - n + 1, end);
    if (vowelsTogether_) {
        return findCandidate(start, startsEnd, limit, anchors_, [&](const char *s) {
            return nearMatchAt(s, limit, bytes_.data(), static_cast<size_t>(n));
        });
    }
    return findCandidate(start, startsEnd, limit, anchors_,
                         [&](const char *s) { return std::memcmp(s, bytes_.data(), static_cast<size_t>(n)) == 0; });
}

// ---- Latin1Needle ----------------------------------------------------------------------

Latin1Needle::Latin1Needle(const char *needle, size_t length)
    : folded_(length <= kInline ? inline_ : new uint8_t[length]), length_(length), hasAnchors_(false),
      prefixLength_(0) {
    AnchorChoice choice;
    uint8_t masks[16] = {}, values[16] = {};
    bool inPrefix = true;
    for (size_t i = 0; i < length; ++i) {
        uint8_t f = FoldTable::fold(needle[i]);
        folded_[i] = f;
        if (f == 32) {
            inPrefix = false;
            continue;  // 67 raw bytes fold to a space: useless as an anchor
        }
        const Anchor anchor = foldTableAnchor(static_cast<ptrdiff_t>(i), f);
        choice.offer(anchor, byteCommonness(f));
        if (inPrefix && i < 16) {
            masks[i] = anchor.mask;
            values[i] = anchor.value;
            prefixLength_ = i + 1;
        }
    }
    hasAnchors_ = choice.take(&anchors_);
    anchorsExact_ = hasAnchors_ && anchorsDecide(anchors_, length_, [&](ptrdiff_t i, uint8_t x) {
                        return FoldTable::fold(x) == folded_[i];
                    });
#if defined(__x86_64__)
    prefixMask_ = _mm_loadu_si128(reinterpret_cast<const __m128i *>(masks));
    prefixValue_ = _mm_loadu_si128(reinterpret_cast<const __m128i *>(values));
#endif
}

Latin1Needle::~Latin1Needle() {
    if (folded_ != inline_) delete[] folded_;
}

const char *Latin1Needle::matchEnd(const char *p, const char *limit) const {
    if (limit - p < static_cast<ptrdiff_t>(length_)) return nullptr;
    const uint8_t *text = reinterpret_cast<const uint8_t *>(p);
    for (size_t i = 0; i < length_; ++i) {
        if (FoldTable::fold(text[i]) != folded_[i]) return nullptr;
    }
    return p + length_;
}

const char *Latin1Needle::find(const char *start, const char *end, const char *limit,
                               const char **matchEnd) const {
    const ptrdiff_t n = static_cast<ptrdiff_t>(length_);
    if (n == 0 || start >= end || limit - start < n) return nullptr;
    // Starts must lie in [start, end) and leave room for the whole needle before limit.
    const char *startsEnd = earlier(limit - n + 1, end);
    // A needle of blanks only has no anchors: every start is a candidate.
    const char *found = findCandidate(start, startsEnd, limit, hasAnchors_ ? anchors_ : kEveryStart,
                                      [&](const char *s) { return matchesAt(s, limit); });
    if (found != nullptr && matchEnd != nullptr) *matchEnd = found + n;
    return found;
}

uint32_t Latin1Needle::countLines(const char *start, const char *end, const char *limit,
                                  const char **lastCounted) const {
    *lastCounted = nullptr;
    const ptrdiff_t n = static_cast<ptrdiff_t>(length_);
    if (n == 0 || start >= end || limit - start < n) return 0;
    const char *startsEnd = earlier(limit - n + 1, end);
    // A needle of blanks only has no anchors: every start is a candidate.
    return countCandidateLines(start, startsEnd, limit, hasAnchors_ ? anchors_ : kEveryStart,
                               [&](const char *s) { return matchesAt(s, limit); }, lastCounted);
}

namespace {

// What a walk's verifier needs: the needle and the end of the readable text.
template <typename Needle>
struct WalkVerifier {
    const Needle *needle;
    const char *limit;
    static bool verify(const void *context, const char *s) {
        const WalkVerifier *v = static_cast<const WalkVerifier *>(context);
        return v->needle->matchesAt(s, v->limit);
    }
};

// The walk of a needle whose matches take at least n bytes and whose filter is anchors.
// exact: the anchors decide a match alone.
template <typename Needle>
const char *walkNeedleLines(const Needle &needle, ptrdiff_t n, const AnchorSet &anchors, bool exact,
                            const char *start, const char *end, const char *limit, LineWalk *walk) {
    if (n == 0 || start >= end || limit - start < n) return start;
    const WalkVerifier<Needle> verifier{&needle, limit};
    walk->verify = &WalkVerifier<Needle>::verify;
    walk->verifyContext = &verifier;
    walk->anchors = &anchors;
    walk->anchorsExact = exact;
    walk->startsLimit = limit - n + 1;
    walk->textEnd = limit;
    const char *stopped = walkCandidateLines(start, earlier(limit - n + 1, end), limit, anchors, walk);
    walk->verifyContext = nullptr;
    return stopped;
}

}  // namespace

const char *Latin1Needle::walkLines(const char *start, const char *end, const char *limit, LineWalk *walk) const {
    return walkNeedleLines(*this, static_cast<ptrdiff_t>(length_), hasAnchors_ ? anchors_ : kEveryStart,
                           anchorsExact_, start, end, limit, walk);
}

// ---- Utf8Needle ------------------------------------------------------------------------

Utf8Needle::Utf8Needle(const char *needle, size_t length)
    : valid_(true), hasAnchors_(false), anchors_(), minLength_(0) {
    const uint8_t *p = reinterpret_cast<const uint8_t *>(needle);
    const uint8_t *end = p + length;
    AnchorChoice choice;
    bool fixedPrefix = true;  // every character so far has variants of one length
    ptrdiff_t offset = 0;
    while (p < end) {
        const DecodedChar d = decodeUtf8(p, end);
        if (d.code >= kRawByteBase) {
            valid_ = false;
            break;
        }
        Unit u{};
        u.length = static_cast<uint8_t>(d.length);
        std::memcpy(u.bytes, p, d.length);
        u.ascii = d.code < 0x80;
        if (u.ascii) {
            u.key = FoldTable::fold(static_cast<uint8_t>(d.code));
            if (fixedPrefix && u.key != 32)
                choice.offer(foldTableAnchor(offset, u.bytes[0]), byteCommonness(u.bytes[0]));
            minLength_ += 1;
        } else {
            u.key = unicodeCaseKey(d.code);
            uint32_t variants[kMaxCaseVariants];
            const size_t count = unicodeCaseVariants(d.code, variants);
            uint8_t encoded[kMaxCaseVariants][4];
            int shortest = 4, longest = 1;
            for (size_t v = 0; v < count; ++v) {
                const int n = encodeUtf8(variants[v], encoded[v]);
                if (n < shortest) shortest = n;
                if (n > longest) longest = n;
            }
            minLength_ += static_cast<size_t>(shortest);
            if (shortest != longest) fixedPrefix = false;  // later offsets vary from here on
            if (fixedPrefix) {
                for (int k = 0; k < u.length; ++k) {
                    uint8_t mask = 0;
                    for (size_t v = 0; v < count; ++v) mask |= static_cast<uint8_t>(encoded[v][k] ^ u.bytes[k]);
                    const int score = byteCommonness(u.bytes[k]) + 100 * __builtin_popcount(mask);
                    choice.offer(Anchor{offset + k, mask, static_cast<uint8_t>(u.bytes[k] | mask)}, score);
                }
            }
        }
        units_.push_back(u);
        offset += d.length;
        p += d.length;
    }
    if (!valid_) {
        units_.clear();
        minLength_ = 0;
        return;
    }
    hasAnchors_ = choice.take(&anchors_);
    bool ascii = true;
    for (const Unit &u : units_) ascii = ascii && u.ascii;
    anchorsExact_ = hasAnchors_ && ascii && anchorsDecide(anchors_, units_.size(), [&](ptrdiff_t i, uint8_t x) {
                        return x < 0x80 && FoldTable::fold(x) == units_[static_cast<size_t>(i)].key;
                    });
}

const char *Utf8Needle::matchEnd(const char *p, const char *limit) const {
    const uint8_t *t = reinterpret_cast<const uint8_t *>(p);
    const uint8_t *lim = reinterpret_cast<const uint8_t *>(limit);
    for (const Unit &u : units_) {
        if (t >= lim) return nullptr;
        if (u.ascii) {
            if (*t >= 0x80 || FoldTable::fold(*t) != u.key) return nullptr;
            ++t;
            continue;
        }
        // The character as given (always the case for characters without case), else any
        // whole character with the same case key.
        if (lim - t >= u.length && std::memcmp(t, u.bytes, u.length) == 0) {
            t += u.length;
            continue;
        }
        if (*t < 0x80) return nullptr;
        const DecodedChar d = decodeUtf8(t, lim);
        if (d.code >= kRawByteBase || unicodeCaseKey(d.code) != u.key) return nullptr;
        t += d.length;
    }
    return reinterpret_cast<const char *>(t);
}

const char *Utf8Needle::find(const char *start, const char *end, const char *limit,
                             const char **matchEnd) const {
    const ptrdiff_t n = static_cast<ptrdiff_t>(minLength_);
    if (units_.empty() || start >= end || limit - start < n) return nullptr;
    const char *startsEnd = earlier(limit - n + 1, end);
    const char *after = nullptr;
    const char *found = findCandidate(start, startsEnd, limit, hasAnchors_ ? anchors_ : kEveryStart,
                                      [&](const char *s) {
                                          after = this->matchEnd(s, limit);
                                          return after != nullptr;
                                      });
    if (found != nullptr && matchEnd != nullptr) *matchEnd = after;
    return found;
}

uint32_t Utf8Needle::countLines(const char *start, const char *end, const char *limit,
                                const char **lastCounted) const {
    *lastCounted = nullptr;
    const ptrdiff_t n = static_cast<ptrdiff_t>(minLength_);
    if (units_.empty() || start >= end || limit - start < n) return 0;
    const char *startsEnd = earlier(limit - n + 1, end);
    return countCandidateLines(start, startsEnd, limit, hasAnchors_ ? anchors_ : kEveryStart,
                               [&](const char *s) { return this->matchEnd(s, limit) != nullptr; }, lastCounted);
}

const char *Utf8Needle::walkLines(const char *start, const char *end, const char *limit, LineWalk *walk) const {
    if (units_.empty()) return start;
    return walkNeedleLines(*this, static_cast<ptrdiff_t>(minLength_), hasAnchors_ ? anchors_ : kEveryStart,
                           anchorsExact_, start, end, limit, walk);
}

// ---- TextNeedle ------------------------------------------------------------------------

std::string fromTclUtf8(const char *text, size_t length) {
    std::string bytes;
    bytes.reserve(length);
    for (size_t i = 0; i < length; ++i) {
        if (text[i] == '\xC0' && i + 1 < length && text[i + 1] == '\x80') {
            bytes.push_back('\0');
            ++i;
        } else {
            bytes.push_back(text[i]);
        }
    }
    return bytes;
}

bool utf8ToLatin1(const char *text, size_t length, std::string *out) {
    const uint8_t *p = reinterpret_cast<const uint8_t *>(text);
    const uint8_t *end = p + length;
    out->clear();
    while (p < end) {
        const DecodedChar d = decodeUtf8(p, end);
        if (d.code >= kRawByteBase) out->push_back(static_cast<char>(d.code - kRawByteBase));
        else if (d.code <= 0xFF) out->push_back(static_cast<char>(d.code));
        else return false;
        p += d.length;
    }
    return true;
}

TextNeedle::TextNeedle(const char *key, size_t length, TextEncoding encoding) : encoding_(encoding) {
    const std::string bytes = fromTclUtf8(key, length);
    if (encoding == TextEncoding::kUtf8) {
        utf8_.emplace(bytes.data(), bytes.size());
        return;
    }
    std::string latin1;
    if (!utf8ToLatin1(bytes.data(), bytes.size(), &latin1)) return;  // cannot occur in this text
    latin1_.emplace(latin1.data(), latin1.size());
}

const char *TextNeedle::find(const char *start, const char *end, const char *limit,
                             const char **matchEnd) const {
    if (utf8_) return utf8_->find(start, end, limit, matchEnd);
    if (latin1_) return latin1_->find(start, end, limit, matchEnd);
    return nullptr;
}

uint32_t TextNeedle::countLines(const char *start, const char *end, const char *limit,
                                const char **lastCounted) const {
    if (utf8_) return utf8_->countLines(start, end, limit, lastCounted);
    if (latin1_) return latin1_->countLines(start, end, limit, lastCounted);
    *lastCounted = nullptr;
    return 0;
}

const char *TextNeedle::walkLines(const char *start, const char *end, const char *limit, LineWalk *walk) const {
    if (utf8_) return utf8_->walkLines(start, end, limit, walk);
    if (latin1_) return latin1_->walkLines(start, end, limit, walk);
    return start;
}

bool TextNeedle::anchorsExact() const {
    if (utf8_) return utf8_->anchorsExact();
    return latin1_ && latin1_->anchorsExact();
}

const char *TextNeedle::matchEnd(const char *p, const char *limit) const {
    if (utf8_) return utf8_->matchEnd(p, limit);
    if (latin1_) return latin1_->matchEnd(p, limit);
    return nullptr;
}

// ---- Helpers ---------------------------------------------------------------------------

const char *findFolded(const char *start, const char *end, const char *needle,
                       ptrdiff_t length, const char *limit) {
    size_t n = length < 0 ? std::strlen(needle) : static_cast<size_t>(length);
    Latin1Needle folded(needle, n);
    return folded.find(start, end, limit);
}

size_t trimmedBounds(const char *start, size_t length, size_t *first) {
    const uint8_t *b = reinterpret_cast<const uint8_t *>(start);
    size_t from = 0, last = length;
    while (from < last && isTrimSpace(b[from])) ++from;
    while (last > from && isTrimSpace(b[last - 1])) --last;
    *first = from;
    return last - from;
}

char *trimmedCopy(const char *start, size_t length, size_t *outLength) {
    size_t first;
    size_t n = trimmedBounds(start, length, &first);
    char *copy = new char[n + 1];
    if (n > 0) std::memcpy(copy, start + first, n);
    copy[n] = '\0';
    if (outLength) *outLength = n;
    return copy;
}
