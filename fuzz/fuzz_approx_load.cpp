// The approximation table loader on arbitrary files, then a conversion with the result.
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    ApproxTable table;
    // Read from memory: the loader's line reader and parser are what is fuzzed (a file
    // round trip per input would cost more than the load itself).
    if (table.loadText(reinterpret_cast<const char *>(data), size) == nullptr) {
        static const char text[] = "bsgrubs pa'i kang ong, ka/kha bcdfghjklmab k";
        char out[kConvertBufferSize];
        const char *stop;
        convertApprox(table, text, text + sizeof text - 1, out, kConvertBufferSize, &stop);
    }
    return 0;
}
