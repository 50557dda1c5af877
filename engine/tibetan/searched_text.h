// What a search reads from what the user typed or pasted: one cleaning step for every
// input (the program's input field and refine lines, and pellix-search's query and its
// -r and -x texts), then Tibetan script turned into the Wylie that is searched.
//
// Cleaning (cleanInput):
//   - the invisible characters that pasted text carries are dropped: zero width joiner
//     and non-joiner, zero width space, word joiner, byte-order mark, soft hyphen;
//   - every Unicode space (no-break, en, em, thin, ideographic...) and tab or line break
//     becomes a blank;
//   - the non-breaking tsheg U+0F0C becomes a tsheg;
//   - a vowel sign typed before the letter subjoined to its stack (U+0F40 U+0F72 U+0FB1)
//     is put after it, and the signs of a stack in canonical order;
//   - the marks that open a Tibetan text (༄ ༅ and the other head marks, shads, tshegs)
//     and the blanks around them are taken from its start, and tshegs, shads and blanks
//     from the end of Tibetan text. Blanks at the start or end of Latin text are kept
//     (they are part of a plain search).
// Text that is not well-formed UTF-8 is left as it is.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tibetan {

std::string cleanInput(std::string_view text);

struct SearchedText {
    bool ok = true;
    std::string cleaned;   // the input after cleanInput
    std::string wylie;     // cleaned, each run of Tibetan characters in Wylie (when ok)
    bool heldTibetan = false;
    // When !ok: the character index, in the input as given, of the first Tibetan
    // character that has no Wylie letter.
    size_t errorIndex = 0;
};

/*
 * searchedText --
 *	Cleans text and converts each run of Tibetan characters in it with tibetanToWylie
 *	(which drops the tsheg or shad that ends a run); the text around the runs stays as
 *	it is. A run that ends with a tsheg or shad right before more text is followed by a
 *	blank: the syllable ends there.
 * Results:
 *	ok with the Wylie, or !ok with the index of the first Tibetan character that has no
 *	Wylie letter (towylie writes it as a \u escape, which no header holds).
 */
SearchedText searchedText(std::string_view text);

}  // namespace tibetan
