// A whole search over arbitrary dictionary bytes: random kind, area, hit limit, key and
// refine filters, then every hit read back with its span, as the display does.
#include <fuzzer/FuzzedDataProvider.h>

#include <string>

#include "engine/search_context.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static ScratchFile dictionary("pellix-dictionary");
    static ScratchFile rules("pellix-rules");
    static SearchContext *context = [] {
        auto *c = new SearchContext;
        if (c->loadApproxTable(rules.write(approxRules())) != nullptr) std::abort();
        if (c->loadPhoneticTable(rules.write(phoneticRules())) != nullptr) std::abort();
        return c;
    }();

    FuzzedDataProvider in(data, size);
    const int kind = in.ConsumeIntegralInRange(0, 2);
    const int area = in.ConsumeIntegralInRange(0, 3);
    context->setHitLimit(in.ConsumeIntegralInRange(-1, 50));
    const std::string key = in.ConsumeRandomLengthString(64);
    const int filters = in.ConsumeIntegralInRange(0, 3);
    context->reset();
    for (int i = 0; i < filters; ++i) {
        const bool require = in.ConsumeBool();
        const int filterArea = in.ConsumeIntegralInRange(0, 3);
        const std::string text = in.ConsumeRandomLengthString(16);
        if (require)
            context->addRequire(text.c_str(), filterArea);
        else
            context->addExclude(text.c_str(), filterArea);
    }
    const std::string bytes = in.ConsumeRemainingBytesAsString();
    if (context->loadDictionary(dictionary.write(bytes)) != nullptr) return 0;  // e.g. empty

    int32_t count;
    switch (kind) {
    case 0: count = context->searchText(key.c_str(), area); break;
    case 1: count = context->approxSearch(key.c_str(), area); break;
    default: count = context->phoneticSearch(key.c_str(), area); break;
    }
    (void)count;
    const TextNode *header, *definition;
    int32_t start, length;
    context->rewindHits();
    while (context->nextHitWithSpan(&header, &start, &length, &definition)) {
        if (start < 0 || length < 0 || static_cast<size_t>(start) + static_cast<size_t>(length) > header->length)
            std::abort();
    }
    context->loadDictionary(nullptr);
    return 0;
}
