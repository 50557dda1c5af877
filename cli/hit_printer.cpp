// Writing hits to a stream. The program writes from one thread: the stream's lock is not
// taken for each piece (the *_unlocked calls of glibc).
#include "cli/hit_printer.h"

#include <cstdint>
#include <cstring>
#include <string>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "engine/text/text_encoding.h"
#include "engine/tibetan/header_in_tibetan.h"

// Writes hits as lines of UTF-8 with optional ANSI colour. print and heading lay out the lines,
// text cuts a text at its highlight marks, and piece sends each cut out, converting Latin-1 bytes.
// Write errors aren't checked here; they stay in the stream's error flag for the caller to test.
const char kHighlightStart[] = "\033[01;31m";
const char kHighlightEnd[] = "\033[0m";
const char kHeadingStart[] = "\033[1m";

namespace {

// Writes the control character c (C0, DEL or C1) as an escape: \n, \r, \xHH or \uHHHH.
void writeEscaped(std::FILE *out, uint32_t c) {
    if (c == '\n') fwrite_unlocked("\\n", 1, 2, out);
    else if (c == '\r') fwrite_unlocked("\\r", 1, 2, out);
    else if (c < 0x80) std::fprintf(out, "\\x%02X", static_cast<unsigned>(c));
    else std::fprintf(out, "\\u%04X", static_cast<unsigned>(c));
}

bool isEscapedControl(uint32_t c) { return (c < 0x20 && c != '\t') || (c >= 0x7F && c < 0xA0); }

// The first position from i on whose byte piece() must look at: a control character but
// TAB, DEL, and in UTF-8 the lead byte 0xC2 of a C1 control, in Latin-1 any byte from
// 0x80. Most text has none: sixteen bytes are passed at a time.
size_t plainRunEnd(const uint8_t *b, size_t i, size_t length, bool latin1) {
#if defined(__x86_64__)
    const __m128i space = _mm_set1_epi8(0x20), tab = _mm_set1_epi8('\t'), del = _mm_set1_epi8(0x7F);
    const __m128i lead = _mm_set1_epi8(static_cast<char>(0xC2)), none = _mm_set1_epi8(-1);
    for (; length - i >= 16; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(b + i));
        // Signed: below 0x20 holds every byte from 0x80 too.
        __m128i low = _mm_cmplt_epi8(v, space);
        if (!latin1) low = _mm_and_si128(low, _mm_cmpgt_epi8(v, none));
        const __m128i special = _mm_or_si128(_mm_andnot_si128(_mm_cmpeq_epi8(v, tab), low),
                                             _mm_or_si128(_mm_cmpeq_epi8(v, del), latin1 ? del : _mm_cmpeq_epi8(v, lead)));
        const int bits = _mm_movemask_epi8(special);
        if (bits != 0) return i + static_cast<size_t>(__builtin_ctz(static_cast<unsigned>(bits)));
    }
#endif
    (void)latin1;
    return i;
}

}  // namespace

void HitPrinter::piece(const char *bytes, size_t length, bool latin1) {
    // Control characters would act on a terminal (or break the one line of a hit): they
    // are written as escapes; a definition's line break as \n, as the line files write it.
    const auto *b = reinterpret_cast<const uint8_t *>(bytes);
    size_t run = 0;  // start of the bytes not yet written
    for (size_t i = 0; i < length; i++) {
        i = plainRunEnd(b, i, length, latin1);
        if (i >= length) break;
        uint32_t c = b[i];
        size_t width = 1;
        if (!latin1 && c == 0xC2 && i + 1 < length && b[i + 1] >= 0x80 && b[i + 1] < 0xA0) {
            c = b[i + 1];  // a C1 control in UTF-8
            width = 2;
        } else if (!latin1 && c >= 0x80) {
            continue;
        }
        if (isEscapedControl(c)) {
            fwrite_unlocked(bytes + run, 1, i - run, out_);
            writeEscaped(out_, c);
            i += width - 1;
            run = i + 1;
        } else if (latin1) {
            fwrite_unlocked(bytes + run, 1, i - run, out_);
            uint8_t utf8[4];
            fwrite_unlocked(utf8, 1, static_cast<size_t>(encodeUtf8(c, utf8)), out_);
            run = i + 1;
        }
    }
    fwrite_unlocked(bytes + run, 1, length - run, out_);
}

void HitPrinter::text(const char *bytes, size_t length, const TextHighlights &marks) {
    const bool latin1 = !marks.utf8;
    size_t position = 0;
    if (colour_) {
        // The marks must be in ascending order, without overlap and inside the text: mark.start -
        // position is unsigned and would wrap otherwise.
        for (const Highlight &mark : marks.marks) {
            if (mark.length == 0) continue;
            piece(bytes + position, mark.start - position, latin1);
            std::fputs(kHighlightStart, out_);
            piece(bytes + mark.start, mark.length, latin1);
            std::fputs(kHighlightEnd, out_);
            position = mark.start + mark.length;
        }
    }
    // Writes the tail after the last mark, or the whole text when colour is off, as position is
    // then still 0.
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
    std::fputs("# ", out_);
    piece(name, std::strlen(name), false);
    if (colour_) std::fputs(kHighlightEnd, out_);
    std::fputc('\n', out_);
}

void HitPrinter::plain(const char *text, size_t length) {
    piece(text, length, false);
    std::fputc('\n', out_);
}
