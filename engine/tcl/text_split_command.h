// The `zolfen` subcommand of the reader view (engine/reading):
//
//   zolfen split TEXT
//	Splits TEXT (Tibetan script or Wylie, one line or many) into the words of the
//	dictionaries in use. The result is a list with one element per word, each a list
//	    KIND WYLIE TIBETAN AFTER DEFINITIONS
//	KIND is word, particle or unknown; WYLIE the word as the dictionaries' headers
//	write it; TIBETAN its Tibetan script (the text as given for an unknown syllable that
//	has no Wylie); AFTER what follows it in TEXT: none (the next word is in the same
//	syllable, or TEXT ends), space, line (a line end) or break (a shad or other
//	punctuation); DEFINITIONS a list of {NAME DEFINITION}, the first definition of the
//	word in each dictionary that has it, in list order, NAME being the dictionary's
//	title or file name. The dictionaries are looked at again first, as before a search;
//	their headers' syllable trie is built again when they changed.
//	Errors: "split: bad argc", "search in progress", "dictionary changed".
#pragma once

#include <tcl.h>

class DictionaryWords;
class SearchContext;

// words: the trie kept for context's dictionaries (one per `zolfen` command).
int TextSplitSubcommand(SearchContext &context, DictionaryWords &words, Tcl_Interp *interp, int objc,
                        Tcl_Obj *const objv[]);
