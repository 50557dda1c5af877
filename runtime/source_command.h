// The script commands of the built-in file store: the replacement for Tcl's `source`, which
// evaluates built-in files straight from memory, and `Et_NewBuiltinFile`.
#pragma once

#include <tcl.h>

// source FILENAME
// source -encoding NAME FILENAME   (the form Tk's own library uses)
// A built-in file is evaluated in the caller's context, decoded from NAME when given and
// otherwise read as UTF-8, up to its first zero byte or ^Z; `info script` names it meanwhile.
// An error gains the line "(file "NAME" line N)" in errorInfo.  Any other name is read from
// disk by Tcl's own rules.
int SourceCmd(ClientData clientData, Tcl_Interp *interp, int argc, const char *argv[]);

// Et_NewBuiltinFile filename data
// Adds a built-in file holding the bytes of data (a byte array), shadowing any file of an
// equal name.  Text with characters above U+00FF is refused: it has no byte form and would be
// silently cut (convert it with `encoding convertto` first).
int NewBuiltinFileObjCmd(ClientData clientData, Tcl_Interp *interp, int objc, Tcl_Obj *const objv[]);
