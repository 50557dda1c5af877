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
