// Fuzz target: the StarDict reader on any .ifo, .idx, .syn and (decompressed) .dict.
// Whatever it reads, the image holds whole lines, each with a TAB after its header.
#include <cstdlib>
#include <cstring>

#include "engine/dictionary/stardict_reader.h"
#include "fuzz_split.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const auto parts = splitFuzzInput(data, size, 4);
    if (parts.size() != 4) return 0;
    StarDictFiles files;
    files.ifo = parts[0];
    files.idx = parts[1];
    files.syn = parts[2];
    files.hasSyn = !parts[2].empty();
    files.dict = parts[3];
    DictionaryImage image(EntrySeparator::kTab);
    std::string title;
    if (readStarDict(files, &image, &title) != nullptr) return 0;
    const std::string &text = image.text();
    for (size_t line = 0; line < text.size();) {
        const size_t lf = text.find('\n', line);
        if (lf == std::string::npos) std::abort();  // every line ends in LF
        if (std::memchr(text.data() + line, '\t', lf - line) == nullptr) std::abort();
        line = lf + 1;
    }
    return 0;
}
