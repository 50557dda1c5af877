#include "engine/assoc_table.h"

#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#if defined(__x86_64__)
#include <emmintrin.h>
#endif

namespace syllable_bytes {

namespace {

// On x86-64 the vector scanners in the header spell out these same sets, so a change here must be
// made there too.
constexpr ClassTable makeClassTable() {
    ClassTable t{};
    for (int c = 0; c < 256; ++c) {
        if (c <= 0x20 || c >= 0x80) t.of[c] |= kEndsFinalPart;
    }
    const char separators[] = "-!?|{}()[]<>/;:,";
    for (int i = 0; separators[i] != '\0'; ++i) t.of[static_cast<unsigned char>(separators[i])] |= kEndsFinalPart;
    const char vowels[] = "aeiouAEIOU";
    for (int i = 0; vowels[i] != '\0'; ++i) t.of[static_cast<unsigned char>(vowels[i])] |= kVowel;
    return t;
}

}  // namespace

// A table, because the scanner asks once for every byte of every header; built at compile
// time, so it is ready before any code runs.
extern constexpr ClassTable kClasses = makeClassTable();

}  // namespace syllable_bytes

namespace {

inline bool endsFinalPart(char c) { return (syllable_bytes::classOf(c) & syllable_bytes::kEndsFinalPart) != 0; }

void warnDuplicate(const char *side, const char *key) {
    std::fprintf(stderr, "Warning: duplicate %s-assoc '%s'\n", side, key);
}

}  // namespace

AssocTable::AssocTable() : leftAssoc(900), rightAssoc(60) {}

AssocTable::~AssocTable() {
    // Runs while both maps still exist; their own destructors, which follow, free no values.
    auto release = [](const char *value) { delete[] value; };
    leftAssoc.forEachValue(release);
    rightAssoc.forEachValue(release);
}

int32_t AssocTable::emitSyllable(char *, int32_t) { return kNoEntry; }

// A replaced value is released here: the map never owns values, the table does.
void AssocTable::addLeftAssoc(const char *key, char *value) {
    // Fetched before the insert, which replaces the pointer needed for the delete.
    const char *old = leftAssoc.lookup(key, -1);
    if (old != nullptr) warnDuplicate("left", key);
    leftAssoc.insert(value, key, -1);
    delete[] old;
    // A cached answer could still point at the deleted value, or say that this key has no rule.
    leftCache.clear();
    ++ruleCount_;
}

void AssocTable::addRightAssoc(const char *key, char *value) {
    const char *old = rightAssoc.lookup(key, -1);
    if (old != nullptr) warnDuplicate("right", key);
    rightAssoc.insert(value, key, -1);
    delete[] old;
    rightCache.clear();
    ++ruleCount_;
}

// Values are duplicated because each table deletes its own. Inserting directly skips the add
// methods, hence the caches and count are set by hand.
void AssocTable::copyRulesTo(AssocTable &copy) const {
    auto copyMap = [](const StringHashTable &from, StringHashTable &to) {
        from.forEachEntry([&](const char *key, int32_t keyLength, const char *value) {
            const size_t n = std::strlen(value) + 1;
            char *own = new char[n];
            std::memcpy(own, value, n);
            to.insert(own, key, keyLength);
        });
    };
    copyMap(leftAssoc, copy.leftAssoc);
    copyMap(rightAssoc, copy.rightAssoc);
    copy.leftCache.clear();
    copy.rightCache.clear();
    copy.ruleCount_ = ruleCount_;
}

namespace {

// Bit i set when byte i of the 16 at p is a vowel letter (a e i o u, either case) or a
// NUL: the bytes that end a consonant run.
inline uint32_t consonantRunEnds(const char *p) {
#if defined(__x86_64__)
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
    // x | 0x20 is a small vowel only for that vowel and its capital.
    const __m128i lower = _mm_or_si128(x, _mm_set1_epi8(0x20));
    __m128i hit = _mm_cmpeq_epi8(x, _mm_setzero_si128());
    hit = _mm_or_si128(hit, _mm_cmpeq_epi8(lower, _mm_set1_epi8('a')));
    hit = _mm_or_si128(hit, _mm_cmpeq_epi8(lower, _mm_set1_epi8('e')));
    hit = _mm_or_si128(hit, _mm_cmpeq_epi8(lower, _mm_set1_epi8('i')));
    hit = _mm_or_si128(hit, _mm_cmpeq_epi8(lower, _mm_set1_epi8('o')));
    hit = _mm_or_si128(hit, _mm_cmpeq_epi8(lower, _mm_set1_epi8('u')));
    return static_cast<uint32_t>(_mm_movemask_epi8(hit));
#else
    uint32_t bits = 0;
    for (int i = 0; i < 16; ++i)
        if (p[i] == '\0' || (syllable_bytes::classOf(p[i]) & syllable_bytes::kVowel) != 0) bits |= 1u << i;
    return bits;
#endif
}

// Bit i set when byte i of the 16 at p ends a final part (endsFinalPart).
inline uint32_t finalPartEnds(const char *p) {
#if defined(__x86_64__)
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
    // Signed bytes below 0x21: controls, the space and every byte from 0x80 up.
    __m128i hit = _mm_cmplt_epi8(x, _mm_set1_epi8(0x21));
#define PELLIX_STOP(c) hit = _mm_or_si128(hit, _mm_cmpeq_epi8(x, _mm_set1_epi8(c)))
    PELLIX_STOP('-'); PELLIX_STOP('!'); PELLIX_STOP('?'); PELLIX_STOP('|'); PELLIX_STOP('{'); PELLIX_STOP('}');
    PELLIX_STOP('('); PELLIX_STOP(')'); PELLIX_STOP('['); PELLIX_STOP(']'); PELLIX_STOP('<'); PELLIX_STOP('>');
    PELLIX_STOP('/'); PELLIX_STOP(';'); PELLIX_STOP(':'); PELLIX_STOP(',');
#undef PELLIX_STOP
    return static_cast<uint32_t>(_mm_movemask_epi8(hit));
#else
    uint32_t bits = 0;
    for (int i = 0; i < 16; ++i)
        if (endsFinalPart(p[i])) bits |= 1u << i;
    return bits;
#endif
}

}  // namespace

int32_t AssocTable::scanSyllable(const char *start, const char *end, int32_t window) {
    if (window < 0) window = kDefaultWindow;
    // The window never reaches past the end of the text.
    const char *limit = (end - start > window) ? start + window : end;
    text = start;
    textEnd = end;
    rightLength = 0;

    const char *p = start;
    if (end - start >= 16 && window < 16) {
        // The whole window at once: the run ends at the first vowel or NUL in it, the
        // final part at the first byte after the vowel that ends it.
        const int32_t v = __builtin_ctz(consonantRunEnds(start) | 1u << window);
        leftLength = v;
        if (v == window || start[v] == '\0') return leftLength;  // no vowel in the window
        const uint32_t after = finalPartEnds(start) & ~((2u << v) - 1);
        rightLength = __builtin_ctz(after | 1u << window) - v - 1;
        return leftLength + 1 + rightLength;
    }
    while (p < limit && *p != '\0' && (syllable_bytes::classOf(*p) & syllable_bytes::kVowel) == 0) ++p;
    leftLength = static_cast<int32_t>(p - start);
    if (p == limit || *p == '\0') return leftLength;  // no vowel in the window

    const char *q = ++p;  // the final part starts after the vowel
    while (q < limit && !endsFinalPart(*q)) ++q;
    rightLength = static_cast<int32_t>(q - p);
    return leftLength + 1 + rightLength;
}

RuleCache::Rule AssocTable::leftRule() const {
    return leftCache.find(text, leftLength, textEnd,
                          [&] { return leftAssoc.lookupHashed(leftKeyHash(), text, leftLength); });
}

// For "rgyal" leftLength is 3, so the final part starts at offset 4 and is "l", with rightLength
// 1.
RuleCache::Rule AssocTable::rightRule() const {
    const char *finalPart = text + leftLength + 1;
    return rightCache.find(finalPart, rightLength, textEnd,
                           [&] { return rightAssoc.lookupHashed(rightKeyHash(), finalPart, rightLength); });
}

char AssocTable::vowel() const { return hasVowel() ? text[leftLength] : '\0'; }

AssocTable::TableFile AssocTable::openTableFile(const char *fileName) {
    // O_NONBLOCK: opening a FIFO without a writer would otherwise wait for one.
    const int fd = open(fileName, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat st;
    // Checking the open descriptor, not the path, ensures the file tested is the one read.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return nullptr;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    std::FILE *file = fdopen(fd, "r");
    // After a failed fdopen the descriptor is still ours to close; otherwise fclose does it.
    if (file == nullptr) close(fd);
    return TableFile(file);
}

bool AssocTable::readPiece(std::FILE *file, char (&piece)[kPieceLength + 1]) {
    // fgets counts the NUL in its size and keeps the newline in the piece.
    return std::fgets(piece, kPieceLength + 1, file) != nullptr;
}

bool AssocTable::keyAccepted(const char *key, size_t length) {
    if (length <= static_cast<size_t>(kMaxKeyLength)) return true;
    // The precision bounds the print, as the key may not be NUL-terminated at length.
    std::fprintf(stderr, "Warning: key longer than %d characters refused '%.*s'\n", kMaxKeyLength,
                 static_cast<int>(length), key);
    return false;
}

int32_t convertSyllables(AssocTable &table, const char *text, const char *end, char *output,
                         int32_t capacity, const char **stop, SyllableMark *marks,
                         int32_t markCapacity, int32_t *markCount) {
    int32_t o = 0;
    int32_t pairs = 0;
    const char *i = text;
    const int32_t room = capacity - 1;  // one byte stays for the NUL
    // room does not change: a buffer without room skips the loop, which otherwise ends
    // at one of its breaks.
    while (room > 0) {
        while (i < end && (*i == ' ' || *i == ',')) ++i;
        if (i >= end) break;
        char c = *i;
        if (c == '\0' || c == '-' || c == '}' || c == '\r' || c == '\n') break;
        if (marks != nullptr && pairs >= markCapacity - 1) break;  // keep room for the closing pair
        int32_t taken = table.scanSyllable(i, end);
        if (taken <= 0) break;
        int32_t written = table.emitSyllable(output + o, room - o);
        if (written == AssocTable::kNoRoom) break;  // the rest of the text is ignored
        if (marks != nullptr) marks[pairs++] = {static_cast<int32_t>(i - text), o};
        if (written > 0) o += written;
        i += taken;
    }
    if (marks != nullptr && pairs < markCapacity) marks[pairs++] = {static_cast<int32_t>(i - text), o};
    if (markCount != nullptr) *markCount = pairs;
    if (room >= 0) output[o] = '\0';
    *stop = i;
    return o;
}
