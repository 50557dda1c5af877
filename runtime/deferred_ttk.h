// Ttk's script library, loaded on first use. Tk_Init ends by sourcing ttk/ttk.tcl: the
// bindings of the themed widgets and their themes, a twentieth of the program's start-up,
// which the program's first window does not use (it has no themed widget). Only the part
// that every widget needs runs then: ttk/fonts.tcl, which makes Tk's named fonts
// (TkDefaultFont ...). The rest runs at the first call of any ttk command (a themed widget,
// ttk::style), before that call, exactly as Tk_Init would have run it.
#pragma once

#include <tcl.h>

// Before Tk_Init: its sourcing of ttk.tcl runs fonts.tcl alone.
void TtkDeferralBegin(Tcl_Interp *interp);

// After Tk_Init: every ttk command loads the rest of ttk.tcl at its first call (and then
// runs as it always does). Nothing is deferred when Tk_Init did not ask for ttk.tcl.
void TtkDeferralArm(Tcl_Interp *interp);
