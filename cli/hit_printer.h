// Printing hits: one line "header - definition" per hit, highlighted ranges in colour when
// asked (an empty one, an approximate or phonetic span that covers nothing, is left out).
// Text goes out as UTF-8: the text of a Latin-1 dictionary (by the encoding the hit carries
// from its dictionary) is converted from ISO 8859-1, as the program converts it for its
// window.
#pragma once

#include <cstdio>
#include <vector>

#include "engine/hit_highlights.h"
#include "engine/text_encoding.h"

class HitPrinter {
public:
    // Writes to out, with ANSI colour around highlights when colour is true.
    HitPrinter(std::FILE *out, bool colour) : out_(out), colour_(colour) {}

    // Header and definition are read by `encoding`, the encoding of their dictionary.
    void print(const char *header, size_t headerLength, const std::vector<Highlight> &headerMarks,
               const char *definition, size_t definitionLength,
               const std::vector<Highlight> &definitionMarks, TextEncoding encoding);

    // The line "# NAME" that comes before the hits of one of several dictionaries (bold
    // with colour). The name is UTF-8 (a title) or a file name, written as it is.
    void heading(const char *name);

private:
    void text(const char *bytes, size_t length, const std::vector<Highlight> &marks, bool latin1);
    void piece(const char *bytes, size_t length, bool latin1);

    std::FILE *out_;
    bool colour_;
};

// The escape sequences around a highlight (bold red, as grep's default).
extern const char kHighlightStart[];
extern const char kHighlightEnd[];
// Before a dictionary's heading (bold); kHighlightEnd ends it.
extern const char kHeadingStart[];
