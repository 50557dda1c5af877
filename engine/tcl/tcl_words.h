// Small helpers for engine code that drives Tk from C++: a command made of words, and an
// error result.
#pragma once

#include <tcl.h>

#include <initializer_list>
#include <string>
#include <vector>

// Evaluates words as one command at the global level, without substitution; the result
// stays in interp.
inline int evalWords(Tcl_Interp *interp, std::initializer_list<std::string> words) {
    std::vector<Tcl_Obj *> objs;
    objs.reserve(words.size());
    for (const std::string &w : words) {
        Tcl_Obj *obj = Tcl_NewStringObj(w.data(), static_cast<int>(w.size()));
        Tcl_IncrRefCount(obj);
        objs.push_back(obj);
    }
    const int code = Tcl_EvalObjv(interp, static_cast<int>(objs.size()), objs.data(), TCL_EVAL_GLOBAL);
    for (Tcl_Obj *obj : objs) Tcl_DecrRefCount(obj);
    return code;
}

// Sets message as interp's result; TCL_ERROR.
inline int failWith(Tcl_Interp *interp, const std::string &message) {
    Tcl_ResetResult(interp);
    Tcl_AppendResult(interp, message.c_str(), static_cast<char *>(nullptr));
    return TCL_ERROR;
}
