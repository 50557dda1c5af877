// Cleaning typed or pasted input, and the Wylie of the Tibetan script in it.
#include "engine/tibetan/searched_text.h"

#include <algorithm>
#include <vector>

#include "engine/tibetan/tibetan_script.h"
#include "engine/text/unicode_text.h"

namespace tibetan {
namespace {

// cleanCodes drops these outright instead of turning them into blanks, so a zero-width character
// inside a word does not split it.
bool isInvisible(char32_t c) {
    return c == 0x200B || c == 0x200C || c == 0x200D || c == 0x2060 || c == 0xFEFF ||
           c == 0x00AD;
}

// The range U+2000 to U+200A stops short of U+200B, which isInvisible takes. cleanCodes turns each
// of these into one ' ' and does not merge runs of them.
bool isSpace(char32_t c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f' ||
           c == 0x85 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) ||
           c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// The whole block counts, marks and digits included, so a tsheg or shad stays inside a run in
// searchedText while a blank ends it.
bool isTibetan(char32_t c) { return c >= 0x0F00 && c <= 0x0FFF; }

// Tsheg, shads and the gter tsheg: what may end a Tibetan text.
bool isClosingMark(char32_t c) {
    // U+0F0C need not be listed: cleanCodes has already made it U+0F0B.
    return c == 0x0F0B || (c >= 0x0F0D && c <= 0x0F12) || c == 0x0F14;
}

// The head marks (༄ ༅ and their companions) and the closing marks: what may open it.
bool isOpeningMark(char32_t c) { return (c >= 0x0F01 && c <= 0x0F0A) || isClosingMark(c); }

bool isSubjoinedLetter(char32_t c) { return c >= 0x0F8D && c <= 0x0FBC; }

// Vowel signs and the other signs that belong to the stack before them.
bool isStackSign(char32_t c) {
    // U+0F7E and U+0F7F have combining class 0 in Unicode, so the class test alone would miss
    // them.
    return tibetanCombiningClass(c) != 0 || c == 0x0F7E || c == 0x0F7F;
}

bool anyTibetan(const std::vector<SourcedCode> &codes, size_t from, size_t to) {
    for (size_t i = from; i < to; ++i) {
        if (isTibetan(codes[i].code)) return true;
    }
    return false;
}

/*
 * cleanCodes --
 *	The cleaning of cleanInput on decoded text; every code keeps the index of the
 *	character of the input it came from.
 */
std::vector<SourcedCode> cleanCodes(const std::vector<char32_t> &decoded) {
    std::vector<SourcedCode> codes;
    codes.reserve(decoded.size());
    for (size_t i = 0; i < decoded.size(); ++i) {
        char32_t c = decoded[i];
        if (isInvisible(c)) continue;
        if (isSpace(c)) c = ' ';
        if (c == 0x0F0C) c = 0x0F0B;
        // The index counts decoded characters, not bytes, and travels with the code through
        // reordering and trimming: a, U+200B, b leaves a with 0 and b with 2.
        codes.push_back({c, i});
    }
    // Subjoined letters before the signs of their stack, then the signs in canonical order.
    for (size_t i = 0; i < codes.size();) {
        if (!isSubjoinedLetter(codes[i].code) && !isStackSign(codes[i].code)) {
            ++i;
            continue;
        }
        size_t end = i;
        while (end < codes.size() &&
               (isSubjoinedLetter(codes[end].code) || isStackSign(codes[end].code))) {
            ++end;
        }
        // The partition must be stable, since the order of subjoined letters is the order of the
        // stack. U+0F40 U+0F72 U+0FB1 becomes U+0F40 U+0FB1 U+0F72. Canonical ordering could not
        // do this, because subjoined letters have class 0 and signs never move across them.
        std::stable_partition(codes.begin() + static_cast<std::ptrdiff_t>(i),
                              codes.begin() + static_cast<std::ptrdiff_t>(end),
                              [](const SourcedCode &s) { return isSubjoinedLetter(s.code); });
        i = end;
    }
    canonicalOrder(&codes, [](const SourcedCode &s) { return s.code; });

    size_t begin = 0;
    while (begin < codes.size() && (codes[begin].code == ' ' || isOpeningMark(codes[begin].code))) {
        ++begin;
    }
    // The trim stands only if it removed something Tibetan or stopped at something Tibetan;
    // otherwise the leading blanks of plain Wylie are kept. Input of blanks alone is therefore
    // kept, while input of shads alone ends up empty.
    if (!(anyTibetan(codes, 0, begin) || (begin < codes.size() && isTibetan(codes[begin].code)))) {
        begin = 0;
    }
    size_t end = codes.size();
    // Stopping at begin keeps the range valid when the first trim took everything.
    while (end > begin && (codes[end - 1].code == ' ' || isClosingMark(codes[end - 1].code))) {
        --end;
    }
    if (!(anyTibetan(codes, end, codes.size()) || (end > begin && isTibetan(codes[end - 1].code)))) {
        end = codes.size();
    }
    return std::vector<SourcedCode>(codes.begin() + static_cast<std::ptrdiff_t>(begin),
                                    codes.begin() + static_cast<std::ptrdiff_t>(end));
}

std::string utf8Of(const std::vector<SourcedCode> &codes, size_t from, size_t to) {
    std::string text;
    for (size_t i = from; i < to; ++i) appendUtf8(&text, codes[i].code);
    return text;
}

// The code point of the first \uXXXX (or \UXXXXXXXX) escape in wylie, or 0.
char32_t firstEscape(const std::string &wylie) {
    size_t at = wylie.find('\\');
    if (at == std::string::npos || at + 1 >= wylie.size()) return 0;
    size_t digits = wylie[at + 1] == 'U' ? 8 : 4;
    return static_cast<char32_t>(std::stoul(wylie.substr(at + 2, digits), nullptr, 16));
}

}  // namespace

std::string cleanInput(std::string_view text) {
    std::vector<char32_t> decoded;
    size_t bad = 0;
    // Malformed UTF-8 comes back byte for byte, uncleaned.
    if (!decodeUtf8(text, &decoded, &bad)) return std::string(text);
    std::vector<SourcedCode> codes = cleanCodes(decoded);
    return utf8Of(codes, 0, codes.size());
}

SearchedText searchedText(std::string_view text) {
    SearchedText result;
    std::vector<char32_t> decoded;
    size_t bad = 0;
    if (!decodeUtf8(text, &decoded, &bad)) {
        result.cleaned = result.wylie = std::string(text);
        return result;
    }
    const std::vector<SourcedCode> codes = cleanCodes(decoded);
    result.cleaned = utf8Of(codes, 0, codes.size());
    size_t i = 0;
    while (i < codes.size()) {
        if (!isTibetan(codes[i].code)) {
            appendUtf8(&result.wylie, codes[i].code);
            ++i;
            continue;
        }
        size_t end = i;
        while (end < codes.size() && isTibetan(codes[end].code)) ++end;
        result.heldTibetan = true;
        ScriptConversion converted = tibetanToWylie(utf8Of(codes, i, end));
        char32_t escaped = converted.ok ? firstEscape(converted.text) : 0;
        // An escape counts as a failure although the conversion succeeded: it stands for a
        // character that has no Wylie spelling.
        if (!converted.ok || escaped != 0) {
            size_t at = i;
            if (!converted.ok) {
                // The clamp keeps the position inside the run: with i = 4 and end = 7, an
                // errorIndex of 3 gives 6, the last code.
                at = i + std::min(converted.errorIndex, end - i - 1);
            } else {
                while (at < end && codes[at].code != escaped) ++at;
                // When the escaped character is not found in the run as such, the error points at
                // the start of the run.
                if (at == end) at = i;
            }
            result.ok = false;
            // Wylie from earlier runs is discarded too, but cleaned and heldTibetan stay set.
            result.wylie.clear();
            // This is the position in the decoded input, so it also counts characters that
            // cleaning dropped.
            result.errorIndex = codes[at].index;
            return result;
        }
        result.wylie += converted.text;
        // The code at end is not Tibetan here. The blank keeps the syllable closed by the mark
        // apart from text typed right after it; none is added at the end of the text or before an
        // existing blank.
        if (isClosingMark(codes[end - 1].code) && end < codes.size() && codes[end].code != ' ') {
            result.wylie += ' ';
        }
        i = end;
    }
    return result;
}

}  // namespace tibetan
