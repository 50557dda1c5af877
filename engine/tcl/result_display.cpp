// Result display into a Tk text widget and export of the hit list.
#include "engine/tcl/result_display.h"

#include <cstdio>
#include <sys/stat.h>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/search/display_bound.h"
#include "engine/search/hit_highlights.h"
#include "engine/dictionary/replacing_file_writer.h"
#include "engine/search/search_context.h"
#include "engine/tcl/tibetan_header_images.h"

namespace {

Tcl_Obj *heldWord(const char *text) {
    Tcl_Obj *obj = Tcl_NewStringObj(text, -1);
    Tcl_IncrRefCount(obj);
    return obj;
}

}  // namespace

InsertCommands::InsertCommands(Tcl_Obj *widget)
    : widget_(widget), insert_(heldWord("insert")), end_(heldWord("end")),
      tags_{heldWord("WylieEntry"), heldWord("WylieHigh"), heldWord("Definition"), heldWord("DefHigh"),
            heldWord("DictHeading")} {
    Tcl_IncrRefCount(widget_);
}

InsertCommands::~InsertCommands() {
    for (Tcl_Obj *obj : tags_) Tcl_DecrRefCount(obj);
    Tcl_DecrRefCount(end_);
    Tcl_DecrRefCount(insert_);
    Tcl_DecrRefCount(widget_);
}

void InsertCommands::insert(Tcl_Interp *interp, Tcl_Obj *piece, InsertTag tag) const {
    Tcl_Obj *words[] = {widget_, insert_, end_, piece, tags_[static_cast<int>(tag)]};
    Tcl_IncrRefCount(piece);
    (void)Tcl_EvalObjv(interp, 5, words, 0);
    Tcl_DecrRefCount(piece);
}

bool isTclUtf8(const char *bytes, size_t length) {
    const unsigned char *b = reinterpret_cast<const unsigned char *>(bytes);
    size_t i = 0;
    while (i < length) {
        unsigned char c = b[i];
        if (c >= 0x01 && c < 0x80) {
            ++i;
            continue;
        }
        if (c == 0) return false;  // Tcl keeps NUL as C0 80
        size_t need;
        unsigned long cp;
        if (c >= 0xC2 && c <= 0xDF) {
            need = 1;
            cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            need = 2;
            cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            need = 3;
            cp = c & 0x07;
        } else {
            return false;  // continuation byte, C0/C1 overlong lead, or F5..FF
        }
        if (length - i - 1 < need) return false;
        for (size_t k = 1; k <= need; ++k) {
            unsigned char d = b[i + k];
            if ((d & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (d & 0x3F);
        }
        if ((need == 2 && cp < 0x800) || (need == 3 && (cp < 0x10000 || cp > 0x10FFFF)) ||
            (cp >= 0xD800 && cp <= 0xDFFF)) {
            return false;
        }
        i += need + 1;
    }
    return true;
}

namespace {

// True when bytes[0, length) are UTF-8 that holds NUL bytes, each NUL-free stretch being
// UTF-8 as Tcl keeps it: a UTF-8 line with a stray NUL, not a Latin-1 one.
bool isUtf8WithNul(const char *bytes, size_t length) {
    const char *nul = static_cast<const char *>(std::memchr(bytes, '\0', length));
    if (nul == nullptr) return false;
    const char *end = bytes + length;
    const char *start = bytes;
    while (nul != nullptr) {
        if (!isTclUtf8(start, static_cast<size_t>(nul - start))) return false;
        start = nul + 1;
        nul = static_cast<const char *>(std::memchr(start, '\0', static_cast<size_t>(end - start)));
    }
    return isTclUtf8(start, static_cast<size_t>(end - start));
}

// How the bytes of a piece become a Tcl string: decided from the piece itself, or taken
// as ISO 8859-1 because the text it was cut from is not UTF-8.
enum class PieceBytes { kDetect, kLatin1 };

// One insertion of at most INT_MAX bytes (Tcl's string length type).
void insertChunk(Tcl_Interp *interp, const InsertCommands &commands, InsertTag tag, const char *text,
                 size_t length, PieceBytes bytes) {
    Tcl_Obj *piece;
    if (bytes == PieceBytes::kDetect && isTclUtf8(text, length)) {
        piece = Tcl_NewStringObj(text, static_cast<int>(length));
    } else if (bytes == PieceBytes::kDetect && isUtf8WithNul(text, length)) {
        // Tcl holds a NUL character as the two bytes C0 80; the rest passes as it stands.
        piece = Tcl_NewObj();
        const char *end = text + length;
        const char *start = text;
        for (const char *p = text; p < end; ++p) {
            if (*p != '\0') continue;
            Tcl_AppendToObj(piece, start, static_cast<int>(p - start));
            Tcl_AppendToObj(piece, "\xC0\x80", 2);
            start = p + 1;
        }
        Tcl_AppendToObj(piece, start, static_cast<int>(end - start));
    } else {
        // A Latin-1 dictionary: every byte is one character. (The encoding is built into
        // Tcl, so the lookup is a table access.)
        Tcl_Encoding latin1 = Tcl_GetEncoding(nullptr, "iso8859-1");
        Tcl_DString converted;
        Tcl_ExternalToUtfDString(latin1, text, static_cast<int>(length), &converted);
        piece = Tcl_NewStringObj(Tcl_DStringValue(&converted), Tcl_DStringLength(&converted));
        Tcl_DStringFree(&converted);
        if (latin1 != nullptr) Tcl_FreeEncoding(latin1);
    }
    commands.insert(interp, piece, tag);
}

// Inserts text[0, length) under tag; errors of the insertion are ignored. The piece is handed over whole. With kDetect, bytes that are valid
// UTF-8 pass as they stand (a NUL byte among them becomes Tcl's C0 80); any other piece
// (a Latin-1 dictionary) is converted from ISO 8859-1 first, because Tcl strings are
// UTF-8 and Tk renders raw Latin-1 bytes unreliably.
void insertPieceAs(Tcl_Interp *interp, const InsertCommands &commands, InsertTag tag, const char *text,
                   size_t length, PieceBytes bytes) {
    // A piece is never cut: one beyond what a Tcl string can hold (a line of gigabytes)
    // goes in as several consecutive insertions.
    const size_t kMaxChunk = size_t{1} << 30;
    do {
        size_t n = length < kMaxChunk ? length : kMaxChunk;
        insertChunk(interp, commands, tag, text, n, bytes);
        text += n;
        length -= n;
    } while (length > 0);
}

const char kNewline[] = "\n";

// Inserts pieces of the hit list that was current when it was made. An insertion
// may itself run `zolfen reset` or another search, which frees those hits: from then on
// `put` inserts nothing and reports false, so the display stops instead of reading freed
// text.
class HitInserter {
public:
    HitInserter(Tcl_Interp *interp, const SearchContext &context, const InsertCommands &commands)
        : interp_(interp), context_(context), commands_(commands), version_(context.hitListVersion()) {}

    // True while the hits being shown still exist.
    bool live() const { return context_.hitListVersion() == version_; }

    // Inserts text[0, length) under tag; false when the hits are gone (before or after).
    bool put(InsertTag tag, const char *text, size_t length, PieceBytes bytes = PieceBytes::kDetect) const {
        if (!live()) return false;
        insertPieceAs(interp_, commands_, tag, text, length, bytes);
        return live();
    }

private:
    Tcl_Interp *interp_;
    const SearchContext &context_;
    const InsertCommands &commands_;
    const uint32_t version_;
};

// How the pieces of a text are read: as the whole text reads (hit_highlights.h). A UTF-8
// text is cut only between characters, and a Latin-1 text stays Latin-1 even where a piece
// alone looks like UTF-8.
inline PieceBytes piecesOf(const TextHighlights &h) { return h.utf8 ? PieceBytes::kDetect : PieceBytes::kLatin1; }

/*
 * insertHighlighted --
 *	Inserts text[0, length) in pieces: its highlights (the occurrences of the key) with
 *	the high tag, the text between them with the plain tag; no empty piece.
 * Results:
 *	False when the hits went away during an insertion (the text may be gone too).
 */
bool insertHighlighted(const HitInserter &out, const char *text, size_t length, const TextHighlights &h,
                       InsertTag plain, InsertTag high) {
    const PieceBytes bytes = piecesOf(h);
    size_t position = 0;
    for (const Highlight &mark : h.marks) {
        if (mark.start > position && !out.put(plain, text + position, mark.start - position, bytes)) {
            return false;
        }
        if (!out.put(high, text + mark.start, mark.length, bytes)) return false;
        position = mark.start + mark.length;
    }
    if (position < length) return out.put(plain, text + position, length - position, bytes);
    return true;
}

/*
 * insertBounded --
 *	Inserts a header or definition, text[0, length), as the display shows it: up to the
 *	display bound (display_bound.h), then the note on what was left out, under the plain
 *	tag. With marks, its highlights go under the high tag (insertHighlighted).
 * Results:
 *	False when the hits went away during an insertion.
 */
bool insertBounded(const HitInserter &out, const char *text, size_t length, bool utf8, const TextHighlights *marks,
                   InsertTag plain, InsertTag high) {
    const ShownPart shown = shownPart(text, length, utf8);
    bool ok;
    if (marks != nullptr) {
        ok = shown.moreCharacters == 0 ? insertHighlighted(out, text, length, *marks, plain, high)
                                       : insertHighlighted(out, text, shown.bytes, clipHighlights(*marks, shown.bytes),
                                                           plain, high);
    } else {
        ok = out.put(plain, text, shown.bytes, PieceBytes::kDetect);
    }
    if (ok && shown.moreCharacters > 0) {
        const std::string note = leftOutNote(shown.moreCharacters);
        ok = out.put(plain, note.data(), note.size());
    }
    return ok;
}

bool isUtf8Text(const Hit &hit) { return hit.encoding == TextEncoding::kUtf8; }

// The header's Tibetan script, right after the header's text, when the display shows it.
void insertTibetanAfterHeader(const InsertCommands &s, const Hit &hit) {
    if (s.tibetan != nullptr) s.tibetan->afterHeader(hit.header, hit.headerLength);
}

/*
 * insertSourceHeading --
 *	Before the first hit of each dictionary, when the hits came from more than one:
 *	inserts the dictionary's name and a newline under the tag DictHeading.
 * Results:
 *	False when the hits went away during the insertion.
 * Side effects:
 *	*shown becomes the source of the hit (starts as -1: none shown yet).
 */
bool insertSourceHeading(const HitInserter &out, const SearchContext &context, const Hit &hit,
                         int64_t *shown) {
    const std::vector<std::string> &names = context.hitSourceNames();
    if (names.size() < 2 || hit.source == *shown) return true;
    *shown = hit.source;
    // A copy: the insertion may run a search that replaces the names.
    const std::string line = (hit.source < names.size() ? names[hit.source] : std::string()) + "\n";
    return out.put(InsertTag::kDictHeading, line.data(), line.size());
}

}  // namespace

/*
 * displayHits --
 *	Inserts every recorded hit with the highlights its hit list's highlighter makes: the
 *	occurrences of the key after a plain search, in the header and the definition; the
 *	header span after an approximate or phonetic search (SearchContext::hitSpan), in the header
 *	only, always as three pieces (before, covered, after; empty ones too) when the header
 *	is shown whole.
 */
void displayHits(Tcl_Interp *interp, SearchContext &context, const InsertCommands &s, bool highlight) {
    // Shared with the hit list: an insertion may search again and replace the list's.
    const std::shared_ptr<const HitHighlighter> highlighter = context.hits().sharedHighlighter();
    const bool spans = highlighter->marksSpan();
    TextHighlights marks;
    const HitInserter out(interp, context, s);
    int64_t shownSource = -1;
    // By index, the list read again after every insertion: an insertion script may search
    // again (out.live() then ends the loop before the old hits are read).
    for (size_t i = 0; out.live() && i < context.hits().size(); ++i) {
        const Hit &hit = context.hits()[i];
        if (!insertSourceHeading(out, context, hit, &shownSource)) break;
        const char *text = hit.header;
        const size_t n = hit.headerLength;
        // A span is worked out here, as its hit is first shown (and then kept in the hit).
        if (highlight)
            highlighter->header(text, n, hit.encoding, spans ? context.hitSpan(i) : HeaderSpan(), &marks);
        bool ok;
        if (highlight && spans && shownPart(text, n, isUtf8Text(hit)).moreCharacters == 0) {
            const Highlight span = marks.marks.front();
            const PieceBytes bytes = piecesOf(marks);
            ok = out.put(InsertTag::kWylieEntry, text, span.start, bytes) &&
                 out.put(InsertTag::kWylieHigh, text + span.start, span.length, bytes) &&
                 out.put(InsertTag::kWylieEntry, text + span.start + span.length, n - span.start - span.length, bytes);
        } else {
            ok = insertBounded(out, text, n, isUtf8Text(hit), highlight ? &marks : nullptr, InsertTag::kWylieEntry,
                               InsertTag::kWylieHigh);
        }
        if (ok) insertTibetanAfterHeader(s, hit);
        ok = ok && out.put(InsertTag::kWylieEntry, kNewline, 1);
        // The definition is read only while the hits are still there.
        if (ok) {
            const bool marked = highlight && !spans;
            if (marked) highlighter->definition(hit.definition, hit.definitionLength, hit.encoding, &marks);
            ok = insertBounded(out, hit.definition, hit.definitionLength, isUtf8Text(hit), marked ? &marks : nullptr,
                               InsertTag::kDefinition, InsertTag::kDefHigh);
        }
        ok = ok && out.put(InsertTag::kWylieEntry, kNewline, 1);
        if (!ok) break;
    }
}

/*
 * exportHits --
 *	Writes the recorded hits in the order shown, one "header TAB definition" line each
 *	(and, for hits of several dictionaries, a line "# NAME" before each dictionary's), to
 *	path, through a temporary file that replaces path only when everything was written.
 * Results:
 *	TCL_OK, or TCL_ERROR with "cannot write: " and the reason when path is a loaded
 *	dictionary or rule table (the same file under any name), a directory, a file that
 *	may not be written, a symbolic link to nothing, or when a write, the flush or the
 *	rename fails ("no space left on device", "file too large"): a failed export leaves
 *	the old file, or no file, never a partial one.
 */
int exportHits(Tcl_Interp *interp, SearchContext &context, const char *path) {
    // The files that are mapped, and whatever the dictionaries' paths name now (they may
    // have been replaced since): overwriting one would destroy a user's dictionary. The
    // rule tables in use are kept the same way.
    std::vector<ProtectedFile> protectedFiles;
    struct stat st;
    for (const std::unique_ptr<LoadedDictionary> &d : context.dictionaries()) {
        if (d->text() != nullptr) protectedFiles.push_back({d->identity(), "a dictionary in use"});
        if (stat(d->path().c_str(), &st) == 0) protectedFiles.push_back({FileIdentity::of(st), "a dictionary in use"});
    }
    for (const std::string *table : {&context.approxTablePath(), &context.phoneticTablePath()}) {
        if (!table->empty() && stat(table->c_str(), &st) == 0) {
            protectedFiles.push_back({FileIdentity::of(st), "a table in use"});
        }
    }

    std::string why;
    const bool ok = writeFileReplacing(path, protectedFiles.data(), protectedFiles.size(), [&](std::FILE *out) {
        bool written = true;
        const std::vector<std::string> &names = context.hitSourceNames();
        int64_t shownSource = -1;
        for (const Hit &hit : context.hits()) {
            if (!written) break;
            if (names.size() > 1 && hit.source != shownSource) {
                shownSource = hit.source;
                const std::string &name = hit.source < names.size() ? names[hit.source] : std::string();
                written = std::fprintf(out, "# %s\n", name.c_str()) >= 0;
            }
            written = written && std::fwrite(hit.header, 1, hit.headerLength, out) == hit.headerLength &&
                      std::fputc('\t', out) != EOF &&
                      std::fwrite(hit.definition, 1, hit.definitionLength, out) == hit.definitionLength &&
                      std::fputc('\n', out) != EOF;
        }
        return written;
    }, &why);
    if (!ok) {
        const std::string message = "cannot write: " + why;
        Tcl_SetObjResult(interp, Tcl_NewStringObj(message.c_str(), -1));
        return TCL_ERROR;
    }
    return TCL_OK;
}
