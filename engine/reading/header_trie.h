// HeaderTrie: the entry headers of the dictionaries in use as a trie over syllables, for
// splitting a text into the longest words the dictionaries know (word_segmenter.h).
//
// Each distinct Wylie syllable of the headers gets a number; a node is a sequence of
// syllables that begins at least one header, and its children are found in one hash table
// keyed by (node, syllable). A node that is a whole header records, for each dictionary
// that has it, the start of its first line with that header: the word's first definition
// there.
//
// The trie holds no pointer into a dictionary: only offsets, which are valid for the
// mappings it was built from (DictionaryWords rebuilds it when one changes).
//
// Invariants: node kRoot (the empty sequence) always exists; child keys are unique; the
// entries of a node are in the order of the dictionaries added, at most one per dictionary.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class HeaderTrie {
public:
    static constexpr int32_t kRoot = 0;
    static constexpr int32_t kNone = -1;

    // Where a header begins in a dictionary: its first line with that header.
    struct Entry {
        uint32_t lineStart;   // byte offset of the line in the dictionary's text
        uint16_t dictionary;  // the dictionary's position as added
        int32_t next;         // the node's next entry, or kNone
    };

    HeaderTrie() { clear(); }

    // Forgets every header: only the root remains.
    void clear();

    /*
     * addDictionary --
     *   Adds the headers of every line of text[bodyOffset, size) (the part before the
     *   line's first separator byte, '-' in Pellix's own format, '|' or TAB in the others
     *   (line_format.h), without white space at either end; syllables separated by spaces or shads,
     *   in Wylie or in Tibetan script) as those of dictionary number `dictionary`, which
     *   must be greater than that of every dictionary added before. A header longer than
     *   kLongestHeader bytes is no word a text could be split into and is left out.
     * Side effects:
     *   Reads the text, which may be a mapping: the caller guards against its shrinking
     *   (scan_guard.h). Every read of the text is a copy into a local buffer, so that a
     *   jump out of the scan leaves the trie whole (it may then hold part of the text).
     */
    void addDictionary(const char *text, uint32_t size, uint16_t dictionary, char separator = '-',
                       uint32_t bodyOffset = 0);

    // The number of a syllable, or kNone when no header holds it.
    int32_t syllableNumber(std::string_view syllable) const;
    // The node after `node` followed by the syllable numbered `syllable`, or kNone.
    int32_t child(int32_t node, int32_t syllable) const;
    // child(node, syllableNumber(syllable)), kNone when either is none.
    int32_t step(int32_t node, std::string_view syllable) const;

    // Whether the node is a whole header (of some dictionary).
    bool isWord(int32_t node) const { return nodes_[static_cast<size_t>(node)].firstEntry != kNone; }
    // The first entry of a word node (kNone for other nodes); follow Entry::next.
    int32_t firstEntry(int32_t node) const { return nodes_[static_cast<size_t>(node)].firstEntry; }
    const Entry &entry(int32_t index) const { return entries_[static_cast<size_t>(index)]; }

    size_t nodeCount() const { return nodes_.size(); }
    size_t syllableCount() const { return syllableStarts_.size(); }
    size_t wordCount() const { return wordCount_; }

    static constexpr size_t kLongestHeader = 1024;

private:
    struct Node {
        int32_t firstEntry;
        int32_t lastEntry;
    };

    // Adds one header given as a copy (not in the mapping); header[0, length).
    void addHeader(const char *header, size_t length, uint32_t lineStart, uint16_t dictionary);
    // The node after `node` and the syllable, made when missing.
    int32_t childMade(int32_t node, std::string_view syllable);
    int32_t syllableMade(std::string_view syllable);
    void growSyllables();
    void growChildren();
    std::string_view syllableText(int32_t number) const;

    std::vector<Node> nodes_;
    std::vector<Entry> entries_;
    size_t wordCount_ = 0;
    // The syllables, one after another in syllableBytes_; a syllable's text runs from its
    // start to the next one's.
    std::string syllableBytes_;
    std::vector<uint32_t> syllableStarts_;
    // Open addressing: syllable numbers + 1 (0 empty), power-of-two size.
    std::vector<int32_t> syllableSlots_;
    // Open addressing: key (node << 32 | syllable) + 1 (0 empty) and the child node.
    std::vector<uint64_t> childKeys_;
    std::vector<int32_t> childNodes_;
    size_t childCount_ = 0;
};
