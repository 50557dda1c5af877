// Deciding the hits: one search through the engine's SearchContext, set up from the
// command line, and its recorded hits with what to highlight in each.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "cli/search_options.h"
#include "engine/search/hit_highlights.h"
#include "engine/search/search_context.h"

// The files a search reads.
struct SearchFiles {
    std::vector<std::string> dictionaries;  // in the order they are searched
    std::vector<std::string> titles;        // parallel: the names that head their hits
    // parallel: found in a dictionaries folder (one that cannot be read is left out, with
    // a warning, rather than failing the search)
    std::vector<bool> fromFolder;
    std::string table;  // the rule table of an approx or phonetic search; empty for plain
};

// One dictionary of the list --list prints: its path, whether a search without -d reads
// it, and what it says of itself (or why it cannot be read).
struct ListedDictionary {
    std::string path;
    bool searched;
    std::string format;  // empty when it cannot be read
    std::string title;   // the user's title, else its own
    std::string problem;
};

// The dictionaries of the settings' list (DictList, else DictPath, else the shipped one)
// and then those of the dictionaries folders (dictionary_folder.h) that the list does not
// hold, which a search without -d reads too.
std::vector<ListedDictionary> ListDictionaries(const std::map<std::string, std::string> &settings,
                                               const std::string &dataDirectory);

// The files by the rule the program uses too (dictionary_choice.h): the dictionaries of -d,
// else the dictionaries in use of the settings' DictList (with their titles; none when all
// are unused), else the settings' DictPath, else the shipped one, and then those of the
// dictionaries folders that DictList does not hold (as the program offers them, in use).
// The table:
// --table, else for a phonetic search the settings' PhonTable when it names a regular file
// (as the program does), else the shipped peloose.pho; for an approximate search the
// shipped wylieapp.tbl (the program always uses that one).
SearchFiles ChooseSearchFiles(const SearchOptions &options,
                              const std::map<std::string, std::string> &settings,
                              const std::string &dataDirectory);

// The order and the vowels that the program's settings (HitOrder best|file, VowelsTogether
// 1|0) choose, for those that the command line left open; a value the program would not
// take leaves the default.
void TakeProgramSettings(const std::map<std::string, std::string> &settings,
                         SearchOptions *options);

// One hit as recorded by the engine, with its highlights (and how each text reads, as the
// program's display reads it), and the name of its dictionary when it is the first hit of
// a dictionary among several (else null).
struct PrintableHit {
    const char *heading;
    const char *header;
    size_t headerLength;
    TextHighlights headerMarks;
    const char *definition;
    size_t definitionLength;
    TextHighlights definitionMarks;
    // Handed out while its dictionary is still being scanned (FoundHit::ahead).
    bool ahead;
};

class DictionarySearch {
public:
    // The engine's trace lines are off: standard output carries the hits only. Nothing
    // reports progress here (hits printed to a pipe aside: main.cpp asks for smaller
    // chunks there, to notice a reader that went), so each dictionary is scanned as one
    // chunk, which a count splits once between two threads; each maps in the pages of its half
    // (the file is searched once: populating the whole mapping first would be done on one
    // thread).
    DictionarySearch() {
        SearchTuning tuning;
        tuning.writeTraceLines = false;
        tuning.scanChunkBytes = UINT32_MAX;
        tuning.populateMappings = false;
        context_.setTuning(tuning);
    }

    // Maps the dictionaries and loads the table the search kind needs. False, with a
    // message naming the file, when one cannot be used; one of a dictionaries folder is
    // left out instead, its message added to *warnings.
    bool prepare(const SearchOptions &options, const SearchFiles &files, std::string *error,
                 std::vector<std::string> *warnings = nullptr);

    // Sets the filters and the hit limit (none recorded for a count), then searches.
    // True with the number of matching entries (not bounded by the limit), or false with a
    // message when the query gives no usable key.
    bool run(const SearchOptions &options, int32_t *count, std::string *error);

    // Hands every recorded hit, in the order of the search, to emit; stops when it returns
    // false.
    void forEachHit(const std::function<bool(const PrintableHit &)> &emit);

    // The engine's state, with the dictionaries mapped by prepare (a split reads them).
    SearchContext &context() { return context_; }

    // Makes the next run hand its hits to emit without recording them (forEachHit then has
    // nothing): in file order each one as soon as it is found; in best order with no hit
    // limit, in display order too, each dictionary's whole-header hits spelt as typed as
    // soon as they are found and the others once it is scanned, read again from the
    // dictionary (only where each line lies is kept meanwhile). In best order with a limit
    // the hits are recorded as before, for forEachHit. After emit returned false no further
    // hit is handed out.
    void emitWhileSearching(const std::function<bool(const PrintableHit &)> &emit);

    // Whether the hits handed out carry their highlights (true at start); without, each
    // text only says how it reads (TextHighlights::utf8), which is all a printer without
    // colour needs.
    bool marksWanted = true;

private:
    // Sets the highlights of hit (heading and texts set) by highlighter and the hit's
    // header span, as marksWanted says; onePiece when its header, a NUL and its definition
    // lie in one piece of memory (a hit handed out: FoundHit).
    void markHit(const HitHighlighter &highlighter, TextEncoding encoding, HeaderSpan span, PrintableHit *hit,
                 bool onePiece = false) const;

    SearchContext context_;
    PrintableHit streamed_;
    int64_t streamedSource_ = -1;
};
