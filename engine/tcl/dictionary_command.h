// The Tcl command `zolfen`: the whole interface between the scripts and the engine.
#pragma once

#include <tcl.h>

// String-argument command procedure registered as `zolfen` (no client data).
int DictionaryCmd(ClientData clientData, Tcl_Interp *interp, int argc, const char *argv[]);
