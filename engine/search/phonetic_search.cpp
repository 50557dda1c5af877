// The phonetic search: what the user typed is turned into phonetic codes through the
// PhoneticTable's input map, every dictionary header syllable by syllable through its
// rule maps, and a line is a candidate when its header's codes contain the input's.
// Tibetan script in the input is read by its spelling, as a header is.
#include <cstdio>
#include <cstring>
#include <algorithm>
#include <string>
#include <vector>

#include "engine/tables/optional_codes.h"
#include "engine/tables/phonetic_table.h"
#include "engine/search/converted_header_search.h"
#include "engine/search/header_line_scan.h"
#include "engine/search/search_context.h"
#include "engine/text/text_search.h"
#include "engine/tibetan/tibetan_script.h"

namespace {

// Whether a Tibetan character (U+0F00 to U+0FFF, in UTF-8 E0 BC..BF xx) starts at p.
bool tibetanAt(const char *text, size_t p, size_t length) {
    const auto *b = reinterpret_cast<const unsigned char *>(text);
    return p + 2 < length && b[p] == 0xE0 && b[p + 1] >= 0xBC && b[p + 1] <= 0xBF;
}

bool holdsTibetan(const char *text) {
    const size_t length = std::strlen(text);
    for (size_t p = 0; p < length; ++p) {
        if (tibetanAt(text, p, length)) return true;
    }
    return false;
}

/*
 * convertTypedPhonetics --
 *   The codes of typed phonetics: the input normalised by the table's %normal rules, then
 *   read through its input map (convertPhoneticInput; shorten and longMatches as there).
 * Results:
 *   The number of codes, or -1 - p for the position p in typed (before normalising) of
 *   the character from which the input cannot be read.
 */
int32_t convertTypedPhonetics(const PhoneticTable &table, const std::string &typed, std::string &codes,
                              int32_t shorten = -1, int32_t *longMatches = nullptr, int32_t *pairMatches = nullptr) {
    std::vector<size_t> from;
    const std::string normal = table.normaliseInput(typed, &from);
    const int32_t n = convertPhoneticInput(table, normal.c_str(), codes, shorten, longMatches, pairMatches);
    if (n >= 0) return n;
    const size_t at = static_cast<size_t>(-1 - n);
    return -1 - static_cast<int32_t>(at < from.size() ? from[at] : typed.size());
}

/*
 * convertMixedInput --
 *   The codes of an input that holds Tibetan script. A run of Tibetan characters is read
 *   by its spelling: converted to Wylie, then to codes by the table's rules for dictionary
 *   headers, so that it finds the entries spelled so and those that sound the same. The
 *   text between the runs is typed phonetics, as convertPhoneticInput reads it. The
 *   codes of the whole input go to output.
 * Results:
 *   The number of codes, or -1 - p when the input cannot be
 *   converted from byte p on: typed phonetics without an input entry there, or a run of
 *   Tibetan with a character that has no Wylie letter, or whose spelling the header rules do
 *   not read to its end (from the run's start).
 */
int32_t convertMixedInput(PhoneticTable &table, const char *input, std::string &output) {
    output.clear();
    const size_t length = std::strlen(input);
    for (size_t p = 0; p < length;) {
        const bool tibetan = tibetanAt(input, p, length);
        size_t q = p;
        while (q < length && tibetanAt(input, q, length) == tibetan) q += tibetan ? 3 : 1;
        const std::string part(input + p, q - p);
        if (tibetan) {
            const tibetan::ScriptConversion wylie = tibetan::tibetanToWylie(part);
            // A character without a Wylie letter comes out as a \u escape, which no
            // header holds.
            if (!wylie.ok || wylie.text.find('\\') != std::string::npos) return -1 - static_cast<int32_t>(p);
            const char *end = wylie.text.data() + wylie.text.size();
            const char *stop = end;
            char buffer[kConvertBufferSize];
            std::vector<char> spill;
            int32_t n;
            const char *codes = convertWhole(
                [&](char *out, int32_t capacity, const char **s) {
                    return convertSyllables(table, wylie.text.data(), end, out, capacity, s);
                },
                end, buffer, kConvertBufferSize, spill, &n, &stop);
            if (stop != end) return -1 - static_cast<int32_t>(p);
            output.append(codes, static_cast<size_t>(n));
        } else {
            std::string codes;
            const int32_t n = convertTypedPhonetics(table, part, codes);
            if (n < 0) return n - static_cast<int32_t>(p);
            output += codes;
        }
        p = q;
    }
    return static_cast<int32_t>(std::min<size_t>(output.size(), static_cast<size_t>(kMaxWholeForm)));
}

/*
 * setPhoneticKey --
 *   Makes the codes of the input (typed phonetics in the reading `shorten`, see
 *   convertPhoneticInput) the search key and writes the trace line "-> names"
 *   to standard output (unless the tuning's writeTraceLines is off). Input of white space
 *   only gives a key of length 0.
 * Results:
 *   0; -1 for an empty input; -1 - p when no input entry starts at position p (the key
 *   is then unchanged).
 */
int32_t setPhoneticKey(SearchContext &context, const char *input, int32_t shorten = -1,
                       int32_t *longMatches = nullptr, int32_t *pairMatches = nullptr) {
    if (longMatches != nullptr) *longMatches = 0;
    if (pairMatches != nullptr) *pairMatches = 0;
    if (input[0] == '\0') return -1;
    std::string codes;  // the whole input's codes, however long
    const int32_t n = holdsTibetan(input)
                          ? convertMixedInput(*context.phoneticTable(), input, codes)
                          : convertTypedPhonetics(*context.phoneticTable(), input, codes, shorten, longMatches,
                                                  pairMatches);
    if (n < 0) return n;
    // Typed input has no optional sounds; Tibetan read as a header is read without them.
    codes = withoutOptionalCodes(codes.data(), n);
    context.replaceKey(codes.data(), static_cast<int32_t>(codes.size()), SearchKind::kPhonetic);
    if (context.tuning().writeTraceLines) {
        // A symbol name has at most 3 characters.
        std::vector<char> names(static_cast<size_t>(n) * 3 + 1);
        decodeSymbols(context.key(), names.data(), static_cast<int32_t>(names.size()));
        std::printf("-> %s\n", names.data());
    }
    return 0;
}

}  // namespace

/*
 * phoneticSearch --
 *   The phonetic search for input in area.
 * Results:
 *   The number of accepted lines (not bounded by hitLimit); -999 without a phonetic
 *   table; -1 for an empty input; -1 - p for input not convertible from position p.
 * Side effects:
 *   Replaces key ('P'), prints the trace line, empties earlier hits and records up to
 *   hitLimit new ones.
 */
int32_t SearchContext::phoneticSearch(const char *input, int area) {
    searchFailure_ = nullptr;
    if (phoneticTable_ == nullptr) return -999;
    int32_t longMatches = 0, pairMatches = 0;
    const int32_t status = setPhoneticKey(*this, input, -1, &longMatches, &pairMatches);
    if (status < 0) return status;
    orderBySpellingOf(input);
    auto search = [&] {
        return tuning_.useConvertedHeaders ? searchConvertedHeaders(*this, *phoneticTable_, LoadedDictionary::kPhoneticSlot, area)
                                           : scanHeaderLines(*this, *phoneticTable_, area);
    };
    int32_t result = search();
    // Input keys may span syllables: when the greedy reading finds nothing, the readings
    // with one key shorter are tried, the keys of three or four letters first (the shortest
    // key there, then the longest shorter one), then those of two (convertPhoneticInput),
    // at most kMostReadings of them.
    constexpr int32_t kMostReadings = 10;
    std::vector<int32_t> readings;
    for (int32_t j = 0; j < longMatches; ++j) {
        readings.push_back(j);
        readings.push_back(j | kShortenLongest);
    }
    for (int32_t j = 0; j < pairMatches; ++j) readings.push_back(kShortenPairKey + j);
    for (size_t r = 0; result == 0 && searchFailure_ == nullptr && r < readings.size() &&
                       r < static_cast<size_t>(kMostReadings);
         ++r) {
        if (setPhoneticKey(*this, input, readings[r]) < 0) continue;
        result = search();
    }
    return result;
}
