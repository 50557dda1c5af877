// `source` over the built-in file store, and `Et_NewBuiltinFile`.
#include "runtime/source_command.h"

#include <cstring>

#include "runtime/builtin_file_store.h"
#include "runtime/format_engine.h"
#include "runtime/formatted_eval.h"

namespace {

// Sets `info script` to name (which may be an object holding the previous value) without
// disturbing the interpreter result.
void SetScriptFile(Tcl_Interp *interp, Tcl_Obj *name) {
    Tcl_InterpState saved = Tcl_SaveInterpState(interp, TCL_OK);
    Tcl_Obj *words[3] = {Tcl_NewStringObj("info", -1), Tcl_NewStringObj("script", -1), name};
    for (Tcl_Obj *w : words) Tcl_IncrRefCount(w);
    Tcl_EvalObjv(interp, 3, words, TCL_EVAL_GLOBAL);
    for (Tcl_Obj *w : words) Tcl_DecrRefCount(w);
    Tcl_RestoreInterpState(interp, saved);
}

Tcl_Obj *CurrentScriptFile(Tcl_Interp *interp) {
    Tcl_InterpState saved = Tcl_SaveInterpState(interp, TCL_OK);
    Tcl_Obj *words[2] = {Tcl_NewStringObj("info", -1), Tcl_NewStringObj("script", -1)};
    for (Tcl_Obj *w : words) Tcl_IncrRefCount(w);
    Tcl_Obj *current = nullptr;
    if (Tcl_EvalObjv(interp, 2, words, TCL_EVAL_GLOBAL) == TCL_OK) current = Tcl_GetObjResult(interp);
    else current = Tcl_NewObj();
    Tcl_IncrRefCount(current);
    for (Tcl_Obj *w : words) Tcl_DecrRefCount(w);
    Tcl_RestoreInterpState(interp, saved);
    return current;
}

// A `return` at the file's top level ends the file: its -level drops by one and, reaching 0,
// its -code becomes the result (so "return -code error" is still an error).
int EndFileLevelReturn(Tcl_Interp *interp) {
    Tcl_Obj *options = Tcl_GetReturnOptions(interp, TCL_RETURN);
    Tcl_IncrRefCount(options);
    Tcl_Obj *levelKey = Tcl_NewStringObj("-level", -1);
    Tcl_IncrRefCount(levelKey);
    Tcl_Obj *levelValue = nullptr;
    int level = 1;
    if (Tcl_DictObjGet(nullptr, options, levelKey, &levelValue) == TCL_OK && levelValue) {
        Tcl_GetIntFromObj(nullptr, levelValue, &level);
    }
    Tcl_DictObjPut(nullptr, options, levelKey, Tcl_NewIntObj(level > 0 ? level - 1 : 0));
    int code = Tcl_SetReturnOptions(interp, options);
    Tcl_DecrRefCount(levelKey);
    Tcl_DecrRefCount(options);
    return code;
}

int EvalBuiltin(Tcl_Interp *interp, const char *fileName, const char *content, int32_t size,
                const char *encodingName) {
    // The text ends at the first zero byte or at ^Z, Tcl's end-of-script character.
    size_t length = strnlen(content, static_cast<size_t>(size));
    const void *eof = std::memchr(content, '\x1a', length);
    if (eof) length = static_cast<size_t>(static_cast<const char *>(eof) - content);

    Tcl_DString decoded;
    Tcl_DStringInit(&decoded);
    const char *script = content;
    if (encodingName) {
        Tcl_Encoding encoding = Tcl_GetEncoding(interp, encodingName);
        if (!encoding) return TCL_ERROR;
        Tcl_ExternalToUtfDString(encoding, content, static_cast<int>(length), &decoded);
        Tcl_FreeEncoding(encoding);
        script = Tcl_DStringValue(&decoded);
        length = static_cast<size_t>(Tcl_DStringLength(&decoded));
    }

    Tcl_Obj *previousFile = CurrentScriptFile(interp);
    Tcl_Obj *thisFile = Tcl_NewStringObj(fileName, -1);
    Tcl_IncrRefCount(thisFile);
    SetScriptFile(interp, thisFile);

    int code = Tcl_EvalEx(interp, script, static_cast<int>(length), 0);
    Tcl_DStringFree(&decoded);
    if (code == TCL_RETURN) code = EndFileLevelReturn(interp);
    if (code == TCL_ERROR) {
        char *where = Et_FormatToString("\n    (file \"%.150s\" line %d)", fileName,
                                        Tcl_GetErrorLine(interp));
        if (where) {
            Tcl_AddErrorInfo(interp, where);
            Tcl_Free(where);
        }
    } else if (code != TCL_RETURN) {
        code = TCL_OK;
    }

    SetScriptFile(interp, previousFile);
    Tcl_DecrRefCount(previousFile);
    Tcl_DecrRefCount(thisFile);
    return code;
}

}  // namespace

int SourceCmd(ClientData, Tcl_Interp *interp, int argc, const char *argv[]) {
    const char *fileName;
    const char *encodingName = nullptr;
    if (argc == 2) {
        fileName = argv[1];
    } else if (argc == 4) {
        if (std::strcmp(argv[1], "-encoding") != 0) {
            Et_SetResultFormatted(interp, "bad option \"%s\": must be -encoding", argv[1]);
            return TCL_ERROR;
        }
        encodingName = argv[2];
        fileName = argv[3];
    } else {
        Et_SetResultFormatted(interp, "wrong # args: should be \"%s FILENAME\"", argv[0]);
        return TCL_ERROR;
    }

    int32_t size;
    const char *content = BuiltinFileFind(fileName, &size);
    if (content) return EvalBuiltin(interp, fileName, content, size, encodingName);
    // Tcl's own reading of a file; no encoding name means the system encoding.
    Tcl_Obj *path = Tcl_NewStringObj(fileName, -1);
    Tcl_IncrRefCount(path);
    int code = Tcl_FSEvalFileEx(interp, path, encodingName);
    Tcl_DecrRefCount(path);
    return code;
}

int NewBuiltinFileObjCmd(ClientData, Tcl_Interp *interp, int objc, Tcl_Obj *const objv[]) {
    if (objc != 3) {
        Tcl_WrongNumArgs(interp, 1, objv, "filename data");
        return TCL_ERROR;
    }
    // Only a pure byte array (no string form) is bytes already.  Any value with a string form
    // is read from that form, even one that also holds a byte array: Tcl builds that array by
    // cutting every character to its low byte.
    Tcl_Obj *data = objv[2];
    bool pureBytes = data->bytes == nullptr && data->typePtr && std::strcmp(data->typePtr->name, "bytearray") == 0;
    if (!pureBytes) {
        int textLength;
        const char *text = Tcl_GetStringFromObj(data, &textLength);
        const char *end = text + textLength;
        while (text < end) {
            Tcl_UniChar ch;
            text += Tcl_UtfToUniChar(text, &ch);
            if (ch > 0xFF) {
                Tcl_SetResult(interp, const_cast<char *>("data holds characters above \\u00ff: "
                                                         "convert it to bytes first"), TCL_STATIC);
                return TCL_ERROR;
            }
        }
    }
    int length;
    const unsigned char *bytes = Tcl_GetByteArrayFromObj(data, &length);
    char *copy = Tcl_AttemptAlloc(static_cast<unsigned>(length) + 1);
    if (copy) {
        std::memcpy(copy, bytes, static_cast<size_t>(length));
        copy[length] = 0;
        BuiltinFileAdd(Tcl_GetString(objv[1]), copy, length);
    }
    Tcl_ResetResult(interp);
    return TCL_OK;
}
