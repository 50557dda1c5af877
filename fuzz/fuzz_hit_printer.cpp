// pellix-search's hit printer on any header and definition with any highlights (in order,
// not overlapping, as HitHighlighter makes them). Checked: without colour the line is
// exactly "header - definition" as UTF-8 (Latin-1 text converted byte by byte), its control
// characters written as escapes; with
// colour, every highlight that is not empty gets one start and one end sequence, and
// removing them gives the same line.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <fuzzer/FuzzedDataProvider.h>

#include "cli/hit_printer.h"
#include "engine/text/text_encoding.h"
#include "fuzz/printed_text_model.h"

namespace {

void check(bool condition) {
    if (!condition) std::abort();
}

// Highlights over a text of length bytes, in order and without overlap.
TextHighlights marksFor(FuzzedDataProvider &in, size_t length, bool utf8) {
    TextHighlights h;
    h.utf8 = utf8;
    size_t at = 0;
    const int count = in.ConsumeIntegralInRange(0, 6);
    for (int i = 0; i < count && at <= length; ++i) {
        const size_t start = in.ConsumeIntegralInRange<size_t>(at, length);
        const size_t len = in.ConsumeIntegralInRange<size_t>(0, length - start);
        h.marks.push_back({start, len});
        at = start + len;
    }
    return h;
}

// Whether a mark of a UTF-8 text begins or ends between the two bytes of a C1 control.
bool splitsControl(const std::string &text, const TextHighlights &marks) {
    if (!marks.utf8) return false;
    auto inside = [&](size_t at) {
        return at > 0 && at < text.size() && static_cast<unsigned char>(text[at - 1]) == 0xC2 &&
               static_cast<unsigned char>(text[at]) >= 0x80 && static_cast<unsigned char>(text[at]) < 0xA0;
    };
    for (const Highlight &mark : marks.marks)
        if (mark.length > 0 && (inside(mark.start) || inside(mark.start + mark.length))) return true;
    return false;
}

std::string printed(const std::string &header, const TextHighlights &hm, const std::string &definition,
                    const TextHighlights &dm, bool colour) {
    char *buffer = nullptr;
    size_t length = 0;
    std::FILE *out = open_memstream(&buffer, &length);
    check(out != nullptr);
    HitPrinter printer(out, colour);
    printer.print(header.data(), header.size(), hm, definition.data(), definition.size(), dm);
    std::fclose(out);
    std::string s(buffer, length);
    std::free(buffer);
    return s;
}

std::string withoutEscapes(std::string s, int *starts, int *ends) {
    *starts = *ends = 0;
    for (const char *sequence : {kHighlightStart, kHighlightEnd}) {
        const size_t n = std::strlen(sequence);
        for (size_t at; (at = s.find(sequence)) != std::string::npos;) {
            s.erase(at, n);
            ++*(sequence == kHighlightStart ? starts : ends);
        }
    }
    return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    FuzzedDataProvider in(data, size);
    const std::string header = in.ConsumeRandomLengthString(200);
    const std::string definition = in.ConsumeRandomLengthString(400);
    // The printer reads each text as its highlights say: UTF-8 only when it is.
    const bool headerUtf8 = detectTextEncoding(header.data(), header.size()) == TextEncoding::kUtf8;
    const bool definitionUtf8 = detectTextEncoding(definition.data(), definition.size()) == TextEncoding::kUtf8;
    const TextHighlights hm = marksFor(in, header.size(), headerUtf8);
    const TextHighlights dm = marksFor(in, definition.size(), definitionUtf8);
    const std::string plain = printed(header, hm, definition, dm, false);
    const std::string expected =
        escaped(asUtf8(header, headerUtf8)) + " - " + escaped(asUtf8(definition, definitionUtf8)) + "\n";
    check(plain == expected);
    // An escape byte of the text itself (a dictionary can hold one) is written as \x1B, so
    // the only sequences in the coloured line are the printer's.
    int starts = 0, ends = 0;
    const std::string coloured = withoutEscapes(printed(header, hm, definition, dm, true), &starts, &ends);
    int marked = 0;
    for (const TextHighlights *h : {&hm, &dm}) {
        for (const Highlight &mark : h->marks) marked += mark.length > 0;
    }
    check(starts == marked && ends == marked);
    // The highlighter's marks never split a character; these may, and a C1 control whose two
    // bytes a mark splits is no longer one to the printer.
    if (splitsControl(header, hm) || splitsControl(definition, dm)) return 0;
    check(coloured == expected);
    return 0;
}
