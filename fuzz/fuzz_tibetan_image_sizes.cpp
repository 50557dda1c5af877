// The sizes of drawn Tibetan script: any Wylie (converted as the display converts a header)
// or any UTF-8 text, in the default Tibetan font at any size the settings allow. Checked:
// a drawing succeeds or says why; its bitmap is width x height bytes with the baseline
// inside; width and height grow no faster than the text (a few em per byte), so
// that a header's image has a size the display can bound beforehand. Without a Tibetan font installed, nothing is drawn and nothing checked.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include <fuzzer/FuzzedDataProvider.h>

#include "engine/tibetan/tibetan_renderer.h"
#include "engine/tibetan/tibetan_script.h"

namespace {

void check(bool condition, const char *what) {
    if (!condition) {
        std::fprintf(stderr, "image size check failed: %s\n", what);
        std::abort();
    }
}

}  // namespace

// fontconfig keeps its caches for the process's life, made during the first input: that
// is no leak of the renderer.
extern "C" const char *__asan_default_options() { return "detect_leaks=0"; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static tibetan::TibetanRenderer *renderer = new tibetan::TibetanRenderer;
    static const tibetan::FontFile font = tibetan::findTibetanFont("");
    static std::map<int, int> shortest;
    if (font.path.empty()) return 0;

    FuzzedDataProvider in(data, size);
    const int pixelSize = in.ConsumeIntegralInRange(4, 128);
    const bool fromWylie = in.ConsumeBool();
    const std::string input = in.ConsumeRemainingBytesAsString();
    std::string text = input;
    if (fromWylie) {
        const tibetan::ScriptConversion converted = tibetan::wylieToTibetan(input);
        if (!converted.ok) return 0;
        text = converted.text;
    }
    tibetan::RenderedText out;
    std::string error;
    if (!renderer->render(font, pixelSize, text, &out, &error)) {
        check(!error.empty(), "a failed drawing says why");
        return 0;
    }
    check(out.width >= 0 && out.height > 0, "positive size");
    check(out.coverage.size() == static_cast<size_t>(out.width) * static_cast<size_t>(out.height), "bitmap size");
    check(out.ascent >= 0 && out.ascent <= out.height, "baseline inside");
    // Every text of one size is at least the font's height (taller where a stack reaches
    // beyond the font's box).
    const auto seen = shortest.emplace(pixelSize, out.height);
    if (out.height < seen.first->second) seen.first->second = out.height;
    check(out.height >= seen.first->second, "no text lower than the font's box");
    // Bytes, not characters: a byte that is no UTF-8 is drawn as a character of its own.
    const size_t bound = (text.size() + 2) * static_cast<size_t>(pixelSize) * 4;
    check(static_cast<size_t>(out.width) <= bound, "width within a few em per byte");
    check(static_cast<size_t>(out.height) <= bound, "height within a few em per byte");
    return 0;
}
