// The Tibetan alphabet as Extended Wylie (EWTS) writes it: letters, vowels, signs and
// punctuation with their Unicode code points, and the spelling rules that decide which
// letters stack (superscripts, subscripts) and which stand beside the root (prefixes,
// suffixes). Both directions of the conversion read these tables and nothing else.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tibetan {

// Index of a consonant in kLetters. Letter::None marks "no letter".
enum Letter : int8_t {
    None = -1,
    K, KH, G, NG, C, CH, J, NY, TT, TTH, DD, NN, T, TH, D, N, P, PH, B, M,
    TS, TSH, DZ, W, ZH, Z, ACHUNG, Y, R, L, SH, SS, S, H, ACHEN,
    // Fixed forms: the ra that never reduces, and the full-size subjoined ya and wa.
    FIXED_R, FIXED_Y, FIXED_W,
    // The letters of Sanskrit that Unicode writes as two (a letter with h or Sh
    // subjoined) and EWTS as one: gh dh Dh bh dzh kSh.
    GH, DH, DDH, BH, DZH, KSS,
    LetterCount
};

struct LetterInfo {
    const char *wylie;   // as written in EWTS
    char32_t base;       // the letter standing alone or on top of a stack
    char32_t subjoined;  // the letter under another one
    // For the two-part letters (GH...KSS): the letter on top and the one subjoined to it,
    // which is how the text holds them (base and subjoined above are the precomposed
    // characters that canonical decomposition turns into these two).
    Letter top = None;
    Letter under = None;
};

// Indexed by Letter.
extern const LetterInfo kLetters[LetterCount];

enum Vowel : int8_t {
    NoVowel = -1,
    VA, VAA, VI, VII, VU, VUU, VE, VAI, VO, VAU, VRI, VRII,
    VowelCount
};

struct VowelInfo {
    const char *wylie;
    char32_t first;   // 0 for the inherent a, which has no sign
    char32_t second;  // 0 when the vowel is one sign
};

// Indexed by Vowel.
extern const VowelInfo kVowels[VowelCount];

// A Wylie token that maps to fixed code points: combining signs that attach to the stack
// before them (finals such as M and H), punctuation and digits. Longest Wylie first where
// one is the start of another.
struct SignInfo {
    const char *wylie;
    char32_t code;
    bool combining;  // attaches to the preceding stack
};
extern const SignInfo kSigns[];
extern const size_t kSignCount;

// The tsa-phru, written ^ after a letter (and hidden in f and v).
constexpr char32_t kTsaPhru = 0x0F39;
// The syllable om as one character, written oM.
constexpr char32_t kOmSyllable = 0x0F00;
constexpr char32_t kTsheg = 0x0F0B;

// The code points of `letter` in canonical (decomposed) form, on top of a stack or
// subjoined under another letter, into out; returns how many (1 or 2).
size_t letterCodes(Letter letter, bool subjoined, char32_t out[2]);

// The two-part letter that `top` with `under` subjoined to it makes (B and H: BH), or
// None.
Letter twoPartLetter(Letter top, Letter under);

// True for ya, ra, la and wa, which stack under a consonant that cannot be their prefix
// ("dzra", "sUrya", "bhya") as well as under the roots of Tibetan spelling.
bool isSemivowel(Letter letter);

// Letter whose base (or subjoined) form is `code`, or None.
Letter letterOfBase(char32_t code);
Letter letterOfSubjoined(char32_t code);

// Spelling rules, all about single letters.
bool isSuperscriptOver(Letter top, Letter root);      // r, l or s over root
bool isSubscriptUnder(Letter root, Letter under);     // y, r, l or w under root
bool isPrefixLetter(Letter letter);                   // g d b m '
bool isSuffixLetter(Letter letter);                   // g ng d n b m ' r l s
bool isSecondSuffixLetter(Letter letter);             // s d

// True when the letters (top to bottom) form a stack of Tibetan spelling: a root with an
// optional superscript above and up to two subscripts below. EWTS writes such stacks as
// plain letter sequences ("rgy"); any other stack needs "+" between its letters.
bool isNativeStack(const Letter *letters, size_t count);

// True when EWTS writes the stack (top to bottom) as a plain letter sequence: a native
// stack, or a consonant over ya, ra, la or wa (and what the semivowel carries below it)
// that cannot be the semivowel's prefix: "dzra", "sUrya", "bhya", where "g.ya" needs the
// dot. wylieToTibetan stacks exactly these without "+".
bool stacksWithoutPlus(const Letter *letters, size_t count);

// True when `prefix` may stand before a stack whose letters are `letters` (top to bottom),
// as the root of a syllable: gcig, dgra, bsgrubs, mkhyen, 'khor.
bool isPrefixFor(Letter prefix, const Letter *letters, size_t count);

}  // namespace tibetan
