// Splitting a text's syllables into words: the longest headers the dictionaries contain
// (maximal matching over a HeaderTrie), the particles between them, and what is unknown.
//
// Within each stretch between two hard breaks (shads, punctuation) the words are chosen so
// that there are as few as possible; among equally few, fewer unknown syllables, then the
// longest first word, then a word that leaves its last syllable whole. A word may end in
// the stem of a syllable whose attached particle ('i, 'is, 'am, 'ang, 'o, s, r) follows as a
// particle of its own (bla ma'i: bla ma + 'i); a word and its attached particle count as
// one. A single syllable that is a free particle (la, kyi, dang...) is a particle, also
// when a dictionary has it as a header; a syllable no header begins with, and one the
// trie does not hold as a word, is unknown.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/reading/header_trie.h"
#include "engine/reading/text_syllables.h"

enum class WordKind : uint8_t { kWord, kParticle, kUnknown };

struct TextWord {
    WordKind kind;
    std::string wylie;       // syllables separated by single spaces
    int32_t node;            // its HeaderTrie node when a dictionary has it, else kNone
    uint32_t firstSyllable;  // the syllables it was read from (an attached particle:
    uint32_t syllableCount;  //   the syllable it is part of, count 0)
    bool attached;           // a particle written into the syllable before (ma'i -> 'i)
    SyllableBreak after;     // the break after it in the text (kNone inside a syllable)
};

/*
 * segmentWords --
 *   Splits the syllables (splitTextSyllables) into words by the rules above.
 * Results:
 *   The words in text order, every syllable in exactly one word (an attached particle
 *   shares the syllable of the word before it).
 */
std::vector<TextWord> segmentWords(const HeaderTrie &trie, const std::vector<TextSyllable> &syllables);
