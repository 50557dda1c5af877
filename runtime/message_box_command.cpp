// The `Et_MessageBox` command.
#include "runtime/message_box.h"

// Fills in a missing caption or text and hands both to a replaceable procedure, leaving the
// interpreter untouched.
MessageBoxProc Et_MessageBoxProc = PlatformMessageBox;

int MessageBoxCmd(ClientData, Tcl_Interp *, int argc, const char *argv[]) {
    const char *caption = argc > 1 ? argv[1] : "Message...";
    const char *text = argc > 2 ? argv[2] : "(Empty Message)";
    Et_MessageBoxProc(caption, text);
    return TCL_OK;
}
