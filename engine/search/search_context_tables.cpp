// The parts of SearchContext that belong to both rule tables: their loading and release,
// and the header span that the display highlights after an approximate or phonetic search.
#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>
#include <new>

#include "engine/search/header_line_scan.h"
#include "engine/tables/approx_table.h"
#include "engine/tables/optional_codes.h"
#include "engine/tables/phonetic_table.h"
#include "engine/search/search_context.h"
#include "engine/text/text_search.h"

namespace {

// Most syllable positions noted for one header, the closing one included.
constexpr int32_t kMaxSpanMarks = 500;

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
}

/*
 * computeHeaderSpan --
 *   Converts the stored header again with the table of the last search (phonetic for
 *   keyKind phonetic, approximate otherwise), noting where each syllable starts in the header
 *   and in the converted text, finds the key there (or its near form, for a near
 *   match) and widens the match to whole
 *   syllables: from the first syllable whose form starts at or after the match up to the
 *   first whose form starts at or after the match's end. A header too long for the
 *   buffers is converted whole on the heap.
 * Results:
 *   *start and *length in header bytes; 0, 0 when there is nothing to highlight.
 */
void SearchContext::computeHeaderSpan(const char *header, int32_t *start, int32_t *length) const {
    *start = 0;
    *length = 0;
    AssocTable *table = keyKind_ == SearchKind::kPhonetic ? static_cast<AssocTable *>(phoneticTable_)
                                       : static_cast<AssocTable *>(approxTable_);
    if (table == nullptr || key_ == nullptr || keyLength_ <= 0) return;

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
            return convertSyllables(*table, header, headerEnd, out, capacity, s, marks, markCapacity, &markCount);
        },
        headerEnd, buffer, kConvertBufferSize, spill, &n, &stop);
    int32_t matchStart, matchEnd;
    const int32_t optional = keyKind_ == SearchKind::kPhonetic ? countOptionalCodes(form, n) : 0;
    if (optional == 0) {
        const char *found = findExact(form, form + n, key_, static_cast<size_t>(keyLength_));
        // A near match: the key with o and u taken as one.
        if (found == nullptr && searchesNearMatches())
            found = findNear(form, form + n, key_, static_cast<size_t>(keyLength_));
        if (found == nullptr) return;
        matchStart = static_cast<int32_t>(found - form);
        matchEnd = matchStart + keyLength_;
    } else {
        // The variant the search chose (matchForm's order), mapped back onto the codes.
        FormMatch best{-1, false};
        uint32_t bestMask = 0;
        auto score = [&](const FormMatch &m) {
            if (m.offset < 0) return 0;
            return m.offset != 0 ? 1 : m.length == keyLength_ ? 3 : 2;
        };
        for (int pass = 0; pass < (searchesNearMatches() ? 2 : 1) && best.offset < 0; ++pass) {
            for (uint32_t mask : variantMasks(optional)) {
                const std::string v = variantOf(form, n, mask);
                const char *vEnd = v.data() + v.size();
                const char *f = pass == 0 ? findExact(v.data(), vEnd, key_, static_cast<size_t>(keyLength_))
                                          : findNear(v.data(), vEnd, key_, static_cast<size_t>(keyLength_));
                const FormMatch m{f != nullptr ? static_cast<int32_t>(f - v.data()) : -1, pass == 1,
                                  static_cast<int32_t>(v.size())};
                if (score(m) > score(best)) {
                    best = m;
                    bestMask = mask;
                }
                if (score(best) == 3) break;
            }
        }
        if (best.offset < 0) return;
        matchStart = variantOffsetToMarked(form, n, bestMask, best.offset);
        matchEnd = variantOffsetToMarked(form, n, bestMask, best.offset + keyLength_ - 1) + 1;
    }
    int32_t first = 0;
    while (first < markCount && marks[first].outputOffset < matchStart) ++first;
    int32_t last = first;
    while (last < markCount && marks[last].outputOffset < matchEnd) ++last;
    if (last >= markCount) return;  // cannot happen: the closing pair qualifies
    *start = marks[first].textOffset;
    *length = marks[last].textOffset - marks[first].textOffset;
}

void SearchContext::releaseTables() {
    delete phoneticTable_;
    delete approxTable_;
    phoneticTable_ = nullptr;
    approxTable_ = nullptr;
    phoneticTablePath_.clear();
    approxTablePath_.clear();
}
