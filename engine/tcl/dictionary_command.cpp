// The Tcl command `zolfen`: an object command whose subcommands are looked up in one table
// and each run by one function. A subcommand checks its argument count, converts its
// arguments and calls one operation of the search context (or of the display, export and
// Tibetan code); it holds no search logic of its own.
#include "engine/tcl/dictionary_command.h"

#include <cctype>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/dictionary/dictionary_choice.h"
#include "engine/dictionary/dictionary_folder.h"
#include "engine/search/converted_header_search.h"
#include "engine/search/search_area.h"
#include "engine/search/search_context.h"
#include "engine/search/search_request.h"
#include "engine/tcl/native_path.h"
#include "engine/tcl/result_display.h"
#include "engine/tcl/tibetan_header_images.h"
#include "engine/tcl/text_split_command.h"
#include "engine/tcl/tibetan_image_command.h"
#include "engine/tcl/x_resource_command.h"
#include "engine/reading/dictionary_words.h"
#include "engine/tibetan/searched_text.h"
#include "engine/tibetan/tibetan_script.h"

namespace {

/*
 * DictionaryCommand --
 *	The state of one `zolfen` command, its client data. Invariants: context is null
 *	until the first call that names a subcommand, then set for the command's life;
 *	progressScript is null or a command prefix held by one reference, and the context's
 *	progress callback is set exactly while it is not null.
 */
struct DictionaryCommand {
    Tcl_Interp *interp = nullptr;
    std::unique_ptr<SearchContext> context;
    Tcl_Obj *progressScript = nullptr;
    // The syllable trie of the context's dictionaries, for `zolfen split`.
    DictionaryWords words;

    ~DictionaryCommand() {
        if (progressScript != nullptr) Tcl_DecrRefCount(progressScript);
    }
    SearchContext &engine() {
        if (!context) context.reset(new SearchContext());
        return *context;
    }
    void reportProgress(double fraction);
};

using Arguments = Tcl_Obj *const *;

int commandError(Tcl_Interp *interp, const char *message) {
    Tcl_AppendResult(interp, message, static_cast<char *>(nullptr));
    return TCL_ERROR;
}

int setIntResult(Tcl_Interp *interp, int32_t n) {
    Tcl_SetObjResult(interp, Tcl_NewIntObj(static_cast<int>(n)));
    return TCL_OK;
}

const char *word(Tcl_Obj *obj) { return Tcl_GetString(obj); }

/*
 * parseCount --
 *	The atoi rule: leading white space, an optional sign, decimal digits; no digits
 *	gives 0. A value beyond 32 bits saturates instead of overflowing (atoi leaves that
 *	undefined): a huge limit means "no limit", a huge negative one "record nothing".
 */
int32_t parseCount(const char *text) {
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

/*
 * reportProgress --
 *	The search context's progress callback: evaluates the progress script with the
 *	fraction done appended, at the global level, keeping the interpreter's result. An error
 *	of the script is reported as a background error; a break stops the search.
 */
void DictionaryCommand::reportProgress(double fraction) {
    Tcl_Obj *script = progressScript;
    if (script == nullptr) return;
    Tcl_Preserve(interp);
    Tcl_IncrRefCount(script);
    Tcl_InterpState saved = Tcl_SaveInterpState(interp, TCL_OK);
    Tcl_Obj *command = Tcl_DuplicateObj(script);
    Tcl_IncrRefCount(command);
    int code = Tcl_ListObjAppendElement(interp, command, Tcl_NewDoubleObj(fraction));
    if (code == TCL_OK) code = Tcl_EvalObjEx(interp, command, TCL_EVAL_GLOBAL);
    Tcl_DecrRefCount(command);
    if (code == TCL_BREAK) {
        engine().requestStop();
    } else if (code == TCL_ERROR) {
        Tcl_BackgroundException(interp, code);
    }
    Tcl_RestoreInterpState(interp, saved);
    Tcl_DecrRefCount(script);
    Tcl_Release(interp);
}

// The error of a search that could not finish: "search stopped" with the error code
// {PELLIX STOPPED}, or the dictionary's message with {PELLIX DICTIONARY PATH MESSAGE}
// (the hit list is empty then).
int searchFailure(Tcl_Interp *interp, const SearchResult &result) {
    // The message names the dictionary's path, in the file system's encoding.
    Tcl_Obj *message = tclText(searchFailureMessage(result));
    Tcl_IncrRefCount(message);
    if (result.error == SearchError::kStopped) {
        Tcl_SetErrorCode(interp, "PELLIX", "STOPPED", static_cast<char *>(nullptr));
    } else if (result.error == SearchError::kDictionaryChanged) {
        Tcl_Obj *code = Tcl_NewListObj(0, nullptr);
        Tcl_ListObjAppendElement(nullptr, code, Tcl_NewStringObj("PELLIX", -1));
        Tcl_ListObjAppendElement(nullptr, code, Tcl_NewStringObj("DICTIONARY", -1));
        Tcl_ListObjAppendElement(nullptr, code, tclText(result.failurePath));
        Tcl_ListObjAppendElement(nullptr, code, message);
        Tcl_SetObjErrorCode(interp, code);
    }
    Tcl_SetObjResult(interp, message);
    Tcl_DecrRefCount(message);
    return TCL_ERROR;
}

/*
 * twoWordSetting --
 *	A subcommand that tells or sets a setting of two words (`off` for false, `on` for
 *	true): without an argument the result is the word of *value; with one, *value takes
 *	that word's value.
 * Results:
 *	TCL_OK, or TCL_ERROR with `message` for any other word (*value unchanged).
 */
int twoWordSetting(Tcl_Interp *interp, int objc, Arguments objv, const char *off, const char *on,
                   const char *message, bool *value) {
    if (objc < 3) {
        Tcl_AppendResult(interp, *value ? on : off, static_cast<char *>(nullptr));
        return TCL_OK;
    }
    const char *given = word(objv[2]);
    if (std::strcmp(given, on) == 0) {
        *value = true;
    } else if (std::strcmp(given, off) == 0) {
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

// The words objv[from, objc) as strings.
std::vector<std::string> wordsFrom(int objc, Arguments objv, int from) {
    std::vector<std::string> words;
    for (int i = from; i < objc; ++i) words.emplace_back(word(objv[i]));
    return words;
}

// ---- The subcommands: each gets the command's state and the whole word vector (objv[0]
// ---- the command, objv[1] the subcommand). Minimum counts include both.

int stopSubcommand(DictionaryCommand &command, Tcl_Interp *, int, Arguments) {
    command.engine().requestStop();
    return TCL_OK;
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
int progressSubcommand(DictionaryCommand &command, Tcl_Interp *interp, int objc, Arguments objv) {
    SearchContext &context = command.engine();
    if (objc < 3) {
        if (command.progressScript != nullptr) Tcl_SetObjResult(interp, command.progressScript);
        return TCL_OK;
    }
    uint32_t interval = context.progressIntervalMs();
    if (objc >= 4) {
        int ms;
        if (Tcl_GetIntFromObj(nullptr, objv[3], &ms) != TCL_OK || ms < 0) {
            return commandError(interp, "bad interval");
        }
        interval = static_cast<uint32_t>(ms);
    }
    if (command.progressScript != nullptr) Tcl_DecrRefCount(command.progressScript);
    command.progressScript = nullptr;
    std::function<void(double)> callback;
    if (word(objv[2])[0] != '\0') {
        command.progressScript = Tcl_NewStringObj(word(objv[2]), -1);
        Tcl_IncrRefCount(command.progressScript);
        DictionaryCommand *state = &command;
        callback = [state](double fraction) { state->reportProgress(fraction); };
    }
    context.setProgress(std::move(callback), interval);
    return TCL_OK;
}

// zolfen dictionary ?PATH?: maps PATH as the only dictionary; without it, only unloads.
int dictionarySubcommand(DictionaryCommand &command, Tcl_Interp *interp, int objc, Arguments objv) {
    const std::string path = objc >= 3 ? nativePath(objv[2]) : std::string();
    const char *message = command.engine().loadDictionary(objc >= 3 ? path.c_str() : nullptr);
    return message ? commandError(interp, message) : TCL_OK;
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
int dictionariesSubcommand(DictionaryCommand &command, Tcl_Interp *interp, int objc, Arguments objv) {
    SearchContext &context = command.engine();
    if (objc < 3) {
        Tcl_Obj *list = Tcl_NewListObj(0, nullptr);
        for (const std::unique_ptr<LoadedDictionary> &d : context.dictionaries()) {
            Tcl_ListObjAppendElement(nullptr, list, tclText(d->path()));
        }
        Tcl_SetObjResult(interp, list);
        return TCL_OK;
    }
    std::vector<std::string> paths;
    for (int i = 2; i < objc; ++i) paths.push_back(nativePath(objv[i]));
    size_t failed = 0;
    if (const char *message = context.loadDictionaries(paths, &failed)) {
        Tcl_Obj *code = Tcl_NewListObj(0, nullptr);
        Tcl_ListObjAppendElement(nullptr, code, Tcl_NewStringObj("PELLIX", -1));
        Tcl_ListObjAppendElement(nullptr, code, Tcl_NewStringObj("DICTIONARY", -1));
        Tcl_ListObjAppendElement(nullptr, code, objv[2 + failed]);
        Tcl_ListObjAppendElement(nullptr, code, Tcl_NewStringObj(message, -1));
        Tcl_SetObjErrorCode(interp, code);
        Tcl_Obj *result = Tcl_DuplicateObj(objv[2 + failed]);
        Tcl_AppendStringsToObj(result, ": ", message, static_cast<char *>(nullptr));
        Tcl_SetObjResult(interp, result);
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
int titlesSubcommand(DictionaryCommand &command, Tcl_Interp *interp, int objc, Arguments objv) {
    SearchContext &context = command.engine();
    if (objc < 3) {
        std::vector<std::string> names;
        for (const std::unique_ptr<LoadedDictionary> &d : context.dictionaries()) names.push_back(d->name());
        return setListResult(interp, names);
    }
    std::vector<std::string> titles = wordsFrom(objc, objv, 2);
    // A title is shown on one line and exported as one.
    for (std::string &title : titles)
        for (char &c : title)
            if (c == '\n' || c == '\r' || c == '\t') c = ' ';
    if (const char *message = context.setTitles(titles)) return commandError(interp, message);
    return TCL_OK;
}

// zolfen order ?file|best?: sets the order of the next searches' hits, or tells it.
int orderSubcommand(DictionaryCommand &command, Tcl_Interp *interp, int objc, Arguments objv) {
    SearchContext &context = command.engine();
    bool best = context.hitOrder() == HitOrder::kBest;
    const int code = twoWordSetting(interp, objc, objv, "file", "best", "bad order", &best);
    context.setHitOrder(best ? HitOrder::kBest : HitOrder::kFile);
    return code;
}

// zolfen vowels ?strict|together?: whether the next approximate searches also find, after
// all other hits, the lines that hold the key only with o and u taken as one; without an
// argument, tells.
int vowelsSubcommand(DictionaryCommand &command, Tcl_Interp *interp, int objc, Arguments objv) {
    bool together = command.engine().vowelsTogether();
    const int code = twoWordSetting(interp, objc, objv, "strict", "together", "bad vowels", &together);
    command.engine().setVowelsTogether(together);
    return code;
}

// zolfen prepare MS ?approx|phonetic?: builds the converted headers ahead of the searches
// for about MS milliseconds, those of the kind named first (approx when none is); 1 when
// nothing is left to build, else 0.
int prepareSubcommand(DictionaryCommand &command, Tcl_Interp *interp, int objc, Arguments objv) {
    if (objc < 3) return commandError(interp, "prepare: bad argc");
    int ms;
    if (Tcl_GetIntFromObj(nullptr, objv[2], &ms) != TCL_OK || ms < 0) return commandError(interp, "bad interval");
    int first = LoadedDictionary::kApproxSlot;
    if (objc >= 4 && std::strcmp(word(objv[3]), "phonetic") == 0) {
        first = LoadedDictionary::kPhoneticSlot;
    } else if (objc >= 4 && std::strcmp(word(objv[3]), "approx") != 0) {
        return commandError(interp, "bad kind");
    }
    const bool done = prepareConvertedHeaders(command.engine(), static_cast<uint32_t>(ms), first);
    return setIntResult(interp, done ? 1 : 0);
}

// zolfen hitmax ?N?: the most hits to record, read by the atoi rule; none is 0.
int hitmaxSubcommand(DictionaryCommand &command, Tcl_Interp *, int objc, Arguments objv) {
    command.engine().setHitLimit(objc >= 3 ? parseCount(word(objv[2])) : 0);
    return TCL_OK;
}

// zolfen require TEXT AREA, zolfen exclude TEXT AREA: a refine filter (an empty text adds
// none).
int requireSubcommand(DictionaryCommand &command, Tcl_Interp *interp, int objc, Arguments objv) {
    if (objc < 4) return commandError(interp, "require: bad argc");
    command.engine().addRequire(word(objv[2]), areaFromLetter(word(objv[3])));
    return TCL_OK;
}

int excludeSubcommand(DictionaryCommand &command, Tcl_Interp *interp, int objc, Arguments objv) {
    if (objc < 4) return commandError(interp, "exclude: bad argc");
    command.engine().addExclude(word(objv[2]), areaFromLetter(word(objv[3])));
    return TCL_OK;
}

/*
 * singleSearch --
 *	zolfen search|approxsearch|phonsearch INPUT AREA: one search with the filters and the
 *	hit limit set before (no reset).
 * Results:
 *	TCL_OK with the count or the negative code of unusable input (-999 no table, -1 no
 *	key, -1 - p unreadable from byte p on); TCL_ERROR with "NAME: bad argc", or with
 *	"dictionary changed" / "search stopped" (see searchFailure).
 */
int singleSearch(DictionaryCommand &command, Tcl_Interp *interp, int objc, Arguments objv, SearchKind kind,
                 const char *badArgc) {
    if (objc < 4) return commandError(interp, badArgc);
    SearchContext &context = command.engine();
    const char *input = word(objv[2]);
    const int area = areaFromLetter(word(objv[3]));
    int32_t count;
    switch (kind) {
    case SearchKind::kPlain: count = context.searchText(input, area); break;
    case SearchKind::kApprox: count = context.approxSearch(input, area); break;
    default: count = context.phoneticSearch(input, area); break;
    }
    if (context.searchFailure() != nullptr) {
        SearchResult failed;
        failed.error = context.searchFailurePath().empty() ? SearchError::kStopped : SearchError::kDictionaryChanged;
        failed.failurePath = context.searchFailurePath();
        failed.failureMessage = context.searchFailure();
        return searchFailure(interp, failed);
    }
    return setIntResult(interp, count);
}

int searchSubcommand(DictionaryCommand &command, Tcl_Interp *interp, int objc, Arguments objv) {
    return singleSearch(command, interp, objc, objv, SearchKind::kPlain, "search: bad argc");
}

int approxsearchSubcommand(DictionaryCommand &command, Tcl_Interp *interp, int objc, Arguments objv) {
    return singleSearch(command, interp, objc, objv, SearchKind::kApprox, "approxsearch: bad argc");
}

int phonsearchSubcommand(DictionaryCommand &command, Tcl_Interp *interp, int objc, Arguments objv) {
    return singleSearch(command, interp, objc, objv, SearchKind::kPhonetic, "phonsearch: bad argc");
}

// A refine filter given to `zolfen query` as the list {TEXT AREA}; false unless it is a
// list of two words.
bool readFilter(Tcl_Obj *value, bool require, SearchFilter *filter) {
    int count;
    Tcl_Obj **items;
    if (Tcl_ListObjGetElements(nullptr, value, &count, &items) != TCL_OK || count != 2) return false;
    filter->require = require;
    filter->text = word(items[0]);
    filter->area = static_cast<SearchArea>(areaFromLetter(word(items[1])));
    return true;
}

/*
 * querySubcommand --
 *	zolfen query KIND AREA KEY ?-require {TEXT AREA}? ?-exclude {TEXT AREA}? ?-max N?:
 *	one whole search — reset, hit limit (when -max is given), the filters in the order
 *	given (each option may repeat), the search of KIND (plain, approx or phonetic).
 * Results:
 *	TCL_OK with the dict {count C error E position P searched S near N}: C the
 *	entries found (0 when E is not empty), E empty or why the input gave no search
 *	("no table" for the kind, "no key" from the input, "bad input" from byte P of the
 *	key's UTF-8 on; P is -1 otherwise), S the syllables an approximate search used, N
 *	its near matches. TCL_ERROR with "query: bad argc", "bad kind", "bad option",
 *	"bad filter", "bad max", "dictionary non initialised", or a search failure as for
 *	`zolfen search`; nothing is searched after an error of the arguments.
 */
int querySubcommand(DictionaryCommand &command, Tcl_Interp *interp, int objc, Arguments objv) {
    if (objc < 5 || (objc - 5) % 2 != 0) return commandError(interp, "query: bad argc");
    static const char *const kKinds[] = {"plain", "approx", "phonetic", nullptr};
    static const SearchKind kKindValues[] = {SearchKind::kPlain, SearchKind::kApprox, SearchKind::kPhonetic};
    int kind;
    if (Tcl_GetIndexFromObj(nullptr, objv[2], kKinds, "kind", TCL_EXACT, &kind) != TCL_OK) {
        return commandError(interp, "bad kind");
    }
    SearchRequest request;
    request.kind = kKindValues[kind];
    request.area = static_cast<SearchArea>(areaFromLetter(word(objv[3])));
    request.key = word(objv[4]);
    static const char *const kOptions[] = {"-require", "-exclude", "-max", nullptr};
    enum { kRequire, kExclude, kMax };
    for (int i = 5; i < objc; i += 2) {
        int option;
        if (Tcl_GetIndexFromObj(nullptr, objv[i], kOptions, "option", TCL_EXACT, &option) != TCL_OK) {
            return commandError(interp, "bad option");
        }
        if (option == kMax) {
            int max;
            if (Tcl_GetIntFromObj(nullptr, objv[i + 1], &max) != TCL_OK) return commandError(interp, "bad max");
            request.limit = max;
            continue;
        }
        SearchFilter filter;
        if (!readFilter(objv[i + 1], option == kRequire, &filter)) return commandError(interp, "bad filter");
        request.filters.push_back(filter);
    }
    const SearchResult result = runSearch(command.engine(), request);
    if (result.error == SearchError::kNoDictionary || result.error == SearchError::kDictionaryChanged ||
        result.error == SearchError::kStopped) {
        return searchFailure(interp, result);
    }
    // The input errors by name, never as the single commands' negative codes.
    const char *error = result.error == SearchError::kNoTable  ? "no table"
                        : result.error == SearchError::kNoKey  ? "no key"
                        : result.error == SearchError::kBadInput ? "bad input"
                                                                 : "";
    Tcl_Obj *answer = Tcl_NewDictObj();
    Tcl_DictObjPut(nullptr, answer, Tcl_NewStringObj("count", -1), Tcl_NewIntObj(result.ok() ? result.count : 0));
    Tcl_DictObjPut(nullptr, answer, Tcl_NewStringObj("error", -1), Tcl_NewStringObj(error, -1));
    Tcl_DictObjPut(nullptr, answer, Tcl_NewStringObj("position", -1),
                   Tcl_NewWideIntObj(result.error == SearchError::kBadInput ? static_cast<Tcl_WideInt>(result.inputPosition) : -1));
    Tcl_DictObjPut(nullptr, answer, Tcl_NewStringObj("searched", -1),
                   Tcl_NewStringObj(result.searched.data(), static_cast<int>(result.searched.size())));
    Tcl_DictObjPut(nullptr, answer, Tcl_NewStringObj("near", -1), Tcl_NewIntObj(result.nearCount));
    Tcl_SetObjResult(interp, answer);
    return TCL_OK;
}

/*
 * chooseSubcommand --
 *	The files the settings choose, by the rule pellix-search follows too
 *	(dictionary_choice.h):
 *	  zolfen choose dictionaries DICTLIST DICTPATH DATADIR
 *	    the dictionaries in use, a list of {PATH TITLE};
 *	  zolfen choose phonetics PHONTABLE DATADIR, zolfen choose approx DATADIR
 *	    the table's path.
 * Results:
 *	TCL_OK, or TCL_ERROR with "choose: bad argc" or "bad choice".
 */
int chooseSubcommand(DictionaryCommand &, Tcl_Interp *interp, int objc, Arguments objv) {
    static const char *const kWhat[] = {"dictionaries", "phonetics", "approx", nullptr};
    static const int kArgc[] = {6, 5, 4};
    enum { kDictionaries, kPhonetics, kApprox };
    if (objc < 3) return commandError(interp, "choose: bad argc");
    int what;
    if (Tcl_GetIndexFromObj(nullptr, objv[2], kWhat, "choice", TCL_EXACT, &what) != TCL_OK) {
        return commandError(interp, "bad choice");
    }
    if (objc != kArgc[what]) return commandError(interp, "choose: bad argc");
    if (what == kApprox) {
        Tcl_AppendResult(interp, ApproxTableInUse(word(objv[3])).c_str(), static_cast<char *>(nullptr));
    } else if (what == kPhonetics) {
        Tcl_AppendResult(interp, PhoneticTableInUse(word(objv[3]), word(objv[4])).c_str(),
                         static_cast<char *>(nullptr));
    } else {
        const DictionaryChoice choice = DictionariesInUse(word(objv[3]), word(objv[4]), word(objv[5]));
        Tcl_Obj *list = Tcl_NewListObj(0, nullptr);
        for (size_t i = 0; i < choice.paths.size(); ++i) {
            Tcl_Obj *pair[2] = {Tcl_NewStringObj(choice.paths[i].c_str(), -1),
                                Tcl_NewStringObj(choice.titles[i].c_str(), -1)};
            Tcl_ListObjAppendElement(nullptr, list, Tcl_NewListObj(2, pair));
        }
        Tcl_SetObjResult(interp, list);
    }
    return TCL_OK;
}

// zolfen phonetics PATH, zolfen approx PATH: load a rule table (a failed load keeps the
// table held before).
int phoneticsSubcommand(DictionaryCommand &command, Tcl_Interp *interp, int objc, Arguments objv) {
    if (objc < 3) return commandError(interp, "phonetics: bad argc");
    const char *message = command.engine().loadPhoneticTable(nativePath(objv[2]).c_str());
    return message ? commandError(interp, message) : TCL_OK;
}

int approxSubcommand(DictionaryCommand &command, Tcl_Interp *interp, int objc, Arguments objv) {
    if (objc < 3) return commandError(interp, "approx Wylie: bad argc");
    const char *message = command.engine().loadApproxTable(nativePath(objv[2]).c_str());
    return message ? commandError(interp, message) : TCL_OK;
}

/*
 * displaySubcommand --
 *	zolfen display WIDGET ?HIGHLIGHT? ?...?: inserts the recorded hits at the end of the
 *	text widget WIDGET, highlighted when HIGHLIGHT begins with 1, each piece by the
 *	command {WIDGET insert end TEXT TAG}. Errors of the insertions are ignored.
 */
int displaySubcommand(DictionaryCommand &command, Tcl_Interp *interp, int objc, Arguments objv) {
    if (objc < 3) return commandError(interp, "display: bad argc");
    SearchContext &context = command.engine();
    const bool highlight = objc >= 4 && word(objv[3])[0] == '1';
    InsertCommands commands(objv[2]);
    tibetan::TibetanHeaderImages tibetanImages(interp, word(objv[2]));
    if (tibetanImages.active()) commands.tibetan = &tibetanImages;
    displayHits(interp, context, commands, highlight);
    return TCL_OK;
}

// zolfen export MODE PATH: writes the recorded hits to PATH (MODE is not read).
int exportSubcommand(DictionaryCommand &command, Tcl_Interp *interp, int objc, Arguments objv) {
    if (objc < 4) return commandError(interp, "export: bad argc");
    return exportHits(interp, command.engine(), nativePath(objv[3]).c_str());
}

// zolfen near: how many hits of the last search are near matches (o and u taken as one).
int nearSubcommand(DictionaryCommand &command, Tcl_Interp *interp, int, Arguments) {
    return setIntResult(interp, command.engine().nearMatchCount());
}

// zolfen searched: the input syllables the last approximate search used, as typed.
int searchedSubcommand(DictionaryCommand &command, Tcl_Interp *interp, int, Arguments) {
    const std::string &searched = command.engine().approxSearched();
    Tcl_SetObjResult(interp, Tcl_NewStringObj(searched.data(), static_cast<int>(searched.size())));
    return TCL_OK;
}

// zolfen reset: empties the hit list and the filters; "dictionary non initialised" when
// no dictionary is loaded (the lists are empty then too).
int resetSubcommand(DictionaryCommand &command, Tcl_Interp *interp, int, Arguments) {
    if (!command.engine().reset()) return commandError(interp, "dictionary non initialised");
    return TCL_OK;
}

// zolfen totibetan WYLIE, zolfen towylie TIBETAN: the conversions, or their message.
int scriptConversion(Tcl_Interp *interp, int objc, Arguments objv, bool toTibetan) {
    if (objc < 3) return commandError(interp, toTibetan ? "totibetan: bad argc" : "towylie: bad argc");
    const tibetan::ScriptConversion converted =
        toTibetan ? tibetan::wylieToTibetan(word(objv[2])) : tibetan::tibetanToWylie(word(objv[2]));
    if (!converted.ok) return commandError(interp, converted.message.c_str());
    Tcl_AppendResult(interp, converted.text.c_str(), static_cast<char *>(nullptr));
    return TCL_OK;
}

int totibetanSubcommand(DictionaryCommand &, Tcl_Interp *interp, int objc, Arguments objv) {
    return scriptConversion(interp, objc, objv, true);
}

int towylieSubcommand(DictionaryCommand &, Tcl_Interp *interp, int objc, Arguments objv) {
    return scriptConversion(interp, objc, objv, false);
}

int splitSubcommand(DictionaryCommand &command, Tcl_Interp *interp, int objc, Arguments objv) {
    return TextSplitSubcommand(command.engine(), command.words, interp, objc, objv);
}

// zolfen searchedtext TEXT: what a search reads from typed or pasted text, {ok WYLIE
// CLEANED}, or {error INDEX} for a Tibetan character without Wylie (searched_text.h).
int searchedtextSubcommand(DictionaryCommand &, Tcl_Interp *interp, int objc, Arguments objv) {
    if (objc < 3) return commandError(interp, "searchedtext: bad argc");
    const tibetan::SearchedText searched = tibetan::searchedText(word(objv[2]));
    Tcl_Obj *result = Tcl_NewListObj(0, nullptr);
    if (searched.ok) {
        Tcl_ListObjAppendElement(interp, result, Tcl_NewStringObj("ok", -1));
        Tcl_ListObjAppendElement(interp, result, Tcl_NewStringObj(searched.wylie.c_str(), -1));
        Tcl_ListObjAppendElement(interp, result, Tcl_NewStringObj(searched.cleaned.c_str(), -1));
    } else {
        Tcl_ListObjAppendElement(interp, result, Tcl_NewStringObj("error", -1));
        Tcl_ListObjAppendElement(interp, result,
                                 Tcl_NewWideIntObj(static_cast<Tcl_WideInt>(searched.errorIndex)));
    }
    Tcl_SetObjResult(interp, result);
    return TCL_OK;
}

/*
 * describeSubcommand --
 *	zolfen describe PATH: what the dictionary at PATH says of itself, from its first
 *	bytes, without loading it (dictionary_folder.h).
 * Results:
 *	TCL_OK with the list {FORMAT TITLE} (FORMAT Pellix, pipe, tab, StarDict or dictd;
 *	TITLE its own title or empty), or TCL_ERROR with why it cannot be read.
 */
int describeSubcommand(DictionaryCommand &, Tcl_Interp *interp, int objc, Arguments objv) {
    if (objc != 3) return commandError(interp, "describe: bad argc");
    DictionaryDescription description;
    std::string message;
    if (!describeDictionary(word(objv[2]), &description, &message)) return commandError(interp, message.c_str());
    return setListResult(interp, {description.format, description.title});
}

// zolfen offered DATADIR: the dictionaries of the dictionaries folders, DATADIR being the
// program's data directory (dictionary_folder.h).
int offeredSubcommand(DictionaryCommand &, Tcl_Interp *interp, int objc, Arguments objv) {
    if (objc != 3) return commandError(interp, "offered: bad argc");
    return setListResult(interp, offeredDictionaries(word(objv[2])));
}

// The Tibetan image subcommands take their words as strings (argv[argc] null).
template <int (*Run)(Tcl_Interp *, int, const char *[])>
int withStrings(DictionaryCommand &, Tcl_Interp *interp, int objc, Arguments objv) {
    std::vector<const char *> argv;
    argv.reserve(static_cast<size_t>(objc) + 1);
    for (int i = 0; i < objc; ++i) argv.push_back(word(objv[i]));
    argv.push_back(nullptr);
    return Run(interp, objc, argv.data());
}

// Whether a subcommand may run while a search does (from the search's progress script):
// never, always (it leaves the engine's state as it is), or only in its form without
// arguments, which tells.
enum class WhileSearching { kRefused, kAllowed, kAsking };

struct Subcommand {
    const char *name;  // first: the table is read by Tcl_GetIndexFromObjStruct
    int (*run)(DictionaryCommand &, Tcl_Interp *, int, Arguments);
    WhileSearching whileSearching;
};

const Subcommand kSubcommands[] = {
    {"dictionary", dictionarySubcommand, WhileSearching::kRefused},
    {"dictionaries", dictionariesSubcommand, WhileSearching::kAsking},
    {"titles", titlesSubcommand, WhileSearching::kAsking},
    {"reset", resetSubcommand, WhileSearching::kRefused},
    {"hitmax", hitmaxSubcommand, WhileSearching::kRefused},
    {"require", requireSubcommand, WhileSearching::kRefused},
    {"exclude", excludeSubcommand, WhileSearching::kRefused},
    {"search", searchSubcommand, WhileSearching::kRefused},
    {"approxsearch", approxsearchSubcommand, WhileSearching::kRefused},
    {"phonsearch", phonsearchSubcommand, WhileSearching::kRefused},
    {"query", querySubcommand, WhileSearching::kRefused},
    {"searched", searchedSubcommand, WhileSearching::kAllowed},
    {"near", nearSubcommand, WhileSearching::kAllowed},
    {"order", orderSubcommand, WhileSearching::kAsking},
    {"vowels", vowelsSubcommand, WhileSearching::kAsking},
    {"approx", approxSubcommand, WhileSearching::kRefused},
    {"choose", chooseSubcommand, WhileSearching::kAllowed},
    {"phonetics", phoneticsSubcommand, WhileSearching::kRefused},
    {"prepare", prepareSubcommand, WhileSearching::kRefused},
    {"progress", progressSubcommand, WhileSearching::kAsking},
    {"stop", stopSubcommand, WhileSearching::kAllowed},
    {"display", displaySubcommand, WhileSearching::kRefused},
    {"export", exportSubcommand, WhileSearching::kRefused},
    {"split", splitSubcommand, WhileSearching::kRefused},
    {"totibetan", totibetanSubcommand, WhileSearching::kAllowed},
    {"towylie", towylieSubcommand, WhileSearching::kAllowed},
    {"searchedtext", searchedtextSubcommand, WhileSearching::kAllowed},
    {"describe", describeSubcommand, WhileSearching::kAllowed},
    {"offered", offeredSubcommand, WhileSearching::kAllowed},
    {"tibetan", withStrings<TibetanSubcommand>, WhileSearching::kRefused},
    {"tibetanimage", withStrings<TibetanImageSubcommand>, WhileSearching::kAllowed},
    {"tibetanmetrics", withStrings<TibetanMetricsSubcommand>, WhileSearching::kAllowed},
    {"tibetanfont", withStrings<TibetanFontSubcommand>, WhileSearching::kAllowed},
    {"tibetanletter", withStrings<TibetanLetterSubcommand>, WhileSearching::kAllowed},
    {"tibetancache", withStrings<TibetanCacheSubcommand>, WhileSearching::kAllowed},
    {"tibetanfamilies", withStrings<TibetanFamiliesSubcommand>, WhileSearching::kRefused},
    {"tibetanpending", withStrings<TibetanPendingSubcommand>, WhileSearching::kRefused},
    {"xresource", withStrings<XResourceSubcommand>, WhileSearching::kAllowed},
    {nullptr, nullptr, WhileSearching::kRefused},
};

/*
 * dictionaryObjCmd --
 *	The procedure of `zolfen`: finds the subcommand (compared whole, case-sensitively) and
 *	runs it.
 * Results:
 *	The subcommand's, or TCL_ERROR with "bad argument count" (no subcommand word; the
 *	search context is not made then), "search in progress" with the error code
 *	{PELLIX BUSY} for a call that would change the engine's state while a search runs
 *	(an unknown word included), or "bad command".
 */
int dictionaryObjCmd(ClientData clientData, Tcl_Interp *interp, int objc, Tcl_Obj *const objv[]) {
    if (objc < 2) return commandError(interp, "bad argument count");
    DictionaryCommand &command = *static_cast<DictionaryCommand *>(clientData);
    const SearchContext &context = command.engine();
    int index;
    const bool known = Tcl_GetIndexFromObjStruct(nullptr, objv[1], kSubcommands, sizeof(Subcommand), "subcommand",
                                                 TCL_EXACT, &index) == TCL_OK;
    // A search is running and its progress script called back: nothing may change what
    // the search works on.
    if (context.searching()) {
        const WhileSearching rule = known ? kSubcommands[index].whileSearching : WhileSearching::kRefused;
        if (rule == WhileSearching::kRefused || (rule == WhileSearching::kAsking && objc >= 3)) {
            Tcl_SetErrorCode(interp, "PELLIX", "BUSY", static_cast<char *>(nullptr));
            return commandError(interp, "search in progress");
        }
    }
    if (!known) return commandError(interp, "bad command");
    // A subcommand may delete the command (its script may): the state stays until it
    // returns.
    Tcl_Preserve(clientData);
    const int code = kSubcommands[index].run(command, interp, objc, objv);
    Tcl_Release(clientData);
    return code;
}

void freeDictionaryCommand(char *clientData) { delete reinterpret_cast<DictionaryCommand *>(clientData); }

void deleteDictionaryCommand(ClientData clientData) {
    Tcl_EventuallyFree(clientData, freeDictionaryCommand);
}

}  // namespace

void registerDictionaryCommand(Tcl_Interp *interp, const char *name) {
    DictionaryCommand *command = new DictionaryCommand();
    command->interp = interp;
    Tcl_CreateObjCommand(interp, name, dictionaryObjCmd, command, deleteDictionaryCommand);
}
