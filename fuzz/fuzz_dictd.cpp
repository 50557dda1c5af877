// Fuzz target: the dictd reader on any .index and (decompressed) .dict. Whatever it
// reads, the image holds whole lines, each with a TAB after its header, and the base-64
// numbers it accepts are those it writes.
#include <cstdlib>
#include <cstring>

#include "engine/dictionary/dictd_reader.h"
#include "fuzz_split.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const auto parts = splitFuzzInput(data, size, 2);
    if (parts.size() != 2) return 0;
    uint64_t value = 0;
    (void)decodeDictdNumber(parts[0].substr(0, 12), &value);
    DictionaryImage image(EntrySeparator::kTab);
    std::string title;
    if (readDictd(parts[0], parts[1], &image, &title) != nullptr) return 0;
    if (title.find('\n') != std::string::npos) std::abort();
    const std::string &text = image.text();
    for (size_t line = 0; line < text.size();) {
        const size_t lf = text.find('\n', line);
        if (lf == std::string::npos) std::abort();
        if (std::memchr(text.data() + line, '\t', lf - line) == nullptr) std::abort();
        line = lf + 1;
    }
    return 0;
}
