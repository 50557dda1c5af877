// `zolfen split` as the reader view calls it: the words with their kind, Wylie, Tibetan
// script, the break after them and each dictionary's first definition; the dictionaries
// looked at again before each split.
#include <tcl.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/reading/dictionary_words.h"
#include "engine/tcl/text_split_command.h"
#include "tests/engine/engine_test_support.h"

namespace {

// Runs the split subcommand through a real Tcl interpreter, so that argument passing, result lists
// and error codes are tested together. Each test gets a new interpreter whose command is bound to
// the fixture's own context and word index. A test writes dictionaries to the scratch directory,
// loads them into the context, then calls the helper and compares the Tcl result as one string.
class SplitCommand : public ::testing::Test {
protected:
    void SetUp() override {
        interp_ = Tcl_CreateInterp();
        Tcl_CreateObjCommand(
            interp_, "zolfen_split",
            [](ClientData data, Tcl_Interp *interp, int objc, Tcl_Obj *const objv[]) {
                // The lambda captures nothing, so it converts to a plain C function pointer; the
                // fixture arrives through the client data instead.
                auto *self = static_cast<SplitCommand *>(data);
                return TextSplitSubcommand(self->context_, self->words_, interp, objc, objv);
            },
            this, nullptr);
    }
    void TearDown() override { Tcl_DeleteInterp(interp_); }

    // The result of "zolfen_split split TEXT", or "error: MESSAGE".
    std::string split(const std::string &text) {
        Tcl_Obj *words[3] = {Tcl_NewStringObj("zolfen_split", -1), Tcl_NewStringObj("split", -1),
                             Tcl_NewStringObj(text.c_str(), -1)};
        // New Tcl objects start with a reference count of zero; these references keep the words
        // alive during the evaluation, and dropping them releases the words.
        for (Tcl_Obj *w : words) Tcl_IncrRefCount(w);
        const int code = Tcl_EvalObjv(interp_, 3, words, 0);
        for (Tcl_Obj *w : words) Tcl_DecrRefCount(w);
        const std::string result = Tcl_GetStringResult(interp_);
        return code == TCL_OK ? result : "error: " + result;
    }

    ScratchDir dir_;
    SearchContext context_;
    DictionaryWords words_;
    Tcl_Interp *interp_ = nullptr;
};

}  // namespace

TEST_F(SplitCommand, WordsWithScriptBreaksAndDefinitions) {
    const std::vector<std::string> paths = {
        dir_.write("one.txt", "bla ma - guru\n'i - genitive\nla - pass\n"),
        dir_.write("two.txt", "bla ma - teacher\nchos - dharma\n")};
    size_t failed = 0;
    ASSERT_EQ(context_.loadDictionaries(paths, &failed), nullptr);
    // Titles follow the order of the paths; the empty second one makes the file name two.txt
    // appear in the results.
    ASSERT_EQ(context_.setTitles({"One", ""}), nullptr);
    // The particle 'i is cut from the syllable it is written in, so "bla ma" has break none and
    // the tsheg's space follows 'i.
    EXPECT_EQ(split("བླ་མའི་ཆོས།\nzhwo la"),
              "{word {bla ma} བླ་མ none {{One guru} {two.txt teacher}}} "
              "{particle 'i འི space {{One genitive}}} "
              "{word chos ཆོས break {{two.txt dharma}}} "
              "{unknown zhwo ཞྭོ space {}} "
              "{particle la ལ none {{One pass}}}");
    EXPECT_EQ(split(""), "");
    // An unknown syllable that has no Wylie keeps its script.
    EXPECT_EQ(split("\u0F72"), "{unknown \u0F72 \u0F72 none {}}");
    Tcl_Obj *one[2] = {Tcl_NewStringObj("zolfen_split", -1), Tcl_NewStringObj("split", -1)};
    EXPECT_EQ(Tcl_EvalObjv(interp_, 2, one, 0), TCL_ERROR);
    EXPECT_STREQ(Tcl_GetStringResult(interp_), "split: bad argc");
}

TEST_F(SplitCommand, ADictionaryChangedOnDiskIsReadAgain) {
    const std::string path = dir_.write("dict.txt", "bla ma - guru\n");
    ASSERT_EQ(context_.loadDictionary(path.c_str()), nullptr);
    EXPECT_EQ(split("rdo rje"), "{unknown rdo རྡོ space {}} {unknown rje རྗེ none {}}");
    // Nothing is reloaded by hand: the next split must itself notice the new entry, which turns
    // two unknown syllables into one word.
    dir_.write("dict.txt", "bla ma - guru\nrdo rje - vajra\n");
    EXPECT_EQ(split("rdo rje"), "{word {rdo rje} རྡོ་རྗེ none {{dict.txt vajra}}}");
}
