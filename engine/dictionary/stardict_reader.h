// Reading a StarDict dictionary: NAME.ifo (the description: bookname, wordcount,
// idxfilesize, idxoffsetbits, sametypesequence), NAME.idx (each headword, NUL-ended, with
// the offset and size of its data in NAME.dict), NAME.syn (optional: further headwords,
// each with the number of its entry in the .idx) and NAME.dict (the data, or NAME.dict.dz
// compressed by dictzip, decompressed by the caller).
//
// Each entry's data is a sequence of fields, each of a type: `m` plain text, `t` a
// pronunciation, `x` XDXF, `h` HTML, `g` Pango markup (and others, left out). With a
// sametypesequence the types are given once and the last field runs to the end of the
// data; without, each field starts with its type. Lower-case fields end at a NUL,
// upper-case ones (sounds, pictures) are preceded by their size.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/dictionary/dictionary_image.h"

struct StarDictFiles {
    std::string_view ifo;
    std::string_view idx;
    std::string_view syn;  // empty when there is none
    bool hasSyn = false;
    std::string_view dict;  // decompressed
};

/*
 * readStarDict --
 *   Makes the image (TAB-separated) of the dictionary: one line per headword of the .idx
 *   and one per synonym of the .syn, each with the readable text of its entry's fields
 *   (several fields one after another, each on its own line; a pronunciation in
 *   brackets). *title receives the bookname.
 * Results:
 *   Null, or why the files cannot be read:
 *     "not a StarDict .ifo file", "the .ifo has no wordcount",
 *     "the .ifo's idxfilesize does not match the .idx file",
 *     "the .idx file is damaged (an entry runs past its end)",
 *     "the .ifo's wordcount does not match the .idx file",
 *     "an entry's data lies past the end of the .dict file",
 *     "an entry's data is damaged (a field runs past its end)",
 *     "the .syn file is damaged", "the .syn file names an entry the .idx does not have",
 *     "dictionary too large"
 */
const char *readStarDict(const StarDictFiles &files, DictionaryImage *image, std::string *title);
