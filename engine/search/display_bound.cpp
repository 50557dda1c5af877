// The display bound of long headers and definitions.
#include "engine/search/display_bound.h"

namespace {

// The top two bits of a UTF-8 continuation byte are 10; bytes of one-byte characters and lead
// bytes differ there, so skipping continuations counts characters.
bool isContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

}  // namespace

ShownPart shownPart(const char *text, size_t length, bool utf8, size_t bound) {
    ShownPart shown;
    shown.bytes = length;
    // Fewer bytes than the bound: fewer characters too.
    if (length <= bound) return shown;
    if (!utf8) {
        shown.bytes = bound;
        shown.moreCharacters = length - bound;
        return shown;
    }
    size_t characters = 0;
    size_t cut = length;
    for (size_t i = 0; i < length; ++i) {
        if (isContinuation(text[i])) continue;
        // The cut falls on the first byte of the character after the bound, so no character is
        // split: "aéb" (4 bytes) with bound 2 gives cut 3. The loop still runs to the end, as the
        // note needs the full count.
        if (characters == bound) cut = i;
        ++characters;
    }
    if (characters <= bound) return shown;
    shown.bytes = cut;
    shown.moreCharacters = characters - bound;
    return shown;
}

TextHighlights clipHighlights(const TextHighlights &h, size_t bytes) {
    TextHighlights clipped;
    clipped.utf8 = h.utf8;
    for (const Highlight &mark : h.marks) {
        // Relies on the marks being in order of start: whatever follows the first one past the cut
        // is dropped unseen.
        if (mark.start >= bytes) break;
        clipped.marks.push_back({mark.start, mark.start + mark.length > bytes ? bytes - mark.start : mark.length});
    }
    return clipped;
}

std::string leftOutNote(size_t moreCharacters) {
    return "\xE2\x80\xA6 (" + std::to_string(moreCharacters) +
           (moreCharacters == 1 ? " more character" : " more characters") + "; export shows all)";
}
