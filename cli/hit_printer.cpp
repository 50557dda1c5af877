// Writing hits to a stream. The program writes from one thread: the stream's lock is not
// taken for each piece (the *_unlocked calls of glibc).
#include "cli/hit_printer.h"

#include <cstdint>
#include <cstring>
#include <string>

#include "engine/text/text_encoding.h"
#include "engine/tibetan/header_in_tibetan.h"

const char kHighlightStart[] = "\033[01;31m";
const char kHighlightEnd[] = "\033[0m";
const char kHeadingStart[] = "\033[1m";

void HitPrinter::piece(const char *bytes, size_t length, bool latin1) {
    if (!latin1) {
        fwrite_unlocked(bytes, 1, length, out_);
        return;
    }
    for (size_t i = 0; i < length; i++) {
        uint8_t utf8[4];
        fwrite_unlocked(utf8, 1, static_cast<size_t>(encodeUtf8(static_cast<uint8_t>(bytes[i]), utf8)), out_);
    }
}

void HitPrinter::text(const char *bytes, size_t length, const TextHighlights &marks) {
    const bool latin1 = !marks.utf8;
    size_t position = 0;
    if (colour_) {
        for (const Highlight &mark : marks.marks) {
            if (mark.length == 0) continue;
            piece(bytes + position, mark.start - position, latin1);
            std::fputs(kHighlightStart, out_);
            piece(bytes + mark.start, mark.length, latin1);
            std::fputs(kHighlightEnd, out_);
            position = mark.start + mark.length;
        }
    }
    piece(bytes + position, length - position, latin1);
}

void HitPrinter::print(const char *header, size_t headerLength, const TextHighlights &headerMarks,
                       const char *definition, size_t definitionLength, const TextHighlights &definitionMarks) {
    text(header, headerLength, headerMarks);
    std::string tibetan;
    if (tibetan_ && tibetan::headerInTibetan(header, headerLength, &tibetan)) {
        std::fputc(' ', out_);
        std::fwrite(tibetan.data(), 1, tibetan.size(), out_);
    }
    fwrite_unlocked(" - ", 1, 3, out_);
    text(definition, definitionLength, definitionMarks);
    fputc_unlocked('\n', out_);
}

void HitPrinter::heading(const char *name) {
    if (colour_) std::fputs(kHeadingStart, out_);
    std::fprintf(out_, "# %s", name);
    if (colour_) std::fputs(kHighlightEnd, out_);
    std::fputc('\n', out_);
}
