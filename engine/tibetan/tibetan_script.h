// Conversion between Extended Wylie (EWTS) and Tibetan script in Unicode (UTF-8).
//
// wylieToTibetan reads EWTS: letters, including the Sanskrit gh dh Dh bh dzh kSh (one
// letter each, "bha"), and stacks (standard stacks written as plain letter sequences,
// "rgya", and so is a ya, ra, la or wa under a letter that cannot be its prefix, "dzra";
// any other with "+", "pad+ma"), prefixes told from stacks by the spelling rules or by "."
// between letters ("g.yu"), vowels including the Sanskrit A I U -i -I r-i l-i, the signs
// M ~M ~M` H ? X ~X ^, punctuation (space = tsheg, "/" = shad...), digits and \uXXXX
// escapes; "oM" is a-chen with o and M. Commas, and dots that do not stand between two
// letters ("..."), are kept as they are. The output is in canonical (NFD) order.
//
// tibetanToWylie gives the standard EWTS spelling ("bha", not "b+ha"), which wylieToTibetan
// reads back to the same text (after canonical decomposition of the input; the single
// character om U+0F00 is written "oM" too). It ignores leading white space and a trailing
// run of tshegs, shads and white space. Tibetan characters that EWTS has no name for, and
// signs without a letter to stand on, come out as \uXXXX escapes; commas and dots are
// kept, except a single dot between two letters, which has no Wylie; any other character
// outside the Tibetan block (but white space) is an error.
//
// Both report the first character they cannot convert, by its index (from 0, counting
// characters, as Tcl's string indices do).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tibetan {

struct ScriptConversion {
    bool ok = true;
    std::string text;        // the converted text when ok
    size_t errorIndex = 0;   // character index of the first unconvertible character
    std::string message;     // e.g. cannot convert "q" at position 3
};

ScriptConversion wylieToTibetan(std::string_view wylie);
ScriptConversion tibetanToWylie(std::string_view tibetan);

}  // namespace tibetan
