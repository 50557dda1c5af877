// The phonetic table loader on arbitrary files, then header and input conversions.
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    PhoneticTable table;
    // Read from memory: the loader's line reader and parser are what is fuzzed (a file
    // round trip per input would cost more than the load itself).
    if (table.loadText(reinterpret_cast<const char *>(data), size) == nullptr) {
        static const char text[] = "dbang dbu ba bo dge 'dun dga' 'gro gong ang bcdfghjklmab b";
        char out[kConvertBufferSize];
        const char *stop;
        convertPhonetic(table, text, text + sizeof text - 1, out, kConvertBufferSize, &stop);
        convertPhoneticInput(table, "tashi delek, ngondro", out, kConvertBufferSize);
    }
    return 0;
}
