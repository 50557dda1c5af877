#include "engine/tables/phonetic_table.h"

#include "engine/tables/optional_codes.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <functional>
#include <new>
#include <string>
#include <typeinfo>
#include <vector>

const char *const phoneticSymbols[kPhoneticSymbolCount] = {
    "",  "?",  "K",  "KH", "G", "NG", "CH", "CHH", "J", "NY", "T",  "TH", "D",
    "N", "P",  "PH", "B",  "M", "TS", "TSH", "DZ", "W", "SH", "S",  "Y",  "R",
    "L", "H",  "r",  "A",  "E", "I",  "O",   "U",  "u", "EU", "EY"};

namespace {

// The codes of vowelCode by byte: one load per syllable in the conversion loop.
struct VowelCodes {
    char of[256];
};
constexpr VowelCodes makeVowelCodes() {
    VowelCodes t{};
    for (char &code : t.of) code = kCodeQuery;
    const char letters[] = "aAeEiIoOuU";
    const char codes[] = {kCodeA, kCodeA, kCodeE, kCodeE, kCodeI, kCodeI, kCodeO, kCodeO, kCodeU, kCodeU};
    for (int i = 0; i < 10; ++i) t.of[static_cast<unsigned char>(letters[i])] = codes[i];
    return t;
}
constexpr VowelCodes kVowelCodes = makeVowelCodes();
inline char vowelCodeOf(char c) { return kVowelCodes.of[static_cast<unsigned char>(c)]; }

// Copies the n codes of a rule value (most are one to three) to `to`, where the output may
// be written up to toEnd: as one word when it fits (the maps' values are padded to
// AssocTable::kValuePadding bytes, and the bytes past the codes are written over next or
// lie past the form), else a byte at a time (memcpy of a size the compiler cannot see
// would be a call).
inline void copyCodes(char *to, const char *toEnd, const char *from, size_t n) {
    if (n <= AssocTable::kValuePadding && toEnd - to >= static_cast<ptrdiff_t>(AssocTable::kValuePadding)) {
        std::memcpy(to, from, AssocTable::kValuePadding);
        return;
    }
    for (size_t i = 0; i < n; ++i) to[i] = from[i];
}

}  // namespace

char vowelCode(char c) { return vowelCodeOf(c); }

namespace {

// The code of a symbol name, or -1 for a name that is none.
int symbolIndex(const char *name) {
    for (int code = 0; code < kPhoneticSymbolCount; ++code)  // "" is the name of code 0
        if (std::strcmp(phoneticSymbols[code], name) == 0) return code;
    return -1;
}

}  // namespace

char symbolCode(const char *name) {
    const int code = symbolIndex(name);
    if (code >= 0) return static_cast<char>(code);
    std::fprintf(stderr, "???Pho '%s'\n", name);
    return 0;
}

namespace {

const char kWhiteSpace[] = " \t\r\n";

char *copyString(const std::string &s) {
    char *copy = new char[s.size() + 1];
    std::memcpy(copy, s.c_str(), s.size() + 1);
    return copy;
}

enum class Section { None, Words, Left, Right, Input, Normal };

char asciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

char *parseSymbols(const char *text, const std::function<bool()> &mayWarn) {
    std::string codes;
    const char *p = text + std::strspn(text, kWhiteSpace);
    while (*p != '\0' && *p != '#') {
        const size_t n = std::strcspn(p, kWhiteSpace);
        const std::string token(p, n);
        // "(NAME)" is an optional sound: the code of NAME, marked optional.
        const bool optional = n > 2 && token.front() == '(' && token.back() == ')';
        int code = symbolIndex(optional ? token.substr(1, n - 2).c_str() : token.c_str());
        if (code <= 0) {
            if (code < 0 && (!mayWarn || mayWarn())) std::fprintf(stderr, "???Pho '%s'\n", token.c_str());
            code = 0;
        }
        if (optional && code > 0) code |= kOptionalMark;
        codes.push_back(static_cast<char>(code));  // a 0 ends the code string
        p += n;
        p += std::strspn(p, kWhiteSpace);
    }
    return copyString(codes.c_str());  // up to the first 0
}

int32_t decodeSymbols(const char *codes, char *output, int32_t capacity) {
    if (capacity <= 0) return 0;
    int32_t o = 0;
    for (const char *c = codes; *c != '\0'; ++c) {
        const unsigned code = static_cast<unsigned char>(plainCode(*c));
        const char *name = code < kPhoneticSymbolCount ? phoneticSymbols[code] : "";
        const bool optional = isOptionalCode(*c);
        const int32_t n = static_cast<int32_t>(std::strlen(name)) + (optional ? 2 : 0);
        if (o + n > capacity - 1) break;
        if (optional) output[o++] = '(';
        std::memcpy(output + o, name, std::strlen(name));
        o += static_cast<int32_t>(std::strlen(name));
        if (optional) output[o++] = ')';
    }
    output[o] = '\0';
    return o;
}

PhoneticTable::PhoneticTable() : inputMap(16), normalMap(16) {}

PhoneticTable::~PhoneticTable() {
    inputMap.forEachValue([](const char *value) { delete[] value; });
    normalMap.forEachValue([](const char *value) { delete[] value; });
}

int32_t PhoneticTable::convertHeader(const char *text, const char *end, char *output, int32_t capacity,
                                  const char **stop) {
    const int32_t n = convertHeaderAs(*this, text, end, output, capacity, stop);
    if (optionalInText_ == 0) return n;  // nearly every header: one form, as converted
    // The marked codes become their variants where they are.
    // (A table of a derived kind may emit otherwise: its codes are looked through.)
    const bool sitesKnown = optionalSiteCount_ <= kOptionalSites && typeid(*this) == typeid(PhoneticTable);
    const int32_t written = writeVariants(output, n, capacity, sitesKnown ? optionalSites_ : nullptr,
                                          sitesKnown ? optionalSiteCount_ : 0);
    if (written >= 0) return written;
    // The variants do not fit: a stop inside the text says so (conversionWasCut), and a
    // caller that wants the whole form asks again with more room.
    *stop = text;
    if (capacity > 0) output[0] = '\0';
    return 0;
}

void PhoneticTable::noteSoundCodes() {
    // The linking nasal is written as the table writes a final n (or m, before a labial),
    // the carried r as a final r; the loose table, for one, writes every final nasal N.
    auto consonantOf = [this](const char *finalKey, char fallback) {
        const char *v = rightAssoc.lookup(finalKey, -1);
        if (v != nullptr && v[0] == kCodeQuery && v[1] != '\0') return plainCode(v[1]);
        return fallback;
    };
    dentalNasal_ = consonantOf("?n", kCodeN);
    labialNasal_ = consonantOf("?m", kCodeM);
    carriedR_ = consonantOf("?r", kCodeR);
}

std::unique_ptr<AssocTable> PhoneticTable::converterCopy() const {
    std::unique_ptr<PhoneticTable> copy(new PhoneticTable);
    copyRulesTo(*copy);
    copy->noteSoundCodes();
    return copy;
}

RuleCache::Rule PhoneticTable::rightRule() const { return rightRuleHere(); }

inline RuleCache::Rule PhoneticTable::rightRuleHere() const {
    if (!hasVowel()) return RuleCache::Rule{nullptr, 0, false};
    // The answer depends on the vowel and the final part, which lie side by side.
    return rightCache.find(text + leftLength, rightLength + 1, textEnd, [&] { return lookUpVowelAndFinal(); });
}

const char *PhoneticTable::lookUpVowelAndFinal() const {
    if (const char *found = rightAssoc.lookup(text + leftLength, rightLength + 1))
        return found;

    // "?" + final part, copied next to the "?" (a final part fits the default window).
    char shortKey[kDefaultWindow + 2];
    std::string longKey;
    char *anyVowel = shortKey;
    if (rightLength + 2 > static_cast<int32_t>(sizeof shortKey)) {
        longKey.resize(static_cast<size_t>(rightLength) + 1);
        anyVowel = &longKey[0];
    }
    anyVowel[0] = '?';
    std::memcpy(anyVowel + 1, text + leftLength + 1, rightLength);
    return rightAssoc.lookup(anyVowel, rightLength + 1);
}

namespace {

bool isVowelCode(char c) { return c >= kCodeA && c <= kCodeEY; }

// The letters nextWordSounds asks about, one table load per letter: bit kAfterM, a letter
// an m prefix stands before; kUnderR, a letter a superscript r stands over; kBeforeR, a
// prefix that may stand before a superscript r.
namespace next_word_letters {
constexpr uint8_t kAfterM = 1, kUnderR = 2, kBeforeR = 4;
struct Table {
    uint8_t of[256];
};
constexpr Table makeTable() {
    Table t{};
    for (const char c : {'k', 'g', 'c', 'j', 'n', 't', 'd'}) t.of[static_cast<unsigned char>(c)] |= kAfterM;
    for (const char c : {'k', 'g', 'j', 'n', 't', 'd', 'b', 'm'}) t.of[static_cast<unsigned char>(c)] |= kUnderR;
    for (const char c : {'g', 'd', 'b', 'm', '\''}) t.of[static_cast<unsigned char>(c)] |= kBeforeR;
    return t;
}
constexpr Table kLetters = makeTable();
inline uint8_t classOf(char c) { return kLetters.of[static_cast<unsigned char>(c)]; }
}  // namespace next_word_letters

// Which sound the word at q (the text ends at end) takes from an open syllable or one that
// ends in its vowel before it: at most one of the three.
struct NextWordSounds {
    bool dentalNasal;  // an a-chung ('dun, 'gro, 'od: ja 'od is janö), or ld, lj (ldan, ljongs)
    bool labialNasal;  // an a-chung before b or ph ('bum; not 'bras: dre), an m prefix (mkha', mgon)
    bool r;            // a superscript r (rdo, rje, rgyal), also after a prefix (brgyud)
};

// Worked out with & and | rather than branches: it runs after nearly every syllable, and the
// words that follow differ from one to the next.
__attribute__((always_inline)) inline NextWordSounds nextWordSounds(const char *q, const char *end) {
    using namespace next_word_letters;
    char c[4];
    if (end - q >= 4) {
        std::memcpy(c, q, 4);
    } else {
        for (int i = 0; i < 4; ++i) c[i] = q + i < end ? q[i] : '\0';
    }
    const bool achung = c[0] == '\'';
    // Before 'b and 'ph the nasal is m, unless a subscript changes their sound ('bras: dre).
    const bool labialAfterAchung = ((c[1] == 'b') | (c[1] == 'p')) & (c[2] != 'r') & (c[2] != 'y') &
                                   !((c[1] == 'p') & (c[2] == 'h') & ((c[3] == 'r') | (c[3] == 'y')));
    const uint8_t letter0 = classOf(c[0]), letter1 = classOf(c[1]), letter2 = classOf(c[2]);
    // m as a prefix (mkha', mgon, mchod, mtsho, mdo, mnga'...), never before a vowel or y.
    const bool mPrefix = (c[0] == 'm') & ((letter1 & kAfterM) != 0);
    const bool ldOrLj = (c[0] == 'l') & ((c[1] == 'd') | (c[1] == 'j'));
    // r over a consonant (r before a vowel is a root), also after a prefix.
    const bool superscriptR = ((c[0] == 'r') & ((letter1 & kUnderR) != 0)) |
                              (((letter0 & kBeforeR) != 0) & (c[1] == 'r') & ((letter2 & kUnderR) != 0));
    NextWordSounds sounds;
    sounds.dentalNasal = (achung & !labialAfterAchung) | ldOrLj;
    sounds.labialNasal = (achung & labialAfterAchung) | mPrefix;
    sounds.r = superscriptR & !achung;
    return sounds;
}

// Where the word after a syllable's final part (ending at q) begins: past its spaces.
inline const char *skipSpaces(const char *q, const char *end) {
    while (q < end && *q == ' ') ++q;
    return q;
}

}  // namespace

int32_t PhoneticTable::emitSyllable(char *output, int32_t room) { return emitSyllableHere(output, room); }

inline int32_t PhoneticTable::emitSyllableHere(char *output, int32_t room) {
    const RuleCache::Rule leftRuleFound = leftRule();
    const char *left = leftRuleFound.value;
    if (left == nullptr) return kNoEntry;
    const bool withVowel = hasVowel();
    RuleCache::Rule right{nullptr, 0, false};
    if (withVowel) {
        right = rightRuleHere();  // no virtual call, compiled in: the kind is known
        if (right.value == nullptr) return kNoEntry;
    }
    // The scanner's fields as locals: the bytes written below could alias them, and would
    // make the compiler read them again after every store.
    const char *const syllable = text;
    const char *const end = textEnd;
    const int32_t runLength = leftLength;
    const int32_t finalLength = rightLength;
    const char v = withVowel ? syllable[runLength] : '\0';
    const char *const finalPart = syllable + runLength + 1;
    const bool firstSyllable = writtenInText_ == 0;
    int32_t optionalCodes = 0;

    // The initial: the left value, or for a leading "?" a code decided by the letter.
    char initial = 0;
    const char *leftRest = left;
    if (leftRuleFound.first == kCodeQuery) {
        leftRest = left + 1;
        if (syllable[0] == 'd') {
            if (v == 'a') initial = kCodeW;
        } else if (syllable[0] == 'b') {
            // ba, bo (also bar, bas, bor, bos) after another syllable are wa, wo.
            const bool open = finalLength == 0 || finalPart[0] == '\'' ||
                              (finalLength == 1 && (finalPart[0] == 'r' || finalPart[0] == 's'));
            initial = (!firstSyllable && (v == 'a' || v == 'o') && open) ? kCodeW : kCodeB;
        }
    }

    // Sounds carried to the next word: the linking nasal after an open syllable, a
    // superscript r heard at the end of a syllable that ends in its vowel. (The tests
    // below are written with & and |, without branches that the syllables, which differ
    // from one to the next, would mispredict.)
    // The vowel or the final part's last letter: the last byte before the next word.
    const char lastByte = withVowel ? syllable[runLength + finalLength] : '\0';
    const bool open = (finalLength == 0) | ((finalLength == 1) & (lastByte == '\''));
    const char lastCode = right.last;  // 0 without a right value
    const bool endsInVowel = isVowelCode(lastCode) | (lastCode == kCodeQuery);
    const char *const nextWord = skipSpaces(withVowel ? finalPart + finalLength : syllable + runLength, end);
    NextWordSounds next{false, false, false};
    if (withVowel & (open | endsInVowel)) next = nextWordSounds(nextWord, end);
    const bool dental = open & next.dentalNasal;
    const bool labial = open & next.labialNasal;
    const bool r = endsInVowel & next.r;
    const char carried = static_cast<char>((dentalNasal_ & -static_cast<char>(dental)) | (labialNasal_ & -static_cast<char>(labial)) |
                                            (carriedR_ & -static_cast<char>(r)));

    const size_t leftBytes = static_cast<size_t>(leftRuleFound.length - (leftRest - left));
    const size_t rightBytes = static_cast<size_t>(right.length);
    const size_t need = (initial != 0 ? 1 : 0) + leftBytes + rightBytes + (carried != 0 ? 1 : 0);
    if (room < 0 || need > static_cast<size_t>(room)) return kNoRoom;
    optionalSiteCount_ &= -static_cast<int32_t>(!firstSyllable);  // the sites of an earlier text go

    char *o = output;
    if (initial != 0) *o++ = initial;
    char *const outputEnd = output + room;
    copyCodes(o, outputEnd, leftRest, leftBytes);
    o += leftBytes;
    if (leftRuleFound.optional) ++optionalCodes;
    if (rightBytes > 0) {
        copyCodes(o, outputEnd, right.value, rightBytes);
        const char query = -static_cast<char>(right.first == kCodeQuery);  // all ones for "?"
        o[0] = static_cast<char>((vowelCodeOf(v) & query) | (right.first & ~query));
        if (right.optional) {
            // A value with an optional code, (K). At the end of the header it is kept: a
            // final g there is written (legs: lek), and a form of one variant costs less.
            const char *q = nextWord;
            const bool last = q >= end || *q == '\0' || *q == '-' || *q == '\n' || *q == '\r' || *q == '}';
            if (last) {
                for (size_t i = 0; i < rightBytes; ++i) o[i] = plainCode(o[i]);
            } else {
                ++optionalCodes;
            }
        }
        o += rightBytes;
    }
    if (carried != 0) {
        *o++ = static_cast<char>(carried | kOptionalMark);
        ++optionalCodes;
    }

    // A consonant written twice across the boundary (skor ra, slob dpon, gtum mo) is
    // often written once: the first of the two becomes optional.
    bool sameSound = false;
    if (o > output) {
        // The code before this syllable's, or none (0) for the first syllable.
        const ptrdiff_t back = firstSyllable ? 0 : 1;
        const char before = static_cast<char>(output[-back] & -static_cast<char>(back));
        const char first = output[0];
        // Both consonant codes (1 < code < kCodeA), by compares joined with &.
        const bool consonants = (before > kCodeQuery) & (before < kCodeA) & (first > kCodeQuery) & (first < kCodeA);
        // (The rest with branches, which measured faster here than & and |.)
        sameSound = consonants &&
                    ((before == first) || (lastFinal_ == 'm' && syllable[0] == 'm') ||
                     (lastFinal_ == 'n' && syllable[0] == 'n' && runLength == 1) ||
                     (first == kCodeNG && !firstSyllable && lastFinalIsNg()));
        if (sameSound) {
            output[-1] = static_cast<char>(before | kOptionalMark);
            ++optionalCodes;
        }
    }

    const int32_t written = static_cast<int32_t>(o - output);
    if (optionalCodes > 0) {
        // Where the optional codes lie in the text's codes, in order (writeVariants).
        auto note = [this](int32_t at) {
            if (optionalSiteCount_ < kOptionalSites) optionalSites_[optionalSiteCount_] = at;
            ++optionalSiteCount_;
        };
        if (sameSound) note(writtenInText_ - 1);
        for (int32_t i = 0; i < written; ++i)
            if (isOptionalCode(output[i])) note(writtenInText_ + i);
    }
    writtenInText_ += written;
    optionalInText_ += optionalCodes;
    if (written > 0) {
        // The letter heard last: a second suffix s is silent (sems ma: the m of sems and
        // the m of ma are one m written twice).
        const bool secondS = (finalLength >= 2) & (lastByte == 's') && finalPart[finalLength - 2] != '\'';
        const char heardLast = secondS ? finalPart[finalLength - 2] : lastByte;
        lastFinal_ = static_cast<char>(heardLast & -static_cast<char>(finalLength > 0));
        lastFinalPart_ = finalPart;
        lastFinalLength_ = finalLength;
    }
    return written;
}

const char *PhoneticTable::readRules(TableLines &lines) {
    Section section = Section::None;
    std::string line;
    auto parse = [this](const char *value) {
        return parseSymbols(value, [this] { return noteDiagnostic(kUnknownSymbol); });
    };
    try {
        while (lines.next(line)) {
            const char *piece = line.c_str();
            if (piece[0] == '#') continue;
            if (piece[0] == '%') {
                if (std::strncmp(piece, "%left", 5) == 0)
                    section = Section::Left;
                else if (std::strncmp(piece, "%right", 6) == 0)
                    section = Section::Right;
                else if (std::strncmp(piece, "%input", 6) == 0)
                    section = Section::Input;
                else if (std::strncmp(piece, "%words", 6) == 0)
                    section = Section::Words;
                else if (std::strncmp(piece, "%normal", 7) == 0)
                    section = Section::Normal;
                else
                    return "bad area";
                continue;
            }
            // key (spaces belong to it), a separator run of "= \t\r\n", the rest.
            const size_t keyLength = std::strcspn(piece, "=\t\r\n");
            const char *rest = piece + keyLength;
            rest += std::strspn(rest, "= \t\r\n");
            if (!keyAccepted(piece, keyLength)) continue;
            const std::string key(piece, keyLength);
            switch (section) {
            case Section::None:
                if (noteDiagnostic(kOutsideRules)) std::fprintf(stderr, "what? %s -> %s\n", key.c_str(), rest);
                break;
            case Section::Words:
                if (noteDiagnostic(kOutsideRules)) std::fprintf(stderr, "word %s -> %s\n", key.c_str(), rest);
                break;
            case Section::Left:
                addLeftAssoc(key.c_str(), parse(rest));
                break;
            case Section::Right:
                addRightAssoc(key.c_str(), parse(rest));
                break;
            case Section::Normal: {
                // Typed text and the text it becomes: an empty key is no rule, and a key
                // is matched without regard to the case of ASCII letters.
                if (keyLength == 0) {
                    if (noteDiagnostic(kOutsideRules)) std::fprintf(stderr, "Warning: %%normal line without a key: %s", rest);
                    break;
                }
                std::string lower = key;
                for (char &c : lower) c = asciiLower(c);
                const size_t valueLength = std::strcspn(rest, "# \t\r\n");
                char *value = new char[valueLength + 1];
                std::memcpy(value, rest, valueLength);
                value[valueLength] = '\0';
                const char *old = normalMap.lookup(lower.c_str(), -1);
                normalMap.insert(value, lower.c_str(), -1);
                delete[] old;
                if (lower.size() > longestNormalKey_) longestNormalKey_ = lower.size();
                ++ruleCount_;
                break;
            }
            case Section::Input: {
                char *codes = parse(rest);
                const char *old = inputMap.lookup(key.c_str(), -1);
                inputMap.insert(codes, key.c_str(), -1);
                delete[] old;
                ++ruleCount_;
                break;
            }
            }
        }
    } catch (const std::bad_alloc &) {
        return "no memory";
    }
    noteSoundCodes();
    return ruleCount_ > 0 ? nullptr : "no rules";
}

int32_t convertPhonetic(PhoneticTable &table, const char *text, const char *end, char *output,
                        int32_t capacity, const char **stop) {
    return convertSyllables(table, text, end, output, capacity, stop);
}

namespace {

/*
 * readInputEntries --
 *   Reads input by greedy longest match (4, 3, 2, then 1 characters) in the input map,
 *   white space only separating, and hands each entry's codes to take(codes), which
 *   returns false to stop there.
 * Results:
 *   0, or -1 - p when no entry starts at position p.
 */
template <typename Take>
int32_t readInputEntries(const PhoneticTable &table, const char *input, Take take, int32_t shorten = -1,
                         int32_t *longMatches = nullptr, int32_t *pairMatches = nullptr) {
    const int32_t length = static_cast<int32_t>(std::strlen(input));
    int32_t longSeen = 0, pairSeen = 0;
    int32_t p = 0;
    while (p < length) {
        const char c = input[p];
        if (c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r') {
            ++p;
            continue;
        }
        auto longest = [&](int32_t most, int32_t *n) -> const char * {
            for (*n = most; *n >= 1; --*n) {
                if (*n > length - p) continue;  // a probe past the end finds nothing
                if (const char *found = table.inputMapping().lookup(input + p, *n)) return found;
            }
            return nullptr;
        };
        int32_t n = 0;
        const char *found = longest(4, &n);
        if (found == nullptr) return -1 - p;
        if (n >= 2) {
            // A key of three or four letters may take a letter of the next syllable
            // (rgy in khyepargyi), one of two may be two sounds (ng in senge: n, g): the
            // reading `shorten` takes a shorter key at the shorten-th long key, or, past
            // the long keys, at a key of two letters.
            const int32_t index = n >= 3 ? longSeen : kShortenPairKey + pairSeen;
            if (index == (shorten & ~kShortenLongest)) {
                // The shortest key here (the rest of the letters start the next match), or
                // with kShortenLongest the longest shorter one.
                int32_t shorter = 0;
                const char *other = nullptr;
                if ((shorten & kShortenLongest) != 0) {
                    other = longest(n - 1, &shorter);
                } else {
                    for (shorter = 1; shorter < n && other == nullptr; ++shorter)
                        other = table.inputMapping().lookup(input + p, shorter);
                    --shorter;
                }
                if (other != nullptr) {
                    found = other;
                    n = shorter;
                }
            }
            if (n >= 3) ++longSeen; else ++pairSeen;
        }
        if (!take(found)) break;
        p += n;
    }
    if (longMatches != nullptr) *longMatches = longSeen;
    if (pairMatches != nullptr) *pairMatches = pairSeen;
    return 0;
}

}  // namespace

int32_t convertPhoneticInput(const PhoneticTable &table, const char *input, std::string &codes, int32_t shorten,
                             int32_t *longMatches, int32_t *pairMatches) {
    codes.clear();
    const int32_t status = readInputEntries(
        table, input,
        [&](const char *found) {
            codes += found;
            return codes.size() < static_cast<size_t>(kMaxWholeForm);
        },
        shorten, longMatches, pairMatches);
    if (status < 0) return status;
    return static_cast<int32_t>(std::min<size_t>(codes.size(), static_cast<size_t>(kMaxWholeForm)));
}

int32_t convertPhoneticInput(const PhoneticTable &table, const char *input, std::string &codes) {
    return convertPhoneticInput(table, input, codes, -1, nullptr, nullptr);
}

int32_t convertPhoneticInput(const PhoneticTable &table, const char *input, char *output, int32_t capacity) {
    const int32_t room = capacity - 1;
    int32_t o = 0;
    const int32_t status = readInputEntries(table, input, [&](const char *found) {
        const int32_t count = static_cast<int32_t>(std::strlen(found));
        if (o + count > room) return false;  // the rest of the input no longer fits
        std::memcpy(output + o, found, static_cast<size_t>(count));
        o += count;
        return true;
    });
    if (status < 0) return status;
    if (room >= 0) output[o] = '\0';
    return o;
}

std::string PhoneticTable::normaliseInput(const std::string &input, std::vector<size_t> *from) const {
    std::string out;
    if (from != nullptr) from->clear();
    std::string probe;
    for (size_t p = 0; p < input.size();) {
        const char *found = nullptr;
        size_t n = std::min(longestNormalKey_, input.size() - p);
        for (; n >= 1 && found == nullptr; --n) {
            probe.assign(input, p, n);
            for (char &c : probe) c = asciiLower(c);
            found = normalMap.lookup(probe.c_str(), static_cast<int32_t>(n));
            if (found != nullptr) break;
        }
        if (found == nullptr) {
            out.push_back(input[p]);
            if (from != nullptr) from->push_back(p);
            ++p;
            continue;
        }
        for (const char *c = found; *c != '\0'; ++c) {
            out.push_back(*c);
            if (from != nullptr) from->push_back(p);
        }
        p += n;
    }
    if (from != nullptr) from->push_back(input.size());
    return out;
}
