// The approximate-Wylie search: the input and every dictionary header are turned
// syllable by syllable into their approximate forms by the ApproxTable, and a line is a
// candidate when its header's form contains the input's form.
#include <cstdio>
#include <cstring>

#include "engine/approx_table.h"
#include "engine/header_line_scan.h"
#include "engine/search_context.h"
#include "engine/text_search.h"

namespace {

/*
 * setApproxKey --
 *   Makes the approximate form of the input the search key (without its final space)
 *   and writes the trace line "approxWylie |key|" to standard output.
 * Results:
 *   0, or -1 when the input is empty or no syllable of it converts (key unchanged).
 */
int32_t setApproxKey(SearchContext &context, const char *input) {
    if (input[0] == '\0') return -1;
    char form[kConvertBufferSize];
    const char *stop;
    const int32_t n = convertApprox(*context.approxTable, input, input + std::strlen(input), form,
                                    kConvertBufferSize, &stop);
    if (n == 0) return -1;
    context.replaceKey(form, n - 1, 'A');
    std::printf("approxWylie |%s|\n", context.key);
    return 0;
}

}  // namespace

/*
 * approxSearch --
 *   The approximate search for input in area.
 * Results:
 *   The number of accepted lines (not bounded by hitLimit); -999 without an
 *   approximation table; -1 when the input gives no key.
 * Side effects:
 *   Replaces key ('A'), prints the trace line, empties earlier hits and records up to
 *   hitLimit new ones, rewinds the cursors.
 */
int32_t SearchContext::approxSearch(const char *input, int area) {
    if (approxTable == nullptr) return -999;
    const int32_t status = setApproxKey(*this, input);
    if (status < 0) return status;
    return scanHeaderLines(*this, *approxTable, area);
}
