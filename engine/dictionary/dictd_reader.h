// Reading a dictd dictionary: NAME.index, one line per headword — the headword, TAB, the
// offset and the length of its text in NAME.dict (or NAME.dict.dz, decompressed by the
// caller), each a number in dictd's base 64 (digits A-Z a-z 0-9 + /), and optionally TAB
// and the headword as originally written (the first column is then a normalised form).
// The entries named 00-database-... (and 00database...) describe the dictionary:
// 00-database-short is its title. An entry's text usually begins with its headword on a
// line of its own, which is left out; the other lines are the definition.
#pragma once

#include <string>
#include <string_view>

#include "engine/dictionary/dictionary_image.h"

/*
 * readDictd --
 *   Makes the image (TAB-separated) of the dictionary, one line per headword of the
 *   .index (the original headword when the line has one), with its text's lines, white
 *   space at their ends trimmed, as the definition's lines. *title receives the text of
 *   00-database-short (empty when there is none).
 * Results:
 *   Null, or why the files cannot be read:
 *     "the .index file is damaged (a line is not headword, offset, length)",
 *     "an entry's text lies past the end of the .dict file",
 *     "dictionary too large"
 */
const char *readDictd(std::string_view index, std::string_view dict, DictionaryImage *image, std::string *title);

// The value of a number in dictd's base 64; false for an empty text, another byte, or a
// value beyond 64 bits.
bool decodeDictdNumber(std::string_view digits, uint64_t *value);
