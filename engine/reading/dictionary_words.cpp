// The trie of the dictionaries in use, kept current, and the words' definitions
// (dictionary_words.h).
#include "engine/reading/dictionary_words.h"

#include <algorithm>
#include <cstring>

#include "engine/dictionary/scan_guard.h"
#include "engine/text/text_encoding.h"

namespace {

// The list positions the trie can tell apart.
constexpr size_t kMostDictionaries = UINT16_MAX;

bool isWhiteSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// A Latin-1 byte is its own code point, so each converts by itself. The cast to uint8_t keeps
// bytes from 0x80 up from turning negative where char is signed: 0xE9 is code point 233 and
// becomes the two bytes C3 A9.
void appendLatin1AsUtf8(std::string *out, const char *text, size_t length) {
    for (size_t i = 0; i < length; ++i) {
        uint8_t bytes[4];
        int n = encodeUtf8(static_cast<uint8_t>(text[i]), bytes);
        out->append(reinterpret_cast<const char *>(bytes), static_cast<size_t>(n));
    }
}

}  // namespace

// Compares position by position, so a reordered list counts as changed just as a longer one does.
// builtOnce_ tells a trie built from an empty list from one not built yet, since built_ is empty
// in both cases.
bool DictionaryWords::current(const DictionaryList &list) const {
    if (!builtOnce_ || built_.size() != std::min(list.size(), kMostDictionaries)) return false;
    for (size_t i = 0; i < built_.size(); ++i) {
        const LoadedDictionary &d = *list[i];
        const BuiltFrom &b = built_[i];
        if (b.path != d.path() || b.text != d.text() || b.size != d.size()) return false;
        // The identity matters only for a mapped dictionary: a new mapping may land at the old
        // address with the old size, and path, text and size would then all match.
        if (d.text() != nullptr && b.identity != d.identity()) return false;
    }
    return true;
}

const char *DictionaryWords::update(const DictionaryList &list) {
    if (current(list)) return nullptr;
    // The old state goes first, so a failed scan further down leaves built_ empty and builtOnce_
    // false, and the next call builds again.
    trie_.clear();
    built_.clear();
    builtOnce_ = false;
    const size_t count = std::min(list.size(), kMostDictionaries);
    std::vector<BuiltFrom> building;
    building.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        const LoadedDictionary &d = *list[i];
        // Recorded even when unmapped, so that built_[i] keeps matching list[i]; the null text
        // makes current() notice when the dictionary is mapped later.
        building.push_back(BuiltFrom{d.path(), d.text(), d.size(), d.identity()});
        if (d.text() == nullptr) continue;
        HeaderTrie *trie = &trie_;
        const auto position = static_cast<uint16_t>(i);
        const bool whole = runGuardedScan(d.text(), d.size(), [trie, &d, position] {
            trie->addDictionary(d.text(), d.size(), position, d.separatorByte(), d.bodyOffset());
        });
        // Headers added before the scan broke off are dropped too, those of earlier dictionaries
        // included.
        if (!whole) {
            trie_.clear();
            return "dictionary changed";
        }
    }
    built_ = std::move(building);
    builtOnce_ = true;
    return nullptr;
}

// Follows the node's entry chain, which update() built in list order, and reads each line again
// from the mapping through the stored offset.
bool DictionaryWords::firstDefinitions(const DictionaryList &list, int32_t node,
                                       std::vector<WordDefinition> *out) const {
    out->clear();
    if (node == HeaderTrie::kNone) return true;
    std::string copied;
    for (int32_t e = trie_.firstEntry(node); e != HeaderTrie::kNone; e = trie_.entry(e).next) {
        const HeaderTrie::Entry &entry = trie_.entry(e);
        if (entry.dictionary >= list.size()) continue;
        LoadedDictionary &d = *list[entry.dictionary];
        // An offset at or past the end would make the length given to memchr below wrap around.
        if (d.text() == nullptr || entry.lineStart >= d.size()) continue;
        // Find the definition's bounds, copy it into a buffer made outside the scan, then
        // trim the copy: nothing is allocated while the mapping is read.
        const char *line = d.text() + entry.lineStart;
        const char *end = d.end();
        const char *start = nullptr;
        size_t length = 0;
        bool whole = runGuardedScan(d.text(), d.size(), [&] {
            const char *lineEnd = static_cast<const char *>(std::memchr(line, '\n', static_cast<size_t>(end - line)));
            if (lineEnd == nullptr) lineEnd = end;
            const char *dash = static_cast<const char *>(std::memchr(line, d.separatorByte(), static_cast<size_t>(lineEnd - line)));
            // With '-' as separator, "ka - pillar" gives " pillar" here and "pillar" after the
            // trim.
            start = dash ? dash + 1 : line;
            length = static_cast<size_t>(lineEnd - start);
        });
        // The copy needs a guarded scan of its own, because resize() allocates and its length is
        // known only after the first scan.
        if (whole) {
            copied.resize(length);
            char *into = copied.data();
            whole = runGuardedScan(d.text(), d.size(), [&] { std::memcpy(into, start, length); });
        }
        // Must come before d.encoding() is consulted below; a failure here ends the call like a
        // failed scan.
        if (whole && !d.encodingDecided()) whole = d.decideEncoding();
        if (!whole) return false;
        size_t from = 0, to = copied.size();
        while (from < to && isWhiteSpace(copied[from])) ++from;
        while (to > from && isWhiteSpace(copied[to - 1])) --to;
        // A line break of a converted definition (line_format.h) is one here too.
        if (d.isImage()) std::replace(copied.begin() + static_cast<std::ptrdiff_t>(from),
                                      copied.begin() + static_cast<std::ptrdiff_t>(to), kDefinitionBreak, '\n');
        WordDefinition definition{entry.dictionary, std::string()};
        if (d.encoding() == TextEncoding::kLatin1) {
            appendLatin1AsUtf8(&definition.text, copied.data() + from, to - from);
        } else {
            definition.text.assign(copied, from, to - from);
        }
        out->push_back(std::move(definition));
    }
    return true;
}
