// Paths between Tcl and the file system.
//
// Tcl hands strings over in its own UTF-8, in which a character beyond U+FFFF is two
// surrogates of three bytes each (Tcl 8.6) and U+0000 is C0 80; open() wants the bytes of
// the file system's encoding. Every path `zolfen` takes goes through nativePath, and every
// path (or message naming one) it gives back through tclText: so "📚.txt" names the same
// file for zolfen as for Tcl's own `open` and `file exists`.
#pragma once

#include <tcl.h>

#include <string>

// The path as the file system spells it (Tcl_UtfToExternalDString in the system encoding,
// which Tcl's own file commands use).
std::string nativePath(Tcl_Obj *path);

// Bytes in the file system's encoding as a Tcl string (Tcl_ExternalToUtfDString).
Tcl_Obj *tclText(const std::string &native);
