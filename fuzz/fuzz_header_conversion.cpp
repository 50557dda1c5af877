// Both header conversions on arbitrary bytes that end without a NUL exactly at the end
// of their allocation (ASan sees any read past it), into exactly sized buffers; the
// syllable loop with span marks, as the display uses it; and every conversion of the
// shipped tables and of rules with optional sounds against the plain reference
// (reference_conversion.h): the same forms, stops and optional codes.
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "fuzz/reference_conversion.h"

namespace {

std::string libFile(const char *name) {
    std::ifstream in(std::string(PELLIX_LIB_DIR) + "/" + name, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    if (s.str().empty()) std::abort();
    return s.str();
}

template <typename Table>
Table *tableOf(const std::string &rules) {
    Table *table = new Table;
    if (table->loadText(rules.data(), rules.size()) != nullptr) std::abort();
    return table;
}

// A table of the engine and the reference, loaded from the same rules.
template <typename Fast, typename Reference>
struct Pair {
    explicit Pair(const std::string &rules) : fast(tableOf<Fast>(rules)), reference(tableOf<Reference>(rules)) {}
    Fast *fast;
    Reference *reference;
};

void comparePhonetic(Pair<PhoneticTable, reference::PhoneticReference> &pair, const char *begin, const char *end,
                     int32_t capacity) {
    std::vector<char> out(static_cast<size_t>(capacity));
    const char *stop, *refStop;
    int32_t optional = 0;
    const int32_t n = pair.fast->convertHeader(begin, end, out.data(), capacity, &stop);
    const std::string expected = pair.reference->variants(begin, end, capacity, &refStop, &optional);
    if (std::string(out.data(), static_cast<size_t>(n)) != expected || stop != refStop ||
        pair.fast->wroteOptionalCodes() != (optional > 0))
        std::abort();
    const int32_t m = convertSyllables(*pair.fast, begin, end, out.data(), capacity, &stop);
    if (std::string(out.data(), static_cast<size_t>(m)) != pair.reference->marked(begin, end, capacity, &refStop, &optional) ||
        stop != refStop)
        std::abort();
}

void compareApprox(Pair<ApproxTable, reference::ApproxReference> &pair, const char *begin, const char *end,
                   int32_t capacity) {
    std::vector<char> out(static_cast<size_t>(capacity));
    const char *stop, *refStop;
    const int32_t n = pair.fast->convertHeader(begin, end, out.data(), capacity, &stop);
    if (std::string(out.data(), static_cast<size_t>(n)) != pair.reference->convert(begin, end, capacity, &refStop) ||
        stop != refStop)
        std::abort();
    const int32_t m = convertApprox(*pair.fast, begin, end, out.data(), capacity, &stop);
    if (std::string(out.data(), static_cast<size_t>(m)) != pair.reference->convert(begin, end, capacity, &refStop) ||
        stop != refStop)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static ApproxTable *approx = makeTable<ApproxTable>(approxRules());
    static PhoneticTable *phonetic = makeTable<PhoneticTable>(phoneticRules());
    using PhoneticPair = Pair<PhoneticTable, reference::PhoneticReference>;
    using ApproxPair = Pair<ApproxTable, reference::ApproxReference>;
    // Made once and never destroyed, like the tables above (so that nothing reads as leaked
    // at the exit).
    static std::vector<PhoneticPair> &phoneticPairs = *new std::vector<PhoneticPair>{
        PhoneticPair(libFile("peloose.pho")), PhoneticPair(libFile("pelhasa.pho")), PhoneticPair(phoneticRules()),
        PhoneticPair(optionalSoundRules())};
    static std::vector<ApproxPair> &approxPairs =
        *new std::vector<ApproxPair>{ApproxPair(libFile("wylieapp.tbl")), ApproxPair(approxRules())};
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

    for (PhoneticPair &pair : phoneticPairs) comparePhonetic(pair, begin, end, capacity);
    for (ApproxPair &pair : approxPairs) compareApprox(pair, begin, end, capacity);
    return 0;
}
