// The syllables of a Tibetan text as a reader pastes it: Tibetan script, Extended Wylie,
// or both mixed, one line or pages. Each syllable comes out in Wylie (the spelling the
// dictionaries' headers use), with what separates it from the next one.
//
// Tibetan script: a syllable is a run of Tibetan letters, vowels and signs; it ends at a
// tsheg, white space, a shad or another mark. Each run is converted on its own
// (tibetan_script.h). Wylie: a syllable is a run of the characters EWTS spells letters
// and signs with; it ends at white space or at a shad ("/", "|" and the other marks).
//
// Words never run across a shad, a head mark or other punctuation (a hard break); they may
// run across a tsheg, a space and a line end (soft breaks: a line of a printed text
// often ends between two syllables of one word).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

enum class SyllableBreak : uint8_t {
    kNone,  // the text ends right after it (or a syllable of the other script follows)
    kSoft,  // a tsheg or white space on the same line
    kLine,  // a line end (soft for words, kept for the layout)
    kHard,  // a shad or other punctuation: no word runs across it
};

struct TextSyllable {
    std::string wylie;   // the syllable in Wylie; for an unconvertible one the text as given
    bool convertible;    // false when its Tibetan has no Wylie spelling (a lone vowel sign)
    SyllableBreak after; // what follows it, the strongest break up to the next syllable
    bool lineBefore;     // a line end lies between the previous syllable and this one
};

/*
 * splitTextSyllables --
 *   Splits UTF-8 text into syllables as described above.
 * Results:
 *   The syllables in text order; none for a text of separators only. Bytes that are not
 *   UTF-8 are taken as hard breaks (they are no part of a syllable).
 */
std::vector<TextSyllable> splitTextSyllables(std::string_view text);
