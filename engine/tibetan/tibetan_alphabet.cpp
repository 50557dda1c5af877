// The tables of the Tibetan alphabet in Extended Wylie and the spelling rules over them.
// The rules follow the classical orthography that EWTS stacks without "+": the three
// superscripts and the letters they stand over, the four subscripts and the letters they
// stand under, the five prefixes and the roots each may precede.
#include "engine/tibetan/tibetan_alphabet.h"

#include <cstring>

namespace tibetan {

const LetterInfo kLetters[LetterCount] = {
    {"k", 0x0F40, 0x0F90},   {"kh", 0x0F41, 0x0F91},  {"g", 0x0F42, 0x0F92},
    {"ng", 0x0F44, 0x0F94},  {"c", 0x0F45, 0x0F95},   {"ch", 0x0F46, 0x0F96},
    {"j", 0x0F47, 0x0F97},   {"ny", 0x0F49, 0x0F99},  {"T", 0x0F4A, 0x0F9A},
    {"Th", 0x0F4B, 0x0F9B},  {"D", 0x0F4C, 0x0F9C},   {"N", 0x0F4E, 0x0F9E},
    {"t", 0x0F4F, 0x0F9F},   {"th", 0x0F50, 0x0FA0},  {"d", 0x0F51, 0x0FA1},
    {"n", 0x0F53, 0x0FA3},   {"p", 0x0F54, 0x0FA4},   {"ph", 0x0F55, 0x0FA5},
    {"b", 0x0F56, 0x0FA6},   {"m", 0x0F58, 0x0FA8},   {"ts", 0x0F59, 0x0FA9},
    {"tsh", 0x0F5A, 0x0FAA}, {"dz", 0x0F5B, 0x0FAB},  {"w", 0x0F5D, 0x0FAD},
    {"zh", 0x0F5E, 0x0FAE},  {"z", 0x0F5F, 0x0FAF},   {"'", 0x0F60, 0x0FB0},
    {"y", 0x0F61, 0x0FB1},   {"r", 0x0F62, 0x0FB2},   {"l", 0x0F63, 0x0FB3},
    {"sh", 0x0F64, 0x0FB4},  {"Sh", 0x0F65, 0x0FB5},  {"s", 0x0F66, 0x0FB6},
    {"h", 0x0F67, 0x0FB7},   {"a", 0x0F68, 0x0FB8},
    // Fixed forms. Y and W exist only subjoined; standing alone they are the usual letters.
    {"R", 0x0F6A, 0x0FBC},   {"Y", 0x0F61, 0x0FBB},   {"W", 0x0F5D, 0x0FBA},
    {"gh", 0x0F43, 0x0F93, G, H},   {"dh", 0x0F52, 0x0FA2, D, H},
    {"Dh", 0x0F4D, 0x0F9D, DD, H},  {"bh", 0x0F57, 0x0FA7, B, H},
    {"dzh", 0x0F5C, 0x0FAC, DZ, H}, {"kSh", 0x0F69, 0x0FB9, K, SS},
};

const VowelInfo kVowels[VowelCount] = {
    {"a", 0, 0},            {"A", 0x0F71, 0},       {"i", 0x0F72, 0},
    {"I", 0x0F71, 0x0F72},  {"u", 0x0F74, 0},       {"U", 0x0F71, 0x0F74},
    {"e", 0x0F7A, 0},       {"ai", 0x0F7B, 0},      {"o", 0x0F7C, 0},
    {"au", 0x0F7D, 0},      {"-i", 0x0F80, 0},      {"-I", 0x0F71, 0x0F80},
};

const SignInfo kSigns[] = {
    // Signs over or after a stack.
    {"~M`", 0x0F82, true}, {"~M", 0x0F83, true}, {"M", 0x0F7E, true}, {"H", 0x0F7F, true},
    {"?", 0x0F84, true},   {"~X", 0x0F35, true}, {"X", 0x0F37, true}, {"^", kTsaPhru, true},
    // Between syllables and phrases.
    {" ", kTsheg, false},  {"*", 0x0F0C, false}, {"//", 0x0F0E, false}, {"/", 0x0F0D, false},
    {";", 0x0F0F, false},  {"|", 0x0F11, false}, {"!", 0x0F08, false},  {":", 0x0F14, false},
    {"_", 0x0020, false},  {"=", 0x0F34, false}, {"<", 0x0F3A, false},  {">", 0x0F3B, false},
    {"(", 0x0F3C, false},  {")", 0x0F3D, false}, {"@", 0x0F04, false},  {"#", 0x0F05, false},
    {"$", 0x0F06, false},  {"%", 0x0F07, false}, {"&", 0x0F85, false},
    {"0", 0x0F20, false},  {"1", 0x0F21, false}, {"2", 0x0F22, false},  {"3", 0x0F23, false},
    {"4", 0x0F24, false},  {"5", 0x0F25, false}, {"6", 0x0F26, false},  {"7", 0x0F27, false},
    {"8", 0x0F28, false},  {"9", 0x0F29, false},
};
const size_t kSignCount = sizeof kSigns / sizeof kSigns[0];

namespace {

// A rule: the letter `key` and the letters (space-separated Wylie) it combines with.
struct LetterRule {
    const char *key;
    const char *letters;
};

// r, l and s stand over these roots.
const LetterRule kSuperscripts[] = {
    {"r", "k g ng j ny t d n b m ts dz"},
    {"l", "k g ng c j t d p b h"},
    {"s", "k g ng ny t d n p b m ts"},
};
// y, r, l and w stand under these roots (shr, nr and hr with Sanskrit words: shrI, snron).
const LetterRule kSubscripts[] = {
    {"y", "k kh g p ph b m"},
    {"r", "k kh g t th d n p ph b m s sh h"},
    {"l", "k g b r s z"},
    {"w", "k kh g c ny t d ts tsh zh z r l sh s h"},
};
// The prefixes and the roots each may precede; b also precedes every superscribed root
// (brgya, bsnyen, blta), and no other prefix does.
const LetterRule kPrefixes[] = {
    {"g", "c ny t d n zh z y sh s ts"},
    {"d", "k g ng p b m"},
    {"b", "k g c t d ts zh z sh s r"},
    {"m", "kh g ng ch j ny th d n tsh dz"},
    {"'", "kh g ch j th d ph b tsh dz"},
};
const char *const kSuffixLetters = "g ng d n b m ' r l s";
const char *const kSecondSuffixLetters = "s d";

Letter letterOfWylie(const char *wylie, size_t length) {
    for (int i = 0; i < ACHEN; ++i) {
        if (std::strlen(kLetters[i].wylie) == length &&
            std::memcmp(kLetters[i].wylie, wylie, length) == 0) {
            return static_cast<Letter>(i);
        }
    }
    return None;
}

// A set of letters as bits; built once from the rule texts above.
using LetterSet = uint64_t;
static_assert(LetterCount <= 64, "letter sets are 64-bit masks");

LetterSet bit(Letter letter) { return letter == None ? 0 : LetterSet{1} << letter; }

LetterSet parseSet(const char *text) {
    LetterSet set = 0;
    const char *p = text;
    while (*p) {
        while (*p == ' ') ++p;
        const char *start = p;
        while (*p && *p != ' ') ++p;
        if (p > start) set |= bit(letterOfWylie(start, static_cast<size_t>(p - start)));
    }
    return set;
}

struct RuleSets {
    LetterSet over[LetterCount] = {};     // superscript -> roots
    LetterSet under[LetterCount] = {};    // subscript -> roots
    LetterSet prefixed[LetterCount] = {}; // prefix -> roots
    LetterSet suffixes = 0;
    LetterSet secondSuffixes = 0;

    RuleSets() {
        for (const LetterRule &rule : kSuperscripts) {
            over[letterOfWylie(rule.key, std::strlen(rule.key))] = parseSet(rule.letters);
        }
        for (const LetterRule &rule : kSubscripts) {
            under[letterOfWylie(rule.key, std::strlen(rule.key))] = parseSet(rule.letters);
        }
        for (const LetterRule &rule : kPrefixes) {
            prefixed[letterOfWylie(rule.key, std::strlen(rule.key))] = parseSet(rule.letters);
        }
        suffixes = parseSet(kSuffixLetters);
        secondSuffixes = parseSet(kSecondSuffixLetters);
    }
};

const RuleSets &rules() {
    static const RuleSets sets;
    return sets;
}

bool valid(Letter letter) { return letter >= 0 && letter < LetterCount; }

}  // namespace

size_t letterCodes(Letter letter, bool subjoined, char32_t out[2]) {
    const LetterInfo &info = kLetters[letter];
    if (info.top == None) {
        out[0] = subjoined ? info.subjoined : info.base;
        return 1;
    }
    out[0] = subjoined ? kLetters[info.top].subjoined : kLetters[info.top].base;
    out[1] = kLetters[info.under].subjoined;
    return 2;
}

Letter twoPartLetter(Letter top, Letter under) {
    for (int i = GH; i < LetterCount; ++i) {
        if (kLetters[i].top == top && kLetters[i].under == under) return static_cast<Letter>(i);
    }
    return None;
}

bool isSemivowel(Letter letter) { return letter == Y || letter == R || letter == L || letter == W; }

Letter letterOfBase(char32_t code) {
    // The fixed forms of ya and wa have no base form of their own.
    for (int i = 0; i <= FIXED_R; ++i) {
        if (kLetters[i].base == code) return static_cast<Letter>(i);
    }
    return None;
}

Letter letterOfSubjoined(char32_t code) {
    for (int i = 0; i < LetterCount; ++i) {
        if (kLetters[i].subjoined == code) return static_cast<Letter>(i);
    }
    return None;
}

bool isSuperscriptOver(Letter top, Letter root) {
    return valid(top) && valid(root) && (rules().over[top] & bit(root)) != 0;
}

bool isSubscriptUnder(Letter root, Letter under) {
    return valid(root) && valid(under) && (rules().under[under] & bit(root)) != 0;
}

bool isPrefixLetter(Letter letter) {
    return valid(letter) && rules().prefixed[letter] != 0;
}

bool isSuffixLetter(Letter letter) {
    return valid(letter) && (rules().suffixes & bit(letter)) != 0;
}

bool isSecondSuffixLetter(Letter letter) {
    return valid(letter) && (rules().secondSuffixes & bit(letter)) != 0;
}

/*
 * isNativeStack --
 *	Superscript (optional), root, first subscript (optional), and a second subscript
 *	only as the wa-zur under r or y (grwa, drwa, phywa) or under a superscribed root
 *	(rtswa).
 */
bool isNativeStack(const Letter *letters, size_t count) {
    if (count == 0 || count > 4) return false;
    size_t root = 0;
    if (count >= 2 && isSuperscriptOver(letters[0], letters[1])) root = 1;
    size_t i = root + 1;
    if (i < count && isSubscriptUnder(letters[root], letters[i])) {
        ++i;
        // A wa-zur may follow a ya or ra subscript: phywa, grwa.
        if (i < count && letters[i] == W && (letters[i - 1] == Y || letters[i - 1] == R) &&
            root == 0) {
            ++i;
        }
    }
    return i == count;
}

bool isPrefixFor(Letter prefix, const Letter *letters, size_t count) {
    if (!isPrefixLetter(prefix) || !isNativeStack(letters, count)) return false;
    if (count >= 2 && isSuperscriptOver(letters[0], letters[1])) return prefix == B;
    return (rules().prefixed[prefix] & bit(letters[0])) != 0;
}

bool stacksWithoutPlus(const Letter *letters, size_t count) {
    if (isNativeStack(letters, count)) return true;
    return count >= 2 && isSemivowel(letters[1]) && isNativeStack(letters + 1, count - 1) &&
           !isPrefixFor(letters[0], letters + 1, count - 1);
}

}  // namespace tibetan
