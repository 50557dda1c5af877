// The file-system hooks that put the built-in file store in front of the native file system.
//
// Each hook answers only for names in the store and otherwise reports "not handled" (-1 or
// null), so that every other name falls through to the native file system.  Tcl 8.6 attaches
// them through one registered filesystem (Tcl_FSRegister) that claims exactly the names in the
// store, matched as typed: relative built-in names match whatever the current directory, and
// "./lib/helper.tcl" is not "lib/helper.tcl".
#pragma once

#include <tcl.h>

// Stat of a built-in name: all fields zero except mode 0400 (owner read, no file-type bits)
// and size.  Returns 0, or -1 when path is not built in.
int BuiltinStatHook(const char *path, Tcl_StatBuf *buf);

// Returns -1 when mode asks for write or execute permission, whatever the path; otherwise 0
// for a built-in name and -1 for any other.
int BuiltinAccessHook(const char *path, int mode);

// Opens a built-in name as a read-only "builtin" channel; returns null when the name is not
// built in (or the channel state cannot be allocated). The filesystem that calls it refuses
// to open a built-in name for writing (read-only file system) before it gets here.
Tcl_Channel BuiltinOpenHook(Tcl_Interp *interp, const char *fileName, const char *modeString,
                            int permissions);

// Registers the built-in filesystem with Tcl; it is consulted before the native one.
void BuiltinHooksInstall();
