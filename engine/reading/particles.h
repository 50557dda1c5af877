// The grammatical particles a reader meets between words, in Wylie.
//
// Free particles stand as syllables of their own: case markers (la, na, kyi/gyi/gi/'i/yi,
// kyis/gyis/gis/'is/yis, du/tu/su/ru, nas, las), dang, ni, kyang/yang, ste, and the final
// particles go/ngo/do/no/bo/mo/'o/ro/lo/so/to that close a sentence.
//
// Attached particles are written into the syllable before them, which then ends in a
// vowel: the genitive 'i (bla ma'i), the agentive 'is, 'am, 'ang, the final 'o, and the
// endings s (agentive, bla mas) and r (terminative, bla mar).
#pragma once

#include <string_view>

// Whether the Wylie syllable is a free particle.
bool isFreeParticle(std::string_view syllable);

// A syllable taken apart into the syllable a word ends with and the particle attached to it.
struct AttachedParticle {
    std::string_view stem;      // the syllable without the particle; ends in a vowel
    std::string_view particle;  // "'i", "'is", "'am", "'ang", "'o", "s" or "r"
};

/*
 * splitAttachedParticle --
 *   Takes the Wylie syllable apart when it ends in an attached particle after a vowel
 *   (ma'i -> ma + 'i, mas -> ma + s). A syllable has at most one such reading.
 * Results:
 *   True with *split filled in; false when the syllable has no attached particle.
 */
bool splitAttachedParticle(std::string_view syllable, AttachedParticle *split);
