// The result display with a stand-in for the Tk text widget: a Tcl procedure that appends
// every insertion ({text tag}) to a list. After a search over fuzzed dictionary text, the
// hits are displayed without and with highlighting, and the pieces are checked:
//   - the highlighted display's pieces of each header and definition, turned back into
//     the dictionary's bytes, reassemble that header or definition exactly (the display
//     without highlighting shows each of them as one piece);
//   - after a plain search, every highlighted piece is a match of the key and no match of
//     the key begins in a piece that is not highlighted (by the reference model), but in
//     a header that holds no match as written and a "+" in it or in the key (marked by
//     the standard spelling);
//   - after an approximate or phonetic search, a header is always three pieces and a
//     definition one.
#include <tcl.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/tcl/result_display.h"
#include "engine/search/search_context.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/fuzz_text.h"
#include "fuzz/reference_search.h"

namespace {

struct Piece {
    std::string text;  // as Tcl holds it (UTF-8)
    std::string tag;
};

[[noreturn]] void fail(const std::string &what) {
    std::fprintf(stderr, "display check failed: %s\n", what.c_str());
    std::abort();
}

std::vector<Piece> display(Tcl_Interp *interp, SearchContext &context, bool highlight) {
    Tcl_SetVar(interp, "Inserted", "", TCL_GLOBAL_ONLY);
    Tcl_Obj *widget = Tcl_NewStringObj("rec", -1);
    Tcl_IncrRefCount(widget);
    {
        const InsertCommands commands(widget);
        displayHits(interp, context, commands, highlight);
    }
    Tcl_DecrRefCount(widget);
    std::vector<Piece> pieces;
    Tcl_Obj *list = Tcl_GetVar2Ex(interp, "Inserted", nullptr, TCL_GLOBAL_ONLY);
    Tcl_Obj **items;
    int count;
    if (list == nullptr || Tcl_ListObjGetElements(interp, list, &count, &items) != TCL_OK) fail("no list");
    for (int i = 0; i < count; ++i) {
        Tcl_Obj *text, *tag;
        if (Tcl_ListObjIndex(interp, items[i], 0, &text) != TCL_OK ||
            Tcl_ListObjIndex(interp, items[i], 1, &tag) != TCL_OK || text == nullptr || tag == nullptr)
            fail("bad insertion");
        int n;
        const char *bytes = Tcl_GetStringFromObj(text, &n);
        pieces.push_back(Piece{std::string(bytes, static_cast<size_t>(n)), Tcl_GetString(tag)});
    }
    return pieces;
}

// Tcl's text back to the dictionary's bytes, by the encoding the display read them in.
std::string toBytes(const std::string &tclText, Tcl_Encoding encoding) {
    Tcl_DString ds;
    Tcl_UtfToExternalDString(encoding, tclText.data(), static_cast<int>(tclText.size()), &ds);
    std::string bytes(Tcl_DStringValue(&ds), static_cast<size_t>(Tcl_DStringLength(&ds)));
    Tcl_DStringFree(&ds);
    return bytes;
}

// Checks the highlighted pieces of one header or definition against its bytes.
void checkText(const std::vector<Piece> &pieces, const std::string &bytes, const char *plainTag,
               const char *highTag, const reference::Needle *needle, Tcl_Encoding encoding) {
    std::string joined;
    std::vector<std::pair<size_t, size_t>> ranges;
    for (const Piece &p : pieces) {
        if (p.tag != plainTag && p.tag != highTag) fail("tag " + p.tag);
        const std::string b = toBytes(p.text, encoding);
        ranges.emplace_back(joined.size(), b.size());
        joined += b;
    }
    if (joined != bytes) fail(std::string("pieces do not reassemble the ") + plainTag + " text");
    if (needle == nullptr) return;
    for (size_t i = 0; i < pieces.size(); ++i) {
        const size_t at = ranges[i].first, n = ranges[i].second;
        if (pieces[i].tag == highTag) {
            if (n == 0 || reference::matchEnd(*needle, bytes, at, bytes.size()) != at + n)
                fail(std::string("highlighted piece is no match at ") + std::to_string(at));
        } else {
            for (size_t p = at; p < at + n; ++p)
                if (reference::matchEnd(*needle, bytes, p, bytes.size()) != std::string::npos)
                    fail("a match left unhighlighted at " + std::to_string(p));
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static Tcl_Interp *interp = [] {
        Tcl_FindExecutable(nullptr);
        Tcl_Interp *i = Tcl_CreateInterp();
        if (Tcl_Eval(i, "proc rec {args} { lappend ::Inserted [lrange $args 2 end] }") != TCL_OK) std::abort();
        return i;
    }();
    static Tcl_Encoding utf8 = Tcl_GetEncoding(nullptr, "utf-8");
    static Tcl_Encoding latin1 = Tcl_GetEncoding(nullptr, "iso8859-1");
    static ScratchFile dictionary("pellix-dictionary");
    static SearchContext *context = fuzzSearchContext();

    FuzzedDataProvider in(data, size);
    const int kind = in.ConsumeIntegralInRange(0, 3);  // plain search twice as often
    const Mode mode = static_cast<Mode>(in.ConsumeIntegralInRange(0, 3));
    const std::string key = makeTyped(in, mode, in.ConsumeIntegralInRange(1, 4));
    const std::string bytes = makeText(in, mode, 2048);
    context->reset();
    context->setHitLimit(20);
    if (context->loadDictionary(dictionary.write(bytes)) != nullptr) return 0;
    int32_t count;
    if (kind <= 1) count = context->searchText(key.c_str(), kAreaAnywhere);
    else if (kind == 2) count = context->approxSearch(key.c_str(), kAreaAnywhere);
    else count = context->phoneticSearch(key.c_str(), kAreaAnywhere);
    if (count <= 0) return 0;

    const std::vector<Piece> whole = display(interp, *context, false);
    const std::vector<Piece> high = display(interp, *context, true);
    const bool plain = kind <= 1;
    size_t h = 0;
    size_t hits = 0;
    for (const Hit &hit : context->hits()) {
        ++hits;
        for (const bool isHeader : {true, false}) {
            const std::string text = isHeader ? std::string(hit.header, hit.headerLength)
                                              : std::string(hit.definition, hit.definitionLength);
            // The display reads a text that is UTF-8 (NUL bytes allowed) as UTF-8, any other
            // as ISO 8859-1.
            const bool readAsUtf8 = reference::wellFormedUtf8(text);
            // A Latin-1 dictionary's text that happens to be UTF-8 is shown by whole
            // characters, so a Latin-1 match inside one is widened: only reassembly holds.
            const bool exactPieces = (hit.encoding == TextEncoding::kUtf8) == readAsUtf8 ||
                                     text.find_first_of("\x80\x81\x82\x83\x84\x85\x86\x87\x88\x89\x8a\x8b\x8c\x8d\x8e\x8f"
                                                        "\x90\x91\x92\x93\x94\x95\x96\x97\x98\x99\x9a\x9b\x9c\x9d\x9e\x9f"
                                                        "\xa0\xa1\xa2\xa3\xa4\xa5\xa6\xa7\xa8\xa9\xaa\xab\xac\xad\xae\xaf"
                                                        "\xb0\xb1\xb2\xb3\xb4\xb5\xb6\xb7\xb8\xb9\xba\xbb\xbc\xbd\xbe\xbf") ==
                                         std::string::npos;
            const reference::Needle needle = reference::prepare(key, hit.encoding == TextEncoding::kUtf8);
            std::vector<Piece> pieces;
            const char *plainTag = isHeader ? "WylieEntry" : "Definition";
            while (h < high.size() && !(high[h].text == "\n" && high[h].tag == "WylieEntry"))
                pieces.push_back(high[h++]);
            if (h >= high.size()) fail("missing line separator");
            ++h;
            if (!plain) {
                if (pieces.size() != (isHeader ? 3u : 1u)) fail("span display piece count");
                if (!isHeader && pieces[0].tag != "Definition") fail("span definition tag");
            }
            // A header that holds no match as written may be marked by its standard spelling
            // or the key's (a "+" the standard leaves out): only reassembly holds then.
            bool matchAsWritten = false;
            for (size_t p = 0; p < text.size() && !matchAsWritten; ++p)
                matchAsWritten = reference::matchEnd(needle, text, p, text.size()) != std::string::npos;
            const bool byStandardSpelling = isHeader && !matchAsWritten &&
                                            (text.find('+') != std::string::npos || key.find('+') != std::string::npos);
            checkText(pieces, text, plainTag, isHeader ? "WylieHigh" : "DefHigh",
                      plain && exactPieces && !byStandardSpelling ? &needle : nullptr, readAsUtf8 ? utf8 : latin1);
        }
    }
    if (h != high.size()) fail("pieces after the last hit");
    if (whole.size() != 4 * hits) fail("a display without highlighting is four insertions per hit");
    return 0;
}
