// Fuzz target: the line-format decision on any text, the image of a text that needs one,
// and a plain and an approximate search of it as a dictionary file (its separator, comment
// lines and lines without a separator in every area).
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/dictionary/dictionary_image.h"
#include "engine/dictionary/line_format.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size == 0 || size > 1 << 16) return 0;
    const char *text = reinterpret_cast<const char *>(data);
    LineFormat format;
    if (examineLineText(text, static_cast<uint32_t>(size), &format) != nullptr) return 0;
    if (format.bodyOffset > size) std::abort();
    if (format.needsConversion()) {
        const DictionaryImage image = convertLineText(text, static_cast<uint32_t>(size), format);
        const std::string &t = image.text();
        if (!t.empty() && t.back() != '\n') std::abort();
    }
    static ScratchFile file("line-format");
    SearchContext *context = fuzzSearchContext();
    context->adjustTuning([](SearchTuning &t) { t.writeTraceLines = false; });
    if (context->loadDictionary(file.write(data, size)) != nullptr) return 0;
    const char *keys[] = {"a", "ka", "|", "\t", "-", "#"};
    for (int area = 0; area < 4; ++area) {
        context->reset();
        context->setHitLimit(3);
        context->addRequire("a", area);
        (void)context->searchText(keys[(data[0] + area) % 6], area);
        context->reset();
        (void)context->approxSearch("ka", area);
        context->reset();
        (void)context->phoneticSearch("ta", area);
    }
    return 0;
}
