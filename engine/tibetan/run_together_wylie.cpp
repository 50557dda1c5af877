#include "engine/tibetan/run_together_wylie.h"

#include <algorithm>
#include <cstring>

namespace tibetan {

namespace {

bool isVowel(char c) { return std::strchr("aeiou", c) != nullptr && c != '\0'; }

// The consonant letters of a run, longest first (tsh before ts, ...); false when the run
// holds something that is no Wylie consonant.
bool consonantLetters(const std::string &run, std::vector<std::string> *letters) {
    // dzh, dh, bh, gh: the Sanskrit voiced aspirates (a ba dhu ti).
    static const char *const kTwoOrThree[] = {"tsh", "dzh", "ts", "dz", "kh", "ng", "ch", "ny", "th",
                                              "ph",  "zh",  "sh", "dh", "bh", "gh"};
    letters->clear();
    for (size_t i = 0; i < run.size();) {
        bool found = false;
        for (const char *l : kTwoOrThree) {
            const size_t n = std::strlen(l);
            if (run.compare(i, n, l) == 0) {
                letters->push_back(l);
                i += n;
                found = true;
                break;
            }
        }
        if (found) continue;
        if (std::strchr("kgcjtdnpbmwzyrlshx'.", run[i]) == nullptr || run[i] == '\0') return false;
        letters->push_back(std::string(1, run[i]));
        ++i;
    }
    return true;
}

bool in(const std::string &letter, std::initializer_list<const char *> set) {
    for (const char *s : set)
        if (letter == s) return true;
    return false;
}

bool isRoot(const std::string &l) {
    return in(l, {"k", "kh", "g", "ng", "c", "ch", "j", "ny", "t", "th", "d", "n", "p", "ph", "b", "m", "ts", "tsh",
                  "dz", "w", "zh", "z", "'", "y", "r", "l", "sh", "s", "h", "dh", "bh", "gh", "dzh"});
}

// The Sanskrit voiced aspirates stand alone or with a subscript r or y, never under a
// prefix or a superscript.
bool isSanskritAspirate(const std::string &l) { return in(l, {"dh", "bh", "gh", "dzh"}); }

// Whether a subscript may stand under root.
bool takesSubscript(const std::string &root, const std::string &sub) {
    if (isSanskritAspirate(root)) return sub == "r" || sub == "y";
    if (sub == "y") return in(root, {"k", "kh", "g", "p", "ph", "b", "m", "h"});
    if (sub == "r") return in(root, {"k", "kh", "g", "t", "th", "d", "p", "ph", "b", "m", "s", "h", "n", "z", "sh"});
    if (sub == "l") return in(root, {"k", "g", "b", "r", "s", "z"});
    if (sub == "w") return true;
    return false;
}

bool takesSuperscript(const std::string &super, const std::string &root) {
    if (super == "r") return in(root, {"k", "g", "ng", "j", "ny", "t", "d", "n", "b", "m", "ts", "dz"});
    if (super == "l") return in(root, {"k", "g", "ng", "c", "j", "t", "d", "p", "b", "h"});
    if (super == "s") return in(root, {"k", "g", "ng", "ny", "t", "d", "n", "p", "b", "m", "ts"});
    return false;
}

bool takesPrefix(const std::string &prefix, const std::string &next) {
    if (prefix == "g") return in(next, {"c", "ny", "t", "d", "n", "ts", "zh", "z", "y", "sh", "s"});
    if (prefix == "d") return in(next, {"k", "g", "ng", "p", "b", "m"});
    if (prefix == "b") return in(next, {"k", "g", "c", "t", "d", "ts", "zh", "z", "sh", "s", "r", "l"});
    if (prefix == "m") return in(next, {"kh", "g", "ng", "ch", "j", "ny", "th", "d", "n", "tsh", "dz"});
    if (prefix == "'") return in(next, {"kh", "g", "ch", "j", "th", "d", "ph", "b", "tsh", "dz"});
    return false;
}

// Whether a superscript with a subscript under its root makes a stack that Tibetan
// spelling has: r over ky gy my, s over ky gy py by my and kr gr pr br mr nr; l over none.
bool superscriptTakesSubscript(const std::string &super, const std::string &root, const std::string &sub) {
    if (super == "r") return sub == "y" && in(root, {"k", "g", "m"});
    if (super == "s") return (sub == "y" && in(root, {"k", "g", "p", "b", "m"})) ||
                             (sub == "r" && in(root, {"k", "g", "p", "b", "m", "n"}));
    return false;
}

// Whether the prefix b may stand before a superscript over root (brg, bld, bsk): only b
// takes a superscript after it, and only over these roots.
bool prefixTakesSuperscript(const std::string &prefix, const std::string &super, const std::string &root) {
    if (prefix != "b") return false;
    if (super == "r") return in(root, {"k", "g", "ng", "j", "ny", "t", "d", "n", "ts", "dz"});
    if (super == "l") return in(root, {"t", "d"});
    if (super == "s") return in(root, {"k", "g", "ng", "ny", "t", "d", "n", "ts"});
    return false;
}

// Whether letters (all of an onset) are a Tibetan consonant stack: [prefix] [superscript]
// root [subscript] [w], or g . y.
bool validOnset(const std::vector<std::string> &l) {
    const size_t n = l.size();
    if (n == 0) return false;
    if (n == 3 && l[0] == "g" && l[1] == "." && l[2] == "y") return true;
    for (const std::string &x : l)
        if (x == ".") return false;
    // Try every reading: p prefix letters (0 or 1), s superscripts (0 or 1), the root,
    // then subscripts (up to 2, the second w).
    for (size_t p = 0; p <= 1 && p < n; ++p) {
        for (size_t s = 0; s <= 1 && p + s < n; ++s) {
            const size_t r = p + s;
            const std::string &root = l[r];
            if (!isRoot(root)) continue;
            if ((p == 1 || s == 1) && isSanskritAspirate(root)) continue;
            if (s == 1 && !takesSuperscript(l[p], root)) continue;
            if (p == 1 && s == 1 && !prefixTakesSuperscript(l[0], l[1], root)) continue;
            if (p == 1 && s == 0 && !takesPrefix(l[0], root)) continue;
            const size_t subs = n - r - 1;
            if (subs > 2) continue;
            if (subs >= 1 && !takesSubscript(root, l[r + 1])) continue;
            if (subs >= 1 && s == 1 && l[r + 1] != "w" && !superscriptTakesSubscript(l[p], root, l[r + 1])) continue;
            if (subs == 2 && l[r + 2] != "w") continue;
            return true;
        }
    }
    return false;
}

bool validFinal(const std::vector<std::string> &l) {
    if (l.empty()) return true;
    if (l.size() > 2) return false;
    if (!in(l[0], {"g", "ng", "d", "n", "b", "m", "'", "r", "l", "s"})) return false;
    if (l.size() == 1) return true;
    if (l[1] == "s") return in(l[0], {"g", "ng", "b", "m"});
    if (l[1] == "d") return in(l[0], {"n", "r", "l"});
    return false;
}

}  // namespace

std::vector<std::vector<std::string>> splitRunTogether(const std::string &word, size_t most) {
    std::vector<std::vector<std::string>> readings;
    // The vowels; the word must be plain Wylie.
    std::vector<size_t> vowels;
    for (size_t i = 0; i < word.size(); ++i) {
        const char c = word[i];
        if (isVowel(c)) {
            vowels.push_back(i);
        } else if (std::strchr("kgcjtdnpbmwzyrlshx'.", c) == nullptr || c == '\0') {
            return readings;  // capitals, digits, + and the like: not plain Wylie
        }
    }
    if (vowels.size() < 2 || most == 0) return readings;
    for (size_t k = 1; k < vowels.size(); ++k)
        if (vowels[k] == vowels[k - 1] + 1) return readings;  // two vowels side by side
    std::vector<std::string> letters, finalPart, onset;
    // The first onset (empty: a syllable that begins with its vowel) and the last final
    // (an attached particle may follow it: pa'o).
    if (!consonantLetters(word.substr(0, vowels[0]), &letters)) return readings;
    if (!letters.empty() && !validOnset(letters)) return readings;
    const std::string tail = word.substr(vowels.back() + 1);
    if (!tail.empty() && tail[0] != '\'') {
        if (!consonantLetters(tail, &letters) || !validFinal(letters)) return readings;
    }
    // At each boundary, the places where the next syllable may begin, longest onset first.
    // The letters of the final and of the onset are read each on its own, so that a
    // boundary may fall inside what reads as one letter elsewhere: chun gyi (n, gy), 'od
    // zer (d, z), phyin yod (n, y).
    std::vector<std::vector<size_t>> cuts;
    for (size_t k = 0; k + 1 < vowels.size(); ++k) {
        const size_t from = vowels[k] + 1, to = vowels[k + 1];
        const std::string run = word.substr(from, to - from);
        if (run == "'") continue;  // pa'i, ba'ang: an attached particle, one syllable
        std::vector<size_t> places;
        for (size_t at = from; at < to; ++at) {
            if (!consonantLetters(word.substr(from, at - from), &finalPart) || !validFinal(finalPart)) continue;
            if (consonantLetters(word.substr(at, to - at), &onset) && validOnset(onset)) places.push_back(at);
        }
        if (places.empty()) return readings;
        cuts.push_back(places);
    }
    if (cuts.empty()) return readings;
    // The readings: every choice of places (up to kMostChoices of them, counted with the
    // last boundary changing fastest), those that leave the longest onset at fewer
    // boundaries first, at most `most` of them.
    constexpr size_t kMostChoices = 4096;
    std::vector<std::vector<size_t>> choices;
    std::vector<size_t> choice(cuts.size(), 0);
    while (choices.size() < kMostChoices) {
        choices.push_back(choice);
        size_t b = cuts.size();
        while (b > 0 && ++choice[b - 1] == cuts[b - 1].size()) choice[--b] = 0;
        if (b == 0) break;
    }
    auto changed = [](const std::vector<size_t> &c) {
        size_t n = 0;
        for (size_t x : c) n += x > 0 ? 1 : 0;
        return n;
    };
    std::stable_sort(choices.begin(), choices.end(),
                     [&](const std::vector<size_t> &a, const std::vector<size_t> &b) { return changed(a) < changed(b); });
    for (const std::vector<size_t> &c : choices) {
        if (readings.size() >= most) break;
        std::vector<std::string> syllables;
        size_t start = 0;
        for (size_t b = 0; b < cuts.size(); ++b) {
            const size_t at = cuts[b][c[b]];
            syllables.push_back(word.substr(start, at - start));
            start = at;
        }
        syllables.push_back(word.substr(start));
        readings.push_back(syllables);
    }
    return readings;
}

std::vector<std::string> withInherentA(const std::string &word, size_t most) {
    std::vector<std::string> readings;
    std::vector<std::string> letters, onset, finalPart;
    for (const char c : word)
        if (isVowel(c)) return readings;
    if (!consonantLetters(word, &letters) || letters.empty()) return readings;
    // The a goes after each onset, the longest first (an onset takes at least one letter).
    for (size_t at = word.size(); at > 0 && readings.size() < most; --at) {
        if (!consonantLetters(word.substr(0, at), &onset) || !validOnset(onset)) continue;
        if (!consonantLetters(word.substr(at), &finalPart) || !validFinal(finalPart)) continue;
        readings.push_back(word.substr(0, at) + "a" + word.substr(at));
    }
    return readings;
}

}  // namespace tibetan
