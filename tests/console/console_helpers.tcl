# Shared set-up for the console's GUI tests.
#
# The console replaces the global "puts" while it is open, so tcltest reports
# through channels of its own: a "puts" to such a channel passes through the
# console unchanged and never lands in the pane under test.

source [file join $env(PELLIX_TESTLIB) harness.tcl]
source [file join $env(PELLIX_TESTLIB) guitest.tcl]

namespace eval testReport {
    proc initialize {chan mode} { return {initialize finalize watch write} }
    proc finalize {chan} {}
    proc watch {chan events} {}
    proc write {chan bytes} {
        # "chan puts" is not the "puts" that the console replaces.
        chan puts -nonewline stdout [encoding convertfrom utf-8 $bytes]
        chan flush stdout
        return [string length $bytes]
    }
    namespace export *
    namespace ensemble create
}
set ConsoleTestOut [chan create write testReport]
fconfigure $ConsoleTestOut -buffering line -encoding utf-8
# (tcltest's outputChannel command would take the name for a file to open.)
set ::tcltest::outputChannel $ConsoleTestOut
set ::tcltest::errorChannel $ConsoleTestOut

# Inside the program's own runtime the console comes from the built-in file
# store; a stock wish reads it from the source tree.
if {[llength [info commands Et_NewBuiltinFile]]} {
    source builtin:/console.tcl
} else {
    source [file join $env(PELLIX_SOURCE) scripts console.tcl]
}

# Background errors would open a modal dialog and hang the run: record them.
set BackgroundErrors {}
proc recordBackgroundError {msg opts} {
    lappend ::BackgroundErrors $msg
}
interp bgerror {} recordBackgroundError

wm withdraw .

# Opens a fresh console .con with the prompt "% " (or the one given) and
# returns its pane, focused and ready for key events.
proc freshConsole {{prompt "% "} {w .con}} {
    console:create $w $prompt "Test Console"
    update
    focus -force $w.t
    update
    return $w.t
}

# Keysyms of the characters that are not their own keysym.
array set KeysymOf {
    " " space "\{" braceleft "\}" braceright "\"" quotedbl "$" dollar
    "\[" bracketleft "\]" bracketright "-" minus "." period ";" semicolon
    "\\" backslash "+" plus "*" asterisk "(" parenleft ")" parenright
    "=" equal "," comma "'" apostrophe ":" colon "/" slash "_" underscore
    "<" less ">" greater "%" percent "#" numbersign "!" exclam "?" question
    "&" ampersand "|" bar "\t" Tab
}

# Types s into pane t as key presses.
proc typeText {t s} {
    foreach ch [split $s ""] {
        set k [expr {[info exists ::KeysymOf($ch)] ? $::KeysymOf($ch) : $ch}]
        pellixSendKey $t [list <KeyPress> -keysym $k]
    }
    update
}

# Sends one key (a keysym, optionally with modifiers, e.g. Control-a).
proc key {t k} {
    pellixSendKey $t [list <$k>]
    update
}

# Types a line and presses Return.
proc enterLine {t s} {
    typeText $t $s
    key $t Return
}

# The input line (the pane's last line) and the cursor's column on it.
proc inputLine {t} { $t get {end -1 chars linestart} {end -1 chars} }
proc cursorColumn {t} { lindex [split [$t index insert] .] 1 }
proc cursorOnLastLine {t} {
    expr {[$t compare {insert linestart} == {end -1 chars linestart}]}
}

# The whole pane text without the widget's own final newline.
proc paneText {t} { $t get 1.0 {end -1 chars} }

# Runs the tests of body after the event loop is up (Tk maps toplevels from
# idle handlers), then reports and exits.
proc runConsoleTests {body} {
    after 0 [list apply {{body} {
        if {[catch {uplevel #0 $body} msg]} {
            chan puts $::ConsoleTestOut "test script failed: $::errorInfo"
            incr ::tcltest::numTests(Failed)
        }
        if {[llength $::BackgroundErrors]} {
            chan puts $::ConsoleTestOut "background errors: $::BackgroundErrors"
            incr ::tcltest::numTests(Failed)
        }
        foreach w [winfo children .] { destroy $w }
        pellixTestsDone
    }} $body]
    vwait ::ConsoleTestsNeverSet
}
