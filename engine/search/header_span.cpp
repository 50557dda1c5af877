// The header span of a hit of an approximate or phonetic search.
#include "engine/search/header_span.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "engine/search/header_line_scan.h"
#include "engine/tables/assoc_table.h"
#include "engine/tables/optional_codes.h"
#include "engine/text/text_search.h"

namespace {

// Most syllable positions noted for one header by the conversion, the closing one included.
constexpr int32_t kMaxSpanMarks = 500;
// Most syllables spanFromApproxForm reads from a form; a header with more is converted.
constexpr int32_t kMostFormSyllables = 64;

/*
 * widenToSyllables --
 *   The span of the match [matchStart, matchEnd) of a form whose syllables start as
 *   marks[0, count) say (in order, the closing pair last): from the first syllable whose
 *   form starts at or after the match to the first whose form starts at or after its end.
 */
HeaderSpan widenToSyllables(const SyllableMark *marks, int32_t count, int32_t matchStart, int32_t matchEnd) {
    int32_t first = 0;
    while (first < count && marks[first].outputOffset < matchStart) ++first;
    int32_t last = first;
    while (last < count && marks[last].outputOffset < matchEnd) ++last;
    if (last >= count) return HeaderSpan();  // cannot happen: the closing pair qualifies
    return HeaderSpan{marks[first].textOffset, marks[last].textOffset - marks[first].textOffset};
}

/*
 * wordSyllables --
 *   The syllable starts of text[0, end) when it is words between blanks and commas, each of
 *   at most a scanner's window of bytes, with a vowel and no byte that ends a final part:
 *   each such word is one syllable to the scanner, whatever follows the text (a blank, a
 *   comma, a separator or the end of the text, all of which end a final part). Sets
 *   marks[0, *count) (text offsets only).
 * Results:
 *   False (marks unspecified) when the text is not of that kind, or holds more than
 *   `most` words.
 */
bool wordSyllables(const char *text, const char *end, SyllableMark *marks, int32_t most, int32_t *count) {
    using namespace syllable_bytes;
    int32_t n = 0;
    const char *p = text;
    while (p < end) {
        while (p < end && (*p == ' ' || *p == ',')) ++p;
        if (p >= end) break;
        const char *word = p;
        uint8_t classes = 0;
        while (p < end && *p != ' ' && *p != ',') classes |= classOf(*p++);
        if ((classes & kEndsFinalPart) != 0 || (classes & kVowel) == 0 || p - word > AssocTable::kDefaultWindow ||
            n == most)
            return false;
        marks[n++] = SyllableMark{static_cast<int32_t>(word - text), 0};
    }
    *count = n;
    return true;
}

// Where a plain form (no optional sound) holds the key: its first occurrence, or with
// nearToo and none, its first near one. False when it holds neither.
bool matchPlainForm(const char *form, int32_t n, const SpanKey &key, int32_t *matchStart) {
    const size_t length = static_cast<size_t>(key.length);
    const char *found = findExact(form, form + n, key.key, length);
    if (found == nullptr && key.nearToo) found = findNear(form, form + n, key.key, length);
    if (found == nullptr) return false;
    *matchStart = static_cast<int32_t>(found - form);
    return true;
}

}  // namespace

/*
 * spanByConversion --
 *   Converts the header with table, noting where each syllable starts in the header and in
 *   the form; a header too long for the buffers is converted whole on the heap. With
 *   optional sounds in a phonetic form, the variant chosen is the one matchForm prefers
 *   (the key at the start of the variant, best the whole variant), mapped back onto the
 *   codes.
 */
HeaderSpan spanByConversion(AssocTable &table, const SpanKey &key, const char *header) {
    if (key.key == nullptr || key.length <= 0) return HeaderSpan();
    char buffer[kConvertBufferSize];
    SyllableMark ownMarks[kMaxSpanMarks];
    std::vector<char> spill;              // for a header too long for the buffers
    std::vector<SyllableMark> moreMarks;  // (a syllable takes at least one character)
    const size_t headerLength = std::strlen(header);
    const char *headerEnd = header + headerLength;
    SyllableMark *marks = ownMarks;
    int32_t markCapacity = kMaxSpanMarks;
    int32_t markCount = 0;
    const char *stop;
    int32_t n;
    const char *form = convertWhole(
        [&](char *out, int32_t capacity, const char **s) {
            if (capacity > kConvertBufferSize && marks == ownMarks) {
                moreMarks.resize(headerLength + 2);
                marks = moreMarks.data();
                markCapacity = static_cast<int32_t>(std::min<size_t>(moreMarks.size(), INT32_MAX));
            }
            return convertSyllables(table, header, headerEnd, out, capacity, s, marks, markCapacity, &markCount);
        },
        headerEnd, buffer, kConvertBufferSize, spill, &n, &stop);
    int32_t matchStart, matchEnd;
    const int32_t optional = key.phonetic ? countOptionalCodes(form, n) : 0;
    if (optional == 0) {
        if (!matchPlainForm(form, n, key, &matchStart)) return HeaderSpan();
        matchEnd = matchStart + key.length;
    } else {
        // The variant the search chose (matchForm's order), mapped back onto the codes.
        const size_t length = static_cast<size_t>(key.length);
        FormMatch best{-1, false};
        uint32_t bestMask = 0;
        auto score = [&](const FormMatch &m) {
            if (m.offset < 0) return 0;
            return m.offset != 0 ? 1 : m.length == key.length ? 3 : 2;
        };
        for (int pass = 0; pass < (key.nearToo ? 2 : 1) && best.offset < 0; ++pass) {
            for (uint32_t mask : variantMasks(optional)) {
                const std::string v = variantOf(form, n, mask);
                const char *vEnd = v.data() + v.size();
                const char *f =
                    pass == 0 ? findExact(v.data(), vEnd, key.key, length) : findNear(v.data(), vEnd, key.key, length);
                const FormMatch m{f != nullptr ? static_cast<int32_t>(f - v.data()) : -1, pass == 1,
                                  static_cast<int32_t>(v.size())};
                if (score(m) > score(best)) {
                    best = m;
                    bestMask = mask;
                }
                if (score(best) == 3) break;
            }
        }
        if (best.offset < 0) return HeaderSpan();
        matchStart = variantOffsetToMarked(form, n, bestMask, best.offset);
        matchEnd = variantOffsetToMarked(form, n, bestMask, best.offset + key.length - 1) + 1;
    }
    return widenToSyllables(marks, markCount, matchStart, matchEnd);
}

/*
 * spanFromApproxForm --
 *   Runs the conversion's syllable loop over the header with the scanner alone, as the
 *   line's conversion ran it (reading on to the end of the text), checks that the header's
 *   own conversion, which ends with the header, meets the same syllables, and takes the
 *   start of each syllable's form from the blanks of the form.
 */
bool spanFromApproxForm(AssocTable &table, const char *form, int32_t formLength, int32_t matchStart,
                        int32_t keyLength, const char *lineStart, const char *header, size_t headerLength,
                        const char *separator, const char *textEnd, HeaderSpan *span) {
    *span = HeaderSpan();
    // The line's conversion began at the line's start and skipped only blanks before the
    // header.
    for (const char *p = lineStart; p < header; ++p)
        if (*p != ' ') return false;
    // (A NUL in the header ends both conversions where it lies: it ends the loop below as
    // it ends the loop of the line's conversion, and spanByConversion reads the copy up to
    // it.)
    const char *end = header + headerLength;
    SyllableMark marks[kMostFormSyllables + 1];
    int32_t count = 0;
    const char *i = header;
    if (wordSyllables(header, end, marks, kMostFormSyllables, &count)) i = end;
    for (; i < end;) {
        while (i < end && (*i == ' ' || *i == ',')) ++i;
        if (i >= end || endsHeaderConversion(*i)) break;
        if (count == kMostFormSyllables) return false;
        const int32_t taken = table.scanSyllableHere(i, textEnd);
        // The header's conversion scans up to the header's end: the same syllable when the
        // line's lies within the header and, without a vowel, was bounded by the window.
        if (taken <= 0 || taken > end - i || (!table.hasVowel() && end - i < AssocTable::kDefaultWindow))
            return false;
        marks[count++] = SyllableMark{static_cast<int32_t>(i - header), 0};
        i += taken;
    }
    if (i >= end) {
        // The header's conversion ended with the header: the line's went on over the blanks
        // after it and must have stopped at the separator.
        const char *q = end;
        while (q < separator && *q == ' ') ++q;
        if (q < separator || (q < textEnd && !endsHeaderConversion(*q))) return false;
    }
    const int32_t stop = static_cast<int32_t>(i - header);
    if (formLength > 0 && form[formLength - 1] != ' ') return false;
    int32_t blanks = 0;
    for (int32_t o = 0; o < formLength; ++o) blanks += form[o] == ' ';
    // One blank ends the form of each syllable that left one. A syllable leaves none when
    // no rule knows its consonant run, or when it has no vowel and its run's rule is
    // empty: with a blank too few, the rules tell which.
    bool leftForm[kMostFormSyllables];
    int32_t forms = count;
    for (int32_t k = 0; k < count; ++k) leftForm[k] = true;
    if (blanks != count) {
        forms = 0;
        for (int32_t k = 0; k < count; ++k) {
            table.scanSyllableHere(header + marks[k].textOffset, textEnd);
            const RuleCache::Rule left = table.leftRule();
            leftForm[k] = left.value != nullptr && (table.hasVowel() || left.length > 0);
            forms += leftForm[k];
        }
    }
    if (forms != blanks) return false;
    // Syllable k's form starts after the blank that ends the one before; a syllable
    // without a form starts where the next form does.
    int32_t o = 0;
    for (int32_t k = 0; k < count; ++k) {
        marks[k].outputOffset = o;
        if (!leftForm[k]) continue;
        while (form[o] != ' ') ++o;
        ++o;
    }
    marks[count] = SyllableMark{stop, formLength};
    if (matchStart >= 0) *span = widenToSyllables(marks, count + 1, matchStart, matchStart + keyLength);
    return true;
}
