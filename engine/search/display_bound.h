// How much of a long header or definition the results pane shows.
//
// A text widget slows to a crawl on a line of millions of characters (scrolling to the end
// of a 500 MB entry held the program for minutes), so the display shows each header and
// definition up to kDisplayBound characters and then a note saying how many more there are;
// searches and export always see the whole text.
#pragma once

#include <cstddef>
#include <string>

#include "engine/search/hit_highlights.h"

constexpr size_t kDisplayBound = 100000;

// The part of a text that is shown: its first `bytes`, and how many characters are left out.
struct ShownPart {
    size_t bytes = 0;
    size_t moreCharacters = 0;
};

// The shown part of text[0, length): all of it when it has at most bound characters, else
// its first bound characters (whole UTF-8 characters when utf8, else one a byte).
ShownPart shownPart(const char *text, size_t length, bool utf8, size_t bound = kDisplayBound);

// The highlights of h that lie in the first `bytes` of their text, the last one cut there.
TextHighlights clipHighlights(const TextHighlights &h, size_t bytes);

// The note after a text cut short: "… (N more characters; export shows all)", in UTF-8.
std::string leftOutNote(size_t moreCharacters);
