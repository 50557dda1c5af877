// The readable text of a marked-up definition (StarDict's XDXF `x`, HTML `h` and Pango
// `g` types): tags left out, the tags that break lines (br, p, div, li, tr, and XDXF's
// k and def ends) as line breaks, character references and the common entities decoded.
// What remains is what a reader sees; it is searched and shown as it is.
#pragma once

#include <string>
#include <string_view>

std::string readableMarkup(std::string_view markup);
