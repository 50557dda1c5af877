// Splitting a text into the words of a dictionary on arbitrary bytes: the input up to its
// first NUL is the dictionary (its headers make the trie), the rest the text. Never a crash;
// every syllable belongs to exactly one word, in order; an attached particle follows the
// word whose last syllable it shares; a word that a dictionary has is one of its headers.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/reading/header_trie.h"
#include "engine/reading/text_syllables.h"
#include "engine/reading/word_segmenter.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const char *bytes = reinterpret_cast<const char *>(data);
    const char *nul = static_cast<const char *>(std::memchr(bytes, 0, size));
    const size_t dictionarySize = nul ? static_cast<size_t>(nul - bytes) : size / 2;
    const std::string dictionary(bytes, dictionarySize);
    const std::string text(bytes + dictionarySize + (nul ? 1 : 0), size - dictionarySize - (nul ? 1 : 0));
    HeaderTrie trie;
    trie.addDictionary(dictionary.data(), static_cast<uint32_t>(dictionary.size()), 0);
    const std::vector<TextSyllable> syllables = splitTextSyllables(text);
    const std::vector<TextWord> words = segmentWords(trie, syllables);
    uint32_t next = 0;
    for (size_t i = 0; i < words.size(); ++i) {
        const TextWord &w = words[i];
        if (w.attached) {
            if (i == 0 || w.syllableCount != 0 || words[i - 1].attached || w.firstSyllable + 1 != next) std::abort();
            continue;
        }
        if (w.firstSyllable != next || w.syllableCount == 0) std::abort();
        next += w.syllableCount;
        if (w.node != HeaderTrie::kNone && !trie.isWord(w.node)) std::abort();
        if (w.kind == WordKind::kWord && w.node == HeaderTrie::kNone) std::abort();
    }
    if (next != syllables.size()) std::abort();
    return 0;
}
