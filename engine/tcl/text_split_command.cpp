// `zolfen split` (text_split_command.h).
#include "engine/tcl/text_split_command.h"

#include <memory>
#include <string>
#include <vector>

#include "engine/reading/dictionary_words.h"
#include "engine/reading/text_syllables.h"
#include "engine/reading/word_segmenter.h"
#include "engine/search/search_context.h"
#include "engine/tibetan/tibetan_script.h"

namespace {

// kUnknown leaves the switch and shares the final return, so a value outside the enumerators also
// yields "unknown" rather than running off the end.
const char *kindName(WordKind kind) {
    switch (kind) {
    case WordKind::kWord: return "word";
    case WordKind::kParticle: return "particle";
    case WordKind::kUnknown: break;
    }
    return "unknown";
}

const char *breakName(SyllableBreak after) {
    switch (after) {
    case SyllableBreak::kNone: return "none";
    case SyllableBreak::kSoft: return "space";
    case SyllableBreak::kLine: return "line";
    case SyllableBreak::kHard: break;
    }
    return "break";
}

// The byte count is passed on, so nothing is measured by a terminator. The new object has no
// reference yet; the caller must give it to a list or free it.
Tcl_Obj *text(const std::string &s) { return Tcl_NewStringObj(s.data(), static_cast<int>(s.size())); }

int fail(Tcl_Interp *interp, const char *message) {
    Tcl_SetObjResult(interp, Tcl_NewStringObj(message, -1));
    return TCL_ERROR;
}

}  // namespace

int TextSplitSubcommand(SearchContext &engine, DictionaryWords &words, Tcl_Interp *interp, int objc,
                        Tcl_Obj *const objv[]) {
    SearchContext *context = &engine;
    if (objc != 3) return fail(interp, "split: bad argc");
    // Tested before the dictionaries are refreshed and the trie updated, so neither happens while
    // the context reports a search.
    if (context->searching()) return fail(interp, "search in progress");
    int length = 0;
    const char *input = Tcl_GetStringFromObj(objv[2], &length);
    // Refreshing comes first so that update() compares the trie with the dictionaries as they are
    // now; a non-null return from it ends the command.
    for (const std::unique_ptr<LoadedDictionary> &d : context->dictionaries()) d->refresh();
    if (words.update(context->dictionaries()) != nullptr) return fail(interp, "dictionary changed");

    const std::vector<TextSyllable> syllables = splitTextSyllables(std::string(input, static_cast<size_t>(length)));
    Tcl_Obj *result = Tcl_NewListObj(0, nullptr);
    std::vector<WordDefinition> found;
    for (const TextWord &word : segmentWords(words.trie(), syllables)) {
        if (!words.firstDefinitions(context->dictionaries(), word.node, &found)) {
            // The list is still unowned with a count of zero, so this one decrement frees it and
            // the elements added so far.
            Tcl_DecrRefCount(result);
            return fail(interp, "dictionary changed");
        }
        std::string script;
        // A lone unknown syllable that cannot be converted is shown as it stands. Anything else
        // goes through the converter, and if that fails the script stays empty but keeps its place
        // in the element.
        if (word.kind == WordKind::kUnknown && word.syllableCount == 1 && !syllables[word.firstSyllable].convertible) {
            script = word.wylie;
        } else {
            tibetan::ScriptConversion converted = tibetan::wylieToTibetan(word.wylie);
            if (converted.ok) script = converted.text;
        }
        Tcl_Obj *definitions = Tcl_NewListObj(0, nullptr);
        for (const WordDefinition &d : found) {
            // d.dictionary is an index into the context's dictionary list, so that list must keep
            // its order since firstDefinitions filled found.
            Tcl_Obj *pair[2] = {text(context->dictionaries()[d.dictionary]->name()), text(d.text)};
            Tcl_ListObjAppendElement(nullptr, definitions, Tcl_NewListObj(2, pair));
        }
        // Scripts read these by position: a particle followed by a space gives particle, WYLIE,
        // TIBETAN, space, DEFINITIONS.
        Tcl_Obj *fields[5] = {Tcl_NewStringObj(kindName(word.kind), -1), text(word.wylie), text(script),
                              Tcl_NewStringObj(breakName(word.after), -1), definitions};
        Tcl_ListObjAppendElement(nullptr, result, Tcl_NewListObj(5, fields));
    }
    Tcl_SetObjResult(interp, result);
    return TCL_OK;
}
