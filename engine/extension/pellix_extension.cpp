// The loadable Tcl extension: the same engine as the program, for a stock tclsh or wish
// (`load lib/pellix.so`). The application script takes this path when it runs outside
// the program's own runtime; tests and benchmarks use it too.
#include <tcl.h>

#include "engine/dictionary_command.h"

extern "C" {

// Registers `zolfen` exactly as the runtime does: a string-argument command without
// client data or delete procedure.
int Pellix_Init(Tcl_Interp *interp) {
    Tcl_CreateCommand(interp, "zolfen", DictionaryCmd, nullptr, nullptr);
    return Tcl_PkgProvide(interp, "pellix", "1.0");
}

}
