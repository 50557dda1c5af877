// Formatted evaluation and formatted results.
#include "runtime/formatted_eval.h"

#include <cstdarg>
#include <cstdio>

#include "runtime/format_engine.h"

// Runs a printf-style format through the shared engine and gives the text to Tcl, as a script or
// as the result. Both evaluation entry points differ only in the level they pass to EvalFormatted,
// which owns the built script from formatting to release.
int Et_EvalTraceFlag = 0;

namespace {

void AppendToDString(void *context, const char *bytes, int count) {
    Tcl_DStringAppend(static_cast<Tcl_DString *>(context), bytes, count);
}

int EvalFormatted(Tcl_Interp *interp, bool global, const char *format, va_list args) {
    char *script = Et_VFormatToString(format, args);
    if (!script) {
        // TCL_STATIC makes Tcl keep the pointer instead of copying, which suits a literal.
        Tcl_SetResult(interp, const_cast<char *>("out of memory"), TCL_STATIC);
        return TCL_ERROR;
    }
    // The trace goes through C stdio while Tcl writes through its own channel: flush so the
    // two stay in order.
    if (Et_EvalTraceFlag) {
        std::printf("%s\n", script);
        std::fflush(stdout);
    }
    int code = global ? Tcl_GlobalEval(interp, script) : Tcl_Eval(interp, script);
    // The flag is read again here, so a script that switches tracing itself prints just one of the
    // two trace parts.
    if (Et_EvalTraceFlag) {
        std::printf("%d %s\n", code, Tcl_GetStringResult(interp));
        std::fflush(stdout);
    }
    Tcl_Free(script);
    return code;
}

}  // namespace

int Et_EvalFormatted(Tcl_Interp *interp, const char *format, ...) {
    va_list args;
    va_start(args, format);
    int code = EvalFormatted(interp, false, format, args);
    va_end(args);
    return code;
}

int Et_GlobalEvalFormatted(Tcl_Interp *interp, const char *format, ...) {
    va_list args;
    va_start(args, format);
    int code = EvalFormatted(interp, true, format, args);
    va_end(args);
    return code;
}

void Et_SetResultFormatted(Tcl_Interp *interp, const char *format, ...) {
    Tcl_DString text;
    Tcl_DStringInit(&text);
    va_list args;
    va_start(args, format);
    Et_VFormatToSink(AppendToDString, &text, format, args);
    va_end(args);
    // Moves the text into the result and leaves the dynamic string empty, so no separate free is
    // needed.
    Tcl_DStringResult(interp, &text);
}
