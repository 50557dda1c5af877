// The start-up error message box and the `Et_MessageBox` command.
#pragma once

#include <tcl.h>

// Shows a modal message box with no owner: caption as title, an error icon, text and one OK
// button; returns when the user dismisses it.  With no display, writes the caption and the
// text to standard error instead.  Works without Tk (the platform layer draws it itself).
void PlatformMessageBox(const char *caption, const char *text);

// The procedure `Et_MessageBox` calls; the platform box unless a test replaces it.
typedef void (*MessageBoxProc)(const char *caption, const char *text);
extern MessageBoxProc Et_MessageBoxProc;

// Et_MessageBox ?caption? ?text? ?ignored ...?
// Caption defaults to "Message...", text to "(Empty Message)".  Returns TCL_OK with an empty
// result once the box has been dismissed.
int MessageBoxCmd(ClientData clientData, Tcl_Interp *interp, int argc, const char *argv[]);
