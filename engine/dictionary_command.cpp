// Placeholder until the engine lands: every subcommand is unknown.
#include "engine/dictionary_command.h"

int DictionaryCmd(ClientData, Tcl_Interp *interp, int, const char *[]) {
    Tcl_AppendResult(interp, "bad command", (char *)nullptr);
    return TCL_ERROR;
}
