// The Tcl command `zolfen`: the whole interface between the scripts and the engine.
#pragma once

#include <tcl.h>

/*
 * registerDictionaryCommand --
 *	Creates the command `name` (the program and the extension call it "zolfen") in
 *	interp, with its own engine state as client data: the search context (made by the
 *	first call that names a subcommand) and the progress script. The state is freed when
 *	the command is deleted.
 */
void registerDictionaryCommand(Tcl_Interp *interp, const char *name);
