// The approximate and phonetic searches over converted-header caches.
#include "engine/converted_header_search.h"

#include <cstring>
#include <memory>

#include "engine/header_line_scan.h"
#include "engine/text_search.h"

namespace {

// What the scan of one dictionary does: build its cache while converting, only convert (its
// cache was refused), or read its complete cache.
enum class Way { kBuild, kConvert, kCached };

// The cache's budget: half the dictionary, less what its other cache holds.
size_t budgetFor(const LoadedDictionary &d, int slot) {
    const size_t half = d.size() / 2;
    const size_t other = d.converted(1 - slot).bytes();
    return half > other ? half - other : 0;
}

/*
 * keepInCache --
 *	Keeps the converted header written at the cache's formSpace() in the dictionary's
 *	cache being built. When the budget is reached and the dictionary's other cache holds
 *	memory, that one goes to make room; when there is still no room, the build is given
 *	up (refused).
 * Results:
 *	False when the cache was refused.
 */
bool keepInCache(LoadedDictionary &d, int slot, uint32_t lineStart, int32_t length) {
    ConvertedHeaders &cache = d.converted(slot);
    if (cache.commitForm(lineStart, length)) return true;
    ConvertedHeaders &other = d.converted(1 - slot);
    if (other.bytes() > 0) {
        other.clear();
        cache.raiseBudget(d.size() / 2);
        if (cache.commitForm(lineStart, length)) return true;
    }
    cache.refuse();
    return false;
}

}  // namespace

/*
 * searchConvertedHeaders --
 *	The scan of scanHeaderLines with the same results, made faster for later searches:
 *	- a dictionary without a complete cache for the table is converted line by line as
 *	  scanHeaderLines converts it, and its converted headers are kept in its cache as
 *	  they are made;
 *	- a dictionary with a complete cache is searched in the cache's text with an
 *	  ExactNeedle; each occurrence leads to its line, which is tested as scanHeaderLines
 *	  would test it: the key's first occurrence in the line's form, at offset 0 for S.
 *	Either way the lines are offered to offerHit with the same positions, line ends and
 *	ranks, in the same order.
 */
int32_t searchConvertedHeaders(SearchContext &context, AssocTable &table, int slot, int area) {
    context.clearHits();
    int32_t count = 0;
    const uint64_t generation = context.tableGeneration(slot);
    const size_t keyLength = static_cast<size_t>(context.keyLength);
    // Made when first needed; owned out here, so that nothing is lost to a jump out of a
    // guarded scan.
    std::unique_ptr<ExactNeedle> needle;
    const LoadedDictionary *needleFor = nullptr;
    auto offer = [&](const char *lineStart, const char *lineEnd, int32_t offset, int32_t length) {
        const bool candidate = offset == 0 || (offset > 0 && area != kAreaStart);
        if (candidate && context.offerHit(lineStart, lineEnd, area, convertedHeaderRank(context, offset, length)) != 0)
            count = static_cast<int32_t>(static_cast<uint32_t>(count) + 1u);  // 32-bit wrap
    };

    const bool scanned = context.scanDictionaries([&](LoadedDictionary &d, const char *from, const char *chunkEnd) {
        const char *text = d.text();
        const char *end = d.end();
        ConvertedHeaders &cache = d.converted(slot);
        if (from == text) {
            // The first chunk of this dictionary decides the way.
            const bool current = cache.generation() == generation;
            if (!(current && (cache.state() == ConvertedHeaders::State::kComplete ||
                              cache.state() == ConvertedHeaders::State::kRefused)))
                cache.begin(generation, budgetFor(d, slot), d.size());
        }
        const Way way = cache.state() == ConvertedHeaders::State::kComplete   ? Way::kCached
                        : cache.state() == ConvertedHeaders::State::kBuilding ? Way::kBuild
                                                                               : Way::kConvert;
        if (way == Way::kCached) {
            if (needleFor != &d) {
                needle.reset(new ExactNeedle(context.key, keyLength, cache.byteCounts()));
                needleFor = &d;
            }
            const size_t first = cache.firstLineFrom(static_cast<uint32_t>(from - text));
            const size_t last = cache.firstLineFrom(static_cast<uint32_t>(chunkEnd - text));
            size_t line = first;
            const char *form = cache.form(first);
            const char *scanEnd = cache.form(last);
            for (const char *p = form; p < scanEnd;) {
                const char *found = needle->find(p, scanEnd, cache.textEnd());
                if (found == nullptr) break;
                cache.locate(found, &line, &form);
                const char *formEnd = static_cast<const char *>(std::memchr(found, '\0', cache.textEnd() - found));
                offer(text + cache.lineStart(line), text + cache.lineEnd(line), static_cast<int32_t>(found - form),
                      static_cast<int32_t>(formEnd - form));
                // Only the key's first occurrence in a line counts: on to the next line.
                p = form = formEnd + 1;
                ++line;
            }
            return last < cache.lineCount() ? text + cache.lineStart(last) : end;
        }

        char ownForm[kConvertBufferSize];
        const char *p = from;
        while (p < chunkEnd) {
            // While the cache is built, each header is converted right where it is kept.
            const bool building = cache.state() == ConvertedHeaders::State::kBuilding;
            char *form = building ? cache.formSpace() : ownForm;
            const char *stop;
            const int32_t n = convertSyllables(table, p, end, form, kConvertBufferSize, &stop);
            const char *found = findExact(form, form + n, context.key, keyLength);
            const int32_t offset = found != nullptr ? static_cast<int32_t>(found - form) : -1;
            if (building) keepInCache(d, slot, static_cast<uint32_t>(p - text), n);
            const char *lineEnd = static_cast<const char *>(std::memchr(stop, '\n', static_cast<size_t>(end - stop)));
            if (lineEnd == nullptr) lineEnd = end;
            if (offset >= 0) offer(p, lineEnd, offset, n);
            p = lineEnd + 1;
            if (p >= end && cache.state() == ConvertedHeaders::State::kBuilding)
                cache.finish(static_cast<uint32_t>(lineEnd - text));
        }
        return p;
    });
    if (!scanned) count = 0;
    context.rewindHits();
    return count;
}
