#include "engine/tables/approx_table.h"

#include <cstring>
#include <new>

int32_t ApproxTable::emitSyllable(char *output, int32_t room) { return emitSyllableHere(output, room); }

inline int32_t ApproxTable::emitSyllableHere(char *output, int32_t room) {
    RuleCache::Rule leftFound = leftRule();
    if (leftFound.value == nullptr && readingInput_) leftFound = ruleWithoutPrefix();
    const char *left = leftFound.value;
    if (left == nullptr) return kNoEntry;
    const size_t leftBytes = static_cast<size_t>(leftFound.length);
    const bool withVowel = hasVowel();
    // A fragment whose run maps to nothing has no form at all: a lone space would leave
    // an input like "'" with an empty key, or "ka '" with the key "ka " instead of "ka".
    if (!withVowel && leftBytes == 0) return 0;
    // The ending: the value of vowel and final part together, or the vowel as written
    // and the value of the final part, or the vowel and the final part as written.
    const RuleCache::Rule whole = withVowel ? vowelFinalRule() : RuleCache::Rule{nullptr, 0, false};
    const bool copyVowel = withVowel && whole.value == nullptr;
    const RuleCache::Rule right = copyVowel ? rightRule() : RuleCache::Rule{nullptr, 0, false};
    const char *finalPart = text + leftLength + 1;
    const char *ending = whole.value != nullptr ? whole.value : right.value != nullptr ? right.value : finalPart;
    const size_t endingBytes = whole.value != nullptr   ? static_cast<size_t>(whole.length)
                               : right.value != nullptr ? static_cast<size_t>(right.length)
                               : copyVowel              ? static_cast<size_t>(rightLength)
                                                        : 0;

    const size_t need = leftBytes + (copyVowel ? 1 : 0) + endingBytes + 1;
    if (room < 0 || need > static_cast<size_t>(room)) return kNoRoom;

    char *o = output;
    std::memcpy(o, left, leftBytes);
    o += leftBytes;
    if (copyVowel) *o++ = text[leftLength];
    std::memcpy(o, ending, endingBytes);
    o += endingBytes;
    *o++ = ' ';
    return static_cast<int32_t>(o - output);
}

RuleCache::Rule ApproxTable::ruleWithoutPrefix() const {
    if (leftLength < 2 || std::strchr("gdbm'", text[0]) == nullptr) return RuleCache::Rule{nullptr, 0, false};
    const char *value = leftAssoc.lookup(text + 1, leftLength - 1);
    if (value == nullptr) return RuleCache::Rule{nullptr, 0, false};
    return RuleCache::Rule{value, static_cast<int32_t>(std::strlen(value)), false};
}

RuleCache::Rule ApproxTable::vowelFinalRule() const {
    if (!hasVowel()) return RuleCache::Rule{nullptr, 0, false};
    return vowelFinalCache.find(text + leftLength, rightLength + 1, textEnd, [&] {
        return rightAssoc.lookup(text + leftLength, rightLength + 1);
    });
}

int32_t ApproxTable::convertHeader(const char *text, const char *end, char *output, int32_t capacity,
                                  const char **stop) {
    return convertHeaderAs(*this, text, end, output, capacity, stop);
}

std::unique_ptr<AssocTable> ApproxTable::converterCopy() const {
    std::unique_ptr<ApproxTable> copy(new ApproxTable);
    copyRulesTo(*copy);
    copy->readingInput_ = readingInput_;
    return copy;
}

void ApproxTable::addRightAssoc(const char *key, char *value) {
    AssocTable::addRightAssoc(key, value);
    vowelFinalCache.clear();
}

namespace {

char *copyString(const char *s, size_t n) {
    char *copy = new char[n + 1];
    std::memcpy(copy, s, n);
    copy[n] = '\0';
    return copy;
}

}  // namespace

const char *ApproxTable::readRules(TableLines &lines) {
    bool leftSection = true;
    std::string line;
    try {
        while (lines.next(line)) {
            char *piece = &line[0];  // NUL-terminated: a std::string keeps a NUL after its bytes
            if (piece[0] == '#') continue;
            if (piece[0] == '%') {
                if (std::strncmp(piece, "%left", 5) == 0) {
                    leftSection = true;
                } else if (std::strncmp(piece, "%right", 6) == 0) {
                    leftSection = false;
                } else {
                    return "bad area";
                }
                continue;
            }
            // key, then a separator run of "= \t\r\n", then the value up to "# \t\r\n".
            const size_t keyLength = std::strcspn(piece, " =\t\r\n");
            const char *p = piece + keyLength;
            p += std::strspn(p, "= \t\r\n");
            const size_t valueLength = std::strcspn(p, "# \t\r\n");
            if (!keyAccepted(piece, keyLength)) continue;
            piece[keyLength] = '\0';  // the separator (or the NUL) ends the key
            char *value = copyString(p, valueLength);
            if (leftSection)
                addLeftAssoc(piece, value);
            else
                addRightAssoc(piece, value);
        }
    } catch (const std::bad_alloc &) {
        return "no memory";
    }
    return ruleCount_ > 0 ? nullptr : "no rules";
}

int32_t convertApprox(ApproxTable &table, const char *text, const char *end, char *output,
                      int32_t capacity, const char **stop) {
    return convertSyllables(table, text, end, output, capacity, stop);
}
