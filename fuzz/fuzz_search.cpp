// A whole search over dictionary bytes: random kind, area, hit limit, order, key and refine
// filters, then every hit read back with its header span, which must be the one converting
// its header gives (spanByConversion). Plain searches in
// file order are checked against the reference model (reference_search.h): the same count
// and the same recorded hits. Approximate and phonetic searches are run three times - every
// header converted, building the converted-header cache, reading it - and must agree. Every
// kind is run once more handing its hits out (in file order while it searches, in best order
// without a limit after the scan), which must give the recorded hits and the same count. The dictionary is made of pieces that favour matches and case pairs:
// ASCII words and blanks, Latin-1 letters, UTF-8 letters with their other case, Tibetan
// letters, combining marks, and now and then raw bytes.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/search/header_span.h"
#include "engine/tables/approx_table.h"
#include "engine/tables/phonetic_table.h"
#include "engine/search/search_context.h"
#include "engine/text/candidate_scan.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/fuzz_text.h"
#include "fuzz/reference_search.h"

namespace {

// The inputs of the case at hand, printed with a mismatch.
std::string gCase;

std::string escaped(const std::string &s) {
    std::string out;
    for (unsigned char c : s) {
        char buffer[8];
        if (c >= 32 && c < 127 && c != '\\') out.push_back(static_cast<char>(c));
        else std::snprintf(buffer, sizeof buffer, "\\x%02x", c), out += buffer;
    }
    return out;
}

[[noreturn]] void fail(const char *what, const std::string &detail) {
    std::fprintf(stderr, "reference mismatch: %s: %s\n%s\n", what, detail.c_str(), gCase.c_str());
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static ScratchFile dictionary("pellix-dictionary");
    static SearchContext *context = fuzzSearchContext();

    FuzzedDataProvider in(data, size);
    const int kind = in.ConsumeIntegralInRange(0, 2);
    const int area = in.ConsumeIntegralInRange(0, 3);
    const Mode mode = static_cast<Mode>(in.ConsumeIntegralInRange(0, 3));
    // Every candidate scanner this processor has (the vector line walks among them).
    static const char *const kScanners[] = {"best", "avx512bw", "avx2", "sse2", "plain"};
    if (!selectCandidateScanner(kScanners[in.ConsumeIntegralInRange(0, 4)])) selectCandidateScanner("best");
    const int32_t limit = in.ConsumeIntegralInRange(-1, 50);
    context->setHitLimit(limit);
    const bool best = in.ConsumeBool();
    context->setHitOrder(best ? HitOrder::kBest : HitOrder::kFile);
    context->adjustTuning([&](SearchTuning &t) {
        t.scanChunkBytes = in.ConsumeIntegralInRange<uint32_t>(1, 5000);
        // The plain walk's pieces on two threads, from a few bytes on.
        t.walkSplitBytes = in.ConsumeIntegralInRange<uint32_t>(1, 8000);
    });
    const std::string key = makeTyped(in, mode, in.ConsumeIntegralInRange(1, 4));
    const int filterCount = in.ConsumeIntegralInRange(0, 3);
    context->reset();
    std::vector<reference::Filter> filters;
    for (int i = 0; i < filterCount; ++i) {
        const bool require = in.ConsumeBool();
        const int filterArea = in.ConsumeIntegralInRange(0, 3);
        const std::string text = makeTyped(in, mode, in.ConsumeIntegralInRange(1, 3));
        if (require)
            context->addRequire(text.c_str(), filterArea);
        else
            context->addExclude(text.c_str(), filterArea);
        if (!text.empty()) filters.push_back(reference::Filter{require, "ASED"[filterArea], text});
    }
    const std::string bytes = makeText(in, mode, 4096);
    gCase = "key \"" + escaped(key) + "\" area " + std::to_string(area) + " limit " + std::to_string(limit);
    for (const reference::Filter &f : filters)
        gCase += std::string(f.require ? " require " : " exclude ") + f.area + " \"" + escaped(f.text) + "\"";
    gCase += "\ndictionary \"" + escaped(bytes) + "\"";
    if (context->loadDictionary(dictionary.write(bytes)) != nullptr) return 0;  // e.g. empty

    // The count and every hit of the last search, with the dictionary it came from and
    // its header span.
    auto spanText = [](HeaderSpan span) {
        return "@" + std::to_string(span.start) + "+" + std::to_string(span.length);
    };
    auto outcome = [&](int32_t count) {
        std::string all = std::to_string(count);
        for (size_t i = 0; i < context->hits().size(); ++i) {
            const Hit &h = context->hits()[i];
            all += "|" + std::to_string(h.source) + std::string(h.header, h.headerLength) + "\t" +
                   std::string(h.definition, h.definitionLength) + spanText(context->hitSpan(i));
        }
        return all;
    };
    // The search of the chosen kind with the filters given.
    auto search = [&]() {
        switch (kind) {
        case 0: return context->searchText(key.c_str(), area);
        case 1: return context->approxSearch(key.c_str(), area);
        default: return context->phoneticSearch(key.c_str(), area);
        }
    };
    const int32_t count = search();
    if (context->searchFailure() != nullptr) fail("search failure", context->searchFailure());
    if (kind != 0) {
        // The same search converting every header, then reading the cache just built; a
        // reset empties the filters, so they are given again.
        auto again = [&](bool cached) {
            context->reset();
            for (const reference::Filter &f : filters) {
                const char letter[2] = {f.area, '\0'};
                if (f.require)
                    context->addRequire(f.text.c_str(), areaFromLetter(letter));
                else
                    context->addExclude(f.text.c_str(), areaFromLetter(letter));
            }
            context->adjustTuning([&](SearchTuning &t) { t.useConvertedHeaders = cached; });
            const int32_t n = search();
            context->adjustTuning([&](SearchTuning &t) { t.useConvertedHeaders = true; });
            return outcome(n);
        };
        const std::string built = outcome(count);
        if (again(false) != built) fail("converted headers", "building the cache");
        if (again(true) != built) fail("converted headers", "reading the cache");
    }

    // The model reads Pellix's own format with LF line ends: it gets the text as the engine
    // reads it (no byte order mark; CR alone as LF); a text read as a tab or pipe file, or
    // rebuilt in memory (Tibetan-script headers, line breaks written \n), is checked by the
    // hand-out agreement below, not against the model.
    const bool ownFormat = context->dictionaries()[0]->separator() == EntrySeparator::kDash &&
                           !context->dictionaries()[0]->isImage();
    std::string modelText = bytes.compare(0, 3, "\xef\xbb\xbf") == 0 ? bytes.substr(3) : bytes;
    const std::string head = modelText.substr(0, 64 * 1024);
    if (head.find('\n') == std::string::npos && head.find('\r') != std::string::npos)
        for (char &c : modelText)
            if (c == '\r') c = '\n';
    std::vector<reference::Hit> expected;
    const bool checkModel = kind == 0 && !key.empty() && !best && ownFormat;
    if (checkModel) {
        const int32_t expectedCount = reference::search(modelText, key, area, filters, limit, &expected);
        if (count != expectedCount)
            fail("count", std::to_string(count) + " instead of " + std::to_string(expectedCount));
    }
    // Every span lies in its header and is the one converting the header gives.
    AssocTable *table = kind == 1 ? static_cast<AssocTable *>(context->approxTable())
                                  : static_cast<AssocTable *>(context->phoneticTable());
    const SpanKey spanKey{context->key(), context->keyLength(), kind == 2, context->searchesNearMatches()};
    size_t n = 0;
    for (size_t i = 0; i < context->hits().size(); ++i) {
        const Hit &hit = context->hits()[i];
        // Asked for twice: worked out, then the one kept in the hit.
        const HeaderSpan first = context->hitSpan(i);
        const HeaderSpan span = context->hitSpan(i);
        if (!(first == span)) fail("header span kept", std::string(hit.header, hit.headerLength));
        if (span.start < 0 || span.length < 0 ||
            static_cast<size_t>(span.start) + static_cast<size_t>(span.length) > hit.headerLength)
            std::abort();
        const HeaderSpan expectedSpan = kind == 0 ? HeaderSpan() : spanByConversion(*table, spanKey, hit.header);
        if (!(span == expectedSpan))
            fail("header span", std::string(hit.header, hit.headerLength) + spanText(span) + " instead of " +
                                    spanText(expectedSpan));
        if (checkModel) {
            if (n >= expected.size()) fail("hits", "more than the reference");
            if (std::string(hit.header, hit.headerLength) != expected[n].header ||
                std::string(hit.definition, hit.definitionLength) != expected[n].definition)
                fail("hit", std::to_string(n));
        }
        ++n;
    }
    if (checkModel && n != expected.size()) fail("hits", "fewer than the reference");
    {
        // Handed out while searching (file order), or after the scan in display order (best
        // order, which hands out only without a limit): the same hits in the same order, and
        // the same count.
        auto giveFilters = [&] {
            context->reset();
            for (const reference::Filter &f : filters) {
                const char letter[2] = {f.area, '\0'};
                if (f.require)
                    context->addRequire(f.text.c_str(), areaFromLetter(letter));
                else
                    context->addExclude(f.text.c_str(), areaFromLetter(letter));
            }
        };
        std::string recorded = outcome(count);
        if (best) {
            context->setHitLimit(INT32_MAX);
            giveFilters();
            recorded = outcome(search());
        }
        giveFilters();
        std::string handed;
        context->setHitReceiver([&](const FoundHit &hit) {
            handed += "|" + std::to_string(hit.source) + std::string(hit.header, hit.headerLength) + "\t" +
                      std::string(hit.definition, hit.definitionLength) + spanText(context->foundHitSpan(hit));
            return true;
        });
        const int32_t again = search();
        context->setHitReceiver(nullptr);
        if (std::to_string(again) + handed != recorded) fail("hits handed out while searching", handed);
    }
    context->loadDictionary(nullptr);
    return 0;
}
