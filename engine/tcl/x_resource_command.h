// The `zolfen` subcommand that reads one X resource of the desktop:
//
//   zolfen xresource NAME CLASS
//	The value of the resource NAME (of class CLASS), such as Xft.dpi (Xft.Dpi), as the
//	desktop sets it: from the RESOURCE_MANAGER property of the display's first root window,
//	else from ~/.Xdefaults, the two places Tk itself reads its resources from. The empty
//	string when there is no such resource, or no Tk window to ask the display through.
//	Read in the process, without a second Tk application, so that start-up does not pay
//	for one.
#pragma once

#include <tcl.h>

int XResourceSubcommand(Tcl_Interp *interp, int argc, const char *argv[]);
