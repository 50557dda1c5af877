// pellix-search's hit printer on any header and definition with any highlights (in order,
// not overlapping, as HitHighlighter makes them). Checked: without colour the line is
// exactly "header - definition" as UTF-8 (Latin-1 text converted byte by byte); with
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

std::string asUtf8(const std::string &text, bool utf8) {
    if (utf8) return text;
    std::string out;
    for (unsigned char c : text) {
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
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
    const std::string expected = asUtf8(header, headerUtf8) + " - " + asUtf8(definition, definitionUtf8) + "\n";
    check(plain == expected);
    // A text that holds an escape byte itself (a dictionary can) is not checked with
    // colour: its own bytes would read as sequences.
    if (header.find('\033') != std::string::npos || definition.find('\033') != std::string::npos) return 0;
    int starts = 0, ends = 0;
    const std::string coloured = withoutEscapes(printed(header, hm, definition, dm, true), &starts, &ends);
    int marked = 0;
    for (const TextHighlights *h : {&hm, &dm}) {
        for (const Highlight &mark : h->marks) marked += mark.length > 0;
    }
    check(starts == marked && ends == marked);
    check(coloured == expected);
    return 0;
}
