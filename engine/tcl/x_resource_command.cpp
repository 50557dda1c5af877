// zolfen xresource (x_resource_command.h): the desktop's X resources read with Xrm.
#include "engine/tcl/x_resource_command.h"

#include <tk.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xresource.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/tcl/tibetan_image_command.h"

namespace {

/*
 * desktopResources --
 *	The resource database the desktop gives this display: the RESOURCE_MANAGER property
 *	of the root window of screen 0 (read now, as Tk reads it, not the copy Xlib took when
 *	the display was opened), else the file ~/.Xdefaults.
 * Results:
 *	The database, to be destroyed by the caller; null when there is none.
 */
XrmDatabase desktopResources(Display *display) {
    XrmInitialize();
    Atom type = None;
    int format = 0;
    unsigned long items = 0;
    unsigned long after = 0;
    unsigned char *property = nullptr;
    const int status = XGetWindowProperty(display, RootWindow(display, 0), XA_RESOURCE_MANAGER, 0, 100000, False,
                                          XA_STRING, &type, &format, &items, &after, &property);
    XrmDatabase database = nullptr;
    if (status == Success && type == XA_STRING && format == 8 && property != nullptr) {
        database = XrmGetStringDatabase(reinterpret_cast<const char *>(property));
    } else if (const char *home = std::getenv("HOME"); home != nullptr && *home != '\0') {
        database = XrmGetFileDatabase((std::string(home) + "/.Xdefaults").c_str());
    }
    if (property != nullptr) XFree(property);
    return database;
}

}  // namespace

int XResourceSubcommand(Tcl_Interp *interp, int argc, const char *argv[]) {
    if (argc != 4) {
        Tcl_SetObjResult(interp, Tcl_NewStringObj("wrong # args: should be \"zolfen xresource name class\"", -1));
        return TCL_ERROR;
    }
    if (!tibetan::tibetanTkAvailable(interp)) return TCL_OK;
    Display *display = Tk_Display(Tk_MainWindow(interp));
    XrmDatabase database = desktopResources(display);
    if (database == nullptr) return TCL_OK;
    char *type = nullptr;
    XrmValue value{0, nullptr};
    if (XrmGetResource(database, argv[2], argv[3], &type, &value) && value.addr != nullptr) {
        // Xrm counts the terminating NUL of a string value in its size.
        const size_t length = strnlen(value.addr, value.size);
        Tcl_SetObjResult(interp, Tcl_NewStringObj(value.addr, static_cast<int>(length)));
    }
    XrmDestroyDatabase(database);
    return TCL_OK;
}
