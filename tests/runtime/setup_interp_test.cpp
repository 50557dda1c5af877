// Et_SetUpInterp's handling of a failing main script, with "pellix.tcl" shadowed by a test
// script.  Each case runs in a child process (it initialises Tk and may end the process);
// Tk needs a display, so without one the cases are skipped.
#include "runtime/application.h"
#include "runtime/builtin_file_store.h"
#include "runtime/message_box.h"

#include <gtest/gtest.h>
#include <tcl.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

void QuietBox(const char *caption, const char *text) {
    std::fprintf(stderr, "box <%s> <%s>\n", caption, text);
}

// Sets up a fresh interpreter whose main script is mainScript, after running prelude in it,
// and ends the process with 10 + the set-up result.
void RunSetUp(const char *prelude, const char *mainScript) {
    Tcl_FindExecutable("runtime_unit_tests");
    Et_MessageBoxProc = QuietBox;
    BuiltinFileInit();
    BuiltinFileAdd("pellix.tcl", mainScript, static_cast<int32_t>(std::strlen(mainScript)));
    Tcl_Interp *interp = Tcl_CreateInterp();
    Tcl_Eval(interp, prelude);
    int code = Et_SetUpInterp(interp);
    std::fflush(nullptr);
    std::_Exit(10 + code);
}

class SetUpInterp : public ::testing::Test {
  protected:
    void SetUp() override {
        const char *display = std::getenv("DISPLAY");
        if (!display || !*display) GTEST_SKIP() << "no display for Tk";
    }
};

TEST_F(SetUpInterp, SucceedsWithAWorkingMainScript) {
    EXPECT_EXIT(RunSetUp("", "toplevel .view; wm withdraw ."), ::testing::ExitedWithCode(10 + TCL_OK), "");
}

TEST_F(SetUpInterp, ErrorAfterAWindowIsShownLeavesTheProgramRunning) {
    EXPECT_EXIT(RunSetUp("proc bgerror {m} {puts stderr \"reported <$m>\"}",
                         "toplevel .view; wm withdraw .; error boom"),
                ::testing::ExitedWithCode(10 + TCL_ERROR), "reported <boom>");
}

TEST_F(SetUpInterp, ErrorBeforeAnyWindowIsShownEndsTheProgramAfterTheReport) {
    EXPECT_EXIT(RunSetUp("proc bgerror {m} {puts stderr \"reported <$m>\"}", "wm withdraw .; error early"),
                ::testing::ExitedWithCode(1), "reported <early>");
    // A menu that was never posted is not a shown window.
    EXPECT_EXIT(RunSetUp("proc bgerror {m} {puts stderr \"reported <$m>\"}",
                         "wm withdraw .; menu .bar; . configure -menu .bar; error early"),
                ::testing::ExitedWithCode(1), "reported <early>");
}

TEST_F(SetUpInterp, UnreportedErrorShowsErrorInfoInTheBoxAndEnds) {
    EXPECT_EXIT(RunSetUp("proc bgerror {m} {error cannot}", "proc fails {} {error deep}\nfails"),
                ::testing::ExitedWithCode(1), "box <Error> <deep\n    while executing");
}

}  // namespace
