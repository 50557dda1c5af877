// Both conversions between Wylie and Tibetan script on arbitrary bytes (read as Wylie, and
// as Tibetan UTF-8): never a crash, an error always names a character inside the input,
// and what towylie writes, totibetan always reads.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/tibetan/tibetan_script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    std::string text(reinterpret_cast<const char *>(data), size);
    tibetan::ScriptConversion tib = tibetan::wylieToTibetan(text);
    if (!tib.ok && tib.errorIndex >= size) std::abort();
    if (tib.ok) {
        tibetan::ScriptConversion back = tibetan::tibetanToWylie(tib.text);
        if (!back.ok || !tibetan::wylieToTibetan(back.text).ok) std::abort();
    }
    tibetan::ScriptConversion wylie = tibetan::tibetanToWylie(text);
    if (!wylie.ok && wylie.errorIndex >= size) std::abort();
    if (wylie.ok && !tibetan::wylieToTibetan(wylie.text).ok) std::abort();
    return 0;
}
