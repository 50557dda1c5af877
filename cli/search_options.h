// pellix-search's command line, read into SearchOptions. No file is touched here.
//
//   pellix-search [-k plain|approx|phonetic] [-a header|start|definition|anywhere]
//                 [-r TEXT]... [-x TEXT]... [-n MAX] [-c] [-d DICTIONARY]... [--table FILE]
//                 [--order=best|file] [--vowels=together|strict]
//                 [--color=auto|always|never] [--tibetan] [--no-cache] QUERY
//   pellix-search [-d DICTIONARY]... --split TEXT
//   pellix-search --list | --help | --version
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/search/search_area.h"
#include "engine/search/search_request.h"

enum class ColorChoice { kAuto, kAlways, kNever };

struct SearchOptions {
    enum Action { kSearch, kHelp, kVersion, kList, kUsageError };
    Action action = kSearch;
    std::string error;  // kUsageError: what was wrong

    SearchKind kind = SearchKind::kPlain;
    int area = kAreaHeader;             // a SearchArea
    std::vector<std::string> required;  // -r: each must occur anywhere in the line
    std::vector<std::string> excluded;  // -x: none may occur anywhere in the line
    int32_t maxHits = -1;               // -n: most hits printed; -1 for all
    bool countOnly = false;             // -c
    std::vector<std::string> dictionaries;  // -d, in order: none for the default
    // As in the program: best first and o/u as one by default (TakeProgramSettings gives
    // the user's choice); --order and --vowels choose, and say so in orderGiven, vowelsGiven.
    bool bestOrder = true;              // --order best|file
    bool vowelsTogether = true;         // --vowels together|strict
    bool orderGiven = false;
    bool vowelsGiven = false;
    std::string table;                  // --table: empty for the default
    ColorChoice color = ColorChoice::kAuto;
    bool split = false;                 // --split: the query is a text to split into words
    bool tibetan = false;               // --tibetan: each header followed by its Tibetan
    // --no-cache: an approx or phonetic search neither reads nor writes the header index
    // files of the user's cache folder (header_index_store.h)
    bool noCache = false;
    std::string query;
};

// Reads argv[1..argc-1]. Options and the query may come in any order; "--" ends the options.
// Short options take their value in the same word (-kphonetic) or the next (-k phonetic);
// long ones as --table=FILE or --table FILE. Exactly one query is needed (quote a query of
// several words). A mistake gives kUsageError with the first one found.
SearchOptions ParseSearchOptions(int argc, const char *const argv[]);

// Reads the query and the -r and -x texts as the program reads its input: cleaned, and
// Tibetan script in them as Wylie (the query of a phonetic search keeps its Tibetan, which
// the engine reads by its spelling). False with a message naming the first Tibetan
// character that has no Wylie letter.
bool ReadSearchedTexts(SearchOptions *options, std::string *error);

// The one-line synopsis, and the whole help text.
extern const char kSearchSynopsis[];
void PrintSearchUsage(std::FILE *out);
