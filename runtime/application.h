// Process start-up: the one interpreter, its set-up stages, the main script and the event loop.
#pragma once

#include <tcl.h>

struct CommandLine;

// One application command: a name and the function that creates it (with its client data)
// in an interpreter.
struct AppCommand {
    const char *name;
    void (*registerIn)(Tcl_Interp *interp, const char *name);
};
extern const AppCommand AppCommandTable[];
extern const int AppCommandTableSize;

// Runs the whole life of the program: environment, interpreter, set-up, main script "pellix.tcl"
// (built in), then the Tk event loop until the main window is destroyed.  argv[0] is the
// program name.  Besides argv, argc, argv0 and tcl_interactive it publishes the program's real
// directory and its data directory as Et_ProgramDirectory and Et_DataDirectory (see
// common/program_location.h; the test shell does the same).  Returns 0 if the event
// loop ever gives up control.  Once the main script has run, it serves the requests of later
// `pellix` commands and carries out ownRequest (its own --lookup, when not null) the same way
// (runtime/instance_requests.h).
int Et_RunApplication(int argc, char *argv[], const CommandLine *ownRequest = nullptr);

// Initialises a fresh interpreter and sources the main script.  Returns TCL_OK, or TCL_ERROR
// when a stage failed and Et_Bgerror was invoked.
int Et_SetUpInterp(Tcl_Interp *interp);

// The test shell: the same start-up and set-up, but the main script is the file named by
// argv[1], read from disk; argv0 is argv[0] and argv holds argv[2..].  A failed stage or an
// uncaught error prints errorInfo to standard error and exits 1; so does a background error.
// `package require tcltest` works: moduleDir (the system's Tcl module directory) is added back
// to the module path.  The script's `exit` status is the process's.
int Et_RunTestShell(int argc, char *argv[], const char *moduleDir);
