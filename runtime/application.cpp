// Start-up and interpreter initialisation.
#include "runtime/application.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <tk.h>
#include <vector>

#include "engine/tcl/dictionary_command.h"
#include "runtime/builtin_file_store.h"
#include "runtime/builtin_hooks.h"
#include "runtime/deferred_ttk.h"
#include "runtime/end_signals.h"
#include "runtime/formatted_eval.h"
#include "runtime/instance_requests.h"
#include "runtime/message_box.h"
#include "common/program_location.h"
#include "runtime/source_command.h"

const AppCommand AppCommandTable[] = {
    {"zolfen", registerDictionaryCommand},
};
const int AppCommandTableSize = sizeof(AppCommandTable) / sizeof(AppCommandTable[0]);

namespace {

constexpr const char *kTclLibrary = "/usr/lib/tcl8.3";
constexpr const char *kTkLibrary = "/usr/lib/tk8.3";
char tclLibraryAssignment[] = "TCL_LIBRARY=/usr/lib/tcl8.3";
char tkLibraryAssignment[] = "TK_LIBRARY=/usr/lib/tk8.3";
constexpr const char *kVersion = "3.9";
constexpr const char *kMainScript = "pellix.tcl";
constexpr const char *kConsoleFileName = "builtin:/console.tcl";
constexpr const char *kClosingScript =
    "bind . <Destroy> {if {![winfo exists .]} exit}\n"
    "while 1 {vwait forever}";

// Reports a failed start-up.  It returns only when `bgerror` reported the error and came back
// normally; otherwise it shows the error itself (message box, else standard error) and ends
// the process with status 1, since the program did not start.  A process started without a
// standard error channel still ends.
constexpr const char *kBgerrorScript = R"tcl(
proc Et_Bgerror {err} {
    global errorInfo
    if {[info exists errorInfo]} {set detail $errorInfo} else {set detail ""}
    if {[catch {bgerror $err}] == 0} return
    if {$detail ne ""} {set err $detail}
    if {[catch {Et_MessageBox Error $err}]} {catch {puts stderr $err}}
    exit 1
}
)tcl";

// The library directories exist only as built-in files.  Tcl's defaults also point at the
// installed library (the package path, the module roots that tm.tcl hard-codes, the encoding
// directory), which would quietly load scripts from disk; keep every search inside the
// built-in directories and declare the built-in modules directly.
constexpr const char *kConfineLibraryScript = R"tcl(
set auto_path [list $tcl_library]
encoding dirs [list [file join $tcl_library encoding]]
foreach Et_dir [::tcl::tm::path list] {::tcl::tm::path remove $Et_dir}
unset -nocomplain Et_dir
)tcl";

// 1 when some toplevel is shown (or iconified), 0 when all are withdrawn.  Menus are toplevels
// whose state reads "normal" even while nobody has posted them: they do not count.
constexpr const char *kAnyWindowShownScript = R"tcl(
apply {{} {
    if {![llength [info commands winfo]] || ![winfo exists .]} {return 0}
    set pending [list .]
    while {[llength $pending]} {
        set pending [lassign $pending w]
        if {[winfo toplevel $w] eq $w && [winfo class $w] ne "Menu" && [wm state $w] ne "withdrawn"} {
            return 1
        }
        lappend pending {*}[winfo children $w]
    }
    return 0
}}
)tcl";

constexpr const char *kTestShellBgerrorScript = R"tcl(
proc Et_TestShellBackgroundError {message options} {
    puts stderr [dict get $options -errorinfo]
    exit 1
}
interp bgerror {} Et_TestShellBackgroundError
)tcl";

enum class Host { Program, TestShell };

// What differs between the program and the test shell.
struct Startup {
    Host host;
    const char *mainScript;  // built-in name or, for the test shell, a disk path
    const char *moduleDir;   // test shell: the system module directory, or null
};

void DeclareBuiltinModules(Tcl_Interp *interp) {
    for (int i = 0; i < BuiltinModuleTableSize; i++) {
        const BuiltinModule &m = BuiltinModuleTable[i];
        Et_GlobalEvalFormatted(interp, "package ifneeded \"%q\" \"%q\" [list source -encoding utf-8 \"%q\"]",
                               m.package, m.version, m.file);
    }
}

// Test shell: errorInfo (or the result) to standard error, and exit 1.
[[noreturn]] void TestShellFail(Tcl_Interp *interp) {
    const char *info = Tcl_GetVar(interp, "errorInfo", TCL_GLOBAL_ONLY);
    std::fprintf(stderr, "%s\n", info && *info ? info : Tcl_GetStringResult(interp));
    std::fflush(stderr);
    Tcl_Exit(1);
    std::abort();  // not reached
}

int FailurePath(Tcl_Interp *interp, const Startup &startup) {
    if (startup.host == Host::TestShell) TestShellFail(interp);
    Et_EvalFormatted(interp, "Et_Bgerror \"%q\"", Tcl_GetStringResult(interp));
    return TCL_ERROR;
}

// Initialises the interpreter in a fixed order of stages (numbered below): the built-in files
// must be reachable before Tcl_Init looks for init.tcl, Tcl's auto-load index before Tk_Init
// (which needs tcl_findLibrary), and everything before the main script.  A failure of
// Tcl_Init, Tk_Init or the main script takes the failure path; the later stages do not run.
// Returns TCL_OK when the main script was sourced without error.
int SetUp(Tcl_Interp *interp, const Startup &startup) {
    BuiltinHooksInstall();                                                     // 1
    BuiltinFileInit();                                                         // 2
    Tcl_CreateObjCommand(interp, "Et_NewBuiltinFile", NewBuiltinFileObjCmd, nullptr, nullptr);  // 3
    Tcl_CreateCommand(interp, "source", SourceCmd, nullptr, nullptr);          // 4
    Tcl_SetVar(interp, "tcl_library", kTclLibrary, TCL_GLOBAL_ONLY);           // 5
    Tcl_SetVar(interp, "tcl_libPath", kTclLibrary, TCL_GLOBAL_ONLY);
    Tcl_SetVar2(interp, "env", "TCL_LIBRARY", kTclLibrary, TCL_GLOBAL_ONLY);   // 6
    Tcl_SetVar(interp, "tk_library", kTkLibrary, TCL_GLOBAL_ONLY);             // 7
    Tcl_SetVar2(interp, "env", "TK_LIBRARY", kTkLibrary, TCL_GLOBAL_ONLY);
    Tcl_CreateCommand(interp, "Et_MessageBox", MessageBoxCmd, nullptr, nullptr);  // 8
    Tcl_Eval(interp, kBgerrorScript);                                          // 9
    EndSignalsInstall(interp);

    if (Tcl_Init(interp) == TCL_ERROR) return FailurePath(interp, startup);    // 10
    Et_GlobalEvalFormatted(interp, "set dir $tcl_library;source $dir/tclIndex;unset dir");  // 11
    Tcl_GlobalEval(interp, kConfineLibraryScript);
    DeclareBuiltinModules(interp);

    TtkDeferralBegin(interp);
    const int tkStatus = Tk_Init(interp);
    TtkDeferralArm(interp);  // `source` is itself again, also after a failure
    if (tkStatus == TCL_ERROR) return FailurePath(interp, startup);            // 12
    Tcl_StaticPackage(interp, "Tk", Tk_Init, nullptr);                         // 13
    // 14: Tk's auto-load index is read when a command is first missing (auto_load), not here:
    // the program's first window uses none of Tk's auto-loaded commands.

    for (int i = 0; i < AppCommandTableSize; i++) {                            // 15
        AppCommandTable[i].registerIn(interp, AppCommandTable[i].name);
    }
    Tcl_CreateObjCommand(interp, "Et_Instance", InstanceObjCmd, nullptr, nullptr);
    Tcl_LinkVar(interp, "Et_EvalTrace", reinterpret_cast<char *>(&Et_EvalTraceFlag), TCL_LINK_BOOLEAN);  // 16
    Tcl_SetVar(interp, "et_version", kVersion, TCL_GLOBAL_ONLY);               // 17
    // 18: the terminating zero byte counts as the console file's last byte.
    BuiltinFileAdd(kConsoleFileName, Et_ConsoleScript, static_cast<int32_t>(std::strlen(Et_ConsoleScript) + 1));

    if (startup.host == Host::TestShell) {
        if (startup.moduleDir && *startup.moduleDir) {
            Et_GlobalEvalFormatted(interp, "::tcl::tm::path add \"%q\"", startup.moduleDir);
        }
        Tcl_GlobalEval(interp, kTestShellBgerrorScript);
    }

    if (Et_EvalFormatted(interp, "source \"%q\"", startup.mainScript) == TCL_OK) return TCL_OK;  // 19
    FailurePath(interp, startup);
    // bgerror reported the error and returned.  If the script failed before showing any
    // window, nothing is left with which the user could end the program: end it now.
    if (Tcl_Eval(interp, kAnyWindowShownScript) == TCL_OK &&
        std::strcmp(Tcl_GetStringResult(interp), "0") == 0) {
        Tcl_Exit(1);
    }
    return TCL_ERROR;
}

Tcl_Interp *theInterp = nullptr;

// Tcl's exit destroys the main window while it finalises, and the main window's <Destroy>
// binding (the closing script) would then exit again, with status 0, losing the status that
// was asked for.  Drop that binding first, then exit the ordinary way.
void ExitKeepingStatus(ClientData status) {
    Tcl_SetExitProc(nullptr);
    if (theInterp) Tcl_Eval(theInterp, "catch {bind . <Destroy> {}}");
    Tcl_Exit(static_cast<int>(reinterpret_cast<intptr_t>(status)));
}

// The program's real directory and its data directory, for the main script (which otherwise
// guesses them from argv0): Et_ProgramDirectory and Et_DataDirectory. Neither is set when
// the executable cannot be found.
void PublishLocation(Tcl_Interp *interp, const char *argv0) {
    const std::string executable = ExecutablePath(argv0);
    if (executable.empty()) return;
    const std::string programDir = DirectoryOf(executable);
    Tcl_SetVar(interp, "Et_ProgramDirectory", programDir.c_str(), TCL_GLOBAL_ONLY);
    Tcl_SetVar(interp, "Et_DataDirectory", ProgramDataDirectory(argv0).c_str(), TCL_GLOBAL_ONLY);
}

int Run(int argc, char *argv[], const Startup &startup, const CommandLine *ownRequest) {
    // Before the Tcl library is first called.
    putenv(tclLibraryAssignment);
    putenv(tkLibraryAssignment);
    Tcl_FindExecutable(argv[0]);
    Tcl_Interp *interp = Tcl_CreateInterp();
    theInterp = interp;
    Tcl_SetExitProc(ExitKeepingStatus);

    char *merged = Tcl_Merge(argc - 1, argv + 1);
    Tcl_SetVar(interp, "argv", merged, TCL_GLOBAL_ONLY);
    Tcl_Free(merged);
    Tcl_SetVar2Ex(interp, "argc", nullptr, Tcl_NewIntObj(argc - 1), TCL_GLOBAL_ONLY);
    Tcl_SetVar(interp, "argv0", argv[0], TCL_GLOBAL_ONLY);
    Tcl_SetVar(interp, "tcl_interactive", "0", TCL_GLOBAL_ONLY);
    PublishLocation(interp, argv[0]);

    if (SetUp(interp, startup) == TCL_OK && startup.host == Host::Program) ServeInstanceRequests(interp, ownRequest);
    Tcl_Eval(interp, kClosingScript);
    return 0;
}

}  // namespace

int Et_SetUpInterp(Tcl_Interp *interp) {
    return SetUp(interp, Startup{Host::Program, kMainScript, nullptr});
}

int Et_RunApplication(int argc, char *argv[], const CommandLine *ownRequest) {
    return Run(argc, argv, Startup{Host::Program, kMainScript, nullptr}, ownRequest);
}

int Et_RunTestShell(int argc, char *argv[], const char *moduleDir) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s script ?arg ...?\n", argc > 0 ? argv[0] : "pellix_testshell");
        return 2;
    }
    // The interpreter sees the shell itself as argv0 and the arguments after the script.
    std::vector<char *> args;
    args.push_back(argv[0]);
    for (int i = 2; i < argc; i++) args.push_back(argv[i]);
    args.push_back(nullptr);
    return Run(static_cast<int>(args.size()) - 1, args.data(), Startup{Host::TestShell, argv[1], moduleDir}, nullptr);
}
