// Path conversion between Tcl's strings and the file system's encoding.
#include "engine/tcl/native_path.h"

std::string nativePath(Tcl_Obj *path) {
    int length = 0;
    const char *utf = Tcl_GetStringFromObj(path, &length);
    Tcl_DString native;
    Tcl_UtfToExternalDString(nullptr, utf, length, &native);
    // The converted bytes belong to the DString, so they must be copied out before Tcl_DStringFree
    // releases them.
    std::string out(Tcl_DStringValue(&native), static_cast<size_t>(Tcl_DStringLength(&native)));
    Tcl_DStringFree(&native);
    return out;
}

Tcl_Obj *tclText(const std::string &native) {
    Tcl_DString utf;
    Tcl_ExternalToUtfDString(nullptr, native.data(), static_cast<int>(native.size()), &utf);
    // The object is returned with reference count zero: a caller that neither hands it to Tcl nor
    // takes and drops a reference leaks it.
    Tcl_Obj *obj = Tcl_NewStringObj(Tcl_DStringValue(&utf), Tcl_DStringLength(&utf));
    Tcl_DStringFree(&utf);
    return obj;
}
