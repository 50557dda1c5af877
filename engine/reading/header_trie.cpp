// The syllable trie of the dictionaries' headers (header_trie.h).
#include "engine/reading/header_trie.h"

#include <cstring>

#include "engine/reading/text_syllables.h"

namespace {

// Hashes bytes as unsigned, so the result does not depend on whether char is signed. Callers keep
// only the low bits, through a mask.
uint32_t hashText(std::string_view text) {
    uint32_t h = 2166136261u;  // FNV-1a
    for (char c : text) {
        h ^= static_cast<uint8_t>(c);
        h *= 16777619u;
    }
    return h;
}

// The 1 added keeps the pair (0, 0), the root with the first syllable, from producing 0, which
// marks an empty slot. Node 2 with syllable 5 gives 0x200000006. Both numbers are non-negative
// here, so the sum cannot overflow.
uint64_t childKey(int32_t node, int32_t syllable) {
    return ((static_cast<uint64_t>(static_cast<uint32_t>(node)) << 32) | static_cast<uint32_t>(syllable)) + 1;
}

// Takes the high half of the product because the low bits depend only on the low bits of the key,
// that is on the syllable: masked directly, the same syllable under different nodes would land in
// the same slot.
uint32_t hashKey(uint64_t key) {
    key *= 0x9E3779B97F4A7C15ull;
    return static_cast<uint32_t>(key >> 32);
}

// No '\n' here: addDictionary cuts headers out of single lines, so none can hold one.
bool isHeaderSeparator(char c) {
    switch (c) {
    case ' ': case '\t': case '\r': case '\v': case '\f': case '/': case '|': case ',': case ';':
        return true;
    default:
        return false;
    }
}

bool isWhiteSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

}  // namespace

// Also run by the constructor. The table sizes must be powers of two, since lookups use size - 1
// as a mask, and not zero, since every probe needs an empty slot to stop at.
void HeaderTrie::clear() {
    nodes_.assign(1, Node{kNone, kNone});
    entries_.clear();
    wordCount_ = 0;
    syllableBytes_.clear();
    syllableStarts_.clear();
    syllableSlots_.assign(1024, 0);
    childKeys_.assign(1024, 0);
    childNodes_.assign(1024, kNone);
    childCount_ = 0;
}

// With "bla" and "ma" stored, the starts are 0 and 3: number 0 is bytes 0 to 2, and number 1, the
// last, runs to the end of the buffer. The view points into syllableBytes_, so appending a
// syllable may invalidate it.
std::string_view HeaderTrie::syllableText(int32_t number) const {
    const size_t n = static_cast<size_t>(number);
    const size_t start = syllableStarts_[n];
    const size_t stop = n + 1 < syllableStarts_.size() ? syllableStarts_[n + 1] : syllableBytes_.size();
    return std::string_view(syllableBytes_).substr(start, stop - start);
}

// Linear probing. Single syllables are never removed, so the first empty slot proves the syllable
// absent; the table is kept at most half full, so there is one to reach.
int32_t HeaderTrie::syllableNumber(std::string_view syllable) const {
    const size_t mask = syllableSlots_.size() - 1;
    for (size_t slot = hashText(syllable) & mask;; slot = (slot + 1) & mask) {
        const int32_t held = syllableSlots_[slot];
        if (held == 0) return kNone;
        if (syllableText(held - 1) == syllable) return held - 1;
    }
}

// Slots depend on the mask, so each syllable is placed anew. They are known to be distinct, so no
// text is compared.
void HeaderTrie::growSyllables() {
    std::vector<int32_t> slots(syllableSlots_.size() * 2, 0);
    const size_t mask = slots.size() - 1;
    for (size_t n = 0; n < syllableStarts_.size(); ++n) {
        size_t slot = hashText(syllableText(static_cast<int32_t>(n))) & mask;
        while (slots[slot] != 0) slot = (slot + 1) & mask;
        slots[slot] = static_cast<int32_t>(n) + 1;
    }
    syllableSlots_.swap(slots);
}

int32_t HeaderTrie::syllableMade(std::string_view syllable) {
    const int32_t found = syllableNumber(syllable);
    if (found != kNone) return found;
    // Grows before the slot is computed, as growth changes the mask. With 1024 slots, 512
    // syllables fit; the next gives 513 * 2 = 1026 and doubles the table.
    if ((syllableStarts_.size() + 1) * 2 > syllableSlots_.size()) growSyllables();
    const int32_t number = static_cast<int32_t>(syllableStarts_.size());
    syllableStarts_.push_back(static_cast<uint32_t>(syllableBytes_.size()));
    syllableBytes_.append(syllable);
    const size_t mask = syllableSlots_.size() - 1;
    size_t slot = hashText(syllable) & mask;
    while (syllableSlots_[slot] != 0) slot = (slot + 1) & mask;
    syllableSlots_[slot] = number + 1;
    return number;
}

// Accepting kNone for either argument lets a caller chain lookups and test only the last result.
int32_t HeaderTrie::child(int32_t node, int32_t syllable) const {
    if (node == kNone || syllable == kNone) return kNone;
    const uint64_t key = childKey(node, syllable);
    const size_t mask = childKeys_.size() - 1;
    for (size_t slot = hashKey(key) & mask;; slot = (slot + 1) & mask) {
        if (childKeys_[slot] == key) return childNodes_[slot];
        if (childKeys_[slot] == 0) return kNone;
    }
}

int32_t HeaderTrie::step(int32_t node, std::string_view syllable) const {
    if (node == kNone) return kNone;
    return child(node, syllableNumber(syllable));
}

// Keys and child nodes are parallel arrays: a key and its node must move to the same new slot.
void HeaderTrie::growChildren() {
    std::vector<uint64_t> keys(childKeys_.size() * 2, 0);
    std::vector<int32_t> values(keys.size(), kNone);
    const size_t mask = keys.size() - 1;
    for (size_t i = 0; i < childKeys_.size(); ++i) {
        if (childKeys_[i] == 0) continue;
        size_t slot = hashKey(childKeys_[i]) & mask;
        while (keys[slot] != 0) slot = (slot + 1) & mask;
        keys[slot] = childKeys_[i];
        values[slot] = childNodes_[i];
    }
    childKeys_.swap(keys);
    childNodes_.swap(values);
}

// The syllable needs its number first, because that is half of the key. The new node starts
// without entries, so it is a mere prefix until addHeader ends a header on it.
int32_t HeaderTrie::childMade(int32_t node, std::string_view syllable) {
    const int32_t syllableNo = syllableMade(syllable);
    const int32_t found = child(node, syllableNo);
    if (found != kNone) return found;
    if ((childCount_ + 1) * 2 > childKeys_.size()) growChildren();
    const int32_t made = static_cast<int32_t>(nodes_.size());
    nodes_.push_back(Node{kNone, kNone});
    const uint64_t key = childKey(node, syllableNo);
    const size_t mask = childKeys_.size() - 1;
    size_t slot = hashKey(key) & mask;
    while (childKeys_[slot] != 0) slot = (slot + 1) & mask;
    childKeys_[slot] = key;
    childNodes_[slot] = made;
    ++childCount_;
    return made;
}

// Walks down from the root, making missing nodes, and records an entry on the last node only: "bla
// ma" makes nodes for "bla" and "bla ma", but "bla" becomes a word only if it is a header itself.
void HeaderTrie::addHeader(const char *header, size_t length, uint32_t lineStart, uint16_t dictionary) {
    int32_t node = kRoot;
    bool ascii = true;
    for (size_t i = 0; i < length; ++i) {
        if (static_cast<uint8_t>(header[i]) >= 0x80) ascii = false;
    }
    if (ascii) {
        size_t i = 0;
        while (i < length) {
            while (i < length && isHeaderSeparator(header[i])) ++i;
            size_t start = i;
            while (i < length && !isHeaderSeparator(header[i])) ++i;
            // The test skips the empty piece left by trailing separators.
            if (i > start) node = childMade(node, std::string_view(header + start, i - start));
        }
    } else {
        // A header in Tibetan script (or with other letters): its syllables in Wylie.
        for (const TextSyllable &syllable : splitTextSyllables(std::string_view(header, length))) {
            // A syllable that could not be converted still carries its original text here, so it
            // becomes a node under that spelling.
            node = childMade(node, syllable.wylie);
        }
    }
    // A header of separators alone, such as "/ /", made no node; an entry on the root would turn
    // the empty sequence into a word.
    if (node == kRoot) return;
    Node &word = nodes_[static_cast<size_t>(node)];
    // Checking the last entry is enough because dictionaries are added in ascending order.
    // Returning here keeps the first line's offset when a header repeats.
    if (word.lastEntry != kNone && entries_[static_cast<size_t>(word.lastEntry)].dictionary == dictionary) return;
    const int32_t made = static_cast<int32_t>(entries_.size());
    entries_.push_back(Entry{lineStart, dictionary, kNone});
    // Entries link by index, not by pointer, since entries_ may reallocate as it grows. The
    // reference word stays valid because nodes_ no longer changes at this point.
    if (word.lastEntry == kNone) {
        word.firstEntry = made;
        ++wordCount_;
    } else {
        entries_[static_cast<size_t>(word.lastEntry)].next = made;
    }
    word.lastEntry = made;
}

void HeaderTrie::addDictionary(const char *text, uint32_t size, uint16_t dictionary, char separator,
                               uint32_t bodyOffset) {
    char header[kLongestHeader];
    const char *end = text + size;
    // Clamped, so an offset beyond the text yields no lines at all.
    const char *line = text + (bodyOffset < size ? bodyOffset : size);
    while (line < end) {
        const char *lineEnd = static_cast<const char *>(std::memchr(line, '\n', static_cast<size_t>(end - line)));
        if (lineEnd == nullptr) lineEnd = end;
        // Searched only up to the line's end; otherwise a line without a separator would take the
        // next line's and join two lines into one header.
        const char *dash = static_cast<const char *>(std::memchr(line, separator, static_cast<size_t>(lineEnd - line)));
        if (dash != nullptr) {
            const char *start = line;
            const char *stop = dash;
            while (start < stop && isWhiteSpace(*start)) ++start;
            while (stop > start && isWhiteSpace(stop[-1])) --stop;
            const size_t length = static_cast<size_t>(stop - start);
            // The upper limit also guards the memcpy into the fixed buffer.
            if (length > 0 && length <= sizeof header) {
                std::memcpy(header, start, length);
                // Stores the offset of the untrimmed line from the start of the text, not from
                // bodyOffset, because firstDefinitions adds it to the mapping's start.
                addHeader(header, length, static_cast<uint32_t>(line - text), dictionary);
            }
        }
        line = lineEnd + 1;
    }
}
