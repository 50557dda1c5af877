// Printing hits: one line "header - definition" per hit (with --tibetan "header TIBETAN -
// definition"), highlighted ranges in colour when
// asked (an empty one, an approximate or phonetic span that covers nothing, is left out).
// Text goes out as UTF-8, read as the program's window reads it (TextHighlights::utf8):
// a text that is well-formed UTF-8 as it stands, any other (of a Latin-1 dictionary)
// converted from ISO 8859-1.
#pragma once

#include <cstdio>
#include <vector>

#include "engine/search/hit_highlights.h"

class HitPrinter {
public:
    // Writes to out, with ANSI colour around highlights when colour is true, and each
    // header followed by a blank and its Tibetan script when tibetan is true (nothing for
    // a header that is no Extended Wylie).
    HitPrinter(std::FILE *out, bool colour, bool tibetan = false)
        : out_(out), colour_(colour), tibetan_(tibetan) {}

    // Header and definition with their highlights, each read as its highlights say.
    void print(const char *header, size_t headerLength, const TextHighlights &headerMarks,
               const char *definition, size_t definitionLength, const TextHighlights &definitionMarks);

    // The line "# NAME" that comes before the hits of one of several dictionaries (bold
    // with colour). The name is UTF-8 (a title) or a file name, written as it is.
    void heading(const char *name);

    // A line of text (UTF-8), control characters but TAB escaped, and LF.
    void plain(const char *text, size_t length);

private:
    void text(const char *bytes, size_t length, const TextHighlights &marks);
    void piece(const char *bytes, size_t length, bool latin1);

    std::FILE *out_;
    bool colour_;
    bool tibetan_;
};

// The escape sequences around a highlight (bold red, as grep's default).
extern const char kHighlightStart[];
extern const char kHighlightEnd[];
// Before a dictionary's heading (bold); kHighlightEnd ends it.
extern const char kHeadingStart[];
