// The Tibetan script of a dictionary header, as the results show it beside the header
// (the program's images, pellix-search --tibetan).
#pragma once

#include <cstddef>
#include <string>

namespace tibetan {

// The Tibetan of a dictionary header: its Wylie converted; a header of variants separated
// by commas ("bcas pa, bcas") gives each variant, separated by a shad. False when the
// header is no Extended Wylie.
bool headerInTibetan(const char *wylie, size_t length, std::string *tibetan);

}  // namespace tibetan
