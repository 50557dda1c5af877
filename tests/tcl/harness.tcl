# Common set-up for Pellix's tcltest scripts.
#
# Source it first:  source [file join $env(PELLIX_TESTLIB) harness.tcl]
# and end the script with  pellixTestsDone ,  which reports and exits with status 1
# when any test failed, so that CTest sees the failure.

package require tcltest 2
namespace import -force ::tcltest::*
::tcltest::configure -verbose {body error skip}
fconfigure stdout -buffering line

set PellixBuild $env(PELLIX_BUILD)
set PellixSource $env(PELLIX_SOURCE)

# Loads the search engine extension into a stock tclsh/wish (no-op inside the program).
proc loadPellixExtension {} {
    if {[llength [info commands zolfen]]} return
    load [file join $::PellixBuild lib pellix[info sharedlibextension]]
}

# A fresh temporary directory for one test file; removed by pellixTestsDone.
proc pellixTempDir {} {
    if {![info exists ::PellixTempDir]} {
        # Never the source tree or the current directory: a private folder under TMPDIR.
        set base [expr {[info exists ::env(TMPDIR)] ? $::env(TMPDIR) : "/tmp"}]
        set ::PellixTempDir [file join $base pellix-test-[pid]-[clock clicks]]
        file mkdir $::PellixTempDir
    }
    return $::PellixTempDir
}

# Writes bytes (binary, no translation) to a file and returns its path.
proc pellixWriteFile {name bytes} {
    set path [file join [pellixTempDir] $name]
    set f [open $path wb]
    puts -nonewline $f $bytes
    close $f
    return $path
}

# The headers of the hits zolfen has recorded, in file order, read back through its export.
proc pellixHitHeaders {} {
    set path [file join [pellixTempDir] hits-export.txt]
    zolfen export txt $path
    set f [open $path rb]
    set lines [split [string trimright [read $f] \n] \n]
    close $f
    return [lmap line $lines { lindex [split $line \t] 0 }]
}

proc pellixTestsDone {} {
    set failed $::tcltest::numTests(Failed)
    set total $::tcltest::numTests(Total)
    # With Tk loaded, cleanupTests itself exits with status 0 unless the
    # "interactive" constraint is set; the status below must be the one seen.
    ::tcltest::testConstraint interactive 1
    ::tcltest::cleanupTests
    if {[info exists ::PellixTempDir]} { catch {file delete -force $::PellixTempDir} }
    if {$total == 0} { puts stderr "no test ran"; exit 1 }
    exit [expr {$failed > 0 ? 1 : 0}]
}
