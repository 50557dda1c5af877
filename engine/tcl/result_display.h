// Showing the recorded hits in a Tk text widget (`zolfen display`) and writing them to a
// file (`zolfen export`).
//
// The display never builds widget content itself: every piece of text is set as the
// variable `txt` in the caller's scope and one of four prepared scripts appends it to the
// widget named by `txtwin` under a text tag the application has configured.
#pragma once

#include <tcl.h>

#include <cstddef>

class SearchContext;
namespace tibetan {
class TibetanHeaderImages;
}

// The four insertion scripts; they live from makeInsertScripts to releaseInsertScripts,
// i.e. for one display call, so each is parsed once however many hits there are.
struct InsertScripts {
    Tcl_Obj *wylieEntry = nullptr;  // headers and both line separators
    Tcl_Obj *wylieHigh = nullptr;   // highlighted parts of a header
    Tcl_Obj *definition = nullptr;  // definitions
    Tcl_Obj *defHigh = nullptr;     // highlighted parts of a definition
    Tcl_Obj *dictHeading = nullptr; // the line that names a dictionary before its hits
    // Tibetan script after each header, when the display shows it (else null).
    tibetan::TibetanHeaderImages *tibetan = nullptr;
};

void makeInsertScripts(InsertScripts *scripts);
void releaseInsertScripts(InsertScripts *scripts);

// True when bytes[0, length) are UTF-8 as Tcl keeps it internally: well formed, no NUL,
// no overlong form, no surrogate, nothing above U+10FFFF.
bool isTclUtf8(const char *bytes, size_t length);

// Inserts every recorded hit: after a plain search with the case-folded occurrences of the
// key highlighted (displayPlain), after an approximate or phonetic search with the header
// span of nextHitWithSpan highlighted (displaySpans), as HitHighlighter (hit_highlights.h)
// decides for pellix-search too. Each hit takes two widget lines.
// When the hits came from more than one dictionary, each dictionary's hits are preceded by
// a line with its name (title or file name) in the tag DictHeading; with one dictionary
// there is no such line.
// A highlighted text is read as a whole: UTF-8 text is cut only between characters (a
// highlight that begins or ends inside one takes in the whole character), Latin-1 text is
// converted piece by piece as Latin-1. Should an insertion script reset or search again,
// the display stops, since the hits it was showing are gone.
void displayPlain(Tcl_Interp *interp, SearchContext &context, const InsertScripts &scripts,
                  bool highlight);
void displaySpans(Tcl_Interp *interp, SearchContext &context, const InsertScripts &scripts,
                  bool highlight);

// Writes one line "header TAB definition LF" per recorded hit to path (created or
// truncated); hits of more than one dictionary come, like on the screen, after a line
// "# NAME" for each dictionary. Returns TCL_OK with an empty result, or TCL_ERROR with "cannot write" when
// the file cannot be opened, a write fails or closing it fails (disk full).
int exportHits(Tcl_Interp *interp, SearchContext &context, const char *path);
