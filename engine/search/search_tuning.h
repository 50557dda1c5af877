// SearchTuning: how a search context goes about its work, not what it finds. The program
// keeps the defaults; pellix-search, the tests and the benchmarks choose other values, all
// at once, with SearchContext::setTuning.
#pragma once

#include <cstdint>
#include <string>

struct SearchTuning {
    // Whether the approximate and phonetic searches keep each dictionary's converted
    // headers for later searches (true), or convert every header of every search (false;
    // for comparisons).
    bool useConvertedHeaders = true;
    // Whether each approximate or phonetic search writes its trace line ("approxWylie |key|",
    // "-> names") to standard output, as the program does. A caller whose standard output
    // carries something else (pellix-search prints its hits there) turns it off.
    bool writeTraceLines = true;
    // The size of the pieces a search scans a dictionary in (scanDictionaries): between
    // them the search lets go of the mapping and may report its progress. 0 is taken as 1.
    uint32_t scanChunkBytes = 1u << 20;
    // A table search that converts headers splits each chunk of at least this many bytes
    // between the calling thread and a helper thread, when more than one processor is
    // available; 0 never splits.
    uint32_t helperSplitBytes = 1u << 16;
    // The same for a plain search that only counts (anywhere in the line, no refine filter,
    // hit limit 0). Counting a chunk costs little next to handing half of it over, so only
    // large chunks are split (the program's 1 MB chunks are not; the whole file that
    // pellix-search scans as one chunk is).
    uint32_t countSplitBytes = 1u << 22;
    // The vector walk of a plain search that only counts (its hit list full, no refine
    // filter) goes on past its chunk in pieces of this many bytes, each split between the
    // calling thread and a helper thread when more than one processor is available and the
    // piece holds an eighth of it at least; 0 is taken as 1. A hand-over costs about what
    // walking a chunk does, so that one serves many chunks' worth; the progress and a stop
    // come between pieces.
    uint32_t walkSplitBytes = 1u << 25;
    // Whether the dictionaries loaded from then on are mapped with their pages mapped in at
    // once (the program searches them again and again). A caller that searches once
    // (pellix-search) turns it off: a count that splits a chunk then has each thread map in
    // its own half.
    bool populateMappings = true;
    // The folder of header index files (header_index_store.h) that the approximate and
    // phonetic searches read a dictionary's converted headers from, and write them to once
    // built; empty (as at start): none. A new process then searches the converted headers
    // at once. headerIndexBudget bounds what the folder's files take together.
    std::string headerIndexDirectory;
    uint64_t headerIndexBudget = uint64_t{4} << 30;
};
