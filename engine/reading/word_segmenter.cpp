// Maximal matching of a text's syllables against the headers (word_segmenter.h).
#include "engine/reading/word_segmenter.h"

#include <cstddef>
#include <string_view>

#include "engine/reading/particles.h"

namespace {

// One way to read the syllables from a position on: a word (or particle, or unknown
// syllable) of `length` syllables, then the best reading of the rest.
struct Choice {
    uint32_t length = 0;
    WordKind kind = WordKind::kUnknown;
    int32_t node = HeaderTrie::kNone;  // the word's node (for a split syllable: with the stem)
    bool splitsLast = false;           // the last syllable is stem + attached particle
};

// The cost of the best reading from a position to the end of its stretch.
struct Cost {
    uint32_t words = 0;
    uint32_t unknown = 0;
};

// Whether reading a (with its first word's length and split) is better than reading b.
bool better(const Cost &a, const Choice &ca, const Cost &b, const Choice &cb) {
    if (a.words != b.words) return a.words < b.words;
    if (a.unknown != b.unknown) return a.unknown < b.unknown;
    if (ca.length != cb.length) return ca.length > cb.length;
    return !ca.splitsLast && cb.splitsLast;
}

std::string joinWylie(const std::vector<TextSyllable> &syllables, size_t first, size_t count,
                      std::string_view lastStem) {
    std::string out;
    for (size_t i = 0; i < count; ++i) {
        if (i > 0) out += ' ';
        if (i + 1 == count && !lastStem.empty()) {
            out.append(lastStem);
        } else {
            out += syllables[first + i].wylie;
        }
    }
    return out;
}

// Best readings of the stretch [begin, end) of syllables, appended to words.
void segmentStretch(const HeaderTrie &trie, const std::vector<TextSyllable> &syllables, size_t begin,
                    size_t end, std::vector<TextWord> *words) {
    const size_t n = end - begin;
    std::vector<Cost> cost(n + 1);
    std::vector<Choice> choice(n + 1);
    for (size_t k = n; k-- > 0;) {
        const size_t i = begin + k;
        bool have = false;
        Cost bestCost;
        Choice bestChoice;
        auto consider = [&](const Choice &c) {
            Cost total = cost[k + c.length];
            total.words += 1;
            if (c.kind == WordKind::kUnknown) total.unknown += c.length;
            if (!have || better(total, c, bestCost, bestChoice)) {
                have = true;
                bestCost = total;
                bestChoice = c;
            }
        };
        // The unknown syllable is always a reading; a free particle reads as a particle.
        {
            Choice c;
            c.length = 1;
            c.node = trie.step(HeaderTrie::kRoot, syllables[i].wylie);
            if (!syllables[i].convertible) {
                c.kind = WordKind::kUnknown;
                c.node = HeaderTrie::kNone;
            } else if (isFreeParticle(syllables[i].wylie)) {
                c.kind = WordKind::kParticle;
                if (c.node != HeaderTrie::kNone && !trie.isWord(c.node)) c.node = HeaderTrie::kNone;
            } else if (c.node != HeaderTrie::kNone && trie.isWord(c.node)) {
                c.kind = WordKind::kWord;
            } else {
                c.kind = WordKind::kUnknown;
                c.node = HeaderTrie::kNone;
            }
            consider(c);
        }
        // The headers that begin here, whole or ending in the stem of a split syllable.
        int32_t node = HeaderTrie::kRoot;
        for (size_t j = i; j < end && node != HeaderTrie::kNone; ++j) {
            const TextSyllable &syllable = syllables[j];
            if (!syllable.convertible) break;
            AttachedParticle split;
            if (splitAttachedParticle(syllable.wylie, &split)) {
                const int32_t stem = trie.step(node, split.stem);
                if (stem != HeaderTrie::kNone && trie.isWord(stem)) {
                    Choice c;
                    c.length = static_cast<uint32_t>(j - i + 1);
                    c.kind = WordKind::kWord;
                    c.node = stem;
                    c.splitsLast = true;
                    consider(c);
                }
            }
            node = trie.step(node, syllable.wylie);
            if (node != HeaderTrie::kNone && trie.isWord(node) && j > i) {
                Choice c;
                c.length = static_cast<uint32_t>(j - i + 1);
                c.kind = WordKind::kWord;
                c.node = node;
                consider(c);
            }
        }
        cost[k] = bestCost;
        choice[k] = bestChoice;
    }
    for (size_t k = 0; k < n;) {
        const Choice &c = choice[k];
        const size_t first = begin + k;
        const size_t last = first + c.length - 1;
        TextWord word;
        word.kind = c.kind;
        word.node = c.node;
        word.firstSyllable = static_cast<uint32_t>(first);
        word.syllableCount = c.length;
        word.attached = false;
        word.after = syllables[last].after;
        if (c.splitsLast) {
            AttachedParticle split;
            splitAttachedParticle(syllables[last].wylie, &split);
            word.wylie = joinWylie(syllables, first, c.length, split.stem);
            word.after = SyllableBreak::kNone;
            words->push_back(std::move(word));
            TextWord particle;
            particle.kind = WordKind::kParticle;
            particle.wylie = std::string(split.particle);
            particle.node = trie.step(HeaderTrie::kRoot, split.particle);
            if (particle.node != HeaderTrie::kNone && !trie.isWord(particle.node)) particle.node = HeaderTrie::kNone;
            particle.firstSyllable = static_cast<uint32_t>(last);
            particle.syllableCount = 0;
            particle.attached = true;
            particle.after = syllables[last].after;
            words->push_back(std::move(particle));
        } else {
            word.wylie = joinWylie(syllables, first, c.length, std::string_view());
            words->push_back(std::move(word));
        }
        k += c.length;
    }
}

}  // namespace

std::vector<TextWord> segmentWords(const HeaderTrie &trie, const std::vector<TextSyllable> &syllables) {
    std::vector<TextWord> words;
    size_t begin = 0;
    for (size_t i = 0; i < syllables.size(); ++i) {
        if (syllables[i].after == SyllableBreak::kHard || i + 1 == syllables.size()) {
            segmentStretch(trie, syllables, begin, i + 1, &words);
            begin = i + 1;
        }
    }
    return words;
}
