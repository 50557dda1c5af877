// Formatted evaluation: scripts and results built with the formatting engine, and the
// evaluation trace that scripts switch on through the linked variable Et_EvalTrace.
#pragma once

#include <tcl.h>

// The evaluation-trace flag: 0 at start; when non-zero every formatted evaluation prints its
// script, then its completion code and result, to standard output.
extern int Et_EvalTraceFlag;

// Formats a script and evaluates it with Tcl_Eval (current context) or Tcl_GlobalEval (global
// level); returns the completion code.  If the script cannot be built (no memory), leaves
// "out of memory" as the result and returns TCL_ERROR.
int Et_EvalFormatted(Tcl_Interp *interp, const char *format, ...);
int Et_GlobalEvalFormatted(Tcl_Interp *interp, const char *format, ...);

// Formats into a fresh dynamic string and makes it the interpreter result.
void Et_SetResultFormatted(Tcl_Interp *interp, const char *format, ...);
