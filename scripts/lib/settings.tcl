# settings.tcl --
#
#	The option store of Pellix and its settings file: setOpt and getOpt
#	keep the options in the global array Options; saveSettings writes the
#	options of the catalogue OptionCat to the settings file INITPath
#	(through a symbolic link, replacing the file only by a whole one); and
#	checkOptions replaces the values that a settings file edited by hand
#	gives and the program cannot use.  The settings file is a script of
#	setOpt lines, which readSettings (called by appliInit) evaluates
#	piece by piece, so that one bad line costs only itself; a file that
#	could not be read whole is kept beside it as "<file>.bad" before
#	anything is written.  Saving merges with what another instance of the
#	program saved in the meantime (mergeSavedSettings): options changed
#	here win, the histories are joined.
#
#	Where the files are (::pellix::folders): on Unix an existing
#	~/.pellix11 holds everything, as it always did, and stays in use;
#	without one the settings go to $XDG_CONFIG_HOME/pellix/settings and the
#	search history to $XDG_STATE_HOME/pellix/history, both in the same
#	setOpt format.  Only one of the two places is ever in play.
#
#	Sourced by pellix.tcl once the option catalogue and the descriptor
#	tables are set; it runs nothing when sourced.  The checks use
#	clampGeometry (search_view.tcl), historyIsValid (search_history.tcl) and
#	dictionaryListIsValid (dictionaries.tcl); failures are shown with
#	tellError (dialogs.tcl).

namespace eval ::pellix::folders {
    # The file of the search history: INITPath itself, or the XDG state file.
    variable history ""
    # The options kept in the history file rather than in the settings file.
    variable historyOptions {SearchHistory}
}

# ::pellix::folders::base --
#	An XDG base directory: the variable XDG_<kind>_HOME when it holds an
#	absolute path (the XDG rule: a relative one is ignored), else fallback
#	under the home directory.

proc ::pellix::folders::base {kind fallback} {
    global env
    set name XDG_[string toupper $kind]_HOME
    if {[info exists env($name)] && [string index $env($name) 0] eq "/"} {
	return $env($name)
    }
    return [file join [file normalize ~] $fallback]
}

# ::pellix::folders::choose --
#
#	Chooses the settings files on Unix: INITPath ("~/.pellix11") stays
#	when that file (or a link by that name, even a dangling one) exists;
#	else the XDG files take its place.
#
# Side effects:
#	Sets INITPath and ::pellix::folders::history.

proc ::pellix::folders::choose {} {
    global INITPath tcl_platform
    variable history
    if {$tcl_platform(platform) ne "unix" || ![catch {file lstat $INITPath info}]} {
	set history $INITPath
	return
    }
    set INITPath [file join [base config .config] pellix settings]
    set history [file join [base state .local/state] pellix history]
}

# ::pellix::folders::dictionaries --
#	The folder meant for the user's dictionaries,
#	$XDG_DATA_HOME/pellix/dictionaries (it need not exist).

proc ::pellix::folders::dictionaries {} {
    return [file join [base data .local/share] pellix dictionaries]
}

# ::pellix::folders::fileOf --
#	The file that keeps the option name: the history file for the search
#	history, the settings file for the others.

proc ::pellix::folders::fileOf {name} {
    global INITPath
    variable history
    variable historyOptions
    if {$history ne "" && $name in $historyOptions} {
	return $history
    }
    return $INITPath
}

# settingsFiles --
#	The files the options are kept in: the settings file, and the history
#	file when that is another one.

proc settingsFiles {} {
    global INITPath
    return [lsort -unique [list $INITPath [::pellix::folders::fileOf SearchHistory]]]
}

# readSettings --
#
#	Reads the settings files at start-up (settingsFiles), those that
#	exist: evaluates each piece by piece (settingsPieces) at the global
#	level, so that a bad line is reported and skipped and every other line
#	is still read, then replaces the values the program cannot use
#	(optionProblems).  When something in the files was bad, each file read
#	is kept as it was beside itself, as "<name>.bad", before anything is
#	written; a file that cannot be read is moved there, so that the next
#	save writes a new file instead of copying its permissions.  Temporary
#	files of runs killed while saving are removed first
#	(removeStaleTemporaries).
#
# Results:
#	1 when a file was read, else 0.
#
# Side effects:
#	Sets options; shows one error box for all that went wrong; notes what
#	the files hold for the merge of the next save (SettingsSeen,
#	settingsBaseOptions).

proc readSettings {} {
    global SettingsSeen
    set SettingsSeen [dict create]
    set problems {}
    set read {}
    foreach path [settingsFiles] {
	set file [settingsTarget $path]
	removeStaleTemporaries $file
	dict set SettingsSeen $path ""
	if {![file isfile $file]} {
	    continue
	}
	if {[catch {readSettingsText $file} text opts]} {
	    lappend problems "cannot read settings file '$path' :\
		[posixReason $opts $text][settingsKeepBad $path $file move]"
	    continue
	}
	lappend read $path $file
	dict set SettingsSeen $path $text
	lappend problems {*}[evaluateSettings $path $text]
    }
    set kept ""
    if {[llength $read]} {
	set bad [optionProblems]
	if {[llength $bad]} {
	    lappend problems "bad values in settings file '[lindex $read 0]' :\n[join $bad \n]"
	}
	if {[llength $problems]} {
	    foreach {path file} $read {
		append kept [settingsKeepBad $path $file copy]
	    }
	}
    }
    if {[llength $problems]} {
	tellError "[join $problems \n]$kept"
    }
    settingsBaseOptions
    return [expr {[llength $read] > 0}]
}

# evaluateSettings --
#
#	Evaluates text, that of the settings file path, piece by piece at the
#	global level.
#
# Results:
#	A message for each piece that failed, naming the line where the
#	failing command starts.

proc evaluateSettings {path text} {
    set problems {}
    foreach piece [settingsPieces $text] {
	lassign $piece line script complete
	if {!$complete} {
	    lappend problems "error in settings file '$path' line $line :\
		[incompleteReason $script]"
	} elseif {[catch {uplevel #0 $script} msg opts]} {
	    set at 1
	    foreach {- n} [regexp -all -inline {\("uplevel" body line (\d+)\)} \
		    [dict get $opts -errorinfo]] {
		set at $n
	    }
	    lappend problems "error in settings file '$path'\
		line [expr {$line + $at - 1}] : $msg"
	}
    }
    return $problems
}

proc setOpt {name value} {
    global Options
    set Options($name) $value
}

# getOpt --
#	Returns the value of an option; an option never stored is an error.

proc getOpt {name} {
    global Options
    return $Options($name)
}

# saveSettings --
#
#	Writes every catalogue option to the settings file (the search
#	history to the history file when that is another one) as a line
#	'setOpt name "value"', quoting so that sourcing the line gives the
#	value back unchanged.  The folder of an XDG file is made when missing.
#	Files are written in catalogue order of their first option.
#
# Results:
#	1 when the settings were written, 0 when they could not be.
#
# Side effects:
#	Replaces the settings file (see writeSettingsFile); a settings file
#	that is a symbolic link is written through the link, which stays.  A
#	failure is reported to the user: the options of this run are then
#	lost, and the previous file is left as it was.

proc saveSettings {} {
    global INITPath OptionCat SettingsSeen
    set merged [mergeSavedSettings]
    set contents [dict create $INITPath [list "# options for Zolfen"]]
    foreach pair $OptionCat {
	set name [lindex $pair 0]
	set path [::pellix::folders::fileOf $name]
	if {![dict exists $contents $path]} {
	    dict set contents $path [list "# search history of Pellix"]
	}
	dict lappend contents $path "setOpt $name \"[settingsQuote [dict get $merged $name]]\""
    }
    dict for {path lines} $contents {
	set content "[join $lines \n]\n"
	if {[catch {
	    # Folders are made as needed, but never a home directory that is
	    # missing: that is no place to keep anything.
	    set home [file normalize ~]
	    if {[file isdirectory $home] || [string first $home/ [file normalize $path]] != 0} {
		file mkdir [file dirname $path]
	    }
	    writeSettingsFile [settingsTarget $path] $content
	} msg]} {
	    settingsTrouble "cannot save the settings in '$path' : $msg"
	    return 0
	}
	dict set SettingsSeen $path $content
    }
    settingsBaseOptions
    # The history shown from now on holds the other instance's queries too.
    setOpt SearchHistory [dict get $merged SearchHistory]
    return 1
}

# settingsTrouble --
#	Reports a problem with the settings file: in an error box, or on
#	standard error while the program ends on a signal (nobody would answer
#	a box at logout).

proc settingsTrouble {text} {
    if {[info exists ::SignalEnding]} {
	catch {puts stderr "pellix: $text"}
    } else {
	tellError $text
    }
}


# settingsBaseOptions --
#
#	Notes the options as they stand: an option whose value differs from
#	the one noted here at the next save was changed in this run.
#
# Side effects:
#	Sets SettingsBase; empties ::pellix::history::session (the queries searched since
#	the files were read or written: they are in the files now).

proc settingsBaseOptions {} {
    global OptionCat SettingsBase
    namespace upvar ::pellix::history session SessionQueries clearedHere HistoryClearedHere
    array unset SettingsBase
    foreach pair $OptionCat {
	set name [lindex $pair 0]
	set SettingsBase($name) [getOpt $name]
    }
    set SessionQueries {}
    set HistoryClearedHere 0
}

# mergeSavedSettings --
#
#	The catalogue options to save: those of this run, merged with what
#	another instance of the program may have saved in the settings files
#	since this one read or wrote them (SettingsSeen).  An option changed in
#	this run keeps its value here; one not changed takes the value in the
#	files, when the program can use it.  The history is the files', with
#	the queries searched here since added as the newest (after Clear
#	History here, only those).  The files are read, never run: in a safe
#	interpreter that knows nothing but setOpt.
#
# Results:
#	A dictionary option name -> value, for every catalogue option.

proc mergeSavedSettings {} {
    global OptionCat SettingsSeen SettingsBase
    namespace upvar ::pellix::history session SessionQueries clearedHere HistoryClearedHere max HistoryMax
    set merged [dict create]
    foreach pair $OptionCat {
	set name [lindex $pair 0]
	dict set merged $name [getOpt $name]
    }
    if {![info exists SettingsSeen]} {
	return $merged
    }
    set changed 0
    set saved [dict create]
    dict for {path seen} $SettingsSeen {
	# Only a regular file can hold what another instance saved (a device
	# such as /dev/full would read on for ever).
	set file [settingsTarget $path]
	if {![file isfile $file] || [catch {readSettingsText $file} content]} {
	    continue
	}
	if {$content ne $seen} {
	    set changed 1
	}
	set saved [dict merge $saved [settingsInSafeInterp $content]]
    }
    if {!$changed} {
	return $merged
    }
    foreach pair $OptionCat {
	set name [lindex $pair 0]
	if {$name eq "SearchHistory" || ![dict exists $saved $name]} {
	    continue
	}
	set value [dict get $saved $name]
	if {[getOpt $name] eq $SettingsBase($name) && [optionIsValid $name $value]} {
	    dict set merged $name $value
	}
    }
    set history {}
    if {!$HistoryClearedHere && [dict exists $saved SearchHistory]} {
	set history [historyValidEntries [dict get $saved SearchHistory]]
    }
    foreach query $SessionQueries {
	set history [lsearch -all -inline -not -exact $history $query]
	lappend history $query
    }
    dict set merged SearchHistory [lrange $history end-[expr {$HistoryMax - 1}] end]
    return $merged
}

# settingsInSafeInterp --
#	The options that the settings file text sets, read in a safe
#	interpreter where setOpt only records (and no other command exists).
#	A dictionary name -> value.

proc settingsInSafeInterp {content} {
    set reader [interp create -safe]
    try {
	foreach command [$reader eval {info commands}] {
	    interp hide $reader $command
	}
	set ::SettingsRead [dict create]
	interp alias $reader setOpt {} apply {{name value} {
	    dict set ::SettingsRead $name $value
	    return
	}}
	foreach piece [settingsPieces $content] {
	    lassign $piece line script complete
	    if {$complete} {
		catch {$reader eval $script}
	    }
	}
	return $::SettingsRead
    } finally {
	interp delete $reader
	unset -nocomplain ::SettingsRead
    }
}


# settingsQuote --
#
#	Quotes value for the inside of a double-quoted word of the settings
#	file: a backslash goes before every backslash, double quote, dollar
#	sign and square bracket, and control characters (but tab) are written
#	as \uXXXX, so that the option stays on one line and a character that
#	ends a sourced file (^Z) cannot cut the file short.  Values typed by
#	the user (the search history) may hold any of them.
#
# Results:
#	The quoted value; sourcing "value" gives value back unchanged.

proc settingsQuote {value} {
    set map {\\ \\\\ \" \\\" $ \\$ [ \\[ ] \\]}
    for {set code 0} {$code < 32} {incr code} {
	if {$code != 9} {
	    lappend map [format %c $code] [format {\u%04x} $code]
	}
    }
    return [string map $map $value]
}

# settingsTarget --
#
#	Follows path through its symbolic links.
#
# Results:
#	The absolute path of the file that the chain of links ends at (which
#	need not exist yet), or path itself normalized when it is no link.
#	An error for a loop of links.

proc settingsTarget {path} {
    set path [file normalize $path]
    for {set depth 0} {![catch {file type $path} type] && $type eq "link"} \
	    {incr depth} {
	if {$depth >= 40} {
	    error "too many levels of symbolic links"
	}
	set path [file normalize \
	    [file join [file dirname $path] [file readlink $path]]]
    }
    return $path
}

# writeSettingsFile --
#
#	Replaces the file path by content, in UTF-8.  The content goes to a
#	temporary file beside path first, which gets the permissions of the
#	file it replaces and is renamed over it only when complete: a failed
#	write (full disk, crash) leaves the previous file intact.  A path that
#	exists but is no regular file (a device, a pipe) cannot be replaced
#	by renaming and is written in place, without waiting for a reader; so
#	is a file that may be written in a directory that may not (where no
#	temporary file can be made): its old text is overwritten, then cut to
#	the new length.
#
# Results:
#	None; an error whose message says why the write failed ("no space
#	left on device", "permission denied" ...).

proc writeSettingsFile {path content} {
    set f ""
    set temp ""
    try {
	if {[file exists $path] && ![file isfile $path]} {
	    set f [open $path {WRONLY TRUNC NONBLOCK}]
	    fconfigure $f -blocking 1 -encoding utf-8
	    puts -nonewline $f $content
	    close $f
	    return
	}
	set temp $path.new[pid]
	file delete -- $temp
	if {[catch {open $temp {WRONLY CREAT EXCL}} f opts]} {
	    set f ""
	    set reason [lindex [dict get $opts -errorcode] 1]
	    if {$reason ni {EACCES EROFS EPERM} || ![file isfile $path]
		    || ![file writable $path]} {
		return -options $opts $f
	    }
	    set temp ""
	    set f [open $path WRONLY]
	    fconfigure $f -encoding utf-8
	    puts -nonewline $f $content
	    flush $f
	    chan truncate $f
	    close $f
	    return
	}
	fconfigure $f -encoding utf-8
	puts -nonewline $f $content
	close $f
	set f ""
	if {[file exists $path]} {
	    file attributes $temp -permissions [file attributes $path -permissions]
	}
	file rename -force -- $temp $path
    } on error {msg opts} {
	if {$f ne ""} {
	    catch {close $f}
	}
	if {$temp ne ""} {
	    catch {file delete -- $temp}
	}
	# Tcl's message names the temporary file; the reason is what counts.
	set code [dict get $opts -errorcode]
	if {[lindex $code 0] eq "POSIX" && [llength $code] >= 3} {
	    set msg [lindex $code 2]
	}
	return -code error $msg
    }
}

# optionIsValid --
#	Whether value can serve as the option name: the views build fonts,
#	colours and margins from these options and the searches send and print
#	the hit limit, so a value Tk or the search flow cannot use would stop
#	the program.  Options not listed take any value.

proc optionIsValid {name value} {
    global InputDescriptor AreaDescriptor
    switch -- $name {
	WylieFontSize - DefinFontSize {
	    return [string is integer -strict $value]
	}
	WylieFontStyle - DefinFontStyle {
	    return [fontStyleIsValid $value]
	}
	DefinMargin - HitMax {
	    return [expr {[string is integer -strict $value] && $value >= 0}]
	}
	HighColor {
	    return [expr {![catch {winfo rgb . $value}]}]
	}
	Highlight {
	    return [expr {$value in {0 1}}]
	}
	TibetanScript {
	    return [expr {$value in {0 1}}]
	}
	TibetanFontSize {
	    return [expr {[string is integer -strict $value] && $value >= 4
		&& $value <= 96}]
	}
	LastSearchType {
	    return [expr {$value eq "" || [lsearch -index 0 -exact $InputDescriptor $value] >= 0}]
	}
	LastSearchArea {
	    return [expr {$value eq "" || [lsearch -index 0 -exact $AreaDescriptor $value] >= 0}]
	}
	LastGeometry {
	    return [expr {$value eq "" || [clampGeometry $value] ne ""}]
	}
	SearchAsYouType {
	    return [expr {$value in {0 1}}]
	}
	SearchHistory {
	    return [historyIsValid $value]
	}
	DictList {
	    return [dictionaryListIsValid $value]
	}
	HitOrder {
	    return [expr {$value in {best file}}]
	}
	VowelsTogether {
	    return [expr {$value in {0 1}}]
	}
	InterfaceSize {
	    return [::pellix::scale::sizeIsValid $value]
	}
	ResultsZoom {
	    return [::pellix::scale::zoomIsValid $value]
	}
	Theme {
	    return [::pellix::theme::isValid $value]
	}
    }
    return 1
}

# fontStyleIsValid --
#	Whether value is a style Tk takes in a font description ("bold",
#	"bold italic" ...).  The words Tk knows are checked first, without
#	making a font (a font made costs start-up half a millisecond); Tk itself
#	judges anything else.

proc fontStyleIsValid {value} {
    if {[string is list $value]} {
	set known 1
	foreach word $value {
	    if {$word ni {normal bold roman italic underline overstrike}} {
		set known 0
		break
	    }
	}
	if {$known} {
	    return 1
	}
    }
    return [expr {![catch {font actual [list Helvetica 9 $value]}]}]
}

# checkOptions --
#
#	Replaces every catalogue option whose value (from a settings file
#	edited by hand) cannot be used by its default, and reports them.
#
# Side effects:
#	May change options; shows one error box listing the values replaced.

proc checkOptions {} {
    global INITPath
    set bad [optionProblems]
    if {[llength $bad]} {
	tellError "bad values in settings file '$INITPath' :\n[join $bad \n]"
    }
}

# optionProblems --
#
#	Replaces every catalogue option whose value cannot be used by its
#	default; a search history keeps the queries it can use.
#
# Results:
#	A line for each value replaced or query left out, as the error box
#	shows it.

proc optionProblems {} {
    global OptionCat AreaDescriptor
    set bad {}
    foreach pair $OptionCat {
	lassign $pair name default
	set value [getOpt $name]
	if {$name eq "LastSearchArea" && [getOpt LastSearchType] ne ""} {
	    # The first view needs an area with its input kind (checked
	    # before): a kind saved without an area gets the first one.
	    set default [lindex $AreaDescriptor 0 0]
	    if {$value eq ""} {
		setOpt $name $default
		continue
	    }
	}
	if {$name eq "SearchHistory" && ![optionIsValid $name $value]} {
	    set kept [historyValidEntries $value]
	    set lost [expr {[historyEntryCount $value] - [llength $kept]}]
	    lappend bad "$name: [expr {max($lost, 1)}] malformed\
		[expr {$lost == 1 ? "query" : "queries"}] left out,\
		[llength $kept] kept"
	    setOpt $name $kept
	    continue
	}
	# A value that is the default stands: the default is what would
	# replace it (and checking a colour asks the X server).
	if {$value ne $default && ![optionIsValid $name $value]} {
	    lappend bad "$name \"[optionShown $value]\" (\"$default\" used)"
	    setOpt $name $default
	}
    }
    return $bad
}

# optionShown --
#	A value as an error message shows it: one line, and cut short when
#	long (a search history runs to a hundred queries).

proc optionShown {value} {
    set value [regsub -all {[\x00-\x1f]} $value " "]
    if {[string length $value] > 60} {
	set value "[string range $value 0 56]..."
    }
    return $value
}

# isSettingsFile --
#	Whether path names the settings file (under any name: a link to it, a
#	hard link), which an export must not overwrite.

proc isSettingsFile {path} {
    global INITPath
    if {[catch {file stat $path target}] || [catch {file stat [settingsTarget $INITPath] settings}]} {
	return 0
    }
    return [expr {$target(dev) == $settings(dev) && $target(ino) == $settings(ino)}]
}

# readSettingsText --
#	The text of the settings file at path as the program reads it: UTF-8,
#	any line ends, and a ^Z byte as a character like any other (Tcl's
#	source would stop reading there).  An error when it cannot be read.

proc readSettingsText {path} {
    set f [open $path r]
    try {
	fconfigure $f -encoding utf-8 -translation auto -eofchar {}
	return [read $f]
    } finally {
	close $f
    }
}

# The most lines one piece of a settings file may span (see settingsPieces).
set SettingsPieceLines 100

# settingsPieces --
#
#	Cuts the text of a settings file into the pieces that are evaluated one
#	after the other: a line, with the lines after it while the script so
#	far is not complete (a value in braces or quotes over several lines, a
#	backslash at a line's end).  A piece still incomplete at the end of the
#	file stands for its first line only, and the next piece starts on the
#	line after: one unclosed brace costs one line, not the rest of the
#	file.  A piece spans at most SettingsPieceLines lines: no setting
#	needs more, and a file of unclosed braces would otherwise cost the cube
#	of its lines.  pellix-search cuts the file the same way
#	(engine/dictionary/tcl_script_parser.h, kMaxPieceLines).
#
# Results:
#	A list of {first-line script complete}, lines counted from 1.

proc settingsPieces {text} {
    global SettingsPieceLines
    set lines [split $text \n]
    set count [llength $lines]
    set pieces {}
    set i 0
    while {$i < $count} {
	set script [lindex $lines $i]
	set last $i
	while {![info complete $script\n] && $last + 1 < $count
		&& $last - $i + 1 < $SettingsPieceLines} {
	    incr last
	    append script \n [lindex $lines $last]
	}
	if {[info complete $script\n]} {
	    lappend pieces [list [expr {$i + 1}] $script 1]
	    set i [expr {$last + 1}]
	} else {
	    lappend pieces [list [expr {$i + 1}] [lindex $lines $i] 0]
	    incr i
	}
    }
    return $pieces
}

# incompleteReason --
#	Tcl's message for a script that ends inside braces, quotes or
#	brackets ("missing close-brace" ...).

proc incompleteReason {script} {
    # Every command is hidden and "unknown" does nothing: the commands before
    # the incomplete one run as nothing, and Tcl's parser says what is missing.
    set probe [interp create -safe]
    try {
	foreach command [$probe eval {info commands}] {
	    interp hide $probe $command
	}
	interp alias $probe unknown {} list
	if {[catch {$probe eval $script} msg] == 0} {
	    set msg "incomplete command"
	}
	return $msg
    } finally {
	interp delete $probe
    }
}

# settingsKeepBad --
#
#	Keeps file (the settings file path, its links followed) as file.bad: a
#	copy (how copy), or the file itself moved there (how move, for a file
#	that cannot be read).
#
# Results:
#	The sentence that tells the user, or why the file could not be kept.

proc settingsKeepBad {path file how} {
    set bad $file.bad
    set shown [expr {$file eq [file normalize $path] ? "$path.bad" : $bad}]
    if {[catch {
	if {$how eq "move"} {
	    file rename -force -- $file $bad
	} else {
	    file copy -force -- $file $bad
	}
    } msg opts]} {
	return "\nThe file could not be kept as '$shown' : [posixReason $opts $msg]"
    }
    return "\nThe settings file as it was is kept as '$shown'."
}

# posixReason --
#	The reason of a failed file operation as the system words it ("permission
#	denied"), from its error options; msg itself when they name none.

proc posixReason {opts msg} {
    set code [dict get $opts -errorcode]
    if {[lindex $code 0] eq "POSIX" && [llength $code] >= 3} {
	return [lindex $code 2]
    }
    return $msg
}

# removeStaleTemporaries --
#	Deletes the temporary files "<path>.new<pid>" that a run of the program
#	killed while it saved left behind: those whose process is gone.

proc removeStaleTemporaries {path} {
    if {![file isdirectory /proc/self]} {
	return
    }
    set prefix [file tail $path].new
    set dir [file dirname $path]
    foreach name [glob -nocomplain -types f -directory $dir -tails .* *] {
	if {[string first $prefix $name] != 0} {
	    continue
	}
	set pid [string range $name [string length $prefix] end]
	if {[string is digit -strict $pid] && $pid != [pid] && ![file exists /proc/$pid]} {
	    catch {file delete -- [file join $dir $name]}
	}
    }
}
