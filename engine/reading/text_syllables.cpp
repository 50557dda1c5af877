// Splitting a pasted text into syllables (text_syllables.h).
#include "engine/reading/text_syllables.h"

#include "engine/text/text_encoding.h"
#include "engine/tibetan/tibetan_script.h"

namespace {

enum class CharClass : uint8_t {
    kTibetanPart,  // a letter, vowel, sign or digit of Tibetan script
    kWyliePart,    // a character EWTS spells letters, vowels and signs with
    kSpace,        // tsheg, space, tab: a soft break
    kLineEnd,      // LF or CR
    kPunctuation,  // shads, marks, other punctuation, anything else: a hard break
};

bool isTibetanSyllablePart(uint32_t c) {
    if (c == 0x0F00) return true;                   // om as one character
    if (c >= 0x0F18 && c <= 0x0F19) return true;    // combining astrological signs
    if (c >= 0x0F20 && c <= 0x0F33) return true;    // digits and half digits
    if (c == 0x0F35 || c == 0x0F37 || c == 0x0F39) return true;  // marks on a letter
    if (c >= 0x0F3E && c <= 0x0F3F) return true;    // yar tshes, mar tshes
    if (c >= 0x0F40 && c <= 0x0F6C) return true;    // letters
    if (c >= 0x0F71 && c <= 0x0F87) return true;    // vowels and signs
    if (c >= 0x0F88 && c <= 0x0FBC) return true;    // head letters and subjoined letters
    return c == 0x0FC6;
}

bool isWylieSyllablePart(uint32_t c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
    switch (c) {
    case '\'': case '.': case '+': case '~': case '`': case '^': case '?': case '-': case '\\':
        return true;
    default:
        return false;
    }
}

CharClass classify(uint32_t c) {
    if (c == 0x0F0B || c == 0x0F0C || c == ' ' || c == '\t' || c == 0xA0 || c == '_') return CharClass::kSpace;
    if (c == '\n' || c == '\r') return CharClass::kLineEnd;
    if (c >= 0x0F00 && c <= 0x0FFF) {
        return isTibetanSyllablePart(c) ? CharClass::kTibetanPart : CharClass::kPunctuation;
    }
    return isWylieSyllablePart(c) ? CharClass::kWyliePart : CharClass::kPunctuation;
}

SyllableBreak stronger(SyllableBreak a, SyllableBreak b) { return a > b ? a : b; }

}  // namespace

std::vector<TextSyllable> splitTextSyllables(std::string_view text) {
    std::vector<TextSyllable> syllables;
    const auto *p = reinterpret_cast<const uint8_t *>(text.data());
    const auto *limit = p + text.size();
    bool lineSinceLast = false;
    while (p < limit) {
        DecodedChar d = decodeUtf8(p, limit);
        CharClass kind = classify(d.code);
        if (kind != CharClass::kTibetanPart && kind != CharClass::kWyliePart) {
            SyllableBreak found = kind == CharClass::kSpace     ? SyllableBreak::kSoft
                                  : kind == CharClass::kLineEnd ? SyllableBreak::kLine
                                                                : SyllableBreak::kHard;
            if (kind == CharClass::kLineEnd) lineSinceLast = true;
            if (!syllables.empty()) syllables.back().after = stronger(syllables.back().after, found);
            p += d.length;
            continue;
        }
        // One run of a single script.
        const uint8_t *start = p;
        while (p < limit) {
            DecodedChar next = decodeUtf8(p, limit);
            if (classify(next.code) != kind) break;
            p += next.length;
        }
        std::string_view run(reinterpret_cast<const char *>(start), static_cast<size_t>(p - start));
        TextSyllable syllable{std::string(run), true, SyllableBreak::kNone, lineSinceLast};
        if (kind == CharClass::kTibetanPart) {
            tibetan::ScriptConversion converted = tibetan::tibetanToWylie(run);
            // A sign with no letter to stand on converts to a \uXXXX escape: no syllable
            // of a header, shown as it was written.
            if (converted.ok && !converted.text.empty() && converted.text.find('\\') == std::string::npos) {
                syllable.wylie = std::move(converted.text);
            } else {
                syllable.convertible = false;
            }
        }
        lineSinceLast = false;
        syllables.push_back(std::move(syllable));
    }
    return syllables;
}
