#include "engine/assoc_table.h"

#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Bytes that end a final part: spaces and controls (0x00-0x20), every byte from 0x80 up
// (negative as a signed byte) and the separators "-!?|{}()[]<>/;:,". A table, because the
// scanner asks once for every byte of every header.
class FinalPartStops {
public:
    FinalPartStops() {
        for (int c = 0; c < 256; ++c) stops[c] = static_cast<int8_t>(c) <= 0x20;
        for (const char *p = "-!?|{}()[]<>/;:,"; *p != '\0'; ++p) stops[static_cast<unsigned char>(*p)] = true;
    }
    bool operator()(char c) const { return stops[static_cast<unsigned char>(c)]; }

private:
    bool stops[256];
};

const FinalPartStops endsFinalPart;

void warnDuplicate(const char *side, const char *key) {
    std::fprintf(stderr, "Warning: duplicate %s-assoc '%s'\n", side, key);
}

}  // namespace

AssocTable::AssocTable() : leftAssoc(900), rightAssoc(60) {}

AssocTable::~AssocTable() {
    auto release = [](const char *value) { delete[] value; };
    leftAssoc.forEachValue(release);
    rightAssoc.forEachValue(release);
}

int32_t AssocTable::emitSyllable(char *, int32_t) { return kNoEntry; }

// A replaced value is released here: the map never owns values, the table does.
void AssocTable::addLeftAssoc(const char *key, char *value) {
    const char *old = leftAssoc.lookup(key, -1);
    if (old != nullptr) warnDuplicate("left", key);
    leftAssoc.insert(value, key, -1);
    delete[] old;
    ++ruleCount_;
}

void AssocTable::addRightAssoc(const char *key, char *value) {
    const char *old = rightAssoc.lookup(key, -1);
    if (old != nullptr) warnDuplicate("right", key);
    rightAssoc.insert(value, key, -1);
    delete[] old;
    ++ruleCount_;
}

int32_t AssocTable::scanSyllable(const char *start, const char *end, int32_t window) {
    if (window < 0) window = kDefaultWindow;
    // The window never reaches past the end of the text.
    const char *limit = (end - start > window) ? start + window : end;
    text = start;
    textEnd = end;
    leftHash = rightLength = rightHash = 0;

    const char *p = start;
    int32_t h = 0;
    while (p < limit && *p != '\0' && !isVowelLetter(*p)) h = StringHashTable::foldByte(h, *p++);
    leftLength = static_cast<int32_t>(p - start);
    leftHash = h;
    if (p == limit || *p == '\0') return leftLength;  // no vowel in the window

    const char *q = ++p;  // the final part starts after the vowel
    h = 0;
    while (q < limit && !endsFinalPart(*q)) h = StringHashTable::foldByte(h, *q++);
    rightLength = static_cast<int32_t>(q - p);
    rightHash = h;
    return leftLength + 1 + rightLength;
}

const char *AssocTable::lookupLeft() const { return leftAssoc.lookupHashed(leftHash, text, leftLength); }

const char *AssocTable::lookupRight() const {
    return rightAssoc.lookupHashed(rightHash, text + leftLength + 1, rightLength);
}

char AssocTable::vowel() const { return hasVowel() ? text[leftLength] : '\0'; }

AssocTable::TableFile AssocTable::openTableFile(const char *fileName) {
    // O_NONBLOCK: opening a FIFO without a writer would otherwise wait for one.
    const int fd = open(fileName, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return nullptr;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    std::FILE *file = fdopen(fd, "r");
    if (file == nullptr) close(fd);
    return TableFile(file);
}

bool AssocTable::readPiece(std::FILE *file, char (&piece)[kPieceLength + 1]) {
    return std::fgets(piece, kPieceLength + 1, file) != nullptr;
}

bool AssocTable::keyAccepted(const char *key, size_t length) {
    if (length <= static_cast<size_t>(kMaxKeyLength)) return true;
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
