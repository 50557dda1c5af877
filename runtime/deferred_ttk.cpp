// Deferring ttk.tcl to the first use of a ttk command.
#include "runtime/deferred_ttk.h"

namespace {

// While Tk_Init runs, `source` of ttk.tcl runs only fonts.tcl and notes that the rest is
// pending (Et_TtkPending); every other file is sourced as it was.
constexpr const char *kBeginScript = R"tcl(
rename source ::Et_TtkSource
proc source args {
    if {[lindex $args end] eq "$::tk_library/ttk/ttk.tcl"} {
        set ::Et_TtkPending 1
        return [uplevel 1 [list ::Et_TtkSource -encoding utf-8 $::tk_library/ttk/fonts.tcl]]
    }
    uplevel 1 [list ::Et_TtkSource {*}$args]
}
)tcl";

// After Tk_Init: `source` is itself again. Each ttk command (Tk's C commands in ::ttk) is
// kept aside and stands in for itself: its first call puts them all back and sources
// ttk.tcl, whose fonts.tcl ran already (run again it would configure the named fonts anew,
// and every widget would lay itself out again), then runs the call.
constexpr const char *kArmScript = R"tcl(
rename source {}
rename ::Et_TtkSource source
if {[info exists ::Et_TtkPending]} {
    unset ::Et_TtkPending
    namespace eval ::Et_Ttk {}
    proc ::Et_TtkLoad {} {
        rename ::Et_TtkLoad {}
        foreach kept [info commands ::Et_Ttk::*] {
            set name ::ttk::[namespace tail $kept]
            rename $name {}
            rename $kept $name
        }
        namespace delete ::Et_Ttk
        rename source ::Et_TtkSource
        proc source args {
            if {[lindex $args end] eq "$::tk_library/ttk/fonts.tcl"} return
            uplevel 1 [list ::Et_TtkSource {*}$args]
        }
        try {
            uplevel #0 [list source -encoding utf-8 $::tk_library/ttk/ttk.tcl]
        } finally {
            rename source {}
            rename ::Et_TtkSource source
        }
    }
    foreach Et_command [info commands ::ttk::*] {
        set Et_name [namespace tail $Et_command]
        rename $Et_command ::Et_Ttk::$Et_name
        proc $Et_command args "::Et_TtkLoad; tailcall [list $Et_command] {*}\$args"
    }
    unset Et_command Et_name
}
)tcl";

}  // namespace

void TtkDeferralBegin(Tcl_Interp *interp) {
    Tcl_InterpState state = Tcl_SaveInterpState(interp, TCL_OK);
    Tcl_GlobalEval(interp, kBeginScript);
    Tcl_RestoreInterpState(interp, state);
}

void TtkDeferralArm(Tcl_Interp *interp) {
    // The result (Tk_Init's message after a failure) stays the caller's.
    Tcl_InterpState state = Tcl_SaveInterpState(interp, TCL_OK);
    Tcl_GlobalEval(interp, kArmScript);
    Tcl_RestoreInterpState(interp, state);
}
