# Helpers for the application's GUI tests.  They run inside the test shell,
# which has the program's runtime and zolfen; the application script is the
# built-in "pellix.tcl".
#
# A fixture is a program directory of its own: <dir>/pellix stands for the
# program (only its directory matters) and <dir>/lib holds a small test
# dictionary, approximation table, two phonetic tables and a help file, so
# that the results do not depend on the shipped data.

source [file join $env(PELLIX_TESTLIB) harness.tcl]
source [file join $env(PELLIX_TESTLIB) guitest.tcl]

# --- fixture files ----------------------------------------------------------

# Each line: header - definition.  Expected hits for "ka" (plain search):
# header 5, start 3, definition 1 (sems), anywhere 6.
set FixtureDictionary {ka - pillar
kha - mouth; opening
ga - which, what
kang - leg
bka' - word, command
dkar po - white
ka ba - pillar, column
sems - mind; the ka letter
}

# Aspirated and voiced k sound alike: "kha" finds ka, kha, ga, kang and ka ba.
set FixtureApprox {# approximation rules for the tests
%left
k k
kh k
g k
s s
m m
%right
}

# Phonetic codes (a blank before "=" would belong to the key): "ka" is K A, found in ka, ga, kang and ka ba (kha is KH A).
set FixtureLoose {# Test Loose
%left
k=K
kh=KH
g=K
s=S
m=M
%right
a=A
e=E
?ng=? NG
%input
k=K
kh=KH
g=K
a=A
ng=NG
}

set FixtureLhasa {# Test  Lhasa	table
%left
k=K
%right
a=A
%input
k=K
a=A
}

set FixtureHelp {TI Test manual
ETI
ANCHOR top
H1 Searching
P Type a word, then press the
B  Return
T  key.
P
BU
T An item
P
REF search Go to Settings
P
REF nowhere A link without anchor
ANCHOR search
H2 Settings
P Change the fonts.
}

# Writes text to path (binary, no newline conversion).
proc writeText {path text} {
    file mkdir [file dirname $path]
    set f [open $path wb]
    puts -nonewline $f $text
    close $f
    return $path
}

# The file that keeps the settings of the program run with HOME home: an
# existing ~/.pellix11, else the XDG settings file; and the one that keeps
# the search history (the same ~/.pellix11, else the XDG state file).  The
# XDG variables are unset in the tests.
proc settingsFile {home} {
    set classic [file join $home .pellix11]
    if {![catch {file lstat $classic info}]} {
	return $classic
    }
    return [file join $home .config pellix settings]
}
proc historyFile {home} {
    set classic [file join $home .pellix11]
    if {![catch {file lstat $classic info}]} {
	return $classic
    }
    return [file join $home .local state pellix history]
}

# Removes the settings and history that an earlier run left in home.
proc forgetSettings {home} {
    file delete -force [file join $home .pellix11] [file join $home .config pellix] \
	[file join $home .local state pellix]
}

# Creates a program directory under the test's temporary directory with the
# fixture files; files listed in omit are left out.  Returns the directory.
proc makeProgramDir {name {omit {}}} {
    set dir [file join [pellixTempDir] $name]
    set lib [file join $dir lib]
    file mkdir $lib
    foreach {file var} {dictiona.txt FixtureDictionary wylieapp.tbl FixtureApprox
	    peloose.pho FixtureLoose pelhasa.pho FixtureLhasa hintro.thl FixtureHelp} {
	if {$file ni $omit} {
	    writeText [file join $lib $file] [set ::$var]
	}
    }
    return $dir
}

# --- modal dialogs ----------------------------------------------------------

# tk_dialog boxes (".msg") are answered with their first button as soon as
# they appear (unless AnswerDialogs is 0); their messages are collected in
# DialogLog, and the wrap length of the last one is kept in DialogWrap.
set DialogLog {}
set AnswerDialogs 1
proc answerDialogs {} {
    if {$::AnswerDialogs && [winfo exists .msg.button0] && [winfo ismapped .msg]} {
	lappend ::DialogLog [.msg.msg cget -text]
	set ::DialogWrap [.msg.msg cget -wraplength]
	.msg.button0 invoke
    }
    after 20 answerDialogs
}

# Runs script while a file dialog is expected: the Motif file dialog that
# appears (tk_strictMotif is on) gets answer typed into its selection field
# and OK pressed, or Cancel when answer is empty.  Returns the script's result.
proc withFileDialog {answer script} {
    set ::FileDialogAnswer $answer
    set ::FileDialogSeen 0
    after 20 fileDialogAnswer
    set result [uplevel 1 $script]
    after cancel fileDialogAnswer
    return $result
}
proc fileDialogAnswer {} {
    set w .__tk_filedialog
    if {![winfo exists $w] || ![winfo ismapped $w]} {
	after 20 fileDialogAnswer
	return
    }
    set ::FileDialogSeen 1
    set ::FileDialogTitle [wm title $w]
    if {$::FileDialogAnswer eq ""} {
	$w.bot.cancel invoke
    } else {
	$w.top.f3.ent delete 0 end
	$w.top.f3.ent insert 0 $::FileDialogAnswer
	$w.bot.ok invoke
    }
}

# Runs script, which shows the modal dialog w and waits for it, and presses
# key (a keysym) in w on the widget that has its focus once w is shown.
# Returns the script's result.  A key that leaves the dialog open would hang
# the test: the dialog is then destroyed after a while and KeyLeftOpen set.
proc withKeyInDialog {w key script} {
    set ::AnswerDialogs 0
    set ::KeyLeftOpen 0
    after 20 [list keyInDialog $w $key]
    try {
	set result [uplevel 1 $script]
    } finally {
	after cancel [list keyInDialog $w $key]
	if {[info exists ::KeyFallback]} {
	    after cancel $::KeyFallback
	}
	set ::AnswerDialogs 1
    }
    return $result
}
proc keyInDialog {w key} {
    if {![winfo exists $w] || ![winfo ismapped $w]} {
	after 20 [list keyInDialog $w $key]
	return
    }
    pellixSendKey [focus -lastfor $w] <Key-$key>
    set ::KeyFallback [after 5000 [list apply {{w} {
	if {[winfo exists $w] && [winfo ismapped $w]} {
	    set ::KeyLeftOpen 1
	    destroy $w
	}
    }} $w]]
}

# --- starting the application -------------------------------------------------

# Sources the application script as the program does, as if the program
# lived in dir with its data in dir/lib (the runtime's location variables
# say so, as the program's runtime would).  Background errors are collected
# in BgErrors.
set BgErrors {}
proc startPellix {dir} {
    interp bgerror {} [list apply {{msg opts} {lappend ::BgErrors $msg}}]
    set ::argv0 [file join $dir pellix]
    set ::Et_ProgramDirectory $dir
    set ::Et_DataDirectory [file join $dir lib]
    answerDialogs
    uplevel #0 {source pellix.tcl}
}

# Runs a script in a fresh test shell with HOME set to home, the program in
# dir, and returns {exit-code output}.  The child script has the helpers of
# this file; it starts the application itself with startPellix.  args go to
# the shell's command line (Tk reads "-name pellix" there, which gives the
# application the class Pellix as the program has).
proc runChild {home dir body args} {
    set script [file join [pellixTempDir] child[incr ::ChildCount].tcl]
    writeText $script "source [list [file join $::env(PELLIX_SOURCE) tests app apptest.tcl]]
set ProgramDir [list $dir]
$body
"
    set env $::env(HOME)
    set ::env(HOME) $home
    set code [catch {exec [file join $::PellixBuild pellix_testshell] $script {*}$args 2>@1} out opts]
    set ::env(HOME) $env
    if {$code} {
	set status [lindex [dict get $opts -errorcode] 0]
	if {$status eq "CHILDSTATUS"} {
	    return [list [lindex [dict get $opts -errorcode] 2] $out]
	}
	return [list error $out]
    }
    return [list 0 $out]
}

# --- waiting and typing ------------------------------------------------------

# Runs the event loop until the expression cond (evaluated at the global
# level) holds.  The limit only keeps a broken run from hanging; it is no
# measure of speed.
proc waitUntil {cond} {
    for {set i 0} {$i < 1500} {incr i} {
	if {[uplevel #0 [list expr $cond]]} {
	    return
	}
	after 20 {set ::WaitTick 1}
	vwait ::WaitTick
    }
    error "still not true: $cond"
}

# Types text into the widget w, a key per character (letters, digits and
# blanks), without running the event loop in between.
proc typeKeys {w text} {
    foreach c [split $text ""] {
	pellixSendKey $w <KeyPress-[expr {$c eq " " ? "space" : $c}]>
    }
}

# --- reading views --------------------------------------------------------------

# Types text into the search input of view and presses Return.
proc searchFor {view text {kind {}} {area {}}} {
    if {$kind ne ""} { set ::InputKind($view) $kind }
    if {$area ne ""} { set ::SearchMode($view) $area }
    set e $view.commands.input
    $e delete 0 end
    $e insert 0 $text
    pellixSendKey $e <Return>
    update
    return [$view.results.label cget -text]
}

# The headers shown in a results pane: every line tagged WylieEntry or
# WylieHigh that holds text, in order.
proc shownHeaders {view} {
    set t [resultsForm $view]
    set out {}
    set last [lindex [split [$t index end] .] 0]
    for {set i 1} {$i < $last} {incr i} {
	set tags [$t tag names $i.0]
	if {("WylieEntry" in $tags || "WylieHigh" in $tags) && [$t get $i.0 "$i.0 lineend"] ne ""} {
	    lappend out [$t get $i.0 "$i.0 lineend"]
	}
    }
    return $out
}

# Reads a file as text.
proc readText {path} {
    set f [open $path r]
    set text [read $f]
    close $f
    return $text
}
