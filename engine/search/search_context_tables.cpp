// The parts of SearchContext that belong to both rule tables: their loading and release,
// and the header span that a hit of an approximate or phonetic search carries.
#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>
#include <new>

#include "engine/search/header_line_scan.h"
#include "engine/search/header_span.h"
#include "engine/tables/approx_table.h"
#include "engine/tables/optional_codes.h"
#include "engine/tables/phonetic_table.h"
#include "engine/search/search_context.h"
#include "engine/search/stored_line_formats.h"
#include "engine/text/text_search.h"

namespace {

/*
 * loadTable --
 *   Reads the table file at path into a new Table.
 * Results:
 *   Null on success, else the loader's message ("cannot open", "bad area", "no memory").
 * Side effects:
 *   On success the new table replaces (and destroys) *held; on failure *held stays in
 *   use.
 */
template <typename Table>
const char *loadTable(Table **held, const char *path) {
    Table *table = new (std::nothrow) Table;
    if (table == nullptr) return "no memory";
    if (const char *message = table->load(path)) {
        delete table;
        return message;
    }
    delete *held;
    *held = table;
    return nullptr;
}

}  // namespace

const char *SearchContext::loadApproxTable(const char *path) {
    const char *message = loadTable(&approxTable_, path);
    if (message == nullptr) {
        approxTablePath_ = path;
        tableChanged(LoadedDictionary::kApproxSlot);
    }
    return message;
}

const char *SearchContext::loadPhoneticTable(const char *path) {
    const char *message = loadTable(&phoneticTable_, path);
    if (message == nullptr) {
        phoneticTablePath_ = path;
        tableChanged(LoadedDictionary::kPhoneticSlot);
    }
    return message;
}

void SearchContext::tableChanged(int slot) {
    ++tableGenerations_[slot];
    for (const std::unique_ptr<LoadedDictionary> &d : dictionaries_) d->converted(slot).clear();
    // The hits of a search with the table that was replaced show the syllables that hold
    // the key under the table in use, as they always did: their spans are worked out anew
    // when next asked for.
    const bool lastSearchUsedIt = slot == LoadedDictionary::kPhoneticSlot ? keyKind_ == SearchKind::kPhonetic
                                                                          : keyKind_ == SearchKind::kApprox;
    if (lastSearchUsedIt) hits_.forgetSpans();
}

AssocTable *SearchContext::spanTable() const {
    if (keyKind_ == SearchKind::kPlain) return nullptr;
    return keyKind_ == SearchKind::kPhonetic ? static_cast<AssocTable *>(phoneticTable_)
                                             : static_cast<AssocTable *>(approxTable_);
}

SpanKey SearchContext::spanKey() const {
    return SpanKey{key_, keyLength_, keyKind_ == SearchKind::kPhonetic, searchesNearMatches()};
}

/*
 * SearchContext::hitSpan --
 *   Converts hit i's header the first time its span is asked for (spanByConversion, the
 *   rule of header_span.h) and keeps the span in the hit: a display shown again, or
 *   pellix-search and the display after one search, convert each header once at most.
 */
HeaderSpan SearchContext::hitSpan(size_t i) {
    const Hit &hit = hits_[i];
    if (hit.spanKnown) return hit.span;
    AssocTable *table = spanTable();
    if (table == nullptr) return HeaderSpan();
    hits_.setSpan(i, spanByConversion(*table, spanKey(), hit.header));
    return hit.span;
}

HeaderSpan SearchContext::foundHitSpan(const FoundHit &hit) {
    AssocTable *table = spanTable();
    return table != nullptr ? spanByConversion(*table, spanKey(), hit.header) : HeaderSpan();
}

void SearchContext::releaseTables() {
    delete phoneticTable_;
    delete approxTable_;
    phoneticTable_ = nullptr;
    approxTable_ = nullptr;
    phoneticTablePath_.clear();
    approxTablePath_.clear();
}

std::shared_ptr<const LineFormatMemo> SearchContext::formatMemo() {
    if (tuning_.headerIndexDirectory.empty()) return nullptr;
    if (!formatMemo_ || formatMemoDirectory_ != tuning_.headerIndexDirectory) {
        formatMemo_ = std::make_shared<StoredLineFormats>(
            HeaderIndexStore(tuning_.headerIndexDirectory, tuning_.headerIndexBudget));
        formatMemoDirectory_ = tuning_.headerIndexDirectory;
    }
    return formatMemo_;
}
