# Prints, for the build, where the installed Tcl/Tk 8.6 script libraries are, as a CMake list:
#   <Tcl library dir>;<Tk library dir>;<msgcat module file>;<directory holding tcltest's module>
# Run by CMake at configure time with the system tclsh.  Tk is not loaded (that needs a
# display): its library is the tk directory next to Tcl's, unless TK_LIBRARY says otherwise.
set tclDir [info library]
if {[info exists env(TK_LIBRARY)] && [file exists [file join $env(TK_LIBRARY) tk.tcl]]} {
    set tkDir $env(TK_LIBRARY)
} else {
    set tkDir [file join [file dirname $tclDir] tk[info tclversion]]
}
set msgcat ""
set tcltestDir ""
foreach dir [tcl::tm::path list] {
    set m [lsort [glob -nocomplain -directory $dir msgcat-*.tm]]
    if {$msgcat eq "" && [llength $m]} { set msgcat [lindex $m end] }
    if {$tcltestDir eq "" && [llength [glob -nocomplain -directory $dir tcltest-*.tm]]} {
        set tcltestDir $dir
    }
}
puts -nonewline [join [list $tclDir $tkDir $msgcat $tcltestDir] ";"]
