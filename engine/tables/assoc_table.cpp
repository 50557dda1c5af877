/*
 * Owns the left and right rules, loads them and drives the conversion of text syllable by
 * syllable. Both load functions wrap their bytes in TableLines and hand them to the derived
 * class's readRules, which in ApproxTable passes each entry to addLeftAssoc or addRightAssoc.
 * Conversion alternates between scanSyllable, which records the current syllable in the table's
 * fields, and emitSyllable, which looks up rules through those fields. The rule caches can hold
 * pointers to strings the maps refer to, so adding a rule clears the cache on its side.
 */
#include "engine/tables/assoc_table.h"

#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace syllable_bytes {

namespace {

constexpr ClassTable makeClassTable() {
    ClassTable t{};
    for (int c = 0; c < 256; ++c) {
        // NUL falls in this range, so a final part also ends at a terminator.
        if (c <= 0x20 || c >= 0x80) t.of[c] |= kEndsFinalPart;
    }
    const char separators[] = "-!?|{}()[]<>/;:,";
    for (int i = 0; separators[i] != '\0'; ++i) t.of[static_cast<unsigned char>(separators[i])] |= kEndsFinalPart;
    const char vowels[] = "aeiouAEIOU";
    for (int i = 0; vowels[i] != '\0'; ++i) t.of[static_cast<unsigned char>(vowels[i])] |= kVowel;
    const char headerEnds[] = "-|\t}\r\n";
    // Set by hand because the loop below stops at the NUL of headerEnds and so cannot mark it.
    t.of[0] |= kEndsHeader;
    for (int i = 0; headerEnds[i] != '\0'; ++i) t.of[static_cast<unsigned char>(headerEnds[i])] |= kEndsHeader;
    t.of[static_cast<unsigned char>(' ')] |= kBetweenSyllables;
    t.of[static_cast<unsigned char>(',')] |= kBetweenSyllables;
    return t;
}

}  // namespace

// A table, because the scanner asks once for every byte of every header; built at compile
// time, so it is ready before any code runs.
extern constexpr ClassTable kClasses = makeClassTable();

}  // namespace syllable_bytes


AssocTable::AssocTable() : leftAssoc(900), rightAssoc(60) {}

AssocTable::~AssocTable() {
    // Runs while the maps still exist, since members are destroyed only after this body.
    auto release = [](const char *value) { delete[] value; };
    leftAssoc.forEachValue(release);
    rightAssoc.forEachValue(release);
}

int32_t AssocTable::emitSyllable(char *, int32_t) { return kNoEntry; }

namespace {

// A copy of value followed by kValuePadding zero bytes (its NUL among them): the conversion
// loops copy a short value as one word.
char *paddedValue(const char *value) {
    const size_t n = std::strlen(value);
    // The parentheses zero the whole array: a value of 3 characters gets 11 bytes, the last 8 of
    // them zero.
    char *padded = new char[n + AssocTable::kValuePadding]();
    std::memcpy(padded, value, n);
    return padded;
}

}  // namespace

// A replaced value is released here: the map never owns values, the table does.
void AssocTable::addLeftAssoc(const char *key, char *value) {
    char *padded = paddedValue(value);
    delete[] value;
    // Fetched before insert, which puts the new pointer in its place; afterwards the old string
    // could no longer be found to delete.
    const char *old = leftAssoc.lookup(key, -1);
    if (old != nullptr && noteDiagnostic(kDuplicateKey)) std::fprintf(stderr, "Warning: duplicate left-assoc '%s'\n", key);
    leftAssoc.insert(padded, key, -1);
    delete[] old;
    // A cached rule could still point at the string just deleted.
    leftCache.clear();
    // Counts additions, not distinct keys: a duplicate key raises it again.
    ++ruleCount_;
}

void AssocTable::addRightAssoc(const char *key, char *value) {
    char *padded = paddedValue(value);
    delete[] value;
    const char *old = rightAssoc.lookup(key, -1);
    if (old != nullptr && noteDiagnostic(kDuplicateKey)) std::fprintf(stderr, "Warning: duplicate right-assoc '%s'\n", key);
    rightAssoc.insert(padded, key, -1);
    delete[] old;
    rightCache.clear();
    ++ruleCount_;
}

void AssocTable::copyRulesTo(AssocTable &copy) const {
    auto copyMap = [](const StringHashTable &from, StringHashTable &to) {
        from.forEachEntry([&](const char *key, int32_t keyLength, const char *value) {
            // Each table deletes its own values, so the copy needs strings of its own. Inserting
            // directly also avoids the duplicate check and the virtual add methods.
            to.insert(paddedValue(value), key, keyLength);
        });
    };
    copyMap(leftAssoc, copy.leftAssoc);
    copyMap(rightAssoc, copy.rightAssoc);
    copy.leftCache.clear();
    copy.rightCache.clear();
    copy.ruleCount_ = ruleCount_;
}

int32_t AssocTable::scanSyllable(const char *start, const char *end, int32_t window) {
    return scanSyllableHere(start, end, window);
}

int32_t AssocTable::convertHeader(const char *text, const char *end, char *output, int32_t capacity,
                                  const char **stop) {
    return convertSyllables(*this, text, end, output, capacity, stop);
}

RuleCache::Rule AssocTable::rightRule() const {
    // For "kag" leftLength is 1, so the final part "g" starts at offset 2, past the vowel.
    const char *finalPart = text + leftLength + 1;
    return rightCache.find(finalPart, rightLength, textEnd,
                           [&] { return rightAssoc.lookup(finalPart, rightLength); });
}


char AssocTable::vowel() const { return hasVowel() ? text[leftLength] : '\0'; }

AssocTable::TableFile AssocTable::openTableFile(const char *fileName) {
    // O_NONBLOCK: opening a FIFO without a writer would otherwise wait for one.
    const int fd = open(fileName, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat st;
    // Checks the opened descriptor, not the name, so the file tested is the file read.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return nullptr;
    }
    // Only the open had to be non-blocking; reads go back to normal mode.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    std::FILE *file = fdopen(fd, "r");
    // On success the stream owns fd and closes it; on failure fd must be closed here.
    if (file == nullptr) close(fd);
    return TableFile(file);
}

const char *AssocTable::load(const char *fileName) {
    TableFile file = openTableFile(fileName);
    if (!file) return "cannot open";
    TableLines lines(file.get());
    const char *message = readRules(lines);
    // Stored even when readRules reports an error; a failed open leaves the previous hash.
    contentHash_ = lines.contentHash();
    summariseDiagnostics();
    return message;
}

const char *AssocTable::loadText(const char *data, size_t size) {
    TableLines lines(data, size);
    const char *message = readRules(lines);
    contentHash_ = lines.contentHash();
    summariseDiagnostics();
    return message;
}

void AssocTable::summariseDiagnostics() {
    // The order must follow DiagnosticKind, which indexes it.
    static const char *const what[kDiagnosticKinds] = {
        "duplicate keys", "keys longer than 99 characters", "unknown symbol names", "lines outside the rule sections"};
    for (int kind = 0; kind < kDiagnosticKinds; ++kind) {
        // With 25 duplicates, 20 were written as they came and this line reports 5 more.
        if (diagnostics_[kind] > kDiagnosticLimit)
            std::fprintf(stderr, "Warning: and %lld more %s\n",
                         static_cast<long long>(diagnostics_[kind] - kDiagnosticLimit), what[kind]);
        diagnostics_[kind] = 0;
    }
}

bool AssocTable::keyAccepted(const char *key, size_t length) {
    // A key of 99 characters passes, one of 100 is refused. The key need not be NUL-terminated, as
    // the precision limits what is printed.
    if (length <= static_cast<size_t>(kMaxKeyLength)) return true;
    if (noteDiagnostic(kLongKey))
        std::fprintf(stderr, "Warning: key longer than %d characters refused '%.*s...'\n", kMaxKeyLength,
                     kMaxKeyLength, key);
    return false;
}

int32_t convertSyllables(AssocTable &table, const char *text, const char *end, char *output,
                         int32_t capacity, const char **stop, SyllableMark *marks,
                         int32_t markCapacity, int32_t *markCount) {
    table.startText();
    // Goes through the virtual methods, so a derived table's own scanner and emitter are used.
    return syllableLoop([&](const char *start, const char *e) { return table.scanSyllable(start, e); },
                        [&](char *out, int32_t room) { return table.emitSyllable(out, room); }, text, end, output,
                        capacity, stop, marks, markCapacity, markCount);
}
