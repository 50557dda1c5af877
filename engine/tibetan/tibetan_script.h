// Conversion between Extended Wylie (EWTS) and Tibetan script in Unicode (UTF-8).
//
// wylieToTibetan reads EWTS: letters and stacks (standard stacks written as plain letter
// sequences, "rgya"; any other with "+", "k+Sha"), prefixes told from stacks by the
// spelling rules or by "." ("g.yu"), vowels including the Sanskrit A I U -i -I r-i l-i,
// the signs M ~M ~M` H ? X ~X ^, punctuation (space = tsheg, "/" = shad...), digits and
// \uXXXX escapes. The output is in canonical (NFD) order.
//
// tibetanToWylie gives the standard EWTS spelling, which wylieToTibetan reads back to the
// same text (after canonical decomposition of the input). It ignores leading white space
// and a trailing run of tshegs, shads and white space. Tibetan characters that EWTS has no
// name for, and signs without a letter to stand on, come out as \uXXXX escapes; any
// character outside the Tibetan block (but white space) is an error.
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
