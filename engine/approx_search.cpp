// The approximate-Wylie search: the input and every dictionary header are turned
// syllable by syllable into their approximate forms by the ApproxTable, and a line is a
// candidate when its header's form contains the input's form.
#include <cstdio>
#include <cstring>
#include <new>

#include "engine/approx_table.h"
#include "engine/search_context.h"
#include "engine/text_search.h"

/*
 * loadApproxTable --
 *   Reads the approximation table file at path into a new table.
 * Results:
 *   Null on success, else the loader's message ("cannot open", "bad area", "no memory").
 * Side effects:
 *   On success the new table replaces (and destroys) the one held before; on failure
 *   the table held before stays in use.
 */
const char *SearchContext::loadApproxTable(const char *path) {
    ApproxTable *table = new (std::nothrow) ApproxTable;
    if (table == nullptr) return "no memory";
    if (const char *message = table->load(path)) {
        delete table;
        return message;
    }
    delete approxTable;
    approxTable = table;
    return nullptr;
}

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

/*
 * matchApproxLine --
 *   Converts the header of the line at lineStart (the conversion stops at the '-' or
 *   the line end) and looks for the key in the converted bytes.
 * Results:
 *   The key's offset in the converted header, or -1; *stop is where the conversion
 *   stopped.
 */
int32_t matchApproxLine(const SearchContext &context, const char *lineStart, const char **stop) {
    char form[kConvertBufferSize];
    const int32_t n = convertApprox(*context.approxTable, lineStart, context.dictEnd(), form,
                                    kConvertBufferSize, stop);
    const char *found = findExact(form, form + n, context.key, static_cast<size_t>(context.keyLength));
    return found != nullptr ? static_cast<int32_t>(found - form) : -1;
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
    clearHits();

    int32_t count = 0;
    if (dictText != nullptr) {
        const char *end = dictEnd();
        for (const char *p = dictText; p < end;) {
            const char *stop;
            const int32_t offset = matchApproxLine(*this, p, &stop);
            const char *lineEnd = static_cast<const char *>(std::memchr(stop, '\n', static_cast<size_t>(end - stop)));
            if (lineEnd == nullptr) lineEnd = end;
            // At the start of the entry the header's form must begin with the key.
            const bool candidate = offset == 0 || (offset > 0 && area != kAreaStart);
            if (candidate && offerHit(p, lineEnd, area, count) != 0)
                count = static_cast<int32_t>(static_cast<uint32_t>(count) + 1u);  // 32-bit wrap
            p = lineEnd + 1;
        }
    }
    rewindHits();
    return count;
}
