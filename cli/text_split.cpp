// Printing the words of a text (text_split.h).
#include "cli/text_split.h"

#include <vector>

#include "engine/reading/dictionary_words.h"
#include "engine/reading/text_syllables.h"
#include "engine/reading/word_segmenter.h"

namespace {

// Prints a text as one line per word: its Wylie, its kind and a first definition, separated by
// TABs. The dictionaries' words are brought up to date first, as their trie decides where
// segmentWords cuts the syllables. Lines go out one by one, so a failure midway leaves the earlier
// ones written.
const char *kindName(WordKind kind) {
    switch (kind) {
    case WordKind::kWord: return "word";
    case WordKind::kParticle: return "particle";
    case WordKind::kUnknown: break;
    }
    return "unknown";
}

}  // namespace

bool PrintTextSplit(SearchContext &context, const std::string &text, std::FILE *out, bool *found,
                    std::string *error) {
    DictionaryWords words;
    if (const char *message = words.update(context.dictionaries())) {
        *error = message;
        return false;
    }
    *found = false;
    std::vector<WordDefinition> definitions;
    for (const TextWord &word : segmentWords(words.trie(), splitTextSyllables(text))) {
        if (!words.firstDefinitions(context.dictionaries(), word.node, &definitions)) {
            *error = "dictionary changed";
            return false;
        }
        // A single word with a node in the trie is enough; main turns this into exit status 0, or
        // 1 when there was none.
        if (word.node != HeaderTrie::kNone) *found = true;
        std::string line = word.wylie;
        line += '\t';
        line += kindName(word.kind);
        line += '\t';
        if (!definitions.empty()) {
            for (char c : definitions.front().text) line += (c == '\t' || c == '\n' || c == '\r') ? ' ' : c;
        }
        line += '\n';
        std::fputs(line.c_str(), out);
    }
    return true;
}
