// The phonetic search: what the user typed is turned into phonetic codes through the
// PhoneticTable's input map, every dictionary header syllable by syllable through its
// rule maps, and a line is a candidate when its header's codes contain the input's.
#include <cstdio>
#include <cstring>

#include "engine/phonetic_table.h"
#include "engine/converted_header_search.h"
#include "engine/header_line_scan.h"
#include "engine/search_context.h"
#include "engine/text_search.h"

namespace {

/*
 * setPhoneticKey --
 *   Makes the codes of the input the search key and writes the trace line "-> names"
 *   to standard output. Input of white space only gives a key of length 0.
 * Results:
 *   0; -1 for an empty input; -1 - p when no input entry starts at position p (the key
 *   is then unchanged).
 */
int32_t setPhoneticKey(SearchContext &context, const char *input) {
    if (input[0] == '\0') return -1;
    char codes[kConvertBufferSize];
    const int32_t n = convertPhoneticInput(*context.phoneticTable, input, codes, kConvertBufferSize);
    if (n < 0) return n;
    context.replaceKey(codes, n, 'P');
    char names[kConvertBufferSize];
    decodeSymbols(context.key, names, kConvertBufferSize);
    std::printf("-> %s\n", names);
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
 *   hitLimit new ones, rewinds the cursors.
 */
int32_t SearchContext::phoneticSearch(const char *input, int area) {
    if (phoneticTable == nullptr) return -999;
    const int32_t status = setPhoneticKey(*this, input);
    if (status < 0) return status;
    if (!useConvertedHeaders) return scanHeaderLines(*this, *phoneticTable, area);
    return searchConvertedHeaders(*this, *phoneticTable, LoadedDictionary::kPhoneticSlot, area);
}
