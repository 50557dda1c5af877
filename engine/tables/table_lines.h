// TableLines: the lines of a rule table file, each read whole however long it is, from an
// open file or from text in memory (the same parser serves both).
//
// A line is handed out with its line end as it was read (LF, CR LF; none for a last line
// without one), NUL-terminated; the entry parsers treat CR and LF as separators. A NUL inside a line ends what the parsers see of
// it, as it always did.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

#include "engine/tables/content_hash.h"

class TableLines {
public:
    // Lines of an open file (not owned; read from its current position).
    explicit TableLines(std::FILE *file) : file_(file) {}
    // Lines of size bytes at data (not copied: data outlives the reader).
    TableLines(const char *data, size_t size) : data_(data), size_(size) {}
    ~TableLines();

    TableLines(const TableLines &) = delete;
    TableLines &operator=(const TableLines &) = delete;

    /*
     * next --
     *   The next line in line. Returns false at the end of the text (a last line without
     *   an LF is a line too). May throw std::bad_alloc for a line too long for memory.
     */
    bool next(std::string &line);

    // The hash of every byte handed out so far (ContentHash): after the last line, of the
    // whole text read.
    uint64_t contentHash() const { return hash_.value(); }

private:
    std::FILE *file_ = nullptr;
    const char *data_ = nullptr;
    size_t size_ = 0;
    size_t offset_ = 0;
    char *buffer_ = nullptr;  // getline's buffer (malloc'd)
    size_t bufferSize_ = 0;
    ContentHash hash_;
};
