// The built-in hooks and the Tcl filesystem through which Tcl 8.6 calls them.
#include "runtime/builtin_hooks.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "runtime/builtin_channel.h"
#include "runtime/builtin_file_store.h"

int BuiltinStatHook(const char *path, Tcl_StatBuf *buf) {
    int32_t size;
    if (!BuiltinFileFind(path, &size)) return -1;
    std::memset(buf, 0, sizeof(*buf));
    buf->st_mode = 0400;
    buf->st_size = size;
    return 0;
}

int BuiltinAccessHook(const char *path, int mode) {
    if (mode & (W_OK | X_OK)) return -1;
    return BuiltinFileFind(path, nullptr) ? 0 : -1;
}

Tcl_Channel BuiltinOpenHook(Tcl_Interp *, const char *fileName, const char *, int) {
    int32_t size;
    const char *content = BuiltinFileFind(fileName, &size);
    if (!content) return nullptr;
    return BuiltinChannelOpen(content, size);
}

namespace {

// A path belongs to this filesystem exactly when its name, as typed, is in the store.  Tcl
// caches the answer in the path object until the filesystem epoch changes, which
// BuiltinFileAdd forces.
int PathInFilesystem(Tcl_Obj *pathPtr, ClientData *clientDataPtr) {
    if (!BuiltinFileFind(Tcl_GetString(pathPtr), nullptr)) return -1;
    *clientDataPtr = nullptr;
    return TCL_OK;
}

Tcl_Obj *Separator(Tcl_Obj *) { return Tcl_NewStringObj("/", 1); }

int Stat(Tcl_Obj *pathPtr, Tcl_StatBuf *buf) {
    if (BuiltinStatHook(Tcl_GetString(pathPtr), buf) == 0) return 0;
    errno = ENOENT;
    return -1;
}

// Write and execute permission are whatever the native file system says about the same name:
// Tcl does not pass a path that this filesystem claimed on to the native one, so ask the
// operating system here.
int Access(Tcl_Obj *pathPtr, int mode) {
    const char *path = Tcl_GetString(pathPtr);
    if (BuiltinAccessHook(path, mode) == 0) return 0;
    if (!(mode & (W_OK | X_OK))) {
        errno = ENOENT;
        return -1;
    }
    Tcl_DString native;
    Tcl_UtfToExternalDString(nullptr, path, -1, &native);
    int result = access(Tcl_DStringValue(&native), mode);
    Tcl_DStringFree(&native);
    return result;
}

// A built-in file opens for reading only. Opening one to write (also what `file copy` and
// `file rename` onto a built-in name do) fails at once as on a read-only file system; a
// read-only channel handed out for writing would make a copy retry its writes for ever.
Tcl_Channel OpenFileChannel(Tcl_Interp *interp, Tcl_Obj *pathPtr, int mode, int permissions) {
    if (mode & (O_WRONLY | O_RDWR | O_APPEND | O_CREAT | O_TRUNC)) {
        Tcl_SetErrno(EROFS);
        if (interp) {
            Tcl_AppendResult(interp, "couldn't open \"", Tcl_GetString(pathPtr), "\": ",
                             Tcl_PosixError(interp), (char *)nullptr);
        }
        return nullptr;
    }
    Tcl_Channel channel = BuiltinOpenHook(interp, Tcl_GetString(pathPtr), "r", permissions);
    if (!channel && interp) {
        Tcl_AppendResult(interp, "couldn't open \"", Tcl_GetString(pathPtr),
                         "\": not enough memory", (char *)nullptr);
    }
    return channel;
}

// Built-in files cannot be deleted.  Without this procedure Tcl would report the deletion of a
// built-in name as done.
int RefuseDelete(Tcl_Obj *) {
    errno = EROFS;
    return -1;
}

// Nothing can be copied or renamed onto a built-in name (nor a built-in file renamed): Tcl
// asks this procedure when both names belong here. Between file systems Tcl copies through
// OpenFileChannel, which refuses to open a built-in name for writing.
int RefuseCopyOrRename(Tcl_Obj *, Tcl_Obj *) {
    errno = EROFS;
    return -1;
}

// Built-in files are not listed in directories; glob and mount queries find nothing here.
int MatchInDirectory(Tcl_Interp *, Tcl_Obj *, Tcl_Obj *, const char *, Tcl_GlobTypeData *) {
    return TCL_OK;
}

const Tcl_Filesystem kBuiltinFilesystem = {
    "builtin",
    sizeof(Tcl_Filesystem),
    TCL_FILESYSTEM_VERSION_1,
    PathInFilesystem,
    nullptr,  // dupInternalRep: no internal representation
    nullptr,  // freeInternalRep
    nullptr,  // internalToNormalized
    nullptr,  // createInternalRep
    nullptr,  // normalizePath
    nullptr,  // filesystemPathType
    Separator,
    Stat,
    Access,
    OpenFileChannel,
    MatchInDirectory,
    nullptr,  // utime
    nullptr,  // link
    nullptr,  // listVolumes
    nullptr,  // fileAttrStrings
    nullptr,  // fileAttrsGet
    nullptr,  // fileAttrsSet
    nullptr,  // createDirectory
    nullptr,  // removeDirectory
    RefuseDelete,
    RefuseCopyOrRename,  // copyFile
    RefuseCopyOrRename,  // renameFile
    nullptr,  // copyDirectory
    Stat,     // lstat: built-in files are never links
    nullptr,  // loadFile
    nullptr,  // getCwd
    nullptr,  // chdir
};

}  // namespace

void BuiltinHooksInstall() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    Tcl_FSRegister(nullptr, &kBuiltinFilesystem);
}
