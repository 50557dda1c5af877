// Interim definitions of the SearchContext operations that need the approximation and
// phonetic tables. The approximate/phonetic search work replaces this file with the real
// tables; until then no table can be loaded, both searches report "no table loaded"
// (-999) and no header span is ever highlighted.
#include "engine/search_context.h"

const char *SearchContext::loadApproxTable(const char *) { return "cannot open"; }

const char *SearchContext::loadPhoneticTable(const char *) { return "cannot open"; }

int32_t SearchContext::approxSearch(const char *, int) { return -999; }

int32_t SearchContext::phoneticSearch(const char *, int) { return -999; }

void SearchContext::computeHeaderSpan(const char *, int32_t *start, int32_t *length) const {
    *start = 0;
    *length = 0;
}

void SearchContext::releaseTables() {
    // No table type exists yet, so none can have been created.
    phoneticTable = nullptr;
    approxTable = nullptr;
}
