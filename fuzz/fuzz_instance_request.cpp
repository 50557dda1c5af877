// The request a second `pellix` sends to the running one, read from arbitrary bytes in
// pieces of the sizes the input's first byte chooses: never a crash; a complete request is
// exactly the encoding of its fields; a bad one holds no field and says why.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "runtime/platform/instance_socket.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size == 0) return 0;
    const size_t piece = 1 + data[0] % 64;
    const char *bytes = reinterpret_cast<const char *>(data + 1);
    const size_t length = size - 1;
    instance::RequestReader reader;
    for (size_t at = 0; at < length; at += piece) {
        const size_t n = length - at < piece ? length - at : piece;
        if (reader.feed(bytes + at, n) == instance::RequestReader::kBad) break;
    }
    switch (reader.finish()) {
    case instance::RequestReader::kComplete:
        if (instance::EncodeRequest(reader.fields()) != std::string(bytes, length)) std::abort();
        break;
    case instance::RequestReader::kBad:
        if (!reader.fields().empty() || reader.error().empty()) std::abort();
        break;
    case instance::RequestReader::kIncomplete:
        std::abort();
    }
    return 0;
}
