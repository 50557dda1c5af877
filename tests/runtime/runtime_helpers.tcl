# Helpers for the runtime's tcltest scripts (run in the test shell).

source [file join $env(PELLIX_TESTLIB) harness.tcl]

# The test shell itself: children run exactly the same start-up.
set TestShell [info nameofexecutable]
set ChildCount 0

# Runs body as the script of a fresh test shell with the given arguments and returns
# {status stdout stderr}.  The child must end itself (exit).
proc runShell {body args} {
    set n [incr ::ChildCount]
    set file [pellixWriteFile child-$n.tcl $body]
    set errFile [file join [pellixTempDir] child-$n.err]
    set status 0
    if {[catch {exec $::TestShell $file {*}$args 2> $errFile} out opts]} {
        set code [dict get $opts -errorcode]
        if {[lindex $code 0] ne "CHILDSTATUS"} { return -options $opts $out }
        set status [lindex $code 2]
        regsub {\n?child process exited abnormally$} $out {} out
    }
    set f [open $errFile]
    set err [read $f]
    close $f
    return [list $status $out $err]
}

# Reads a file's bytes, unchanged.
proc readBytes {name} {
    set f [open $name rb]
    set data [read $f]
    close $f
    return $data
}
