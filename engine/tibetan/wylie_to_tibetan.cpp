// Extended Wylie to Tibetan script.
//
// The input is cut into tokens (longest match first: "tsh" before "ts" before "t"), the
// tokens into syllables (runs of letters, vowels, signs, "+" and "."), and each syllable
// into groups: a run of consonants with the vowel and signs that follow it. The consonants
// of a group that carries a vowel stack as far as spelling allows, counted from the vowel
// back ("bsgrub": b stands alone, sgr stacks), and a ya, ra, la or wa also stacks under a
// consonant that cannot be its prefix ("dzra", "sUrya"); those before stand alone as
// prefixes. gh, dh, Dh, bh, dzh and kSh are single letters ("bha": ba with ha subjoined).
// Consonants after the last vowel of a syllable are suffixes and never stack. "+" stacks whatever it joins; "." between letters ends a group ("g.yu": g stands alone, y
// carries u), any other dot is kept as text, and so is a comma.
#include <algorithm>
#include <cstdio>
#include <vector>

#include "engine/tibetan/tibetan_alphabet.h"
#include "engine/tibetan/tibetan_script.h"
#include "engine/text/unicode_text.h"

namespace tibetan {
namespace {

enum class Kind { Consonant, Vowel, VocalicR, Sign, Plus, Dot, Raw };

struct Token {
    Kind kind = Kind::Raw;
    size_t index = 0;        // character index in the input
    size_t length = 0;       // in characters
    Letter letter = None;    // Consonant; VocalicR: R or L
    bool tsaPhru = false;    // Consonant f and v
    Vowel vowel = NoVowel;   // Vowel, VocalicR
    char32_t code = 0;       // Sign, Raw
    bool combining = false;  // Sign
};

struct Pattern {
    std::string wylie;
    Token token;
};

// Every fixed token of EWTS, longest first so that the first match is the longest.
const std::vector<Pattern> &patterns() {
    static const std::vector<Pattern> all = [] {
        std::vector<Pattern> list;
        for (int i = 0; i < LetterCount; ++i) {
            if (i == ACHEN) continue;  // "a" is read as a vowel
            Token t;
            t.kind = Kind::Consonant;
            t.letter = static_cast<Letter>(i);
            list.push_back({kLetters[i].wylie, t});
        }
        Token f;
        f.kind = Kind::Consonant;
        f.tsaPhru = true;
        f.letter = PH;
        list.push_back({"f", f});
        f.letter = B;
        list.push_back({"v", f});
        for (int i = 0; i < VowelCount; ++i) {
            Token t;
            t.kind = Kind::Vowel;
            t.vowel = static_cast<Vowel>(i);
            list.push_back({kVowels[i].wylie, t});
        }
        const struct { const char *wylie; Letter letter; Vowel vowel; } vocalic[] = {
            {"r-i", R, VRI}, {"r-I", R, VRII}, {"l-i", L, VRI}, {"l-I", L, VRII}};
        for (const auto &v : vocalic) {
            Token t;
            t.kind = Kind::VocalicR;
            t.letter = v.letter;
            t.vowel = v.vowel;
            list.push_back({v.wylie, t});
        }
        for (size_t i = 0; i < kSignCount; ++i) {
            Token t;
            t.kind = Kind::Sign;
            t.code = kSigns[i].code;
            t.combining = kSigns[i].combining;
            list.push_back({kSigns[i].wylie, t});
        }
        Token plus;
        plus.kind = Kind::Plus;
        list.push_back({"+", plus});
        Token dot;
        dot.kind = Kind::Dot;
        list.push_back({".", dot});
        std::stable_sort(list.begin(), list.end(), [](const Pattern &a, const Pattern &b) {
            return a.wylie.size() > b.wylie.size();
        });
        return list;
    }();
    return all;
}

int hexValue(char32_t c) {
    if (c >= '0' && c <= '9') return static_cast<int>(c - '0');
    if (c >= 'a' && c <= 'f') return static_cast<int>(c - 'a' + 10);
    if (c >= 'A' && c <= 'F') return static_cast<int>(c - 'A' + 10);
    return -1;
}

// Reads \uXXXX or \UXXXXXXXX at codes[i]; false when it is not a well-formed escape of a
// character of the Tibetan block (other characters are not Tibetan script, and towylie
// could not write them back).
bool readEscape(const std::vector<char32_t> &codes, size_t i, Token *token) {
    if (i + 1 >= codes.size() || (codes[i + 1] != 'u' && codes[i + 1] != 'U')) return false;
    size_t digits = codes[i + 1] == 'u' ? 4 : 8;
    if (i + 2 + digits > codes.size()) return false;
    char32_t value = 0;
    for (size_t k = 0; k < digits; ++k) {
        int h = hexValue(codes[i + 2 + k]);
        if (h < 0) return false;
        value = value * 16 + static_cast<char32_t>(h);
        if (value > 0x10FFFF) return false;
    }
    if (value < 0x0F00 || value > 0x0FFF) return false;
    token->kind = Kind::Raw;
    token->code = value;
    token->length = 2 + digits;
    return true;
}

bool isLetterToken(const Token &t) {
    return t.kind == Kind::Consonant || t.kind == Kind::Vowel || t.kind == Kind::VocalicR;
}

class WylieReader {
public:
    explicit WylieReader(const std::vector<char32_t> &codes) : codes_(codes) {}

    bool tokenize();
    bool convert();

    const std::vector<char32_t> &output() const { return out_; }
    size_t errorIndex() const { return errorIndex_; }
    const std::string &message() const { return message_; }

private:
    // Consonants joined by "+" (or a single consonant).
    struct Unit {
        std::vector<Letter> letters;
        bool tsaPhru = false;
        bool simple() const { return letters.size() == 1 && !tsaPhru; }
    };
    // A run of consonant units with the vowels and signs that follow it.
    struct Group {
        std::vector<Unit> units;
        std::vector<Vowel> vowels;
        std::vector<char32_t> marks;
        bool empty() const { return units.empty() && vowels.empty() && marks.empty(); }
    };

    bool fail(size_t index, const char *what);
    void keepLiteralDots();
    bool convertSyllable(size_t begin, size_t end);
    void flush(Group *group);
    void emitStack(const Letter *letters, size_t count, bool tsaPhru,
                   const std::vector<Vowel> *vowels, const std::vector<char32_t> *marks);

    const std::vector<char32_t> &codes_;
    std::vector<Token> tokens_;
    std::vector<char32_t> out_;
    size_t errorIndex_ = 0;
    std::string message_;
};

bool WylieReader::fail(size_t index, const char *what) {
    errorIndex_ = index;
    message_ = std::string(what) + " " + describeCharacter(codes_[index], false) +
               " at position " + std::to_string(index);
    return false;
}

bool WylieReader::tokenize() {
    const std::vector<Pattern> &list = patterns();
    size_t i = 0;
    while (i < codes_.size()) {
        Token token;
        bool found = false;
        for (const Pattern &p : list) {
            size_t n = p.wylie.size();
            if (i + n > codes_.size()) continue;
            size_t k = 0;
            while (k < n && codes_[i + k] == static_cast<unsigned char>(p.wylie[k])) ++k;
            if (k == n) {
                token = p.token;
                token.length = n;
                found = true;
                break;
            }
        }
        if (!found) {
            char32_t c = codes_[i];
            if (c == '\n' || c == '\r' || c == '\t' || c == ',') {
                token.kind = Kind::Raw;
                token.code = c;
                token.length = 1;
            } else if (c != '\\' || !readEscape(codes_, i, &token)) {
                return fail(i, "cannot convert");
            }
        }
        token.index = i;
        tokens_.push_back(token);
        i += token.length;
    }
    keepLiteralDots();
    return true;
}

/*
 * keepLiteralDots --
 *	A "." keeps letters apart only between two of them ("g.yu", "ka.i"); every other dot,
 *	as in "ba ... mngon" or "khungs...dpyad", is text and stays in the output, so that
 *	no dot is lost and no two syllables run together.
 */
void WylieReader::keepLiteralDots() {
    for (size_t i = 0; i < tokens_.size(); ++i) {
        if (tokens_[i].kind != Kind::Dot) continue;
        const Token *prev = i > 0 ? &tokens_[i - 1] : nullptr;
        const Token *next = i + 1 < tokens_.size() ? &tokens_[i + 1] : nullptr;
        // An escaped letter (\u0F53) is a letter too.
        auto escapedLetter = [](const Token *t) {
            return t->kind == Kind::Raw && t->code >= 0x0F40 && t->code <= 0x0F6C;
        };
        bool afterLetter = prev != nullptr && (isLetterToken(*prev) || escapedLetter(prev) ||
                                               (prev->kind == Kind::Sign && prev->combining));
        if (afterLetter && next != nullptr && (isLetterToken(*next) || escapedLetter(next))) continue;
        tokens_[i].kind = Kind::Raw;
        tokens_[i].code = '.';
    }
}

// A token that belongs to a syllable; everything else stands between syllables.
bool inSyllable(const Token &t) {
    return t.kind == Kind::Consonant || t.kind == Kind::Vowel || t.kind == Kind::VocalicR ||
           t.kind == Kind::Plus || t.kind == Kind::Dot || (t.kind == Kind::Sign && t.combining);
}

bool WylieReader::convert() {
    size_t i = 0;
    while (i < tokens_.size()) {
        if (!inSyllable(tokens_[i])) {
            out_.push_back(tokens_[i].code);
            ++i;
            continue;
        }
        size_t end = i;
        while (end < tokens_.size() && inSyllable(tokens_[end])) ++end;
        if (!convertSyllable(i, end)) return false;
        i = end;
    }
    canonicalOrder(&out_, [](char32_t c) { return c; });
    return true;
}

bool WylieReader::convertSyllable(size_t begin, size_t end) {
    Group group;
    for (size_t i = begin; i < end; ++i) {
        const Token &t = tokens_[i];
        const Token *prev = i > begin ? &tokens_[i - 1] : nullptr;
        bool afterPlus = prev != nullptr && prev->kind == Kind::Plus;
        switch (t.kind) {
        case Kind::Plus: {
            const Token *next = i + 1 < end ? &tokens_[i + 1] : nullptr;
            bool joinsConsonants = prev != nullptr && prev->kind == Kind::Consonant &&
                                   next != nullptr && next->kind == Kind::Consonant;
            bool joinsVowels = prev != nullptr && prev->kind == Kind::Vowel && next != nullptr &&
                               next->kind == Kind::Vowel;
            if (!joinsConsonants && !joinsVowels) return fail(t.index, "misplaced");
            break;
        }
        case Kind::Consonant:
            if (afterPlus) {
                group.units.back().letters.push_back(t.letter);
                group.units.back().tsaPhru |= t.tsaPhru;
                break;
            }
            if (!group.vowels.empty() || !group.marks.empty()) flush(&group);
            group.units.push_back(Unit{{t.letter}, t.tsaPhru});
            break;
        case Kind::Vowel:
            if (afterPlus) {
                group.vowels.push_back(t.vowel);
            } else if (!group.vowels.empty() || !group.marks.empty()) {
                // "a" followed by a vowel writes the letter a carrying that vowel (aoM).
                if (group.units.empty() && group.marks.empty() && group.vowels.size() == 1 &&
                    group.vowels[0] == VA) {
                    group.vowels[0] = t.vowel;
                } else {
                    flush(&group);
                    group.vowels.push_back(t.vowel);
                }
            } else {
                group.vowels.push_back(t.vowel);
            }
            break;
        case Kind::VocalicR:
            // r-i and l-i join the consonant before them as a subscript (kr-i).
            if (prev != nullptr && prev->kind == Kind::Consonant && group.vowels.empty() &&
                group.marks.empty()) {
                group.units.back().letters.push_back(t.letter);
            } else {
                flush(&group);
                group.units.push_back(Unit{{t.letter}, false});
            }
            group.vowels.push_back(t.vowel);
            break;
        case Kind::Sign:
            if (t.code == kTsaPhru && !group.units.empty() && group.vowels.empty() &&
                group.marks.empty()) {
                group.units.back().tsaPhru = true;
            } else {
                group.marks.push_back(t.code);
            }
            break;
        case Kind::Dot:
            flush(&group);
            break;
        case Kind::Raw:
            break;  // not in a syllable
        }
    }
    flush(&group);
    return true;
}

void WylieReader::emitStack(const Letter *letters, size_t count, bool tsaPhru,
                            const std::vector<Vowel> *vowels,
                            const std::vector<char32_t> *marks) {
    for (size_t i = 0; i < count; ++i) {
        char32_t parts[2];
        size_t n = letterCodes(letters[i], i > 0, parts);
        out_.insert(out_.end(), parts, parts + n);
    }
    if (tsaPhru) out_.push_back(kTsaPhru);
    if (vowels != nullptr) {
        for (Vowel v : *vowels) {
            if (kVowels[v].first != 0) out_.push_back(kVowels[v].first);
            if (kVowels[v].second != 0) out_.push_back(kVowels[v].second);
        }
    }
    if (marks != nullptr) out_.insert(out_.end(), marks->begin(), marks->end());
}

/*
 * flush --
 *	Writes the group's stacks and empties it. A group without consonants is the letter a
 *	carrying its vowel (or bare signs). Without vowel or sign every consonant unit stands
 *	alone (suffixes); otherwise the trailing single consonants stack as far back from the
 *	vowel as spelling allows, and the stack carries the vowel.
 */
void WylieReader::flush(Group *group) {
    Group &g = *group;
    if (g.empty()) return;
    if (g.units.empty()) {
        if (g.vowels.empty()) {
            out_.insert(out_.end(), g.marks.begin(), g.marks.end());
        } else {
            Letter achen = ACHEN;
            emitStack(&achen, 1, false, &g.vowels, &g.marks);
        }
        g = Group();
        return;
    }
    size_t n = g.units.size();
    bool carries = !g.vowels.empty() || !g.marks.empty();
    size_t first = n;  // index of the first unit of the vowel's stack
    std::vector<Letter> stack;
    if (carries) {
        if (!g.units[n - 1].simple()) {
            first = n - 1;
            stack = g.units[n - 1].letters;
        } else {
            size_t start = n - 1;
            while (start > 0 && g.units[start - 1].simple()) --start;
            std::vector<Letter> run;
            for (size_t k = start; k < n; ++k) run.push_back(g.units[k].letters[0]);
            size_t skip = 0;
            while (!isNativeStack(run.data() + skip, run.size() - skip)) ++skip;
            // A semivowel stacks under a consonant that cannot be its prefix (dzra).
            if (skip > 0 && stacksWithoutPlus(run.data() + skip - 1, run.size() - skip + 1)) {
                --skip;
            }
            first = start + skip;
            stack.assign(run.begin() + static_cast<std::ptrdiff_t>(skip), run.end());
        }
    }
    for (size_t k = 0; k < first; ++k) {
        emitStack(g.units[k].letters.data(), g.units[k].letters.size(), g.units[k].tsaPhru,
                  nullptr, nullptr);
    }
    if (carries) {
        emitStack(stack.data(), stack.size(), g.units[n - 1].tsaPhru, &g.vowels, &g.marks);
    }
    g = Group();
}

}  // namespace

ScriptConversion wylieToTibetan(std::string_view wylie) {
    ScriptConversion result;
    std::vector<char32_t> codes;
    size_t bad = 0;
    if (!decodeUtf8(wylie, &codes, &bad)) {
        result.ok = false;
        result.errorIndex = bad;
        result.message = "invalid UTF-8 at position " + std::to_string(bad);
        return result;
    }
    WylieReader reader(codes);
    if (!reader.tokenize() || !reader.convert()) {
        result.ok = false;
        result.errorIndex = reader.errorIndex();
        result.message = reader.message();
        return result;
    }
    for (char32_t c : reader.output()) appendUtf8(&result.text, c);
    return result;
}

}  // namespace tibetan
