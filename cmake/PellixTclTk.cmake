# Tcl/Tk 8.6 from the system (Debian: tcl8.6-dev, tk8.6-dev), as two interface targets:
#
#   pellix_tcltk_static  libtcl8.6.a and libtk8.6.a with the libraries they need (X11, Xft,
#                        fontconfig, FreeType, zlib ...): the program and the test shell carry
#                        their own Tcl/Tk, so the script libraries built into them always
#                        match the C code, and no Tcl/Tk package is needed at run time.
#   pellix_tcltk_stubs   the stub libraries and USE_TCL_STUBS / USE_TK_STUBS: a loadable
#                        extension that works in any Tcl 8.6 (a stock tclsh or wish).
#
# Both give the Tcl, Tk and X11 include directories.
find_package(TCL REQUIRED)  # include paths and the system tclsh (TCL_TCLSH)
find_package(X11 REQUIRED)
find_package(Freetype REQUIRED)
find_package(Fontconfig REQUIRED)
find_package(ZLIB REQUIRED)
find_package(Threads REQUIRED)
foreach(component Xft Xss Xext)
  if(NOT X11_${component}_FOUND)
    message(FATAL_ERROR "lib${component} not found (Debian: tk8.6-dev brings it)")
  endif()
endforeach()

find_library(PELLIX_TCL_STATIC_LIBRARY NAMES libtcl8.6.a REQUIRED)
find_library(PELLIX_TK_STATIC_LIBRARY NAMES libtk8.6.a REQUIRED)
find_library(PELLIX_TCL_STUB_LIBRARY NAMES libtclstub8.6.a tclstub8.6 REQUIRED)
find_library(PELLIX_TK_STUB_LIBRARY NAMES libtkstub8.6.a tkstub8.6 REQUIRED)

set(PELLIX_TCLTK_INCLUDES ${TCL_INCLUDE_PATH} ${TK_INCLUDE_PATH} ${X11_INCLUDE_DIR})

add_library(pellix_tcltk_static INTERFACE)
target_include_directories(pellix_tcltk_static INTERFACE ${PELLIX_TCLTK_INCLUDES})
# Tk before Tcl: the linker reads the archives in this order.
target_link_libraries(pellix_tcltk_static INTERFACE
  ${PELLIX_TK_STATIC_LIBRARY} ${PELLIX_TCL_STATIC_LIBRARY}
  X11::Xft X11::Xss X11::Xext X11::X11 Fontconfig::Fontconfig Freetype::Freetype
  ZLIB::ZLIB Threads::Threads ${CMAKE_DL_LIBS} m)

add_library(pellix_tcltk_stubs INTERFACE)
target_include_directories(pellix_tcltk_stubs INTERFACE ${PELLIX_TCLTK_INCLUDES})
target_compile_definitions(pellix_tcltk_stubs INTERFACE USE_TCL_STUBS USE_TK_STUBS)
# Xlib itself for the desktop's X resources (zolfen xresource); a wish has it loaded anyway.
target_link_libraries(pellix_tcltk_stubs INTERFACE ${PELLIX_TK_STUB_LIBRARY} ${PELLIX_TCL_STUB_LIBRARY} X11::X11)
