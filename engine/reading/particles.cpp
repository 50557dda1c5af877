// Free and attached particles (particles.h).
#include "engine/reading/particles.h"

#include <cstddef>

namespace {

const std::string_view kFreeParticles[] = {
    "la",  "na",  "kyi", "gyi", "gi",  "'i",   "yi",   "kyis", "gyis", "gis", "'is", "yis", "dang",
    "ni",  "du",  "tu",  "su",  "ru",  "nas",  "las",  "kyang", "yang", "ste", "go",  "ngo", "do",
    "no",  "bo",  "mo",  "'o",  "ro",  "lo",   "so",   "to",
};

// The attached particles, longest first where one ends another ('is before s).
const std::string_view kAttached[] = {"'ang", "'am", "'is", "'i", "'o", "s", "r"};

bool isVowel(char c) {
    switch (c) {
    case 'a': case 'e': case 'i': case 'o': case 'u': case 'A': case 'I': case 'U':
        return true;
    default:
        return false;
    }
}

}  // namespace

bool isFreeParticle(std::string_view syllable) {
    for (std::string_view particle : kFreeParticles) {
        if (particle == syllable) return true;
    }
    return false;
}

bool splitAttachedParticle(std::string_view syllable, AttachedParticle *split) {
    for (std::string_view particle : kAttached) {
        if (syllable.size() <= particle.size()) continue;
        if (syllable.substr(syllable.size() - particle.size()) != particle) continue;
        std::string_view stem = syllable.substr(0, syllable.size() - particle.size());
        // Particles attach only to a syllable that ends in a vowel ("a" alone, the letter
        // a-chen, counts: a'i is a + 'i).
        if (!isVowel(stem.back())) continue;
        split->stem = stem;
        split->particle = particle;
        return true;
    }
    return false;
}
