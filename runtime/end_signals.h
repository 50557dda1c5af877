// Ending the program on a signal the way the user ends it: SIGTERM (what a desktop sends at
// logout) and SIGHUP (the terminal closed) run the Tcl command `Et_SignalEnd NAME`, which
// the application redefines to save what it must and exit; the runtime's own definition
// exits with status 0. SIGXFSZ is ignored, so that a write beyond the file size limit
// (ulimit -f) fails with "file too large" instead of killing the process midway.
#pragma once

#include <tcl.h>

// Installs the handlers for the interpreter's thread. A signal handler never calls Tcl: it
// only writes the signal's number into a pipe, and a Tcl file handler on the pipe's other end
// evaluates `Et_SignalEnd` from the event loop (also inside a nested one: a modal dialog, a
// long search's progress). A second signal while the first is handled is ignored.
void EndSignalsInstall(Tcl_Interp *interp);
