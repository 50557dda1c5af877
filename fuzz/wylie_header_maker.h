// Dictionary headers made from the parts of Wylie syllables (prefixes, superscripts, roots,
// subscripts, vowels, finals, a-chung and genitive endings), with the spaces, commas,
// capitals, Sanskrit stacks, stray bytes and header ends that dictionaries hold, for the
// checks that compare the fast conversions with their reference (reference_conversion.h).
#pragma once

#include <cstdint>
#include <string>

class WylieHeaderMaker {
public:
    explicit WylieHeaderMaker(uint32_t seed) : state_(seed != 0 ? seed : 1) {}

    // The next header with what follows it on its line (" - definition", "|definition",
    // a TAB, a line end or nothing), of 1 to `maxSyllables` syllables.
    std::string next(int maxSyllables = 7) {
        static const char *const between[] = {" ", " ", " ", " ", " ", "  ", ", ", "", " ,", "\t"};
        static const char *const ends[] = {" - a definition", "|a definition", "\ta definition", "\n", "",
                                           " -", "}", "\r\n", " ! x", "- ka"};
        std::string h;
        const int syllables = 1 + static_cast<int>(below(static_cast<uint32_t>(maxSyllables)));
        for (int i = 0; i < syllables; ++i) {
            if (i > 0) h += pick(between);
            h += syllable();
        }
        h += pick(ends);
        return h;
    }

    // A header of many syllables, whose forms pass the conversion buffers.
    std::string longHeader(int syllables) {
        std::string h;
        for (int i = 0; i < syllables; ++i) h += syllable() + " ";
        return h;
    }

private:
    // One syllable, now and then a stray piece instead.
    std::string syllable() {
        static const char *const prefixes[] = {"", "", "", "", "g", "d", "b", "m", "'"};
        static const char *const supers[] = {"", "", "", "r", "l", "s"};
        static const char *const roots[] = {"k", "kh", "g", "ng", "c", "ch", "j", "ny", "t", "th", "d", "n",
                                            "p", "ph", "b", "m", "ts", "tsh", "dz", "w", "zh", "z", "'", "y",
                                            "r", "l", "sh", "s", "h", "", "g.y", "T", "D", "N", "Sh"};
        static const char *const subs[] = {"", "", "", "", "y", "r", "l", "w"};
        static const char *const vowels[] = {"a", "a", "a", "e", "i", "o", "u", "A", "I", "U", "ai", "au"};
        static const char *const finals[] = {"", "", "", "g", "ng", "d", "n", "b", "m", "'", "r", "l", "s",
                                             "gs", "ngs", "bs", "ms", "'i", "'o", "'u", "'am", "r'", "n'"};
        static const char *const strays[] = {"+", "-", "?", "(", "ä", "\xE0\xBD\x80", "%", "0", "}", "/", ":"};
        std::string h;
        if (below(40) == 0) return pick(strays);
        if (below(30) == 0) {
            // A Sanskrit stack, a consonant run without a vowel, or a run past the window.
            static const char *const odd[] = {"b+h", "dz+r", "k+Sh", "bkrts", "rgyl", "skyrmsng", "kkkkkkkkkkkkk"};
            h += pick(odd);
            if (below(2) == 0) h += pick(vowels);
            return h;
        }
        h += pick(prefixes);
        h += pick(supers);
        h += pick(roots);
        h += pick(subs);
        h += pick(vowels);
        h += pick(finals);
        if (below(25) == 0) h += pick(vowels);  // two vowels (kai)
        return h;
    }

    uint32_t below(uint32_t n) {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return state_ % n;
    }
    template <size_t N>
    const char *pick(const char *const (&list)[N]) {
        return list[below(static_cast<uint32_t>(N))];
    }

    uint32_t state_;
};
