// pellix-search --split: a Tibetan text split into the words of the dictionaries, one a line
// as "wylie<TAB>kind<TAB>first definition" (engine/reading).
#pragma once

#include <cstdio>
#include <string>

#include "engine/search/search_context.h"

/*
 * PrintTextSplit --
 *   Splits text into words over the dictionaries of `context` (mapped already) and prints
 *   one line per word: its Wylie, a TAB, "word", "particle" or "unknown", a TAB and its
 *   first definition in the first dictionary that has it (nothing when none does). A TAB
 *   or line end inside a definition is printed as a space, so that every word stays one
 *   line of three fields.
 * Results:
 *   True with *found set when some word or particle is in a dictionary; false with a
 *   message when a dictionary changed while it was read.
 */
bool PrintTextSplit(SearchContext &context, const std::string &text, std::FILE *out, bool *found,
                    std::string *error);
