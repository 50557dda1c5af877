// Run-together Wylie split into syllables: learners type sangsrgyas for sangs rgyas.
#pragma once

#include <string>
#include <vector>

namespace tibetan {

/*
 * splitRunTogether --
 *   The readings of a Wylie word written without spaces (small letters, as the
 *   approximate input reads it) as several syllables, at most `most` of them, the likely
 *   ones first; none when it is one syllable or cannot be read as several. Every vowel
 *   (a e i o u) belongs to one syllable: the consonants between two vowels are cut into a
 *   final of the syllable before (nothing, one suffix, or a suffix with its second suffix)
 *   and the onset of the next (prefix, superscript, root, subscripts, as Tibetan spelling
 *   stacks them) in every way that spelling allows, also inside what reads as one letter
 *   elsewhere (chungyi: chun gyi; 'odzer: 'od zer). The reading with the longest onset at
 *   every boundary comes first (sangsrgyas: sangs rgyas; rdorje: rdo rje, then rdor je),
 *   then those that take another cut at one boundary, then at two, and so on. An a-chung
 *   alone between two vowels (pa'i, ba'ang) keeps them in one syllable. A word with other
 *   letters (capitals, digits, +) is not split.
 */
std::vector<std::vector<std::string>> splitRunTogether(const std::string &word, size_t most);

/*
 * withInherentA --
 *   The readings of a Wylie word of consonant letters and no vowel (small letters) as
 *   one syllable whose vowel a was not typed, as those used to Tibetan keyboards
 *   type it (the a is in every letter there): the a put after every onset that Tibetan
 *   spelling allows and before a final it allows, the longest onset first (sngs: sngas,
 *   snags, sangs; bl: bla, bal; k: ka), at most `most` of them. None for a word with a
 *   vowel or other characters.
 */
std::vector<std::string> withInherentA(const std::string &word, size_t most);

}  // namespace tibetan
