// The phonetic input conversion on arbitrary NUL-terminated input.
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static PhoneticTable *table = makeTable<PhoneticTable>(phoneticRules());
    const std::string input(reinterpret_cast<const char *>(data), size);  // cut at a NUL by the conversion
    std::vector<char> out(kConvertBufferSize);
    const int32_t n = convertPhoneticInput(*table, input.c_str(), out.data(), kConvertBufferSize);
    if (n >= kConvertBufferSize || n < -1 - static_cast<int32_t>(input.size())) std::abort();
    if (n >= 0) {
        char names[kConvertBufferSize];
        decodeSymbols(out.data(), names, kConvertBufferSize);
    }
    return 0;
}
