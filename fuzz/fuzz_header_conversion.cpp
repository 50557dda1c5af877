// Both header conversions on arbitrary bytes that end without a NUL exactly at the end
// of their allocation (ASan sees any read past it), into exactly sized buffers; and the
// syllable loop with span marks, as the display uses it.
#include <cstring>
#include <memory>
#include <vector>

#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static ApproxTable *approx = makeTable<ApproxTable>(approxRules());
    static PhoneticTable *phonetic = makeTable<PhoneticTable>(phoneticRules());
    if (size == 0) return 0;
    // The first byte chooses the output capacity, so small buffers are covered too.
    const int32_t capacity = data[0] % 2 ? kConvertBufferSize : 1 + data[0] % 64;
    std::unique_ptr<char[]> text(new char[size - 1]);
    std::memcpy(text.get(), data + 1, size - 1);
    const char *begin = text.get();
    const char *end = begin + (size - 1);

    std::vector<char> out(static_cast<size_t>(capacity));
    const char *stop;
    int32_t n = convertApprox(*approx, begin, end, out.data(), capacity, &stop);
    if (n < 0 || n >= capacity || out[n] != '\0' || stop < begin || stop > end) std::abort();
    n = convertPhonetic(*phonetic, begin, end, out.data(), capacity, &stop);
    if (n < 0 || n >= capacity || stop < begin || stop > end) std::abort();

    std::vector<SyllableMark> marks(static_cast<size_t>(capacity % 7 + 1));
    int32_t count = 0;
    n = convertSyllables(*phonetic, begin, end, out.data(), capacity, &stop, marks.data(),
                         static_cast<int32_t>(marks.size()), &count);
    if (count < 1 || count > static_cast<int32_t>(marks.size()) || marks[count - 1].outputOffset != n) std::abort();
    return 0;
}
