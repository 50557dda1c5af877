// Fuzz target: gzip/dictzip decompression of any bytes, with a small output limit. A
// refusal leaves nothing; a success stays within the limit.
#include <cstdlib>
#include <string>

#include "engine/dictionary/dictzip.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    std::string out = "left over";
    const size_t limit = 1u << 20;
    const char *message = inflateGzip(data, size, &out, limit);
    if (message != nullptr && !out.empty()) std::abort();
    if (out.size() > limit) std::abort();
    return 0;
}
