// The approximate and phonetic searches over converted-header caches.
#include "engine/search/converted_header_search.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "engine/tables/approx_table.h"
#include "engine/tables/optional_codes.h"
#include "engine/search/header_index_store.h"
#include "engine/search/header_line_scan.h"
#include "engine/text/line_end_finder.h"
#include "engine/tables/phonetic_table.h"
#include "engine/dictionary/scan_guard.h"
#include "engine/text/text_search.h"
#include "engine/search/two_thread_scan.h"

namespace {

// The cache's budget: what the two may hold together, less what its other cache holds.
size_t budgetFor(const LoadedDictionary &d, int slot) {
    const size_t both = convertedHeadersBudget(d);
    const size_t other = d.converted(1 - slot).bytes();
    return both > other ? both - other : 0;
}

/*
 * keepOrMakeRoom --
 *	Adds to the dictionary's cache being built in slot with add(cache), which adds
 *	nothing and gives false when that would pass the budget. Then the other cache gives
 *	back the room beyond its contents and add is tried again; then, when the other cache
 *	holds memory, that one goes to make room and add is tried again; when
 *	there is still no room, the build is given up (refused).
 * Results:
 *	False when the cache was refused.
 */
template <typename Add>
bool keepOrMakeRoom(LoadedDictionary &d, int slot, Add add) {
    ConvertedHeaders &cache = d.converted(slot);
    if (add(cache)) return true;
    ConvertedHeaders &other = d.converted(1 - slot);
    // First the room the other holds beyond its contents, then the other itself.
    if (other.trim()) {
        cache.raiseBudget(budgetFor(d, slot));
        if (add(cache)) return true;
    }
    if (other.bytes() > 0) {
        other.clear();
        cache.raiseBudget(convertedHeadersBudget(d));
        if (add(cache)) return true;
    }
    cache.refuse();
    return false;
}

// Keeps the converted header written at the cache's formSpace() as the line
// [lineStart, lineEnd) (ConvertedHeaders::commitForm).
bool keepInCache(LoadedDictionary &d, int slot, uint32_t lineStart, uint32_t lineEnd, int32_t length) {
    return keepOrMakeRoom(d, slot, [&](ConvertedHeaders &c) { return c.commitForm(lineStart, lineEnd, length); });
}

// Keeps many lines at once (ConvertedHeaders::addLines).
bool keepLinesInCache(LoadedDictionary &d, int slot, const char *forms, size_t bytes, const uint32_t *starts,
                      const int32_t *lengths, size_t count, uint32_t lastLineEnd) {
    return keepOrMakeRoom(d, slot, [&](ConvertedHeaders &c) {
        return c.addLines(forms, bytes, starts, lengths, count, lastLineEnd);
    });
}

/*
 * HelperLines --
 *	The second half of a chunk, converted on the helper thread with a copy of the table:
 *	the lines examined from `from` on (each line's form, its start, and for the lines
 *	whose form holds the key the key's offset and the line's end), as the interpreter
 *	thread would examine them if its own lines ended at `from`. The interpreter thread
 *	takes them over when its own lines do end there (or reach one of these lines: from
 *	there on the two agree); a token that carries the conversion past a line end may
 *	make it examine other lines, which it then converts itself.
 *
 *	Owned outside the guarded scans, so that nothing is lost when a read faults; the
 *	buffers are kept from chunk to chunk.
 */
struct HelperLines {
    struct Found {
        size_t line;         // index in starts
        FormMatch match;     // where the key lies in the line's form
        uint32_t lineEnd;    // the line's LF (or the end of the text)
    };

    // What the job is given.
    AssocTable *table = nullptr;
    const char *text = nullptr;
    const char *end = nullptr;
    const char *from = nullptr;
    const char *chunkEnd = nullptr;
    const char *key = nullptr;
    size_t keyLength = 0;
    bool nearToo = false;  // near matches too (matchForm)
    bool variants = false;  // phonetic forms: of several variants (matchForm)

    // What it gives back.
    std::unique_ptr<char[]> forms;  // each examined line's form and a NUL
    size_t formsSize = 0;
    size_t formsUsed = 0;
    std::vector<uint32_t> starts;
    std::vector<int32_t> lengths;
    std::vector<Found> found;
    std::vector<char> spill;  // the form of a header too long for the buffer
    const char *resume = nullptr;  // where the next line to examine begins
    uint32_t lastLineEnd = 0;       // where the last examined line ends
    bool failed = false;            // no memory: the interpreter thread does the lines

    // Converts the lines that begin in [from, chunkEnd); run as the helper's half of
    // scanOnTwoThreads, which guards its reads.
    void convert() {
        formsUsed = 0;
        starts.clear();
        lengths.clear();
        found.clear();
        failed = false;
        try {
            convertLines();
        } catch (const std::bad_alloc &) {
            failed = true;
        }
    }

private:
    void convertLines() {
        LineEndFinder lineEnds(text, end);
        const char *p = from;
        while (p < chunkEnd) {
            if (formsSize - formsUsed < static_cast<size_t>(kConvertBufferSize)) grow(0);
            char *form = forms.get() + formsUsed;
            const char *stop;
            int32_t n;
            const char *whole = convertWhole(
                [&](char *out, int32_t capacity, const char **s) { return table->convertHeader(p, end, out, capacity, s); },
                end, form, kConvertBufferSize, spill, &n, &stop);
            if (whole != form) {  // a header too long for the buffer: its whole form
                if (formsSize - formsUsed < static_cast<size_t>(n) + 1) grow(static_cast<size_t>(n) + 1);
                form = forms.get() + formsUsed;
                std::memcpy(form, whole, static_cast<size_t>(n) + 1);
            }
            const FormMatch match = matchForm(form, n, key, keyLength, nearToo, variants && table->wroteOptionalCodes());
            const char *lineEnd = lineEnds.next(stop);
            if (match.offset >= 0) found.push_back({starts.size(), match, static_cast<uint32_t>(lineEnd - text)});
            starts.push_back(static_cast<uint32_t>(p - text));
            lengths.push_back(n);
            formsUsed += static_cast<size_t>(n) + 1;
            lastLineEnd = static_cast<uint32_t>(lineEnd - text);
            p = lineEnd + 1;
        }
        resume = p;
    }

    // More room for the forms: at least `need` bytes beyond those used.
    void grow(size_t need) {
        const size_t size = std::max(formsSize * 2, formsUsed + std::max(need, 64 * static_cast<size_t>(kConvertBufferSize)));
        std::unique_ptr<char[]> bigger(new char[size]);
        if (formsUsed > 0) std::memcpy(bigger.get(), forms.get(), formsUsed);
        forms = std::move(bigger);
        formsSize = size;
    }
};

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
    const size_t keyLength = static_cast<size_t>(context.keyLength());
    // Made when first needed; owned out here, so that nothing is lost to a jump out of a
    // guarded scan.
    std::unique_ptr<ExactNeedle> needle;
    const LoadedDictionary *needleFor = nullptr;
    // The helper thread that converts half of each chunk, its copy of the table and its
    // lines; made when a chunk is first split.
    // (The thread goes first, before what its jobs used.)
    HelperLines helperLines;
    std::unique_ptr<AssocTable> helperTable;
    std::unique_ptr<HelperThread> helper;
    auto offer = [&](const char *lineStart, const char *lineEnd, FormMatch match, int32_t length) {
        if (offerConvertedHeader(context, lineStart, lineEnd, area, match, length))
            count = static_cast<int32_t>(static_cast<uint32_t>(count) + 1u);  // 32-bit wrap
    };
    const bool nearToo = context.searchesNearMatches();
    const HeaderIndexStore store(context.tuning().headerIndexDirectory, context.tuning().headerIndexBudget);

    const bool scanned = context.scanDictionaries([&](LoadedDictionary &d, const char *from, const char *chunkEnd) {
        const char *text = d.text();
        const char *end = d.end();
        ConvertedHeaders &cache = d.converted(slot);
        if (from == text) {
            // The first chunk of this dictionary decides the way: a cache of this table is
            // read, or its build (begun ahead of the searches, or by a search that was
            // stopped) goes on; any other is built anew.
            // An index file of the dictionary and table that an earlier process wrote
            // serves as a complete cache.
            const bool current = cache.generation() == generation;
            if (!(current && (cache.state() == ConvertedHeaders::State::kComplete ||
                              cache.state() == ConvertedHeaders::State::kRefused ||
                              cache.state() == ConvertedHeaders::State::kBuilding)) &&
                !store.load(d, slot, table.contentHash(), generation, budgetFor(d, slot)))
                cache.begin(generation, budgetFor(d, slot), d.size());
            // A build reads every byte anyway, and the hits of this and later searches
            // carry the encoding: it is decided now, half on each thread, instead of in
            // one pass after the scan.
            if (cache.state() == ConvertedHeaders::State::kBuilding && !d.encodingDecided() &&
                context.tuning().helperSplitBytes > 0 && d.size() >= context.tuning().helperSplitBytes && HelperThread::worthwhile()) {
                const char *middle = text + d.size() / 2;
                const char *lf = static_cast<const char *>(std::memchr(middle, '\n', static_cast<size_t>(end - middle)));
                const char *cut = lf != nullptr ? lf + 1 : end;
                if (!helper) helper.reset(new HelperThread);
                TextEncoding first = TextEncoding::kLatin1, second = TextEncoding::kLatin1;
                const size_t firstSize = static_cast<size_t>(cut - text);
                const size_t secondSize = static_cast<size_t>(end - cut);
                if (scanOnTwoThreads(
                        *helper, text, d.size(), [&] { first = detectTextEncoding(text, firstSize); },
                        [&] { second = detectTextEncoding(cut, secondSize); }))
                    d.noteEncoding(combineTextEncodings(text, firstSize, first, cut, secondSize, second));
            }
        }
        // The cache's lines that begin in [from, until), searched in its text; gives where
        // the next line to examine begins.
        auto searchCache = [&](const char *from, const char *until) {
            if (needleFor != &d) {
                // With near matches the needle finds them too; each line it leads to is
                // then told apart below.
                needle.reset(new ExactNeedle(context.key(), keyLength, cache.byteCounts(), nearToo));
                needleFor = &d;
            }
            const size_t first = cache.firstLineFrom(static_cast<uint32_t>(from - text));
            const size_t last = cache.firstLineFrom(static_cast<uint32_t>(until - text));
            size_t line = first;
            const char *form = cache.form(first);
            const char *scanEnd = cache.form(last);
            for (const char *p = form; p < scanEnd;) {
                const char *found = needle->find(p, scanEnd, cache.textEnd());
                if (found == nullptr) break;
                cache.locate(found, &line, &form);
                const char *formEnd = static_cast<const char *>(std::memchr(found, '\0', cache.textEnd() - found));
                const int32_t length = static_cast<int32_t>(formEnd - form);
                // The needle found the line's first occurrence, near or not: a line that
                // holds the key itself further on is no near match, and a form of several
                // variants may hold a better one further on.
                FormMatch match{static_cast<int32_t>(found - form), false, length};
                // Which variant holds the key decides the rank and the start-of-entry test
                // only; in file order anywhere else, any occurrence will do.
                // (A key that holds the separator itself, which no typed input gives,
                // must not match across two variants.)
                const bool variantsMatter =
                    context.keyKind() == SearchKind::kPhonetic &&
                    (context.hitOrder() == HitOrder::kBest || area == kAreaStart ||
                     std::memchr(context.key(), kVariantSeparator, keyLength) != nullptr);
                if (nearToo ||
                    (variantsMatter && std::memchr(form, kVariantSeparator, static_cast<size_t>(length)) != nullptr))
                    match = matchForm(context, form, length);
                else if (context.keyKind() == SearchKind::kPhonetic && match.offset > 0)
                    match.offset = 1;  // inside the line's variants: not at the start
                offer(text + cache.lineStart(line), text + cache.lineEnd(line), match, length);
                // Only the key's first occurrence in a line counts: on to the next line.
                p = form = formEnd + 1;
                ++line;
            }
            if (last < cache.lineCount()) return text + cache.lineStart(last);
            return cache.state() == ConvertedHeaders::State::kComplete ? end : text + cache.resumeOffset();
        };
        if (cache.state() == ConvertedHeaders::State::kComplete && cache.isMapped()) {
            // The mapping of an index file, guarded too: should another program cut the
            // file (or the dictionary shrink while it is read), the search fails as for a
            // changed dictionary, which is mapped again (its caches go with the mapping).
            const char *resume = nullptr;
            if (!runGuardedScan(cache.mappedBase(), cache.mappedLength(), [&] { resume = searchCache(from, chunkEnd); }))
                failGuardedScan();
            return resume;
        }
        if (cache.state() == ConvertedHeaders::State::kComplete) return searchCache(from, chunkEnd);
        if (cache.state() == ConvertedHeaders::State::kBuilding && from < text + cache.resumeOffset()) {
            // A build that paused: its lines are searched, the rest is built on.
            from = searchCache(from, chunkEnd);
            if (from >= chunkEnd) return from;
        }
        // A build goes on exactly where it paused; should it not, the lines are only
        // converted (and the next search builds the cache anew).
        if (cache.state() == ConvertedHeaders::State::kBuilding && from != text + cache.resumeOffset()) cache.clear();

        // Converts the lines that begin in [p, until) on this thread, keeping their forms
        // while the cache is built; gives where the next line to examine begins.
        auto convertLines = [&](const char *p, const char *until) {
            char ownForm[kConvertBufferSize];
            std::vector<char> spill;  // the form of a header too long for the buffer
            LineEndFinder lineEnds(text, end);
            while (p < until) {
                // While the cache is built, each header is converted right where it is kept.
                const bool building = cache.state() == ConvertedHeaders::State::kBuilding;
                char *space = building ? cache.formSpace() : ownForm;
                const char *stop;
                int32_t n;
                const char *form = convertWhole(
                    [&](char *out, int32_t capacity, const char **s) { return table.convertHeader(p, end, out, capacity, s); },
                    end, space, kConvertBufferSize, spill, &n, &stop);
                const FormMatch match =
                    matchForm(form, n, context.key(), keyLength, nearToo, context.keyKind() == SearchKind::kPhonetic && table.wroteOptionalCodes());
                const char *lineEnd = lineEnds.next(stop);
                if (building) {
                    const uint32_t from = static_cast<uint32_t>(p - text), to = static_cast<uint32_t>(lineEnd - text);
                    if (form == space)
                        keepInCache(d, slot, from, to, n);
                    else
                        keepOrMakeRoom(d, slot, [&](ConvertedHeaders &c) { return c.add(from, to, form, n); });
                }
                if (match.offset >= 0) offer(p, lineEnd, match, n);
                p = lineEnd + 1;
                if (p >= end && cache.state() == ConvertedHeaders::State::kBuilding) cache.finish();
            }
            return p;
        };

        // A chunk large enough is split at a line start: the helper thread converts the
        // second half while this one converts the first.
        const char *split = helperSplitPoint(from, chunkEnd, context.tuning().helperSplitBytes);
        if (split == nullptr) return convertLines(from, chunkEnd);
        if (!helperTable) helperTable = table.converterCopy();
        if (!helper) helper.reset(new HelperThread);
        helperLines.table = helperTable.get();
        helperLines.text = text;
        helperLines.end = end;
        helperLines.from = split;
        helperLines.chunkEnd = chunkEnd;
        helperLines.key = context.key();
        helperLines.keyLength = keyLength;
        helperLines.nearToo = nearToo;
        helperLines.variants = context.keyKind() == SearchKind::kPhonetic;
        const char *p = from;
        if (!scanOnTwoThreads(
                *helper, text, d.size(), [&] { p = convertLines(from, split); }, [&] { helperLines.convert(); }))
            return convertLines(from, chunkEnd);
        if (helperLines.failed) return convertLines(p, chunkEnd);

        // Take over the helper's lines from the one where this thread's lines went on.
        const std::vector<uint32_t> &starts = helperLines.starts;
        const uint32_t at = static_cast<uint32_t>(p - text);
        const size_t first = static_cast<size_t>(std::lower_bound(starts.begin(), starts.end(), at) - starts.begin());
        if (first == starts.size() || starts[first] != at) return convertLines(p, chunkEnd);
        if (cache.state() == ConvertedHeaders::State::kBuilding) {
            size_t skipped = 0;  // bytes of the forms of the lines before first
            for (size_t k = 0; k < first; ++k) skipped += static_cast<size_t>(helperLines.lengths[k]) + 1;
            keepLinesInCache(d, slot, helperLines.forms.get() + skipped, helperLines.formsUsed - skipped,
                             starts.data() + first, helperLines.lengths.data() + first, starts.size() - first,
                             helperLines.lastLineEnd);
        }
        for (const HelperLines::Found &f : helperLines.found) {
            if (f.line >= first)
                offer(text + starts[f.line], text + f.lineEnd, f.match, helperLines.lengths[f.line]);
        }
        if (helperLines.resume >= end && cache.state() == ConvertedHeaders::State::kBuilding) cache.finish();
        return helperLines.resume;
    });
    if (!scanned) count = 0;
    // The caches this search completed are kept for the next processes.
    if (scanned && store.enabled()) {
        for (const std::unique_ptr<LoadedDictionary> &d : context.dictionaries()) store.save(*d, slot, table.contentHash());
    }
    return count;
}

namespace {

/*
 * buildOn --
 *	Goes on with the build of the dictionary's cache in slot (kBuilding) from where it
 *	paused, converting line after line as the searches do, until the end of the text or
 *	until the deadline has passed (looked at every 64 lines, so that every call gets on).
 *	Runs as a guarded scan.
 * Results:
 *	True when the build is over (complete, or left to the searches when it does not fit
 *	beside the other cache), false when the deadline came first.
 */
bool buildOn(LoadedDictionary &d, AssocTable &table, int slot, std::chrono::steady_clock::time_point deadline) {
    const char *text = d.text();
    const char *end = d.end();
    ConvertedHeaders &cache = d.converted(slot);
    LineEndFinder lineEnds(text, end);
    std::vector<char> spill;  // the form of a header too long for the buffer
    const char *p = text + cache.resumeOffset();
    for (uint32_t lines = 1; p < end; ++lines) {
        if (lines % 64 == 0 && std::chrono::steady_clock::now() >= deadline) return false;
        char *space = cache.formSpace();
        const char *stop;
        int32_t n;
        const char *form = convertWhole(
            [&](char *out, int32_t capacity, const char **s) { return table.convertHeader(p, end, out, capacity, s); },
            end, space, kConvertBufferSize, spill, &n, &stop);
        const char *lineEnd = lineEnds.next(stop);
        const uint32_t from = static_cast<uint32_t>(p - text), to = static_cast<uint32_t>(lineEnd - text);
        // Built ahead, a cache only takes the room the other one leaves: the searches
        // decide which of the two is kept when both do not fit.
        if (!(form == space ? cache.commitForm(from, to, n) : cache.add(from, to, form, n))) {
            cache.leaveToSearch();
            return true;
        }
        p = lineEnd + 1;
    }
    cache.finish();
    return true;
}

}  // namespace

size_t convertedHeadersBudget(const LoadedDictionary &d) { return d.size(); }

/*
 * prepareConvertedHeaders --
 *	See converted_header_search.h.
 */
bool prepareConvertedHeaders(SearchContext &context, uint32_t milliseconds, int firstSlot) {
    if (context.searching() || !context.tuning().useConvertedHeaders) return !context.searching();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    struct Work {
        AssocTable *table;
        int slot;
    };
    const Work approx{context.approxTable(), LoadedDictionary::kApproxSlot};
    const Work phonetic{context.phoneticTable(), LoadedDictionary::kPhoneticSlot};
    const bool phoneticFirst = firstSlot == LoadedDictionary::kPhoneticSlot;
    const Work works[] = {phoneticFirst ? phonetic : approx, phoneticFirst ? approx : phonetic};
    // A large dictionary still being read through on its own thread is waited for within
    // the slice only: the next slice comes back to it.
    for (const std::unique_ptr<LoadedDictionary> &entry : context.dictionaries()) {
        if (!entry->examinedBy(deadline)) return false;
    }
    // A file that changed is mapped again (its caches go), as a search would; one that
    // cannot be is left unmapped.
    for (const std::unique_ptr<LoadedDictionary> &entry : context.dictionaries()) {
        entry->refresh();
        entry->populateSoon();
    }
    for (const Work &work : works) {
        if (work.table == nullptr) continue;
        const uint64_t generation = context.tableGeneration(work.slot);
        for (const std::unique_ptr<LoadedDictionary> &entry : context.dictionaries()) {
            LoadedDictionary &d = *entry;
            if (d.text() == nullptr) continue;
            ConvertedHeaders &cache = d.converted(work.slot);
            const bool current = cache.generation() == generation;
            if (current && cache.state() != ConvertedHeaders::State::kBuilding) continue;
            // The hits of every search carry the encoding: decided here too, once.
            if (!d.decideEncoding()) {
                d.dropMapping();
                continue;
            }
            if (!current) cache.begin(generation, budgetFor(d, work.slot), d.size());
            bool over = false;
            if (!runGuardedScan(d.text(), d.size(), [&] { over = buildOn(d, *work.table, work.slot, deadline); })) {
                // The file shrank under the build: the next search or preparation maps it again.
                d.dropMapping();
                continue;
            }
            if (!over) {
                cache.countBytes();
                return false;
            }
        }
    }
    return true;
}
