// Tibetan script to Extended Wylie.
//
// The text is decomposed into canonical order and cut into stacks (a letter, the letters
// subjoined to it, then vowel signs and other signs) and syllables (runs of stacks between
// punctuation). Each syllable is spelled by finding its root stack, which carries the
// written vowel ("a" when it has no sign), with a prefix before it and suffixes after it.
// Where the plain spelling would be read back differently ("gyu" for g + yu), the next
// spelling is tried: a "." after the prefix ("g.yu"), then after every bare consonant, then
// every stack written out with its vowel and "+" ("ka.i"), and last \u escapes. Each
// candidate is read back with wylieToTibetan, so the result always converts back to the
// same text.
#include <cstdio>
#include <vector>

#include "engine/tibetan/tibetan_alphabet.h"
#include "engine/tibetan/tibetan_script.h"
#include "engine/text/unicode_text.h"

namespace tibetan {
namespace {

struct Stack {
    std::vector<Letter> letters;   // top to bottom
    std::vector<char32_t> signs;   // vowel signs and other signs, in canonical order
    // Derived from signs:
    std::vector<Vowel> vowels;
    std::vector<char32_t> marks;   // signs other than vowels and the tsa-phru
    bool tsaPhru = false;
    bool nameable = true;          // every part has an EWTS name

    bool plain() const { return letters.size() == 1 && signs.empty() && letters[0] != ACHEN; }
    bool achen() const { return letters[0] == ACHEN; }
};

bool isVowelSign(char32_t c) {
    return c == 0x0F71 || c == 0x0F72 || c == 0x0F74 || (c >= 0x0F7A && c <= 0x0F7D) ||
           c == 0x0F80;
}

// Signs that stay with the stack before them, named in EWTS or not.
bool isStackSign(char32_t c) {
    if (isVowelSign(c)) return true;
    switch (c) {
    case 0x0F7E: case 0x0F7F: case 0x0F82: case 0x0F83: case 0x0F84: case 0x0F35:
    case 0x0F37: case 0x0F39: case 0x0F86: case 0x0F87: case 0x0F18: case 0x0F19:
    case 0x0FC6:
        return true;
    default:
        return false;
    }
}

const SignInfo *signOfCode(char32_t code) {
    for (size_t i = 0; i < kSignCount; ++i) {
        if (kSigns[i].code == code) return &kSigns[i];
    }
    return nullptr;
}

Vowel vowelOfSign(char32_t c) {
    switch (c) {
    case 0x0F72: return VI;
    case 0x0F74: return VU;
    case 0x0F7A: return VE;
    case 0x0F7B: return VAI;
    case 0x0F7C: return VO;
    case 0x0F7D: return VAU;
    case 0x0F80: return VRI;
    default: return NoVowel;
    }
}

void deriveSigns(Stack *s) {
    for (size_t i = 0; i < s->signs.size(); ++i) {
        char32_t c = s->signs[i];
        if (c == 0x0F71) {
            // The a-chung lengthens the vowel after it: I, U, -I; alone it is A.
            char32_t next = i + 1 < s->signs.size() ? s->signs[i + 1] : 0;
            if (next == 0x0F72 || next == 0x0F74 || next == 0x0F80) {
                s->vowels.push_back(next == 0x0F72 ? VII : next == 0x0F74 ? VUU : VRII);
                ++i;
            } else {
                s->vowels.push_back(VAA);
            }
        } else if (vowelOfSign(c) != NoVowel) {
            s->vowels.push_back(vowelOfSign(c));
        } else if (c == kTsaPhru) {
            s->tsaPhru = true;
        } else {
            const SignInfo *sign = signOfCode(c);
            if (sign != nullptr && sign->combining) {
                s->marks.push_back(c);
            } else {
                s->nameable = false;
            }
        }
    }
    // The letter a takes no subjoined letters in EWTS, and is never subjoined.
    for (size_t i = 0; i < s->letters.size(); ++i) {
        if (s->letters[i] == ACHEN && (i > 0 || s->letters.size() > 1)) s->nameable = false;
    }
}

std::string consonants(const Stack &s, bool allPlus) {
    std::string text;
    if (s.letters.size() == 1 && s.tsaPhru && (s.letters[0] == PH || s.letters[0] == B)) {
        return s.letters[0] == PH ? "f" : "v";
    }
    bool joined = !allPlus && stacksWithoutPlus(s.letters.data(), s.letters.size());
    for (size_t i = 0; i < s.letters.size(); ++i) {
        if (i > 0 && !joined) text += '+';
        text += kLetters[s.letters[i]].wylie;
    }
    if (s.tsaPhru) text += '^';
    return text;
}

std::string vowelText(const Stack &s, bool writeA) {
    std::string text;
    for (size_t i = 0; i < s.vowels.size(); ++i) {
        if (i > 0) text += '+';
        text += kVowels[s.vowels[i]].wylie;
    }
    if (text.empty() && writeA) text = "a";
    return text;
}

std::string marksText(const Stack &s) {
    std::string text;
    for (char32_t c : s.marks) text += signOfCode(c)->wylie;
    return text;
}

// The stack with its vowel: the letter a is written by its vowel alone (i, o, a).
std::string stackText(const Stack &s, bool writeA, bool allPlus) {
    if (s.achen()) return vowelText(s, true) + marksText(s);
    return consonants(s, allPlus) + vowelText(s, writeA) + marksText(s);
}

bool isParticle(const Stack &s) {
    return s.letters.size() == 1 && s.letters[0] == ACHUNG && s.marks.empty() && !s.tsaPhru &&
           s.vowels.size() == 1 &&
           (s.vowels[0] == VI || s.vowels[0] == VO || s.vowels[0] == VU || s.vowels[0] == VE);
}

bool prefixes(const Stack &prefix, const Stack &root) {
    return prefix.plain() && isPrefixFor(prefix.letters[0], root.letters.data(), root.letters.size());
}

// A second suffix and the suffixes it may follow: s after g ng b m (and after the
// a-chung in contractions such as bka's), d after n r l.
bool secondSuffixFollows(Letter first, Letter second) {
    if (!isSecondSuffixLetter(second)) return false;
    if (second == S) return first == G || first == NG || first == B || first == M || first == ACHUNG;
    return first == N || first == R || first == L;
}

/*
 * suffixesFit --
 *	True when the stacks from `from` on can follow a root as its ending: a suffix and an
 *	optional second suffix (gangs, bstand), or the particles 'am and 'ang, or an a-chung
 *	particle with its vowel ('i, 'o, 'u, 'e) and at most one suffix after it ('is).
 */
bool suffixesFit(const std::vector<Stack> &stacks, size_t from) {
    size_t n = stacks.size() - from;
    const Stack *s = stacks.data() + from;
    auto letter = [&](size_t i) { return s[i].plain() ? s[i].letters[0] : None; };
    if (n == 0) return true;
    if (isParticle(s[0])) return n == 1 || (n == 2 && isSuffixLetter(letter(1)));
    if (n == 1) return isSuffixLetter(letter(0));
    if (n == 2 && letter(0) == ACHUNG && (letter(1) == M || letter(1) == NG)) return true;
    if (n == 2) return isSuffixLetter(letter(0)) && secondSuffixFollows(letter(0), letter(1));
    return false;
}

struct Analysis {
    size_t root = 0;
    bool standard = false;  // the syllable follows Tibetan spelling
};

/*
 * analyse --
 *	Finds the root stack, which carries the written vowel: the first stack with a vowel
 *	sign (after a prefix), unless that is an a-chung particle ('i, 'o, 'u), whose root is
 *	before it. Without vowel signs the root is the first stack when the rest can be its
 *	suffixes (dag, gangs), else the second after a prefix (bdag, gnas, mda'). Where both
 *	readings fit, the first stack is the root (dags, mangs) except after an a-chung
 *	prefix ('gas); these choices follow the spellings in use in dictionaries.
 */
Analysis analyse(const std::vector<Stack> &stacks) {
    size_t n = stacks.size();
    size_t firstVowel = n;
    for (size_t i = 0; i < n; ++i) {
        if (!stacks[i].vowels.empty()) {
            firstVowel = i;
            break;
        }
    }
    bool prefixed = n >= 2 && prefixes(stacks[0], stacks[1]);
    Analysis a;
    if (firstVowel < n) {
        size_t root = isParticle(stacks[firstVowel]) && firstVowel >= 1 ? firstVowel - 1
                                                                        : firstVowel;
        a.root = root;
        a.standard = (root == 0 || (root == 1 && prefixed)) && suffixesFit(stacks, root + 1);
        return a;
    }
    bool first = suffixesFit(stacks, 1);
    bool second = prefixed && suffixesFit(stacks, 2);
    if (first && second) {
        // gnad rather than gand (a second suffix d is archaic); after an a-chung the
        // second letter is the root ('ba, 'gas).
        bool secondReading = stacks[0].letters[0] == ACHUNG || (n == 3 && stacks[2].letters[0] == D);
        a.root = secondReading ? 1 : 0;
    } else {
        a.root = second ? 1 : 0;
    }
    a.standard = first || second;
    return a;
}

enum class Dots { None, AfterPrefix, AfterBare };

/*
 * spelling --
 *	The syllable in Wylie. A standard syllable writes its root with its vowel ("a" when
 *	it has none) and every other stack bare. Any other (mostly Sanskrit written without
 *	"+") is read as a run of aksharas: a consonant right after a vowel closes that
 *	syllable and stands bare (padma, rak), every other consonant carries an a (garbha,
 *	maNi); the Sanskrit letters (bha, kShi) and stacks (dzra, sUrya) are single stacks.
 */
bool carriesVowel(const Stack &s) {
    return !s.vowels.empty() || s.achen() || !s.marks.empty() || !s.plain();
}

/*
 * edgeReading --
 *	Another reading of a syllable that is not standard but has a vowel sign: a prefix
 *	letter before the first stack with a vowel sign is bare (dkhyil, b.lugs), and so are
 *	the suffixes after the last ('krugs); the stacks between are read as aksharas. False
 *	when the syllable has no such shape.
 */
bool edgeReading(const std::vector<Stack> &stacks, std::vector<bool> *writeA) {
    size_t n = stacks.size();
    size_t first = n;
    size_t last = n;
    for (size_t i = 0; i < n; ++i) {
        if (!stacks[i].vowels.empty()) {
            if (first == n) first = i;
            last = i;
        }
    }
    if (first == n || first > 1 || !suffixesFit(stacks, last + 1)) return false;
    if (first == 1) {
        // A Tibetan prefix before a Tibetan stack (maNi is Sanskrit, m.Ni is not read).
        if (!stacks[0].plain() || !isPrefixLetter(stacks[0].letters[0])) return false;
        const std::vector<Letter> &root = stacks[1].letters;
        if (!isNativeStack(root.data(), root.size())) return false;
        for (Letter l : root) {
            if (l == TT || l == TTH || l == DD || l == NN || l == SS || l > ACHEN) return false;
        }
    }
    writeA->assign(n, false);
    bool afterVowel = true;
    for (size_t i = first; i <= last; ++i) {
        const Stack &s = stacks[i];
        if (carriesVowel(s)) {
            (*writeA)[i] = s.vowels.empty();
            afterVowel = true;
        } else if (afterVowel) {
            afterVowel = false;
        } else {
            (*writeA)[i] = true;
            afterVowel = true;
        }
    }
    return true;
}

std::string spelling(const std::vector<Stack> &stacks, const Analysis &a, Dots dots,
                     bool edges = false) {
    size_t n = stacks.size();
    std::vector<bool> writeA(n, false);
    if (edges) {
        if (!edgeReading(stacks, &writeA)) return std::string();
    } else if (a.standard) {
        writeA[a.root] = true;
        // The particles 'am and 'ang write their a.
        if (n == a.root + 3 && stacks[a.root + 1].plain() &&
            stacks[a.root + 1].letters[0] == ACHUNG && stacks[a.root + 2].plain() &&
            (stacks[a.root + 2].letters[0] == M || stacks[a.root + 2].letters[0] == NG)) {
            writeA[a.root + 1] = true;
        }
    } else {
        bool afterVowel = false;
        for (size_t i = 0; i < n; ++i) {
            const Stack &s = stacks[i];
            if (carriesVowel(s)) {
                // Carries a vowel; a stacked cluster without one must write its a.
                writeA[i] = s.vowels.empty();
                afterVowel = true;
                continue;
            }
            if (afterVowel) {
                afterVowel = false;  // closes the syllable before it
            } else if (i == 0 && n == 2 && stacks[1].letters.size() == 1 &&
                       (stacks[1].letters[0] == SH || stacks[1].letters[0] == SS)) {
                afterVowel = false;  // a cluster of two aksharas' letters: ksha, kSha
            } else {
                writeA[i] = true;
                afterVowel = true;
            }
        }
    }
    std::string text;
    bool previousBare = false;
    for (size_t i = 0; i < n; ++i) {
        const Stack &s = stacks[i];
        // A stack with signs but no vowel writes its inherent a before them.
        bool bare = s.vowels.empty() && s.marks.empty() && !s.achen() && !writeA[i];
        if (i > 0 && previousBare && dots != Dots::None &&
            (dots == Dots::AfterBare || i == 1)) {
            text += '.';
        }
        text += stackText(s, writeA[i] || !s.marks.empty(), false);
        previousBare = bare;
    }
    return text;
}

// Every stack on its own, with its vowel and "+" between all its letters.
std::string explicitSpelling(const std::vector<Stack> &stacks) {
    std::string text;
    for (size_t i = 0; i < stacks.size(); ++i) {
        if (i > 0) text += '.';
        text += stackText(stacks[i], true, true);
    }
    return text;
}

void appendEscape(std::string *text, char32_t code) {
    char buffer[16];
    if (code <= 0xFFFF) {
        std::snprintf(buffer, sizeof buffer, "\\u%04X", static_cast<unsigned>(code));
    } else {
        std::snprintf(buffer, sizeof buffer, "\\U%08X", static_cast<unsigned>(code));
    }
    *text += buffer;
}

bool readsBackAs(const std::string &wylie, const std::string &tibetan) {
    ScriptConversion back = wylieToTibetan(wylie);
    return back.ok && back.text == tibetan;
}

std::string spellSyllable(const std::vector<Stack> &stacks) {
    std::string tibetan;
    for (const Stack &s : stacks) {
        for (size_t i = 0; i < s.letters.size(); ++i) {
            char32_t parts[2];
            size_t count = letterCodes(s.letters[i], i > 0, parts);
            for (size_t k = 0; k < count; ++k) appendUtf8(&tibetan, parts[k]);
        }
        for (char32_t c : s.signs) appendUtf8(&tibetan, c);
    }
    // The letter a with o and M is the syllable om, whichever way it is encoded.
    if (stacks.size() == 1 && stacks[0].achen() && stacks[0].vowels.size() == 1 &&
        stacks[0].vowels[0] == VO && stacks[0].marks.size() == 1 &&
        stacks[0].marks[0] == 0x0F7E && !stacks[0].tsaPhru) {
        return "oM";
    }
    bool nameable = true;
    for (const Stack &s : stacks) nameable = nameable && s.nameable;
    if (nameable) {
        Analysis analysis = analyse(stacks);
        if (!analysis.standard) {
            for (Dots dots : {Dots::None, Dots::AfterPrefix}) {
                std::string candidate = spelling(stacks, analysis, dots, true);
                if (!candidate.empty() && readsBackAs(candidate, tibetan)) return candidate;
            }
        }
        for (Dots dots : {Dots::None, Dots::AfterPrefix, Dots::AfterBare}) {
            std::string candidate = spelling(stacks, analysis, dots);
            if (readsBackAs(candidate, tibetan)) return candidate;
        }
        std::string candidate = explicitSpelling(stacks);
        if (readsBackAs(candidate, tibetan)) return candidate;
    }
    // Stacks that EWTS cannot spell keep their characters.
    std::string escaped;
    std::vector<char32_t> decoded;
    size_t bad = 0;
    decodeUtf8(tibetan, &decoded, &bad);
    for (char32_t c : decoded) appendEscape(&escaped, c);
    return escaped;
}

bool isTrailingPunctuation(char32_t c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == kTsheg ||
           (c >= 0x0F0C && c <= 0x0F12) || c == 0x0F14;
}

ScriptConversion failure(const std::vector<SourcedCode> &codes, size_t at) {
    ScriptConversion result;
    result.ok = false;
    result.errorIndex = codes[at].index;
    result.message = "cannot convert " + describeCharacter(codes[at].code, true) +
                     " at position " + std::to_string(codes[at].index);
    return result;
}

}  // namespace

ScriptConversion tibetanToWylie(std::string_view tibetan) {
    std::vector<char32_t> decoded;
    size_t bad = 0;
    if (!decodeUtf8(tibetan, &decoded, &bad)) {
        ScriptConversion result;
        result.ok = false;
        result.errorIndex = bad;
        result.message = "invalid UTF-8 at position " + std::to_string(bad);
        return result;
    }
    std::vector<SourcedCode> codes;
    codes.reserve(decoded.size());
    for (size_t i = 0; i < decoded.size(); ++i) codes.push_back({decoded[i], i});
    decomposeTibetan(&codes);
    canonicalOrder(&codes, [](const SourcedCode &c) { return c.code; });

    size_t begin = 0;
    size_t end = codes.size();
    while (begin < end && (codes[begin].code == ' ' || codes[begin].code == '\t' ||
                           codes[begin].code == '\n' || codes[begin].code == '\r')) {
        ++begin;
    }
    while (end > begin && isTrailingPunctuation(codes[end - 1].code)) --end;

    ScriptConversion result;
    std::vector<Stack> syllable;
    std::string syllableBefore;  // the syllable that the last one finished, if any
    auto finishSyllable = [&]() {
        syllableBefore.clear();
        if (syllable.empty()) return;
        syllableBefore = spellSyllable(syllable);
        result.text += syllableBefore;
        syllable.clear();
    };
    size_t i = begin;
    while (i < end) {
        char32_t c = codes[i].code;
        Letter base = c == kLetters[ACHEN].base ? ACHEN : letterOfBase(c);
        if (base != None) {
            Stack s;
            s.letters.push_back(base);
            ++i;
            while (i < end && letterOfSubjoined(codes[i].code) != None) {
                Letter under = letterOfSubjoined(codes[i].code);
                // gh, dh, Dh, bh, dzh and kSh are one letter each in EWTS.
                Letter twoPart = twoPartLetter(s.letters.back(), under);
                if (twoPart != None) {
                    s.letters.back() = twoPart;
                } else {
                    s.letters.push_back(under);
                }
                ++i;
            }
            while (i < end && isStackSign(codes[i].code)) {
                s.signs.push_back(codes[i].code);
                ++i;
            }
            deriveSigns(&s);
            syllable.push_back(s);
            continue;
        }
        finishSyllable();
        const SignInfo *sign = signOfCode(c);
        if (c == kOmSyllable) {
            // Written oM only where it cannot run into a neighbouring syllable.
            bool nextIsStack = i + 1 < end && (letterOfBase(codes[i + 1].code) != None ||
                                               codes[i + 1].code == kLetters[ACHEN].base);
            if (nextIsStack) {
                appendEscape(&result.text, c);
            } else {
                result.text += "oM";
            }
        } else if (sign != nullptr && sign->code != ' ') {
            // Punctuation, digits, and combining signs with no stack before them.
            result.text += sign->wylie;
        } else if (c == ' ') {
            result.text += '_';
        } else if (c == '\n' || c == '\t' || c == '\r' || c == ',') {
            result.text += static_cast<char>(c);
        } else if (c == '.') {
            // Dots are text ("...") where they do not stand between two letters, which
            // Wylie's "." keeps apart.
            bool afterStack = i > begin && !syllableBefore.empty();
            // Any letter of the block, named in EWTS or not (\u0F6B).
            bool beforeLetter = i + 1 < end && codes[i + 1].code >= 0x0F40 && codes[i + 1].code <= 0x0F6C;
            if (afterStack && beforeLetter) return failure(codes, i);
            result.text += '.';
        } else if (c >= 0x0F01 && c <= 0x0FFF) {
            // Tibetan without an EWTS name, or a sign with no letter to stand on.
            appendEscape(&result.text, c);
        } else {
            return failure(codes, i);
        }
        ++i;
    }
    finishSyllable();
    return result;
}

}  // namespace tibetan
