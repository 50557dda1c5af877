// DictionaryWords: the words of the dictionaries in use for a reader — the HeaderTrie of
// their headers, kept current with the list, and each word's first definition in each of
// them.
//
// The trie is built on the first use after the list changed: another dictionary, another
// order, or a dictionary mapped anew because its file changed (LoadedDictionary::refresh,
// which the caller runs first). Building reads every header once; splitting a text then
// touches only the trie and the lines of the words found.
//
// Invariant: after a successful update() the trie holds exactly the headers of the
// dictionaries as mapped then, recorded in built_ (path, mapping start, size, identity,
// in list order); after a failed one, nothing (built_ is empty and the next update builds).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/dictionary/dictionary_file.h"
#include "engine/dictionary/loaded_dictionary.h"
#include "engine/reading/header_trie.h"

// A word's first definition in one dictionary, as UTF-8 (a Latin-1 dictionary's converted).
struct WordDefinition {
    uint16_t dictionary;  // position in the list
    std::string text;     // the definition without white space at either end
};

class DictionaryWords {
public:
    using DictionaryList = std::vector<std::unique_ptr<LoadedDictionary>>;

    /*
     * update --
     *   Makes the trie that of the dictionaries in `list` as they are mapped now,
     *   rebuilding it when they are not those it was built from. Unmapped dictionaries
     *   (a change left them so) are left out.
     * Results:
     *   Null, or "dictionary changed" when a file shrank while its headers were read (the
     *   trie is then empty: the next update builds again).
     */
    const char *update(const DictionaryList &list);

    const HeaderTrie &trie() const { return trie_; }

    /*
     * firstDefinitions --
     *   The definitions of the word `node` of the trie: its first line's in each dictionary
     *   that has it, in list order. `list` must be the list of the last successful update.
     * Results:
     *   True with *out filled (empty for a node that is no word); false when a dictionary
     *   shrank while its line was read ("dictionary changed": *out holds those read before).
     */
    bool firstDefinitions(const DictionaryList &list, int32_t node, std::vector<WordDefinition> *out) const;

private:
    struct BuiltFrom {
        std::string path;
        const char *text;
        uint32_t size;
        FileIdentity identity;
    };
    bool current(const DictionaryList &list) const;

    HeaderTrie trie_;
    std::vector<BuiltFrom> built_;
    bool builtOnce_ = false;
};
