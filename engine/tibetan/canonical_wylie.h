// The canonical Wylie of a text: towylie(totibetan(text)), the one spelling that EWTS
// gives a Tibetan text, so that two spellings of the same letters ("b+ha" and "bha",
// "dz+ra" and "dzra", "dakhyil" and "dkhyil", "in+d+ra" and "indra") compare equal.
// Pasted Tibetan script is searched as the standard spelling already (searched_text.h);
// the headers of the dictionaries are compared through this form too.
#pragma once

#include <string>
#include <string_view>

namespace tibetan {

/*
 * canonicalWylie --
 *	The standard EWTS spelling of the Wylie text: the blanks at its start and end kept as
 *	they are, the rest read by wylieToTibetan and written back by tibetanToWylie.
 * Results:
 *	True with *canonical set when the text reads as Wylie and writes back without an
 *	escape (\u, which no Wylie text holds); false (nothing set) for text that is not Wylie,
 *	holds no letter or holds a character outside printable ASCII.
 */
bool canonicalWylie(std::string_view wylie, std::string *canonical);

}  // namespace tibetan
