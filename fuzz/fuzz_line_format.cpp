// Fuzz target: the line-format decision on any text (whole, and its start and survey in
// pieces as a large dictionary is examined), the image of a text that needs one,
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
    const char *refusal = examineLineText(text, static_cast<uint32_t>(size), &format);
    // The start and the survey in two pieces (cut where the first byte says) give what the
    // whole examination gives: the same separator, comments and title, and a survey that
    // asks for the line pass whenever the text is refused for its content or converted.
    LineFormat start;
    const char *startRefusal = examineLineStart(text, static_cast<uint32_t>(size), &start);
    if (start.separator != format.separator || start.bodyOffset != format.bodyOffset || start.title != format.title)
        std::abort();
    const char *body = text + start.bodyOffset;
    const char *end = text + size;
    const size_t cut = data[0] % (static_cast<size_t>(end - body) + 1);
    LineTextSurvey survey;
    survey.add(body + cut, end, end);
    survey.add(body, body + cut, end);
    if (!survey.needsLinePass(static_cast<uint32_t>(size)) &&
        (format.needsConversion() || (refusal == nullptr) != (startRefusal == nullptr) ||
         (refusal != nullptr && std::strcmp(refusal, startRefusal) != 0)))
        std::abort();
    if (refusal != nullptr) return 0;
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
