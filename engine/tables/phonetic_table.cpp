#include "engine/tables/phonetic_table.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <functional>
#include <new>
#include <string>

const char *const phoneticSymbols[kPhoneticSymbolCount] = {
    "",  "?",  "K",  "KH", "G", "NG", "CH", "CHH", "J", "NY", "T",  "TH", "D",
    "N", "P",  "PH", "B",  "M", "TS", "TSH", "DZ", "W", "SH", "S",  "Y",  "R",
    "L", "H",  "r",  "A",  "E", "I",  "O",   "U",  "u", "EU", "EY"};

char vowelCode(char c) {
    switch (c) {
    case 'a': case 'A': return kCodeA;
    case 'e': case 'E': return kCodeE;
    case 'i': case 'I': return kCodeI;
    case 'o': case 'O': return kCodeO;
    case 'u': case 'U': return kCodeU;
    default: return kCodeQuery;
    }
}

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

enum class Section { None, Words, Left, Right, Input };

}  // namespace

char *parseSymbols(const char *text, const std::function<bool()> &mayWarn) {
    std::string codes;
    const char *p = text + std::strspn(text, kWhiteSpace);
    while (*p != '\0' && *p != '#') {
        const size_t n = std::strcspn(p, kWhiteSpace);
        const std::string token(p, n);
        int code = symbolIndex(token.c_str());
        if (code < 0) {
            if (!mayWarn || mayWarn()) std::fprintf(stderr, "???Pho '%s'\n", token.c_str());
            code = 0;
        }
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
        const unsigned code = static_cast<unsigned char>(*c);
        const char *name = code < kPhoneticSymbolCount ? phoneticSymbols[code] : "";
        const int32_t n = static_cast<int32_t>(std::strlen(name));
        if (o + n > capacity - 1) break;
        std::memcpy(output + o, name, n);
        o += n;
    }
    output[o] = '\0';
    return o;
}

PhoneticTable::PhoneticTable() : inputMap(16) {}

PhoneticTable::~PhoneticTable() {
    inputMap.forEachValue([](const char *value) { delete[] value; });
}

int32_t PhoneticTable::convertHeader(const char *text, const char *end, char *output, int32_t capacity,
                                  const char **stop) {
    return convertHeaderAs(*this, text, end, output, capacity, stop);
}

std::unique_ptr<AssocTable> PhoneticTable::converterCopy() const {
    std::unique_ptr<PhoneticTable> copy(new PhoneticTable);
    copyRulesTo(*copy);
    return copy;
}

RuleCache::Rule PhoneticTable::rightRule() const {
    if (!hasVowel()) return RuleCache::Rule{nullptr, 0};
    // The answer depends on the vowel and the final part, which lie side by side.
    return rightCache.find(text + leftLength, rightLength + 1, textEnd, [&] { return lookUpVowelAndFinal(); });
}

const char *PhoneticTable::lookUpVowelAndFinal() const {
    if (const char *found = rightAssoc.lookupHashed(vowelFinalHash(), text + leftLength, rightLength + 1))
        return found;

    // "?" + final part, copied next to the "?" (a final part fits the default window).
    const int32_t anyHash = hashWithFirst('?');
    char shortKey[kDefaultWindow + 2];
    std::string longKey;
    char *anyVowel = shortKey;
    if (rightLength + 2 > static_cast<int32_t>(sizeof shortKey)) {
        longKey.resize(static_cast<size_t>(rightLength) + 1);
        anyVowel = &longKey[0];
    }
    anyVowel[0] = '?';
    std::memcpy(anyVowel + 1, text + leftLength + 1, rightLength);
    return rightAssoc.lookupHashed(anyHash, anyVowel, rightLength + 1);
}

int32_t PhoneticTable::emitSyllable(char *output, int32_t room) {
    const RuleCache::Rule leftRuleFound = leftRule();
    const char *left = leftRuleFound.value;
    if (left == nullptr) return kNoEntry;
    const bool withVowel = hasVowel();
    RuleCache::Rule right{nullptr, 0};
    if (withVowel) {
        right = rightRule();
        if (right.value == nullptr) return kNoEntry;
    }
    const char v = withVowel ? text[leftLength] : '\0';
    const char *finalPart = text + leftLength + 1;

    // The initial: the left value, or for a leading "?" a code decided by the letter.
    char initial = 0;
    const char *leftRest = left;
    if (left[0] == kCodeQuery) {
        leftRest = left + 1;
        if (text[0] == 'd') {
            if (v == 'a') initial = kCodeW;
        } else if (text[0] == 'b') {
            const bool open = rightLength == 0 || finalPart[0] == '\'';
            initial = ((v == 'a' || v == 'o') && open) ? kCodeW : kCodeB;
        }
    }

    // Nasal carried to a following word that starts with an apostrophe.
    bool nasal = false;
    if (withVowel && (rightLength == 0 || (rightLength == 1 && finalPart[0] == '\''))) {
        const char *q = finalPart + rightLength;
        while (q < textEnd && *q == ' ') ++q;
        nasal = q < textEnd && *q == '\'';
    }

    const size_t leftBytes = static_cast<size_t>(leftRuleFound.length - (leftRest - left));
    const size_t rightBytes = static_cast<size_t>(right.length);
    const size_t need = (initial != 0 ? 1 : 0) + leftBytes + rightBytes + (nasal ? 1 : 0);
    if (room < 0 || need > static_cast<size_t>(room)) return kNoRoom;

    char *o = output;
    if (initial != 0) *o++ = initial;
    std::memcpy(o, leftRest, leftBytes);
    o += leftBytes;
    if (rightBytes > 0) {
        std::memcpy(o, right.value, rightBytes);
        if (right.value[0] == kCodeQuery) *o = vowelCode(v);
        o += rightBytes;
    }
    if (nasal) *o++ = kCodeN;
    return static_cast<int32_t>(o - output);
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
int32_t readInputEntries(const PhoneticTable &table, const char *input, Take take) {
    const int32_t length = static_cast<int32_t>(std::strlen(input));
    int32_t p = 0;
    while (p < length) {
        const char c = input[p];
        if (c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r') {
            ++p;
            continue;
        }
        const char *found = nullptr;
        int32_t n = 4;
        for (; n >= 1; --n) {
            if (n > length - p) continue;  // a probe past the end finds nothing
            found = table.inputMapping().lookup(input + p, n);
            if (found != nullptr) break;
        }
        if (found == nullptr) return -1 - p;
        if (!take(found)) break;
        p += n;
    }
    return 0;
}

}  // namespace

int32_t convertPhoneticInput(const PhoneticTable &table, const char *input, std::string &codes) {
    codes.clear();
    const int32_t status = readInputEntries(table, input, [&](const char *found) {
        codes += found;
        return codes.size() < static_cast<size_t>(kMaxWholeForm);
    });
    if (status < 0) return status;
    return static_cast<int32_t>(std::min<size_t>(codes.size(), static_cast<size_t>(kMaxWholeForm)));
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
