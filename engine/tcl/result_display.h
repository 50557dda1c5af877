// Showing the recorded hits in a Tk text widget (`zolfen display`) and writing them to a
// file (`zolfen export`).
//
// The display never builds widget content itself: every piece of text is appended by the
// widget's own command, {WIDGET insert end TEXT TAG}, under a text tag the application has
// configured. Nothing goes through the caller's variables.
#pragma once

#include <tcl.h>

#include <cstddef>

class SearchContext;
namespace tibetan {
class TibetanHeaderImages;
}

// The tags the pieces are inserted under.
enum class InsertTag {
    kWylieEntry,   // headers and both line separators
    kWylieHigh,    // highlighted parts of a header
    kDefinition,   // definitions
    kDefHigh,      // highlighted parts of a definition
    kDictHeading,  // the line that names a dictionary before its hits
};

/*
 * InsertCommands --
 *	The words of the insertion command for one display call: the widget, "insert",
 *	"end" and the five tag names, each made once and held by one reference for the
 *	object's life, so that the pieces of however many hits share them.
 */
class InsertCommands {
public:
    explicit InsertCommands(Tcl_Obj *widget);
    ~InsertCommands();
    InsertCommands(const InsertCommands &) = delete;
    InsertCommands &operator=(const InsertCommands &) = delete;

    // Evaluates {widget insert end piece tag} in the current scope; its result and any
    // error stay in interp (the display ignores them).
    void insert(Tcl_Interp *interp, Tcl_Obj *piece, InsertTag tag) const;

    // Tibetan script after each header, when the display shows it (else null).
    tibetan::TibetanHeaderImages *tibetan = nullptr;

private:
    Tcl_Obj *widget_;
    Tcl_Obj *insert_;
    Tcl_Obj *end_;
    Tcl_Obj *tags_[5];
};

// True when bytes[0, length) are UTF-8 as Tcl keeps it internally: well formed, no NUL,
// no overlong form, no surrogate, nothing above U+10FFFF.
bool isTclUtf8(const char *bytes, size_t length);

// Inserts every recorded hit with the highlights the hit list's highlighter makes
// (hit_highlights.h), as pellix-search prints them: after a plain search the case-folded
// occurrences of the key in header and definition, after an approximate or phonetic search
// the header span the search recorded in the hit. Each hit takes two widget lines.
// When the hits came from more than one dictionary, each dictionary's hits are preceded by
// a line with its name (title or file name) in the tag DictHeading; with one dictionary
// there is no such line.
// A highlighted text is read as a whole: UTF-8 text is cut only between characters (a
// highlight that begins or ends inside one takes in the whole character), Latin-1 text is
// converted piece by piece as Latin-1. Should an insertion script reset or search again,
// the display stops, since the hits it was showing are gone.
void displayHits(Tcl_Interp *interp, SearchContext &context, const InsertCommands &commands, bool highlight);

// Writes one line "header TAB definition LF" per recorded hit to path (created or
// truncated); hits of more than one dictionary come, like on the screen, after a line
// "# NAME" for each dictionary. Returns TCL_OK with an empty result, or TCL_ERROR with
// "cannot write: REASON" when the file cannot be opened, a write fails or closing it fails
// ("cannot write: no space left on device"), or the path is a dictionary or table in use.
int exportHits(Tcl_Interp *interp, SearchContext &context, const char *path);
