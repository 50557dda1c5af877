// The Tibetan script of a dictionary header.
#include "engine/tibetan/header_in_tibetan.h"

#include <string_view>
#include <utility>

#include "engine/tibetan/tibetan_script.h"

namespace tibetan {
namespace {

// Separates the variants of a header (the Tibetan for "bcas pa, bcas"): a shad and a space.
const char kVariantSeparator[] = "\u0F0D ";

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return text;
}

// The variants of a header separated by commas ("bcas pa, bcas"), each in Tibetan, a shad
// between them; false when the header has no comma or a variant does not convert (the
// comma is then shown as it is).
bool variantsInTibetan(std::string_view header, std::string *tibetan) {
    if (header.find(',') == std::string_view::npos) return false;
    std::string joined;
    size_t start = 0;
    for (;;) {
        const size_t comma = header.find(',', start);
        const std::string_view part =
            trimmed(header.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
        const ScriptConversion converted = wylieToTibetan(part);
        if (part.empty() || !converted.ok) return false;
        if (!joined.empty()) joined += kVariantSeparator;
        joined += converted.text;
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    *tibetan = std::move(joined);
    return true;
}

}  // namespace

bool headerInTibetan(const char *wylie, size_t length, std::string *tibetan) {
    const std::string_view header(wylie, length);
    if (variantsInTibetan(header, tibetan)) return true;
    ScriptConversion whole = wylieToTibetan(header);
    if (!whole.ok) return false;
    *tibetan = std::move(whole.text);
    return true;
}

}  // namespace tibetan
