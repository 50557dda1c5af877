// Formatted evaluation: the script reaches the interpreter quoted intact, global vs local
// level, the evaluation trace, and formatted results.
#include "runtime/formatted_eval.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Runs formatted scripts through the evaluation calls and checks what reaches Tcl and what comes
// back as the result. Each test gets its own interpreter from SetUp, so variables and commands set
// by one are not seen by the next. The trace flag is a process-wide global shared by the tests,
// and TearDown clears it before deleting the interpreter.
class FormattedEval : public ::testing::Test {
  protected:
    void SetUp() override { interp = Tcl_CreateInterp(); }
    void TearDown() override {
        // A test may end with the flag still at 1, as the linked-variable test does; left set, it
        // would add trace lines to the output of later tests.
        Et_EvalTraceFlag = 0;
        Tcl_DeleteInterp(interp);
    }
    Tcl_Interp *interp = nullptr;
};

TEST_F(FormattedEval, QuotedArgumentStaysOneWord) {
    // Tcl's own string forms included: NUL as C0 80, U+1F600 as two encoded surrogates.
    const char *hostile = "a \"b\" $c [d] \\e {f} \n\t\x01 caf\xc3\xa9 \xc0\x80 \xed\xa0\xbd\xed\xb8\x80";
    // Inside the double quotes Tcl undoes the escapes that %q wrote, so $c travels as \$c and is
    // stored as plain $c instead of being substituted.
    ASSERT_EQ(TCL_OK, Et_EvalFormatted(interp, "set v \"%q\"", hostile));
    EXPECT_STREQ(hostile, Tcl_GetVar(interp, "v", TCL_GLOBAL_ONLY));
    EXPECT_EQ(TCL_ERROR, Et_EvalFormatted(interp, "error \"%s\"", "failed here"));
    EXPECT_STREQ("failed here", Tcl_GetStringResult(interp));
}

TEST_F(FormattedEval, GlobalEvaluationIgnoresTheCallersFrame) {
    Tcl_SetVar(interp, "where", "global", TCL_GLOBAL_ONLY);
    Tcl_CreateObjCommand(interp, "probe", [](ClientData, Tcl_Interp *ip, int, Tcl_Obj *const *) {
        Et_EvalFormatted(ip, "set %s", "where");
        // Copied because the next evaluation replaces the interpreter's result.
        std::string local = Tcl_GetStringResult(ip);
        Et_GlobalEvalFormatted(ip, "set %s", "where");
        Tcl_AppendResult(ip, " ", local.c_str(), (char *)nullptr);
        return TCL_OK;
    }, nullptr, nullptr);
    // probe runs while p's frame is current, so the plain evaluation reads p's "local" and the
    // global one reads "global".
    ASSERT_EQ(TCL_OK, Tcl_Eval(interp, "proc p {} {set where local; probe}; p"));
    EXPECT_STREQ("global local", Tcl_GetStringResult(interp));
}

TEST_F(FormattedEval, TracePrintsScriptThenCodeAndResult) {
    Et_EvalTraceFlag = 1;
    testing::internal::CaptureStdout();
    Et_EvalFormatted(interp, "set x %d", 7);
    Et_GlobalEvalFormatted(interp, "error \"%q\"", "bad thing");
    Et_EvalTraceFlag = 0;
    Et_EvalFormatted(interp, "set y 1");
    // Each traced call gives two lines, the script and then the code with the result; 1 is
    // TCL_ERROR. "set y 1" is absent because the flag was cleared first.
    EXPECT_EQ("set x 7\n0 7\nerror \"bad thing\"\n1 bad thing\n", testing::internal::GetCapturedStdout());
}

TEST_F(FormattedEval, TraceSwitchedOnByTheScriptPrintsOnlyTheCompletion) {
    Tcl_LinkVar(interp, "Et_EvalTrace", reinterpret_cast<char *>(&Et_EvalTraceFlag), TCL_LINK_BOOLEAN);
    testing::internal::CaptureStdout();
    // The flag is still 0 when the script would be printed, and the linked variable has made it 1
    // by the time the evaluation completes.
    Et_EvalFormatted(interp, "set Et_EvalTrace 1; set z %s", "done");
    EXPECT_EQ("0 done\n", testing::internal::GetCapturedStdout());
    // A boolean link refuses the value and restores the old one, so the C flag keeps its 1.
    EXPECT_EQ(TCL_ERROR, Tcl_Eval(interp, "set Et_EvalTrace notabool"));
    EXPECT_EQ(1, Et_EvalTraceFlag);
    Tcl_UnlinkVar(interp, "Et_EvalTrace");
}

TEST_F(FormattedEval, SetResultReplacesTheResult) {
    Tcl_SetResult(interp, const_cast<char *>("old"), TCL_STATIC);
    Et_SetResultFormatted(interp, "wrong # args: should be \"%s FILENAME\"", "source");
    EXPECT_STREQ("wrong # args: should be \"source FILENAME\"", Tcl_GetStringResult(interp));
    std::string big(5000, 'r');
    Et_SetResultFormatted(interp, "%s|%5d", big.c_str(), 3);
    EXPECT_EQ(big + "|    3", Tcl_GetStringResult(interp));
}

}  // namespace
