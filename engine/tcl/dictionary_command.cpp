// The Tcl command `zolfen`: recognises the subcommand, checks the argument count,
// converts the arguments and calls one operation of the single SearchContext or of the
// display and export code. It holds no logic of its own beyond that dispatch.
#include "engine/tcl/dictionary_command.h"

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/search/converted_header_search.h"
#include "engine/tcl/result_display.h"
#include "engine/search/search_area.h"
#include "engine/search/search_context.h"
#include "engine/tcl/tibetan_header_images.h"
#include "engine/tcl/tibetan_image_command.h"
#include "engine/tibetan/tibetan_script.h"

namespace {

// Created by the first call that passes the argument-count test; lives until the process
// ends and is never destroyed.
SearchContext *gContext = nullptr;

int commandError(Tcl_Interp *interp, const char *message) {
    Tcl_AppendResult(interp, message, static_cast<char *>(nullptr));
    return TCL_ERROR;
}

int setIntResult(Tcl_Interp *interp, int32_t n) {
    char buffer[24];
    std::snprintf(buffer, sizeof buffer, "%d", static_cast<int>(n));
    Tcl_AppendResult(interp, buffer, static_cast<char *>(nullptr));
    return TCL_OK;
}

/*
 * parseCount --
 *	The atoi rule: leading white space, an optional sign, decimal digits; no digits
 *	gives 0. A value beyond 32 bits saturates instead of overflowing (atoi leaves that
 *	undefined): a huge limit means "no limit", a huge negative one "record nothing".
 */
int32_t parseCount(const char *text) {
    if (text == nullptr) return 0;
    const unsigned char *p = reinterpret_cast<const unsigned char *>(text);
    while (std::isspace(*p)) ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = (*p++ == '-');
    int64_t value = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        value = value * 10 + (*p - '0');
        if (value > static_cast<int64_t>(INT32_MAX) + 1) value = static_cast<int64_t>(INT32_MAX) + 1;
    }
    if (negative) value = -value;
    if (value > INT32_MAX) value = INT32_MAX;
    return static_cast<int32_t>(value);
}

// The script of `zolfen progress` (a command prefix; null for none) and the interpreter it
// runs in.
Tcl_Obj *gProgressScript = nullptr;
Tcl_Interp *gProgressInterp = nullptr;

/*
 * reportProgress --
 *	The search context's progress callback: evaluates the progress script with the
 *	fraction done appended, at the global level, keeping the interpreter's result. An error
 *	of the script is reported as a background error; a break stops the search.
 */
void reportProgress(double fraction) {
    Tcl_Obj *script = gProgressScript;
    Tcl_Interp *interp = gProgressInterp;
    if (script == nullptr || interp == nullptr) return;
    Tcl_Preserve(interp);
    Tcl_IncrRefCount(script);
    Tcl_InterpState saved = Tcl_SaveInterpState(interp, TCL_OK);
    Tcl_Obj *command = Tcl_DuplicateObj(script);
    Tcl_IncrRefCount(command);
    int code = Tcl_ListObjAppendElement(interp, command, Tcl_NewDoubleObj(fraction));
    if (code == TCL_OK) code = Tcl_EvalObjEx(interp, command, TCL_EVAL_GLOBAL);
    Tcl_DecrRefCount(command);
    if (code == TCL_BREAK) {
        gContext->requestStop();
    } else if (code == TCL_ERROR) {
        Tcl_BackgroundException(interp, code);
    }
    Tcl_RestoreInterpState(interp, saved);
    Tcl_DecrRefCount(script);
    Tcl_Release(interp);
}

/*
 * progressSubcommand --
 *	zolfen progress ?SCRIPT? ?MS?: without arguments returns the progress script; with
 *	them sets it (empty: none) and, when given, the interval in milliseconds (a
 *	non-negative integer; 100 at start) after which, and then about as often, a long
 *	search evaluates it with the fraction done appended.
 * Results:
 *	TCL_OK, or TCL_ERROR with "bad interval".
 */
int progressSubcommand(Tcl_Interp *interp, SearchContext &context, int argc, const char *argv[]) {
    if (argc < 3) {
        if (gProgressScript != nullptr) Tcl_SetObjResult(interp, gProgressScript);
        return TCL_OK;
    }
    if (argc >= 4) {
        int ms;
        if (Tcl_GetInt(nullptr, argv[3], &ms) != TCL_OK || ms < 0) return commandError(interp, "bad interval");
        context.progressIntervalMs = static_cast<uint32_t>(ms);
    }
    if (gProgressScript != nullptr) Tcl_DecrRefCount(gProgressScript);
    gProgressScript = nullptr;
    context.progressCallback = nullptr;
    if (argv[2][0] != '\0') {
        gProgressScript = Tcl_NewStringObj(argv[2], -1);
        Tcl_IncrRefCount(gProgressScript);
        gProgressInterp = interp;
        context.progressCallback = reportProgress;
    }
    return TCL_OK;
}

// Whether the subcommand, with argc words, leaves the engine's state as it is, so that it
// may run while a search does (from the search's progress script).
bool leavesStateAlone(const char *sub, int argc) {
    static const char *const always[] = {"stop", "searched", "near", "totibetan", "towylie", "tibetanimage",
                                         "tibetanmetrics", "tibetanfont", "tibetancache"};
    for (const char *word : always)
        if (std::strcmp(sub, word) == 0) return true;
    // The forms that only tell.
    static const char *const asking[] = {"progress", "order", "vowels", "dictionaries", "titles"};
    for (const char *word : asking)
        if (std::strcmp(sub, word) == 0) return argc < 3;
    return false;
}

// The result of a search: its count, or the error "dictionary changed" when a dictionary
// changed under it (the hit list is empty then), with the error code
// {PELLIX DICTIONARY PATH MESSAGE} naming the dictionary.
int searchResult(Tcl_Interp *interp, SearchContext &context, int32_t count) {
    if (context.searchFailure != nullptr) {
        if (context.searchFailurePath.empty()) {
            Tcl_SetErrorCode(interp, "PELLIX", "STOPPED", static_cast<char *>(nullptr));
        } else {
            Tcl_SetErrorCode(interp, "PELLIX", "DICTIONARY", context.searchFailurePath.c_str(), context.searchFailure,
                             static_cast<char *>(nullptr));
        }
        return commandError(interp, context.searchFailure);
    }
    return setIntResult(interp, count);
}

/*
 * twoWordSetting --
 *	A subcommand that tells or sets a setting of two words (`off` for false, `on` for
 *	true): without an argument the result is the word of *value; with one, *value takes
 *	that word's value.
 * Results:
 *	TCL_OK, or TCL_ERROR with `message` for any other word (*value unchanged).
 */
int twoWordSetting(Tcl_Interp *interp, int argc, const char *argv[], const char *off, const char *on,
                   const char *message, bool *value) {
    if (argc < 3) {
        Tcl_AppendResult(interp, *value ? on : off, static_cast<char *>(nullptr));
        return TCL_OK;
    }
    if (std::strcmp(argv[2], on) == 0) {
        *value = true;
    } else if (std::strcmp(argv[2], off) == 0) {
        *value = false;
    } else {
        return commandError(interp, message);
    }
    return TCL_OK;
}

// Appends each name to the result as a list element.
int setListResult(Tcl_Interp *interp, const std::vector<std::string> &names) {
    for (const std::string &name : names) Tcl_AppendElement(interp, name.c_str());
    return TCL_OK;
}

/*
 * dictionariesSubcommand --
 *	zolfen dictionaries ?PATH ...?: with paths, makes them the dictionary list, all or
 *	nothing; without, returns the paths of the list.
 * Results:
 *	TCL_OK, or TCL_ERROR with "PATH: MESSAGE" (MESSAGE as for `zolfen dictionary`) and
 *	the error code {PELLIX DICTIONARY PATH MESSAGE} for the first file that cannot be
 *	mapped; the list is unchanged then.
 */
int dictionariesSubcommand(Tcl_Interp *interp, SearchContext &context, int argc, const char *argv[]) {
    if (argc < 3) {
        std::vector<std::string> paths;
        for (const std::unique_ptr<LoadedDictionary> &d : context.dictionaries) paths.push_back(d->path());
        return setListResult(interp, paths);
    }
    const std::vector<std::string> paths(argv + 2, argv + argc);
    size_t failed = 0;
    if (const char *message = context.loadDictionaries(paths, &failed)) {
        Tcl_SetErrorCode(interp, "PELLIX", "DICTIONARY", paths[failed].c_str(), message, static_cast<char *>(nullptr));
        Tcl_AppendResult(interp, paths[failed].c_str(), ": ", message, static_cast<char *>(nullptr));
        return TCL_ERROR;
    }
    return TCL_OK;
}

/*
 * titlesSubcommand --
 *	zolfen titles ?TITLE ...?: with titles, gives them to the dictionaries in list order
 *	(an empty title means the file name); without, returns the names that head each
 *	dictionary's hits (its title, else its file name).
 * Results:
 *	TCL_OK, or TCL_ERROR with "too many titles".
 */
int titlesSubcommand(Tcl_Interp *interp, SearchContext &context, int argc, const char *argv[]) {
    if (argc < 3) {
        std::vector<std::string> names;
        for (const std::unique_ptr<LoadedDictionary> &d : context.dictionaries) names.push_back(d->name());
        return setListResult(interp, names);
    }
    std::vector<std::string> titles(argv + 2, argv + argc);
    // A title is shown on one line and exported as one.
    for (std::string &title : titles)
        for (char &c : title)
            if (c == '\n' || c == '\r' || c == '\t') c = ' ';
    if (const char *message = context.setTitles(titles)) return commandError(interp, message);
    return TCL_OK;
}

}  // namespace

/*
 * DictionaryCmd --
 *	Procedure of the string-argument command `zolfen`.
 * Results:
 *	TCL_OK with the subcommand's result, or TCL_ERROR with exactly one of the command's
 *	messages ("bad argument count", "<subcommand>: bad argc", "bad command",
 *	"dictionary non initialised", "dictionary changed" from a search whose dictionary
 *	changed on disk and could not be read, "search stopped" from a search that `zolfen
 *	stop` ended, "search in progress" for a call that would change the engine's state
 *	while a search runs, or a loader's or the export's message).
 * Side effects:
 *	Creates the search context on the first call with a subcommand word; whatever the
 *	subcommand's operation does.
 */
int DictionaryCmd(ClientData, Tcl_Interp *interp, int argc, const char *argv[]) {
    if (argc < 2) return commandError(interp, "bad argument count");
    if (gContext == nullptr) gContext = new SearchContext();
    SearchContext &context = *gContext;
    const char *sub = argv[1];
    // Minimum counts below include the command word and the subcommand.

    // A search is running and its progress script called back: nothing may change what
    // the search works on.
    if (context.searching() && !leavesStateAlone(sub, argc)) {
        Tcl_SetErrorCode(interp, "PELLIX", "BUSY", static_cast<char *>(nullptr));
        return commandError(interp, "search in progress");
    }
    if (std::strcmp(sub, "stop") == 0) {
        context.requestStop();
        return TCL_OK;
    }
    if (std::strcmp(sub, "progress") == 0) return progressSubcommand(interp, context, argc, argv);

    if (std::strcmp(sub, "dictionary") == 0) {
        // With no path argv[2] is the vector's terminating null: only unload.
        const char *message = context.loadDictionary(argc >= 3 ? argv[2] : nullptr);
        return message ? commandError(interp, message) : TCL_OK;
    }
    if (std::strcmp(sub, "dictionaries") == 0) return dictionariesSubcommand(interp, context, argc, argv);
    if (std::strcmp(sub, "titles") == 0) return titlesSubcommand(interp, context, argc, argv);
    if (std::strcmp(sub, "order") == 0) {
        // zolfen order ?file|best?: sets the order of the next searches' hits, or tells it.
        bool best = context.hitOrder == HitOrder::kBest;
        const int code = twoWordSetting(interp, argc, argv, "file", "best", "bad order", &best);
        context.setHitOrder(best ? HitOrder::kBest : HitOrder::kFile);
        return code;
    }
    if (std::strcmp(sub, "vowels") == 0) {
        // zolfen vowels ?strict|together?: whether the next approximate searches also find,
        // after all other hits, the lines that hold the key only with o and u taken as one;
        // without an argument, tells.
        return twoWordSetting(interp, argc, argv, "strict", "together", "bad vowels", &context.vowelsTogether);
    }
    if (std::strcmp(sub, "prepare") == 0) {
        // zolfen prepare MS ?approx|phonetic?: builds the converted headers ahead of the
        // searches for about MS milliseconds, those of the kind named first (approx when
        // none is); 1 when nothing is left to build, else 0.
        if (argc < 3) return commandError(interp, "prepare: bad argc");
        int ms;
        if (Tcl_GetInt(nullptr, argv[2], &ms) != TCL_OK || ms < 0) return commandError(interp, "bad interval");
        int first = LoadedDictionary::kApproxSlot;
        if (argc >= 4 && std::strcmp(argv[3], "phonetic") == 0) {
            first = LoadedDictionary::kPhoneticSlot;
        } else if (argc >= 4 && std::strcmp(argv[3], "approx") != 0) {
            return commandError(interp, "bad kind");
        }
        return setIntResult(interp, prepareConvertedHeaders(context, static_cast<uint32_t>(ms), first) ? 1 : 0);
    }
    if (std::strcmp(sub, "hitmax") == 0) {
        context.setHitLimit(argc >= 3 ? parseCount(argv[2]) : 0);
        return TCL_OK;
    }
    if (std::strcmp(sub, "require") == 0) {
        if (argc < 4) return commandError(interp, "require: bad argc");
        context.addRequire(argv[2], areaFromLetter(argv[3]));
        return TCL_OK;
    }
    if (std::strcmp(sub, "exclude") == 0) {
        if (argc < 4) return commandError(interp, "exclude: bad argc");
        context.addExclude(argv[2], areaFromLetter(argv[3]));
        return TCL_OK;
    }
    // Each search sets searchFailure anew once it gets to scan.
    context.searchFailure = nullptr;
    if (std::strcmp(sub, "search") == 0) {
        if (argc < 4) return commandError(interp, "search: bad argc");
        return searchResult(interp, context, context.searchText(argv[2], areaFromLetter(argv[3])));
    }
    if (std::strcmp(sub, "phonsearch") == 0) {
        if (argc < 4) return commandError(interp, "phonsearch: bad argc");
        return searchResult(interp, context, context.phoneticSearch(argv[2], areaFromLetter(argv[3])));
    }
    if (std::strcmp(sub, "approxsearch") == 0) {
        if (argc < 4) return commandError(interp, "approxsearch: bad argc");
        return searchResult(interp, context, context.approxSearch(argv[2], areaFromLetter(argv[3])));
    }
    if (std::strcmp(sub, "phonetics") == 0) {
        if (argc < 3) return commandError(interp, "phonetics: bad argc");
        const char *message = context.loadPhoneticTable(argv[2]);
        return message ? commandError(interp, message) : TCL_OK;
    }
    if (std::strcmp(sub, "approx") == 0) {
        if (argc < 3) return commandError(interp, "approx Wylie: bad argc");
        const char *message = context.loadApproxTable(argv[2]);
        return message ? commandError(interp, message) : TCL_OK;
    }
    if (std::strcmp(sub, "display") == 0) {
        if (argc < 3) return commandError(interp, "display: bad argc");
        // Flags 0: `txtwin` goes into the caller's scope, where the scripts run too.
        Tcl_SetVar(interp, "txtwin", argv[2], 0);
        bool highlight = argc >= 4 && argv[3][0] == '1';
        InsertScripts scripts;
        makeInsertScripts(&scripts);
        tibetan::TibetanHeaderImages tibetanImages(interp, argv[2]);
        if (tibetanImages.active()) scripts.tibetan = &tibetanImages;
        if (context.keyKind == 'W') {
            displayPlain(interp, context, scripts, highlight);
        } else {
            displaySpans(interp, context, scripts, highlight);
        }
        releaseInsertScripts(&scripts);
        return TCL_OK;
    }
    if (std::strcmp(sub, "export") == 0) {
        if (argc < 4) return commandError(interp, "export: bad argc");
        return exportHits(interp, context, argv[3]);
    }
    if (std::strcmp(sub, "near") == 0) {
        // How many hits of the last search are near matches (o and u taken as one).
        return setIntResult(interp, context.nearMatchCount);
    }
    if (std::strcmp(sub, "searched") == 0) {
        // The input syllables the last approximate search used, as typed.
        Tcl_AppendResult(interp, context.approxSearched.c_str(), static_cast<char *>(nullptr));
        return TCL_OK;
    }
    if (std::strcmp(sub, "reset") == 0) {
        if (!context.reset()) return commandError(interp, "dictionary non initialised");
        return TCL_OK;
    }
    if (std::strcmp(sub, "totibetan") == 0 || std::strcmp(sub, "towylie") == 0) {
        bool toTibetan = std::strcmp(sub, "totibetan") == 0;
        if (argc < 3) {
            return commandError(interp, toTibetan ? "totibetan: bad argc" : "towylie: bad argc");
        }
        tibetan::ScriptConversion converted =
            toTibetan ? tibetan::wylieToTibetan(argv[2]) : tibetan::tibetanToWylie(argv[2]);
        if (!converted.ok) return commandError(interp, converted.message.c_str());
        Tcl_AppendResult(interp, converted.text.c_str(), static_cast<char *>(nullptr));
        return TCL_OK;
    }
    if (std::strcmp(sub, "tibetanimage") == 0) return TibetanImageSubcommand(interp, argc, argv);
    if (std::strcmp(sub, "tibetanmetrics") == 0) return TibetanMetricsSubcommand(interp, argc, argv);
    if (std::strcmp(sub, "tibetanfont") == 0) return TibetanFontSubcommand(interp, argc, argv);
    if (std::strcmp(sub, "tibetancache") == 0) return TibetanCacheSubcommand(interp, argc, argv);
    if (std::strcmp(sub, "tibetan") == 0) return TibetanSubcommand(interp, argc, argv);
    if (std::strcmp(sub, "tibetanfamilies") == 0) return TibetanFamiliesSubcommand(interp, argc, argv);
    if (std::strcmp(sub, "tibetanpending") == 0) return TibetanPendingSubcommand(interp, argc, argv);
    return commandError(interp, "bad command");
}
