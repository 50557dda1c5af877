// The loadable Tcl extension: the same engine as the program, for a stock tclsh or wish
// (`load lib/pellix.so`). The application script takes this path when it runs outside
// the program's own runtime; tests and benchmarks use it too.
//
// Built with USE_TCL_STUBS and USE_TK_STUBS: every Tcl (and Tk) call goes through the stub
// tables of the interpreter that loads it, so it works with whichever Tcl 8.6 that is.
#include <tcl.h>
#include <tk.h>

#include "engine/tcl/dictionary_command.h"

extern "C" {

/*
 * Pellix_Init --
 *	Initialises the stub tables and registers `zolfen` exactly as the runtime does
 *	(registerDictionaryCommand).
 * Results:
 *	TCL_OK, or TCL_ERROR when the interpreter is not Tcl 8.6 (or Tk, loaded, not 8.6).
 * Side effects:
 *	Tk's stub table is set up only when Tk is already present (wish): in a tclsh the
 *	engine makes no Tk call.
 */
int Pellix_Init(Tcl_Interp *interp) {
    if (Tcl_InitStubs(interp, "8.6", 0) == nullptr) return TCL_ERROR;
    if (Tcl_PkgPresent(interp, "Tk", "8.6", 0) != nullptr) {
        if (Tk_InitStubs(interp, "8.6", 0) == nullptr) return TCL_ERROR;
    } else {
        Tcl_ResetResult(interp);  // drop "package Tk is not present"
    }
    registerDictionaryCommand(interp, "zolfen");
    return Tcl_PkgProvide(interp, "pellix", "1.0");
}

}
