// The canonical Wylie of a text, through Tibetan script and back.
#include "engine/tibetan/canonical_wylie.h"

#include "engine/tibetan/tibetan_script.h"

namespace tibetan {

bool canonicalWylie(std::string_view wylie, std::string *canonical) {
    size_t first = 0;
    while (first < wylie.size() && wylie[first] == ' ') ++first;
    size_t last = wylie.size();
    while (last > first && wylie[last - 1] == ' ') --last;
    if (first == last) return false;
    bool letter = false;
    for (size_t i = first; i < last; ++i) {
        const unsigned char c = static_cast<unsigned char>(wylie[i]);
        // A backslash would read as an escape of a Tibetan character.
        if (c < 0x20 || c > 0x7E || c == '\\') return false;
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) letter = true;
    }
    if (!letter) return false;
    const ScriptConversion tibetan = wylieToTibetan(wylie.substr(first, last - first));
    if (!tibetan.ok) return false;
    ScriptConversion back = tibetanToWylie(tibetan.text);
    if (!back.ok || back.text.empty() || back.text.find('\\') != std::string::npos) return false;
    canonical->assign(wylie.substr(0, first));
    canonical->append(back.text);
    canonical->append(wylie.substr(last));
    return true;
}

}  // namespace tibetan
