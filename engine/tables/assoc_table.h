// AssocTable: the base of the rule tables that rewrite Wylie text one syllable at a
// time. It owns the syllable scanner, which splits a syllable into consonant run,
// vowel and final part and hashes both parts while it reads them, and two rule maps:
// leftAssoc for consonant runs and rightAssoc for final parts. ApproxTable and
// PhoneticTable derive from it and give emitSyllable() and load() their meaning.
//
// One scan and the emit that follows it belong together: scanSyllable() sets the
// current-syllable fields and the lookups and emitSyllable() read them, so a table
// serves one caller at a time.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <typeinfo>
#include <vector>

#if defined(__x86_64__)
#include <emmintrin.h>
#endif

#include "engine/tables/rule_cache.h"
#include "engine/tables/string_hash_table.h"
#include "engine/tables/table_lines.h"

class AssocTable {
public:
    static constexpr int32_t kDefaultWindow = 10;  // characters a syllable may take
    static constexpr int32_t kMaxKeyLength = 99;   // longest key a table file may give
    // Results of emitSyllable() besides a byte count.
    static constexpr int32_t kNoEntry = -1;  // no rule for the syllable: it leaves nothing
    static constexpr int32_t kNoRoom = -2;   // its form does not fit: nothing was written
    // Every rule value the maps hold is followed by zero bytes up to kValuePadding past its
    // last character (its NUL the first of them), so that a value of up to kValuePadding
    // bytes may be read as one word.
    static constexpr size_t kValuePadding = 8;

    AssocTable();
    // Destroys both maps and releases the value strings the table owns.
    virtual ~AssocTable();

    AssocTable(const AssocTable &) = delete;
    AssocTable &operator=(const AssocTable &) = delete;

    // Writes the form of the syllable scanned last at output, without a NUL, using at
    // most room bytes (the bytes past the form, within room, may be overwritten too).
    // Returns the number of bytes written, kNoEntry or kNoRoom.
    // The base writes nothing and returns kNoEntry.
    virtual int32_t emitSyllable(char *output, int32_t room);

    // Add a rule, warning on standard error when the key is already present (the later
    // value wins). The table takes ownership of value, a new[]-allocated string.
    virtual void addLeftAssoc(const char *key, char *value);
    virtual void addRightAssoc(const char *key, char *value);

    /*
     * scanSyllable --
     *   Splits the syllable at start into consonant run, vowel and final part. The window
     *   is the first `window` characters (a negative window means kDefaultWindow); it ends
     *   early at end or at a NUL, and nothing at or past that end is read. Returns the
     *   number of characters the syllable takes: leftLength when no vowel lies in the
     *   window, else leftLength + 1 + rightLength.
     *   Side effects: sets text, textEnd, leftLength, rightLength.
     */
    virtual int32_t scanSyllable(const char *start, const char *end, int32_t window = -1);
    // What AssocTable's scanSyllable does, without the virtual call.
    int32_t scanSyllableHere(const char *start, const char *end, int32_t window = -1);

    /*
     * convertHeader --
     *   convertSyllables(*this, text, end, output, capacity, stop) (no marks): the
     *   conversion of a dictionary line's header. A table of exactly one of the shipped
     *   kinds runs a loop compiled for it (convertSyllablesWith), without a virtual call
     *   per syllable; the results are the same.
     */
    virtual int32_t convertHeader(const char *text, const char *end, char *output, int32_t capacity,
                                  const char **stop);

    // The rule value of the scanned consonant run, or null.
    const char *lookupLeft() const { return leftRule().value; }
    // The rule value of the scanned final part, or null.
    const char *lookupRight() const { return rightRule().value; }
    // The same with the value's length (0 with a null value), answered through a cache in
    // front of the rule maps.
    RuleCache::Rule leftRule() const;
    virtual RuleCache::Rule rightRule() const;
    // The character after the consonant run: the vowel, or the character that stands in
    // its place after a run that filled the window; NUL when the text ended first.
    virtual char vowel() const;

    // Fills the table from a table file: null on success, else "cannot open" (missing,
    // unreadable or not a regular file), "bad area", "no rules" (nothing in the file made
    // a rule) or "no memory". Lines are read whole, however long.
    virtual const char *load(const char *fileName);
    // The same for the text of a table file held in memory (size bytes at data).
    const char *loadText(const char *data, size_t size);
    // The hash of the bytes the last load read (ContentHash of the whole table file): what
    // a stored conversion by this table is keyed by (header_index_file.h).
    uint64_t contentHash() const { return contentHash_; }

    // The diagnostics a load writes to standard error, by kind. Each kind writes its first
    // kDiagnosticLimit lines; the rest are counted and summed up at the end of the load
    // ("Warning: and 12345 more duplicate keys").
    enum DiagnosticKind { kDuplicateKey, kLongKey, kUnknownSymbol, kOutsideRules, kDiagnosticKinds };
    static constexpr int64_t kDiagnosticLimit = 20;
    // Diagnostics of the kind noted so far (written or not).
    int64_t diagnosticCount(DiagnosticKind kind) const { return diagnostics_[kind]; }

    /*
     * converterCopy --
     *   A table of the same kind with the same left and right rules, which converts
     *   dictionary text exactly as this one does: a second thread converts with it
     *   (the scanner's state and the rule caches belong to one caller at a time).
     *   Whatever else a table holds (a phonetic table's input map) is not copied.
     */
    virtual std::unique_ptr<AssocTable> converterCopy() const = 0;

    // Whether the last conversion (since startText()) wrote an optional code, so that its
    // form may be of several variants (optional_codes.h).
    bool wroteOptionalCodes() const { return optionalInText_ > 0; }

    // Rules added so far (left, right and, for a phonetic table, input entries).
    int32_t ruleCount() const { return ruleCount_; }

    // Called by the syllable loops before the first syllable of a text: emitSyllable may
    // treat a text's first syllable otherwise, and look at what it wrote before.
    void startText() {
        writtenInText_ = 0;
        optionalInText_ = 0;
        lastFinal_ = '\0';
    }

    // True when a character follows the scanned consonant run inside the text (see vowel()).
    bool hasVowel() const { return text + leftLength < textEnd && text[leftLength] != '\0'; }

    // The hash of the scanned vowel and final part read as one key (rightLength + 1
    // characters from the vowel on): what hashBytes gives for them, computed from the
    // final part's hash. Meaningful when hasVowel().
    int32_t vowelFinalHash() const { return hashWithFirst(text[leftLength]); }

    static bool isVowelLetter(char c) {
        switch (c) {
        case 'a': case 'e': case 'i': case 'o': case 'u':
        case 'A': case 'E': case 'I': case 'O': case 'U':
            return true;
        default:
            return false;
        }
    }

protected:
    // A table file open for reading, closed when the handle goes.
    struct FileCloser {
        void operator()(std::FILE *f) const { std::fclose(f); }
    };
    using TableFile = std::unique_ptr<std::FILE, FileCloser>;

    // Opens a table file for reading, or gives null. Only a regular file is opened, and
    // never with a wait: a FIFO, a device such as /dev/zero or a directory fails at once.
    static TableFile openTableFile(const char *fileName);

    // Reads the rules from the lines of a table file (load and loadText have opened it):
    // the same results as load.
    virtual const char *readRules(TableLines &lines) = 0;

    // Notes a diagnostic of kind: true when it is to be written (one of the first
    // kDiagnosticLimit of its kind).
    bool noteDiagnostic(DiagnosticKind kind) { return ++diagnostics_[kind] <= kDiagnosticLimit; }
    // Writes how many diagnostics of each kind were not written, and starts counting anew.
    void summariseDiagnostics();
    // Copies the left and right rules (keys and values) into copy, whose maps are empty.
    void copyRulesTo(AssocTable &copy) const;

    // Refuses (with a warning on standard error) a key longer than kMaxKeyLength.
    bool keyAccepted(const char *key, size_t length);

    // The hash of the key made of c followed by the scanned final part: c weighs 2 to the
    // rightLength in 32-bit arithmetic (a factor 2^32 or more is 0 modulo 2^32).
    int32_t hashWithFirst(char c) const {
        const uint32_t scale = rightLength < 32 ? uint32_t{1} << rightLength : 0u;
        const uint32_t first = static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(c)));
        return static_cast<int32_t>(first * scale + static_cast<uint32_t>(rightKeyHash()));
    }

    // Current-syllable state, meaningful after a scan.
    const char *text = nullptr;     // first character of the syllable; owns nothing
    const char *textEnd = nullptr;  // end of the scanned text (exclusive)
    int32_t leftLength = 0;
    int32_t rightLength = 0;
    // The rule maps' hashes of the scanned consonant run and final part, worked out only
    // when a lookup gets past the rule caches (most never do).
    int32_t leftKeyHash() const { return StringHashTable::hashBytes(text, leftLength); }
    int32_t rightKeyHash() const { return StringHashTable::hashBytes(text + leftLength + 1, rightLength); }

    int32_t ruleCount_ = 0;      // entries added by addLeftAssoc, addRightAssoc and the like
    // Since startText(): the bytes emitted for the text so far (the output of the next
    // emitSyllable follows them), and the last letter of the last final part (the one
    // before a second suffix s).
    int32_t writtenInText_ = 0;
    uint64_t contentHash_ = 0;
    int32_t optionalInText_ = 0;  // optional codes written (a phonetic table's)
    char lastFinal_ = '\0';
    int64_t diagnostics_[kDiagnosticKinds] = {};

    StringHashTable leftAssoc;   // consonant run -> value
    StringHashTable rightAssoc;  // final part -> value
    // In front of leftAssoc, and of the right-hand lookup (whatever its key: a subclass
    // may look up more than the final part).
    mutable RuleCache leftCache;
    mutable RuleCache rightCache;
};

// Size of the buffers that hold the approximate or phonetic form of one text; a form
// that does not fit is made whole elsewhere (convertWhole).
constexpr int32_t kConvertBufferSize = 1000;
// The longest form convertWhole makes (a header whose form is longer still is converted
// up to this bound).
constexpr int32_t kMaxWholeForm = int32_t{1} << 30;

// The byte classes of the syllable scanner (one table load per byte instead of a chain of
// comparisons).
namespace syllable_bytes {
constexpr uint8_t kVowel = 1;      // a e i o u and their capitals
// Ends a final part: spaces and controls (0x00-0x20), every byte from 0x80 up (negative
// as a signed byte) and the separators "-!?|{}()[]<>/;:,".
constexpr uint8_t kEndsFinalPart = 2;
// Ends a header's conversion where a syllable would start (endsHeaderConversion).
constexpr uint8_t kEndsHeader = 4;
// Skipped between syllables: the space and the comma.
constexpr uint8_t kBetweenSyllables = 8;
struct ClassTable {
    uint8_t of[256];  // the classes of each byte value
};
extern const ClassTable kClasses;
inline uint8_t classOf(char c) { return kClasses.of[static_cast<unsigned char>(c)]; }
inline bool endsFinalPart(char c) { return (classOf(c) & kEndsFinalPart) != 0; }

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
    // Signed bytes below 0x22: controls, the space, '!' and every byte from 0x80 up.
    __m128i hit = _mm_cmplt_epi8(x, _mm_set1_epi8(0x22));
    // Five pairs that differ in their lowest bit only: ( ) , - : ; > ? | }.
    const __m128i odd = _mm_or_si128(x, _mm_set1_epi8(1));
#define PELLIX_STOP(v, c) hit = _mm_or_si128(hit, _mm_cmpeq_epi8(v, _mm_set1_epi8(c)))
    PELLIX_STOP(odd, ')'); PELLIX_STOP(odd, '-'); PELLIX_STOP(odd, ';'); PELLIX_STOP(odd, '?'); PELLIX_STOP(odd, '}');
    PELLIX_STOP(x, '/'); PELLIX_STOP(x, '<'); PELLIX_STOP(x, '['); PELLIX_STOP(x, ']'); PELLIX_STOP(x, '{');
#undef PELLIX_STOP
    return static_cast<uint32_t>(_mm_movemask_epi8(hit));
#else
    uint32_t bits = 0;
    for (int i = 0; i < 16; ++i)
        if (endsFinalPart(p[i])) bits |= 1u << i;
    return bits;
#endif
}
}  // namespace syllable_bytes

// The scanner and the left lookup are defined here, so that a conversion loop for one
// kind of table (convertSyllablesWith) compiles them into itself.
inline int32_t AssocTable::scanSyllableHere(const char *start, const char *end, int32_t window) {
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
        const int32_t v = __builtin_ctz(syllable_bytes::consonantRunEnds(start) | 1u << window);
        leftLength = v;
        if (v == window || start[v] == '\0') return leftLength;  // no vowel in the window
        const uint32_t after = syllable_bytes::finalPartEnds(start) & ~((2u << v) - 1);
        rightLength = __builtin_ctz(after | 1u << window) - v - 1;
        return leftLength + 1 + rightLength;
    }
    while (p < limit && *p != '\0' && (syllable_bytes::classOf(*p) & syllable_bytes::kVowel) == 0) ++p;
    leftLength = static_cast<int32_t>(p - start);
    if (p == limit || *p == '\0') return leftLength;  // no vowel in the window

    const char *q = ++p;  // the final part starts after the vowel
    while (q < limit && !syllable_bytes::endsFinalPart(*q)) ++q;
    rightLength = static_cast<int32_t>(q - p);
    return leftLength + 1 + rightLength;
}

inline RuleCache::Rule AssocTable::leftRule() const {
    return leftCache.find(text, leftLength, textEnd,
                          [&] { return leftAssoc.lookup(text, leftLength); });
}


/*
 * convertSyllables --
 *   The syllable loop shared by the approximate and phonetic conversions and by the
 *   span computation of the display. From text (ending at end or a NUL): skip spaces and
 *   commas; stop at NUL, '-', '|', TAB, '}', CR, LF or the end; scan a syllable and append its
 *   form; repeat. Writes at most capacity - 1 bytes and a NUL; a syllable whose form
 *   no longer fits ends the conversion there (the rest of the text is ignored).
 *   When marks is given, notes (text offset, output offset) before each emitted syllable
 *   and a closing pair at the stop, never more than markCapacity pairs (the conversion
 *   stops early to keep room for the closing pair).
 *   Results: the number of bytes written (NUL not counted); *stop is where it stopped;
 *   *markCount the number of pairs noted.
 */
struct SyllableMark {
    int32_t textOffset;
    int32_t outputOffset;
};

int32_t convertSyllables(AssocTable &table, const char *text, const char *end, char *output,
                         int32_t capacity, const char **stop, SyllableMark *marks = nullptr,
                         int32_t markCapacity = 0, int32_t *markCount = nullptr);

/*
 * conversionWasCut --
 *   Whether a conversion that stopped at stop (text ending at end) ended because its
 *   output was full: every other stop lies at the end of the text or at a character that
 *   ends a header (endsHeaderConversion) where a syllable would start.
 */
// The characters that end a header's conversion where a syllable would start: '-' ends
// the header of Pellix's own format, '|' and TAB those of the pipe and tab formats.
inline bool endsHeaderConversion(char c) { return (syllable_bytes::classOf(c) & syllable_bytes::kEndsHeader) != 0; }

inline bool conversionWasCut(const char *stop, const char *end) {
    return stop < end && !endsHeaderConversion(*stop);
}

/*
 * convertWhole --
 *   The form of text by convert(output, capacity, &stop) (a conversion of text ending at
 *   end, such as table.convertHeader), into buffer (capacity bytes) when it fits there,
 *   else into spill, grown until the whole form fits (up to kMaxWholeForm).
 * Results:
 *   The form (buffer or spill's data, NUL-terminated) and *length; *stop as the
 *   conversion left it.
 */
template <typename Convert>
const char *convertWhole(Convert convert, const char *end, char *buffer, int32_t capacity, std::vector<char> &spill,
                         int32_t *length, const char **stop) {
    *length = convert(buffer, capacity, stop);
    if (!conversionWasCut(*stop, end)) return buffer;
    int32_t size = capacity;
    do {
        size = size < kMaxWholeForm / 4 ? size * 4 : kMaxWholeForm;
        spill.resize(static_cast<size_t>(size));
        *length = convert(spill.data(), size, stop);
    } while (conversionWasCut(*stop, end) && size < kMaxWholeForm);
    return spill.data();
}

/*
 * syllableLoop --
 *   The loop of convertSyllables, with scan(i, end) and emit(output, room) standing for the
 *   table's scanSyllable and emitSyllable, so that one loop serves both the virtual calls
 *   and a table of a known kind. Inlined where it is used: with marks null the mark
 *   bookkeeping folds away.
 */
template <typename Scan, typename Emit>
__attribute__((always_inline)) inline int32_t syllableLoop(Scan scan, Emit emit, const char *text, const char *end,
                                                           char *output, int32_t capacity, const char **stop,
                                                           SyllableMark *marks, int32_t markCapacity,
                                                           int32_t *markCount) {
    int32_t o = 0;
    int32_t pairs = 0;
    const char *i = text;
    const int32_t room = capacity - 1;  // one byte stays for the NUL
    // room does not change: a buffer without room skips the loop, which otherwise ends
    // at one of its breaks.
    while (room > 0) {
        // Past the spaces and commas, unless the text or the header ends there.
        uint8_t classes = 0;
        while (i < end && ((classes = syllable_bytes::classOf(*i)) & syllable_bytes::kBetweenSyllables) != 0) ++i;
        if (i >= end || (classes & syllable_bytes::kEndsHeader) != 0) break;
        if (marks != nullptr && pairs >= markCapacity - 1) break;  // keep room for the closing pair
        const int32_t taken = scan(i, end);
        if (taken <= 0) break;
        const int32_t written = emit(output + o, room - o);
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

/*
 * convertSyllablesWith --
 *   convertSyllables without marks, for a table whose dynamic type is exactly Table: its
 *   scanner and emitSyllable are called directly (and compiled into the loop where the
 *   loop is instantiated beside Table::emitSyllable).
 */
template <typename Table>
int32_t convertSyllablesWith(Table &table, const char *text, const char *end, char *output, int32_t capacity,
                             const char **stop) {
    table.startText();
    return syllableLoop([&](const char *start, const char *e) { return table.scanSyllableHere(start, e); },
                        [&](char *out, int32_t room) { return table.emitSyllableHere(out, room); }, text, end,
                        output, capacity, stop, nullptr, 0, nullptr);
}

/*
 * convertHeaderAs --
 *   The convertHeader of a table of kind Table: the loop compiled for Table, or the
 *   general loop of AssocTable when the table is of a kind derived from Table (which may
 *   emit otherwise). Instantiated in Table's own file.
 */
template <typename Table>
int32_t convertHeaderAs(Table &table, const char *text, const char *end, char *output, int32_t capacity,
                        const char **stop) {
    if (typeid(table) != typeid(Table)) return table.AssocTable::convertHeader(text, end, output, capacity, stop);
    return convertSyllablesWith(table, text, end, output, capacity, stop);
}
