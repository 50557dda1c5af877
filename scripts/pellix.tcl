# pellix.tcl --
#
#	The Pellix application: searches a Tibetan-English dictionary through
#	the native command zolfen.  This script builds every window of the
#	program except the help viewer (lib/helper.tcl): the search views, the
#	settings dialogs and the About box, and keeps the user's options in the
#	settings file.
#
#	Order of the top level: withdraw ".", check Tk, compute the paths,
#	source the help viewer, set the option catalogue and the descriptor
#	tables, define the procedures, run appliInit, open the first view.

wm withdraw .

if {$tk_version < 8.0} {
    puts stderr "This code requires at least Tk8.0, this is only Tk$tk_version."
    exit 1
}

# Strict Motif look: no Emacs-style bindings, Motif file dialogs on X11.
set tk_strictMotif 1

# appliPath --
#
#	Finds the directory the program lives in, from the name it was started
#	with.  A bare name is looked up along PATH, as the shell did.
#
# Results:
#	The directory; the current directory when nothing better is known.

proc appliPath {filename} {
    global env
    set dir [file dirname $filename]
    if {$dir eq "./."} {
	return [pwd]
    }
    if {$dir ne "."} {
	return [file join [pwd] $dir]
    }
    if {[info exists env(PATH)]} {
	foreach piece [split $env(PATH) :] {
	    if {[file exists [file join $piece $filename]]} {
		return [file join . $piece]
	    }
	}
    }
    return [pwd]
}

set Appli Pellix
# The program's runtime knows its real location (links resolved) and where its data is:
# lib/ beside it in a build tree, share/pellix/ when installed.  Under a stock wish both
# are worked out from argv0.
if {[info exists Et_ProgramDirectory]} {
    set AppliPath $Et_ProgramDirectory
} else {
    set AppliPath [appliPath $argv0]
}
if {[info exists Et_DataDirectory]} {
    set ResourcePath $Et_DataDirectory
} else {
    set ResourcePath [file join $AppliPath lib]
}
if {$tcl_platform(platform) eq "unix"} {
    set INITPath ~/.pellix11
} else {
    set INITPath $ResourcePath/pellix11.ini
}

# Inside the program the help viewer is a built-in file; under a stock wish
# the search engine comes from the extension library beside the data.
if {[info exists et_version]} {
    source lib/helper.tcl
} else {
    load [file join $ResourcePath pellix[info sharedlibextension]]
    source [file join $ResourcePath helper.tcl]
}

# The options and their defaults, in the order of the settings file.
set OptionCat {
    {DictPath {}}
    {WylieFont Helvetica}
    {WylieFontSize 9}
    {WylieFontStyle bold}
    {DefinFont Helvetica}
    {DefinFontSize 9}
    {DefinFontStyle normal}
    {DefinMargin 40}
    {HighColor blue2}
    {Highlight 1}
    {HitMax 1000}
    {PhonTable {}}
    {LastSearchType {}}
    {LastSearchArea {}}
    {LastGeometry {}}
    {SearchAsYouType 1}
    {SearchHistory {}}
    {DictList {}}
    {HitOrder best}
}
# Tibetan script beside the headers: on at first when a Tibetan font is
# installed, in the default Tibetan font, at a size in points.
set TibetanFamilies [zolfen tibetanfamilies]
lappend OptionCat [list TibetanScript [expr {[llength $TibetanFamilies] > 0}]] \
    [list TibetanFont [lindex $TibetanFamilies 0]] {TibetanFontSize 14}

# Menu label -> code sent to zolfen; the first row is the default choice.
set InputDescriptor {
    {"simple text:" search}
    {"approximate syllables:" approxsearch}
    {"phonetics:" phonsearch}
}
set AreaDescriptor {
    {"in entry header" E}
    {"at start of entry" S}
    {"in definition" D}
    {"anywhere" A}
}
set RqExDescriptor {
    {"require:" require}
    {"exclude:" exclude}
}
set RXAreaDescriptor {
    {"anywhere" A}
    {"in entry header" E}
    {"at start of entry" S}
    {"in definition" D}
}

# ---------------------------------------------------------------------------
# Option store and settings file
# ---------------------------------------------------------------------------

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
#	Writes every catalogue option to the settings file as a line
#	'setOpt name "value"', quoting so that sourcing the line gives the
#	value back unchanged.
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
    global INITPath OptionCat
    set lines [list "# options for Zolfen"]
    foreach pair $OptionCat {
	set name [lindex $pair 0]
	lappend lines "setOpt $name \"[settingsQuote [getOpt $name]]\""
    }
    if {[catch {writeSettingsFile [settingsTarget $INITPath] \
	    "[join $lines \n]\n"} msg]} {
	tellError "cannot save the settings in '$INITPath' : $msg"
	return 0
    }
    return 1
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
#	by renaming and is written in place, without waiting for a reader.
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
	set f [open $temp {WRONLY CREAT EXCL}]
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

# saveViewSettings --
#	Records the geometry, input kind and area of a view in the options,
#	so that the next run opens its first view the same way, and puts the
#	query it shows after typing into the history.

proc saveViewSettings {view} {
    global InputKind SearchMode
    historySettle $view
    setOpt LastGeometry [winfo geometry $view]
    setOpt LastSearchType $InputKind($view)
    setOpt LastSearchArea $SearchMode($view)
}

# allDone --
#	Saves the settings and ends the program with exit code 0.

proc allDone {} {
    historySettleAll
    saveSettings
    exit 0
}

# tellError --
#	Rings the bell and shows text in a modal error box; returns when the
#	user has pressed OK.

proc tellError {text} {
    bell
    dialogEscapeKey .msg 0
    tk_dialog .msg "Error:" $text error 0 OK
}

# dialogEscapeKey --
#	Makes Escape press the button number button of the tk_dialog box w
#	about to be shown; tk_dialog itself binds only Return (to its default
#	button).  Call it right before tk_dialog: the binding is made once
#	the box exists, when tk_dialog first lets idle tasks run.

proc dialogEscapeKey {w button} {
    after idle [list catch [list bind $w <Escape> [list $w.button$button invoke]]]
}

# makeOptionMenu --
#
#	Builds an option menu at path offering the labels of descriptor (a
#	list of {label code} pairs).  The menu's variable primaryVar keeps its
#	value when it already exists, else starts at the first label; the
#	global array secondaryVar receives label -> code for every pair.
#	The button is as wide as its longest label, so that choosing another
#	entry never changes the size of the window, and it takes part in
#	keyboard traversal (space opens the menu).
#
# Results:
#	The menu of the option menu.

proc makeOptionMenu {path descriptor primaryVar secondaryVar} {
    upvar #0 $primaryVar selection $secondaryVar codes
    set labels {}
    foreach pair $descriptor {
	lassign $pair label code
	lappend labels $label
	set codes($label) $code
    }
    if {![info exists selection]} {
	set selection [lindex $labels 0]
    }
    set menu [tk_optionMenu $path $primaryVar {*}$labels]
    set font [$path cget -font]
    set widest 0
    foreach label $labels {
	set widest [expr {max($widest, [font measure $font $label])}]
    }
    # The width of a text button counts in average characters ("0").
    $path configure -takefocus 1 -anchor w \
	-width [expr {($widest + [font measure $font 0] - 1) / [font measure $font 0]}]
    return $menu
}

# comboByCode --
#	Returns the label of the first pair of descriptor whose code is code,
#	or an empty string.

proc comboByCode {descriptor code} {
    foreach pair $descriptor {
	if {[lindex $pair 1] eq $code} {
	    return [lindex $pair 0]
	}
    }
    return ""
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
	    return [expr {![catch {font actual [list Helvetica 9 $value]}]}]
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
    }
    return 1
}

# checkOptions --
#
#	Replaces every catalogue option whose value (from a settings file
#	edited by hand) cannot be used by its default, and reports them.
#
# Side effects:
#	May change options; shows one error box listing the values replaced.

proc checkOptions {} {
    global OptionCat INITPath AreaDescriptor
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
	if {![optionIsValid $name $value]} {
	    lappend bad "$name \"[optionShown $value]\" (\"$default\" used)"
	    setOpt $name $default
	}
    }
    if {[llength $bad]} {
	tellError "bad values in settings file '$INITPath' :\n[join $bad \n]"
    }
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

# errorLineOf --
#
#	Finds where a sourced file failed, from the options of the caught
#	error: the line of the file on which the failing command starts.
#
# Results:
#	" line N", or an empty string when the error names no file line.

proc errorLineOf {opts} {
    if {[dict exists $opts -errorinfo] && [regexp {\(file "[^\n]*" line (\d+)\)} \
	    [dict get $opts -errorinfo] -> line]} {
	return " line $line"
    }
    return ""
}

# commandLineDictionary --
#
#	The dictionary file named on the command line (pellix FILE), made
#	absolute; the program's runtime has refused any other argument.  A leading "--"
#	(pellix -- -file) is passed over.
#
# Results:
#	The path, or an empty string when none was given.

proc commandLineDictionary {} {
    global argv
    set args $argv
    if {[lindex $args 0] eq "--"} {
	set args [lrange $args 1 end]
    }
    if {[llength $args] != 1 || [lindex $args 0] eq ""} {
	return ""
    }
    set path [lindex $args 0]
    if {[string index $path 0] ne "/"} {
	# Plain string concatenation: "file join" and "file normalize" would
	# read a leading "~" as a home directory.
	set path [pwd]/$path
    }
    return $path
}

# ---------------------------------------------------------------------------
# The dictionary list
# ---------------------------------------------------------------------------

# The list is kept in the option DictList as a Tcl list of entries
# {path use title}: the file, 1 to search it (0 to keep it in the list
# unused), and the name that heads its hits (empty for the file name).  The
# option DictPath, which older settings files hold alone, is the path of the
# first entry; a settings file without DictList reads it as a list of one.

# dictionaryListIsValid --
#	Whether value is a dictionary list as DictList holds it.

proc dictionaryListIsValid {value} {
    if {[catch {llength $value}]} {
	return 0
    }
    foreach entry $value {
	if {[catch {llength $entry} n] || $n != 3 || [lindex $entry 1] ni {0 1}
		|| [lindex $entry 0] eq ""} {
	    return 0
	}
    }
    return 1
}

# dictionaryList --
#	The dictionary list of the options: DictList, or DictPath as a list of
#	one entry when DictList is empty (a settings file of an older Pellix).

proc dictionaryList {} {
    set list [getOpt DictList]
    if {[llength $list] == 0 && [getOpt DictPath] ne ""} {
	set list [list [list [getOpt DictPath] 1 ""]]
    }
    return $list
}

# setDictionaryList --
#	Makes list the dictionary list of the options; DictPath follows its
#	first entry, so that an older Pellix reading the settings file finds a
#	dictionary.

proc setDictionaryList {list} {
    setOpt DictList $list
    setOpt DictPath [lindex $list 0 0]
}

# loadDictionaryList --
#
#	Loads the dictionaries of list that are in use, in list order, with
#	their titles.  The engine loads a list all or nothing; a file that
#	cannot be used is left out and the others are loaded again.
#
# Results:
#	A list of {path message} for the files left out.
#
# Side effects:
#	Replaces the engine's dictionaries; with no usable file, none is
#	loaded.

proc loadDictionaryList {list} {
    set paths {}
    set titles {}
    foreach entry $list {
	lassign $entry path use title
	if {$use} {
	    lappend paths $path
	    lappend titles $title
	}
    }
    set problems {}
    while {[llength $paths]} {
	if {![catch {zolfen dictionaries {*}$paths} msg opts]} {
	    zolfen titles {*}$titles
	    return $problems
	}
	lassign [dict get $opts -errorcode] - - failed reason
	set i [lsearch -exact $paths $failed]
	if {$i < 0} {
	    # Not a file of the list (cannot happen): give up rather than loop.
	    lappend problems [list [lindex $paths 0] $msg]
	    break
	}
	lappend problems [list $failed $reason]
	set paths [lreplace $paths $i $i]
	set titles [lreplace $titles $i $i]
    }
    zolfen dictionary
    return $problems
}

# tellDictionaryProblems --
#	Reports the files of the dictionary list that could not be loaded.

proc tellDictionaryProblems {problems} {
    if {[llength $problems] == 0} {
	return
    }
    if {[llength $problems] == 1} {
	lassign [lindex $problems 0] path msg
	tellError "error loading dictionary '$path' : $msg"
	return
    }
    set lines {}
    foreach problem $problems {
	lassign $problem path msg
	lappend lines "'$path' : $msg"
    }
    tellError "cannot load these dictionaries, they are left out:\n[join $lines \n]"
}

# ---------------------------------------------------------------------------
# Long searches
# ---------------------------------------------------------------------------

# While a search runs, the engine calls searchProgress about every 100 ms;
# it shows how far the search got and lets Tk handle events, so that the
# window redraws and Escape can stop the search.  Meanwhile the engine
# refuses anything that would change its state ("search in progress"): a
# search asked for in the meantime waits for the running one (and stops it,
# when it is for the same view), and other work on the engine waits too
# (whenEngineFree).  SearchRunning is the view whose search runs, or empty;
# EngineQueue the scripts waiting for the engine.

set SearchRunning ""
set EngineQueue {}

# searchProgress --
#	The engine's progress script: fraction of the dictionaries done.

proc searchProgress {fraction} {
    global SearchRunning
    set view $SearchRunning
    if {$view ne "" && [winfo exists $view.results.label]} {
	$view.results.label configure \
	    -text [format "Searching... %d%%  (Escape stops)" [expr {int($fraction * 100)}]]
    }
    update
}

# runSearch --
#	Runs zolfen searchType what mode for view, noting that the view's
#	search runs; afterwards the work that waited for it goes on.
#
# Results:
#	The search's count; its error is passed on.

proc runSearch {view searchType what mode} {
    global SearchRunning
    set SearchRunning $view
    try {
	return [zolfen $searchType $what $mode]
    } finally {
	set SearchRunning ""
	after idle runEngineQueue
    }
}

# searchWaits --
#
#	Called by doSearch before it touches the engine: while another search
#	runs, this one waits for it (the running search is stopped when it is
#	the same view's, whose input changed since).
#
# Results:
#	1 when the search was put off, 0 when it may run now.

proc searchWaits {searchType view mode what args} {
    global SearchRunning EngineQueue
    if {$SearchRunning eq ""} {
	return 0
    }
    if {$SearchRunning eq $view} {
	zolfen stop
    }
    # A later search of the same view replaces one still waiting.
    set queue {}
    foreach item $EngineQueue {
	if {[lindex $item 0] ne "search" || [lindex $item 1] ne $view} {
	    lappend queue $item
	}
    }
    lappend queue [list search $view [list doSearch $searchType $view $mode $what {*}$args]]
    set EngineQueue $queue
    return 1
}

# whenEngineFree --
#	Evaluates script at the global level now, or once the running search
#	is over.

proc whenEngineFree {script} {
    global SearchRunning EngineQueue
    if {$SearchRunning eq ""} {
	uplevel #0 $script
    } else {
	lappend EngineQueue [list work "" $script]
    }
}

# runEngineQueue --
#	Runs what waited for the engine, in order, as long as no search runs.

proc runEngineQueue {} {
    global SearchRunning EngineQueue
    while {$SearchRunning eq "" && [llength $EngineQueue]} {
	set item [lindex $EngineQueue 0]
	set EngineQueue [lrange $EngineQueue 1 end]
	lassign $item kind view script
	if {$kind eq "search" && ![winfo exists $view]} {
	    continue
	}
	if {[catch {uplevel #0 $script} msg opts]} {
	    # Reported as an error of an event handler would be.
	    after idle [list return -options $opts $msg]
	}
    }
}

# cmdStopSearch --
#	Escape in a view: stops the view's search while it runs.

proc cmdStopSearch {view} {
    global SearchRunning
    if {$SearchRunning eq $view} {
	zolfen stop
    }
}

# appliInit --
#
#	Start-up: sets the option defaults, reads the settings file, and loads
#	the dictionary, the approximation table and the phonetic table.
#
# Side effects:
#	A settings file that fails to evaluate, or a dictionary or table that
#	fails to load, is reported and start-up goes on: the first view then
#	asks for a dictionary, and the searches that need a missing table
#	report improper input.

proc appliInit {} {
    global OptionCat ResourcePath INITPath Appli InputKind SearchMode

    foreach pair $OptionCat {
	setOpt [lindex $pair 0] [lindex $pair 1]
    }
    setOpt DictPath $ResourcePath/dictiona.txt

    if {[file isfile $INITPath]} {
	if {[catch {uplevel #0 [list source -encoding utf-8 \
		[file nativename $INITPath]]} msg opts]} {
	    tellError "error in settings file '$INITPath'[errorLineOf $opts] : $msg"
	}
	checkOptions
    }

    # A dictionary named on the command line serves this run only: the
    # dictionary list (DictList, DictPath), and so the settings file, keep the
    # saved one, which is also used when the named file cannot be loaded.
    set runDict [commandLineDictionary]
    set loaded 0
    if {$runDict ne ""} {
	if {![file isfile $runDict]} {
	    tellError "cannot open dictionary '$runDict' : not a file"
	} elseif {[catch {zolfen dictionary $runDict} msg]} {
	    tellError "error loading dictionary '$runDict' : $msg"
	} else {
	    set loaded 1
	    set ::RunDictionary $runDict
	}
    }
    if {!$loaded} {
	set problems [loadDictionaryList [dictionaryList]]
	# With none loaded, the first view says why a file that is missing (or
	# no file) is not used, and asks for one.
	if {[llength [zolfen dictionaries]] == 0} {
	    set problems [lmap problem $problems {
		if {![file isfile [lindex $problem 0]]} continue
		set problem
	    }]
	}
	tellDictionaryProblems $problems
    }
    zolfen order [getOpt HitOrder]
    zolfen progress searchProgress

    set approx $ResourcePath/wylieapp.tbl
    if {[file isfile $approx]} {
	if {[catch {zolfen approx $approx} msg]} {
	    tellError "error loading Wylie-Approximate table '$approx' : $msg"
	}
    } else {
	dialogEscapeKey .msg 0
	tk_dialog .msg "" "cannot load Wylie-Approximate table" warning 0 OK
    }

    set phon [getOpt PhonTable]
    if {$phon eq "" || ![file isfile $phon]} {
	set phon $ResourcePath/peloose.pho
	setOpt PhonTable $phon
    }
    if {[file isfile $phon]} {
	catch {zolfen phonetics $phon} msg
	if {$msg ne ""} {
	    tellError "error loading phonetic table '$phon' : $msg"
	}
    } else {
	dialogEscapeKey .msg 0
	tk_dialog .msg "" "cannot load phonetic table '$phon'" warning 0 OK
    }

    set geometry [getOpt LastGeometry]
    if {$geometry ne ""} {
	option add $Appli*geometry $geometry startupFile
    }
    if {[getOpt LastSearchType] ne ""} {
	set InputKind(.view1) [getOpt LastSearchType]
	set SearchMode(.view1) [getOpt LastSearchArea]
    }
    tibetanInit
}

# ---------------------------------------------------------------------------
# Search views
# ---------------------------------------------------------------------------

# PellixView --
#
#	Opens the search view view, building it if it does not exist, and
#	asks for a dictionary at once when none is loaded.
#
# Side effects:
#	Empties the engine's shared hit list; counts the view in ViewCount
#	and records it in ViewsOpened (the next view opens offset from it).

proc PellixView {view} {
    global ViewCount ViewsOpened
    if {![winfo exists $view]} {
	buildView $view
    }
    update idletasks
    wm deiconify $view
    update
    raise $view
    update idletasks
    update
    # While a search runs (this view was opened from its progress) the
    # engine holds dictionaries.
    if {[catch {zolfen reset} msg] && $msg ne "search in progress"} {
	askForDictionary $view
    }
    set ::EngineSearch {}
    incr ViewCount
    lappend ViewsOpened $view
}

# buildView --
#	Creates the widgets of a search view: menu bar, command row, refine
#	area and results pane.  The window stays withdrawn.

proc buildView {view} {
    global Appli AreaDescriptor InputDescriptor Refines RefineTop LastSearch

    toplevel $view -class $Appli
    wm withdraw $view
    wm protocol $view WM_DELETE_WINDOW [list viewDestroy $view]
    wm resizable $view 1 1

    option add *Pellix.geometry +10+10 widgetDefault
    option add *Pellix.results.sc.text.height 24 widgetDefault
    option add *Pellix*Entry.background White widgetDefault
    placeView $view

    createMenuBar $view

    set c $view.commands
    frame $c -relief groove -borderwidth 2
    pack $c -fill x -padx 6 -pady 6
    button $c.go -text " SEARCH " -command [list cmdSearch $view]
    pack $c.go -side left -padx 10
    makeOptionMenu $c.mode $AreaDescriptor SearchMode($view) AreaCode
    pack $c.mode -side left
    makeOptionMenu $c.inKind $InputDescriptor InputKind($view) InputCode
    pack $c.inKind -side left
    entry $c.input -width 15
    pack $c.input -side left -fill both -expand 1
    bindInput $view $c.input
    focus $c.input

    frame $view.refines -relief groove -borderwidth 2
    pack $view.refines -fill x -padx 16 -pady 2
    frame $view.refines.c -relief groove -borderwidth 2
    pack $view.refines.c -side top -fill x -expand 1
    button $view.refines.c.b -text " Refine... " -command [list cmdRefine $view]
    pack $view.refines.c.b -side left
    # Shown beside the refine lines once there are more than fit.
    scrollbar $view.refines.yscroll -command [list refineScroll $view] \
	-takefocus 0
    set Refines($view) 1
    set RefineTop($view) 0
    unset -nocomplain LastSearch($view)

    frame $view.results -relief sunken -borderwidth 2
    label $view.results.label -text "Results:" -justify left
    pack $view.results.label -side top -anchor w
    frame $view.results.sc
    yscrolledText $view.results.sc
    pack $view.results.sc -side bottom -fill both -expand 1
    pack $view.results -fill both -expand 1

    $view.results.sc.yscroll configure -takefocus 0

    setStyles [resultsForm $view]
    readOnlyResults [resultsForm $view]
    bindViewKeys $view
    typingWatch $view
    wm title $view "$Appli: Tibetan Dictionary Search"
    viewMinSize $view
}

# placeView --
#
#	Places a new view.  The first one takes the size and place of the view
#	closed last (the option Pellix*geometry, from the settings file) or
#	the default place (*Pellix.geometry); Tk does not apply a geometry
#	resource to a toplevel by itself.  A view opened while others are
#	open takes the size of the one opened last and opens down and to the
#	right of it, so that it does not hide it.  Either way the geometry is
#	clamped to the screen: a saved size larger than the screen (a view
#	that grew with its refine lines) would make X refuse the window.

proc placeView {view} {
    global ViewsOpened
    set geometry [option get $view geometry Geometry]
    if {[info exists ViewsOpened]} {
	foreach other [lreverse $ViewsOpened] {
	    if {$other ne $view && [winfo exists $other]} {
		set geometry [offsetGeometry [wm geometry $other] 30]
		break
	    }
	}
    }
    set geometry [clampGeometry $geometry]
    if {$geometry ne ""} {
	catch {wm geometry $view $geometry}
    }
}

# offsetGeometry --
#
#	Moves a geometry "WxH+X+Y" by step pixels right and down; a coordinate
#	that would put the window past the screen's edge starts again at 10.
#
# Results:
#	The new geometry; only the size for a geometry placed from the right
#	or bottom edge; an empty string for anything else.

proc offsetGeometry {geometry step} {
    if {![regexp {^(\d+)x(\d+)([+-])(-?\d+)([+-])(-?\d+)$} $geometry \
	    -> w h sx x sy y]} {
	return ""
    }
    scan "$w $h $x $y" "%d %d %d %d" w h x y
    if {$sx eq "-" || $sy eq "-"} {
	return ${w}x$h
    }
    incr x $step
    incr y $step
    if {$x + $w > [winfo screenwidth .]} {
	set x 10
    }
    if {$y + $h > [winfo screenheight .]} {
	set y 10
    }
    return ${w}x$h+$x+$y
}

# clampGeometry --
#
#	Fits a Tk geometry string ("WxH+X+Y", "WxH" or "+X+Y", offsets may be
#	negative or counted from the right and bottom edges with "-") to the
#	screen: the size at most the screen's, the offsets such that the
#	window lies on the screen.
#
# Results:
#	The clamped geometry, or an empty string for a string that is no
#	geometry.

proc clampGeometry {geometry} {
    if {![regexp {^=?(?:(\d+)x(\d+))?(?:([+-])(-?\d+)([+-])(-?\d+))?$} \
	    $geometry -> w h sx x sy y]} {
	return ""
    }
    set screenW [winfo screenwidth .]
    set screenH [winfo screenheight .]
    set result ""
    # Without a size, keep at least a corner of the window on the screen.
    set spanW 100
    set spanH 100
    if {$w ne ""} {
	scan "$w $h" "%d %d" w h
	set w [expr {max(1, min($w, $screenW))}]
	set h [expr {max(1, min($h, $screenH))}]
	append result ${w}x$h
	set spanW $w
	set spanH $h
    }
    if {$sx ne ""} {
	scan "$x $y" "%d %d" x y
	set x [expr {max(0, min($x, $screenW - $spanW))}]
	set y [expr {max(0, min($y, $screenH - $spanH))}]
	append result $sx$x$sy$y
    }
    return $result
}

# viewMinSize --
#	Sets the smallest size the window manager lets the view take: room
#	for the whole command row with a usable input field, the menu bar,
#	the refine lines shown and a few lines of results.

proc viewMinSize {view} {
    update idletasks
    set c $view.commands
    set width 0
    foreach child [pack slaves $c] {
	lassign [dict get [pack info $child] -padx] left right
	if {$right eq ""} {
	    set right $left
	}
	incr width [expr {[winfo reqwidth $child] + $left + $right}]
    }
    # The input may shrink to ten characters, not less.
    set input $c.input
    incr width [expr {[font measure [$input cget -font] 0000000000] \
	+ 2 * ([$input cget -borderwidth] + [$input cget -highlightthickness]) \
	- [winfo reqwidth $input]}]
    incr width [expr {2 * [$c cget -borderwidth] + 2 * 6}]

    set t [resultsForm $view]
    set height [expr {[winfo reqheight $view] - [winfo reqheight $t] \
	+ 3 * [font metrics [$t cget -font] -linespace] \
	+ 2 * ([$t cget -borderwidth] + [$t cget -highlightthickness] + [$t cget -pady])}]
    wm minsize $view $width $height
}

# bindViewKeys --
#	The keys of a view as a whole: Tab and Shift-Tab move the focus
#	through the view's controls (focusStep), and the accelerators that
#	the Files menu shows.

proc bindViewKeys {view} {
    bind $view <Tab> "[list focusStep $view %W 1]; break"
    bind $view <<PrevWindow>> "[list focusStep $view %W -1]; break"
    foreach key {n N} {
	bind $view <Control-Key-$key> fileCmdAddView
    }
    foreach key {q Q} {
	bind $view <Control-Key-$key> [list fileCmdExit $view]
    }
    bind $view <Key-Escape> [list cmdStopSearch $view]
}

# viewFocusOrder --
#	The keyboard focus cycle of a view: the input, the input-kind and
#	area menus, SEARCH, the refine button, the widgets of each refine
#	line, and the results pane.

proc viewFocusOrder {view} {
    set c $view.commands
    set order [list $c.input $c.inKind $c.mode $c.go $view.refines.c.b]
    foreach line [refineLines $view] {
	lappend order $line.type $line.text $line.area $line.clear $line.kill
    }
    lappend order [resultsForm $view]
    return $order
}

# focusStep --
#	Moves the focus from w to the next (step 1) or previous (step -1)
#	widget of the view's focus cycle, scrolling a refine line into sight
#	first.  From a widget outside the cycle, Tab goes to the input.

proc focusStep {view w step} {
    set order [viewFocusOrder $view]
    set i [lsearch -exact $order $w]
    if {$i < 0} {
	set i [expr {$step > 0 ? -1 : 0}]
    }
    set next [lindex $order [expr {($i + $step) % [llength $order]}]]
    set line [winfo parent $next]
    if {[winfo parent $line] eq "$view.refines"} {
	refineSee $view $line
	# A line that was hidden is mapped only now; Tk gives the focus
	# only to a mapped window.
	update idletasks
    }
    tk::TabToWindow $next
}

# The bindings of Tk's Text class that the results pane keeps: those that
# move the view, the insertion cursor or the selection, and copying.
# Every binding that edits (typing, Return, Tab, BackSpace, Delete, cut,
# paste, undo) is left out.
set ResultsKeptBindings {
    <<Copy>> <<SelectAll>> <<SelectNone>> <<Select*>>
    <<LineStart>> <<LineEnd>> <<PrevChar>> <<NextChar>> <<PrevWord>>
    <<NextWord>> <<PrevLine>> <<NextLine>> <<PrevPara>> <<NextPara>>
    <*Button-*> <ButtonRelease-*> <B1-*> <B2-*> <*MouseWheel> <Control-B1-Motion>
    <Key-Prior> <Key-Next> <Shift-Key-Prior> <Shift-Key-Next>
    <Control-Key-Prior> <Control-Key-Next> <Control-Key-Home> <Control-Key-End>
    <Control-Shift-Key-Home> <Control-Shift-Key-End> <Key-Select>
    <Shift-Key-Select> <Control-Key-space> <Control-Shift-Key-space>
}

# readOnlyResults --
#
#	Makes the results pane t read-only for the user while it stays in the
#	normal state, so that the search engine still inserts the hits: the
#	pane takes the focus, its text can be selected with the mouse and the
#	keyboard, copied (Ctrl-C) and selected whole (Ctrl-A), but no key
#	changes it.  Tab leaves it like any other widget.
#
# Side effects:
#	Creates the binding class PellixResults on first use; replaces the
#	Text class in t's binding tags by it.

proc readOnlyResults {t} {
    global ResultsKeptBindings
    if {[bind PellixResults] eq ""} {
	foreach event [bind Text] {
	    foreach pattern $ResultsKeptBindings {
		if {[string match $pattern $event]} {
		    bind PellixResults $event [bind Text $event]
		    break
		}
	    }
	}
	foreach key {a A} {
	    bind PellixResults <Control-Key-$key> {%W tag add sel 1.0 end}
	}
    }
    bindtags $t [list $t PellixResults [winfo toplevel $t] all]
}

# bindInput --
#	The search input's own bindings, on top of Tk's Entry bindings.  Up
#	and Down walk through the search history; Shift-Up and Shift-Down
#	scroll the results pane by a line, Page Up and Page Down by a page.

proc bindInput {view input} {
    global AreaDescriptor InputDescriptor
    set t [resultsForm $view]
    bind $input <Return> [list cmdSearch $view]
    bind $input <Control-Button-2> {%W delete 0 end}
    bind $input <Button-3> {::tk::EntryPaste %W %x}
    bind $input <Control-Button-3> {%W delete 0 end; ::tk::EntryPaste %W %x}
    bind $input <Up> [list historyUp $view]
    bind $input <Down> [list historyDown $view]
    bind $input <Shift-Up> [list $t yview scroll -1 units]
    bind $input <Shift-Down> [list $t yview scroll 1 units]
    bind $input <Prior> [list $t yview scroll -1 pages]
    bind $input <Next> [list $t yview scroll 1 pages]
    foreach {key code} {a A d D e E s S} {
	bind $input <Alt-$key> [list set SearchMode($view) \
		[comboByCode $AreaDescriptor $code]]
    }
    foreach {key code} {w search x approxsearch p phonsearch} {
	bind $input <Alt-$key> [list set InputKind($view) \
		[comboByCode $InputDescriptor $code]]
    }
}

# createMenuBar --
#	Builds the Files, Options and Help menus of a view.

proc createMenuBar {view} {
    global Appli
    set bar $view.mbar
    frame $bar -relief groove -borderwidth 1
    pack $bar -side top -fill x
    menubutton $bar.files -text Files -menu $bar.files.menu
    menubutton $bar.view -text Options -menu $bar.view.menu
    menubutton $bar.help -text Help -menu $bar.help.menu
    pack $bar.files $bar.view -side left
    pack $bar.help -side right -ipadx 10

    set m [menu $bar.files.menu]
    $m add command -label "New View" -accelerator Ctrl-N -command fileCmdAddView
    $m add command -label "Export to text file..." \
	-command [list fileCmdExport txt $view]
    $m add separator
    $m add command -label Exit -accelerator Ctrl-Q \
	-command [list fileCmdExit $view]

    set m [menu $bar.view.menu]
    $m add command -label "Setup Dictionary" -command [list fileCmdOpen $view]
    $m add command -label "Dictionaries..." -command [list cmdDictionaries $view]
    $m add command -label Display -command [list cmdSettings $view]
    $m add command -label Phonetics -command [list cmdPhonSettings $view]

    set m [menu $bar.help.menu]
    $m add command -label "About $Appli" -command [list helpAbout $view]
    $m add command -label Manual -command [list helpIntro $view]

    createHistoryMenu $view
}

proc resultsForm {view} {
    return $view.results.sc.text
}

# yscrolledText --
#	Creates a text with its vertical scrollbar in frame, as the children
#	"text" and "yscroll".

proc yscrolledText {frame} {
    scrollbar $frame.yscroll -relief sunken -command [list $frame.text yview]
    text $frame.text -relief groove -borderwidth 3 -width 80 -wrap word \
	-yscrollcommand [list $frame.yscroll set]
    pack $frame.yscroll -side right -fill y
    pack $frame.text -side left -fill both -expand 1
}

# setStyles --
#	Configures the results tags in which zolfen inserts headers and
#	definitions, from the current options.

proc setStyles {text} {
    $text configure -wrap word
    resultTags $text \
	[list [getOpt WylieFont] [getOpt WylieFontSize] [getOpt WylieFontStyle]] \
	[list [getOpt DefinFont] [getOpt DefinFontSize] [getOpt DefinFontStyle]] \
	[getOpt DefinMargin] [getOpt HighColor]
    tibetanStyle $text
}

# resultTags --
#
#	Configures the results tags of the text widget text: headers in the
#	font wylie, definitions in the font defin with the left margin margin,
#	highlighted text in the colour high (none when high is empty).  The
#	wrapped lines of a long header or definition are indented by four
#	characters of its font (a hanging indent), so that they do not look
#	like the start of another entry.  With several dictionaries the line
#	that names each one before its hits is a bar across the pane in the
#	definitions' family, bold.
#
# Side effects:
#	Creates or reconfigures the tags WylieEntry, WylieHigh, Definition,
#	DefHigh and DictHeading.

proc resultTags {text wylie defin margin high} {
    set wylieHang [font measure $wylie 0000]
    set definHang [expr {$margin + [font measure $defin 0000]}]
    $text tag configure WylieEntry -font $wylie -lmargin2 $wylieHang
    $text tag configure WylieHigh -font $wylie -lmargin2 $wylieHang \
	-foreground $high
    $text tag configure Definition -font $defin -lmargin1 $margin \
	-lmargin2 $definHang
    $text tag configure DefHigh -font $defin -lmargin1 $margin \
	-lmargin2 $definHang -foreground $high
    dictionaryHeadingTag $text $defin
}

# dictionaryHeadingTag --
#	Configures the tag DictHeading of text from the definitions' font.

proc dictionaryHeadingTag {text defin} {
    lassign $defin family size
    $text tag configure DictHeading -font [list $family [expr {$size + 1}] bold] \
	-foreground gray20 -background gray88 -spacing1 6 -spacing3 3 \
	-lmargin1 4 -lmargin2 4
}

# redisplayHits --
#	Refills the results pane of view from the engine's hit list.

proc redisplayHits {view} {
    set t [resultsForm $view]
    $t delete 1.0 end
    zolfen display $t [getOpt Highlight]
}

# cmdSearch --
#
#	Searches with the view's input kind, area, input text and refine
#	lines.  how is "commit" for a search the user asked for (Return,
#	SEARCH, the History menu) and "typed" for one that a pause in typing
#	started (typedSearch).
#
# Side effects:
#	Those of doSearch; cancels the view's pending typed search, and
#	records the query in the search history (searchRecord).

proc cmdSearch {view {how commit}} {
    global InputCode InputKind AreaCode SearchMode
    typedSearchCancel $view
    set query [typingSeen $view]
    set n [doSearch $InputCode($InputKind($view)) $view $AreaCode($SearchMode($view)) \
	[$view.commands.input get] [refineFilters $view] $how]
    searchRecord $view $how [lrange $query 0 2] $n
}

# doSearch --
#
#	Runs one search: resets the engine, sends the hit limit and the refine
#	filters, searches with searchType (search, approxsearch or phonsearch)
#	for what in area mode, and shows the hits and their count in view.
#	The refine filters are those of the view's refine lines, or, when
#	given as a further argument, a list of {require|exclude text area}
#	filters (a search run again with the filters it had).  A last
#	argument "typed" marks a search started by a pause in typing: the
#	user is still typing, so a missing dictionary, input that cannot be
#	converted yet and a missing table leave the view as it was, without
#	a message (typedSearchQuiet); Return reports them.
#
# Results:
#	The count of the search (negative for input that cannot be
#	converted), or an empty string when no search ran: empty input, no
#	dictionary, a failure, or a newer search of the same view that
#	started while this one waited for the watch cursor.
#
# Side effects:
#	Refills the view's results pane and label.  Input that the engine
#	cannot convert is reported as "improper input !" with the unusable
#	part of the input selected; a missing table, or a failure of the
#	search (the dictionary changed on disk), is reported to the user.
#	Tibetan script in the input and the refine texts is searched as Wylie
#	(searchedTexts).  A search that found its hits is recorded in
#	LastSearch(view), as typed, so that the view can run it again
#	(redrawSearches).

proc doSearch {searchType view mode what args} {
    global LastSearch SearchCount EngineSearch

    if {$what eq ""} {
	return
    }
    if {[searchWaits $searchType $view $mode $what {*}$args]} {
	return
    }
    set how [lindex $args 1]
    set ticket [searchTicket $view]
    # The watch cursor is shown before the engine is set up: the events
    # handled meanwhile may run another search (a click in another view),
    # whose reset would clear this search's hit limit and refine filters.
    set cursor [$view cget -cursor]
    $view configure -cursor watch
    update
    if {![searchTicketValid $view $ticket]} {
	# A newer search of this view ran meanwhile (Return pressed while a
	# typed search waited): its hits are the ones to show.
	catch {$view configure -cursor $cursor}
	return
    }
    if {[catch {zolfen reset} msg]} {
	$view configure -cursor $cursor
	if {$how eq "typed"} {
	    return
	}
	if {$msg eq "dictionary non initialised"} {
	    set msg "Please setup the Tibetan dictionary\nusing the Options / Dictionary menu"
	}
	tellError $msg
	return
    }
    set max [getOpt HitMax]
    if {[llength $args]} {
	set filters [lindex $args 0]
    } else {
	set filters [refineFilters $view]
    }
    set previous [expr {[info exists LastSearch($view)] ? $LastSearch($view) : ""}]
    unset -nocomplain LastSearch($view)
    # Tibetan script is searched as Wylie; the view keeps what was typed.
    set typed [list $what $filters]
    if {![searchedTexts $view $searchType what filters $how]} {
	if {$how eq "typed"} {
	    typedSearchQuiet $view $previous
	}
	$view configure -cursor $cursor
	return
    }
    if {[catch {
	zolfen hitmax $max
	foreach filter $filters {
	    zolfen {*}$filter
	}
	runSearch $view $searchType $what $mode
    } n]} {
	set EngineSearch {}
	searchFailed $view $n
	catch {$view configure -cursor $cursor}
	return
    }
    # The view may have been closed while the search ran.
    if {![winfo exists $view]} {
	return
    }
    if {$n < 0 && $how eq "typed"} {
	typedSearchQuiet $view $previous
	$view configure -cursor $cursor
	return $n
    }
    set EngineSearch [expr {$n >= 0 ? [list $searchType $mode $what $filters $max] : ""}]
    redisplayHits $view

    set label $view.results.label
    if {$n > $max} {
	$label configure -text [format "Results: %d items (%d displayed)" $n $max]
	[resultsForm $view] insert end "\n\[ and more ... \]\n\n" WylieHigh
    } elseif {$n < 0} {
	$label configure -text "improper input !"
	# The engine counts the unusable position in bytes of the UTF-8
	# input; the entry counts characters.
	set bytes [encoding convertto utf-8 $what]
	set first [string length [encoding convertfrom utf-8 \
		[string range $bytes 0 [expr {-2 - $n}]]]]
	if {[$view.commands.input get] eq $what} {
	    $view.commands.input selection range $first end
	}
    } else {
	$label configure -text [format "Results: %d items" $n]
    }
    # A syllable of approximate input without a rule converts to nothing:
    # when one was left out, say what was searched.
    if {$searchType eq "approxsearch" && $n >= 0} {
	set searched [zolfen searched]
	if {[string map {" " ""} $searched] ne [regsub -all {[ ,-]} $what ""]} {
	    $label configure -text "[$label cget -text] (searched: $searched)"
	}
    }
    tibetanSearchedNote $view
    if {$n >= 0} {
	set LastSearch($view) [list [incr SearchCount] $searchType $mode {*}$typed]
    }

    $view configure -cursor $cursor
    update
    if {$n == -999} {
	tellTableMissing $searchType
    }
    return $n
}

# refineFilters --
#	The refine filters of view's refine lines, in line order: a list of
#	{require|exclude text area-letter}, lines with a blank text left out.

proc refineFilters {view} {
    global RefineCode RefineType AreaCode RefineArea
    set filters {}
    foreach line [refineLines $view] {
	set text [$line.text get]
	if {[string trim $text " \t\r"] eq ""} {
	    continue
	}
	lappend filters [list $RefineCode($RefineType($line)) $text \
	    $AreaCode($RefineArea($line))]
    }
    return $filters
}

# searchFailed --
#	Reports a search that the engine could not run (a dictionary changed
#	on disk under the search, or can no longer be read), naming the
#	dictionary, or that was stopped.  The view's pane and label are
#	emptied: the engine holds no hits after a failed search.

proc searchFailed {view msg} {
    global errorCode
    set code $errorCode
    if {![winfo exists $view]} {
	return
    }
    [resultsForm $view] delete 1.0 end
    if {$msg eq "search stopped"} {
	$view.results.label configure -text "search stopped"
	return
    }
    $view.results.label configure -text "Results:"
    set path [getOpt DictPath]
    if {[lrange $code 0 1] eq {PELLIX DICTIONARY}} {
	set path [lindex $code 2]
    }
    tellError "error searching dictionary '$path' : $msg"
}

# tellTableMissing --
#	Explains an approximate or phonetic search that found its table not
#	loaded: which table, and how to get one.

proc tellTableMissing {searchType} {
    global ResourcePath
    switch -- $searchType {
	approxsearch {
	    tellError "Approximate syllables need the approximation table\
		'[file join $ResourcePath wylieapp.tbl]', which is not loaded\
		(it is missing or holds no rule).\nPut the table there and\
		start Pellix again."
	}
	phonsearch {
	    tellError "Phonetics need a phonetic table, and none is loaded\
		('[getOpt PhonTable]' is missing or holds no rule).\nChoose a\
		table with Options / Phonetics."
	}
    }
}

# redrawSearches --
#
#	Runs the last search of every view again (with the options now in
#	force: hit limit, fonts, highlighting), so that each view's label and
#	hits stay its own.  The searches run in the order they were first
#	made, so the engine's hit list (which Export writes) again belongs to
#	the view that searched last.  A view without a search keeps its pane,
#	restyled.

proc redrawSearches {} {
    global LastSearch
    set searches {}
    foreach view [array names LastSearch] {
	if {[winfo exists $view]} {
	    lappend searches [list $view {*}$LastSearch($view)]
	}
    }
    foreach search [lsort -integer -index 1 $searches] {
	lassign $search view - searchType mode what filters
	doSearch $searchType $view $mode $what $filters
    }
}

# ---------------------------------------------------------------------------
# Search as you type
# ---------------------------------------------------------------------------

# A change of a view's query (its input text, input kind, area or refine
# lines) made by the user runs the view's search once the user has paused
# this long, in milliseconds.
set TypingDelayMs 250

# The user's events in these widgets may change the query: keys and mouse
# buttons (typing, deleting, pasting, the Alt keys that choose the input
# kind and area).  Leaving the field puts the query shown into the
# history.
bind PellixTyping <KeyPress> {typingCheck [winfo toplevel %W]}
bind PellixTyping <ButtonPress> {typingCheck [winfo toplevel %W]}
bind PellixTyping <ButtonRelease> {typingCheck [winfo toplevel %W]}
bind PellixTyping <FocusOut> {historySettle [winfo toplevel %W]}

# typingWatch --
#	Makes the user's changes of the query of view run its search after a
#	pause: the input field, and the entries of the input-kind and area
#	menus.  Refine lines are watched as they are added (typingWatchLine).

proc typingWatch {view} {
    set c $view.commands
    bindtags $c.input [linsert [bindtags $c.input] 2 PellixTyping]
    typingWatchMenu $view $c.mode.menu
    typingWatchMenu $view $c.inKind.menu
    typingSeen $view
}

# typingWatchLine --
#	Watches the refine line line of view: typing in its text, its two
#	menus, and its clear and dismiss buttons, which change the query when
#	the line holds text.

proc typingWatchLine {view line} {
    set tags [bindtags $line.text]
    bindtags $line.text [linsert $tags [expr {[lsearch -exact $tags Entry] + 1}] \
	PellixTyping]
    typingWatchMenu $view $line.type.menu
    typingWatchMenu $view $line.area.menu
    foreach button [list $line.clear $line.kill] {
	$button configure \
	    -command "[$button cget -command]; [list typingCheck $view]"
    }
}

# typingWatchMenu --
#	Makes every choice in the option menu menu check view's query.

proc typingWatchMenu {view menu} {
    for {set i 0} {$i <= [$menu index end]} {incr i} {
	if {[$menu type $i] eq "radiobutton"} {
	    $menu entryconfigure $i -command [list typingCheck $view]
	}
    }
}

# typingState --
#	The query of view as a search would run it now: the codes of its
#	input kind and area, its input text and its refine filters.

proc typingState {view} {
    global InputCode InputKind AreaCode SearchMode
    list $InputCode($InputKind($view)) $AreaCode($SearchMode($view)) \
	[$view.commands.input get] [refineFilters $view]
}

# typingSeen --
#	Takes the query of view as it is now as known: only a later change
#	runs a typed search.  Returns the query (typingState).

proc typingSeen {view} {
    global TypingSeen
    return [set TypingSeen($view) [typingState $view]]
}

# typingCheck --
#
#	Called after each event that may have changed the query of view.
#
# Side effects:
#	When the query changed: ends the walk through the history (the text
#	is now the user's own), forgets the typed query that was about to
#	enter the history, and starts the pause after which the search runs.

proc typingCheck {view} {
    global TypingSeen
    if {![winfo exists $view]} {
	return
    }
    set state [typingState $view]
    if {[info exists TypingSeen($view)] && $TypingSeen($view) eq $state} {
	return
    }
    set TypingSeen($view) $state
    historyWalkEnd $view
    historySettleCancel $view
    typedSearchSoon $view
}

# typedSearchSoon --
#	(Re)starts the pause after which the view's search runs, when search
#	as you type is on; a pending one is cancelled, so that a burst of
#	keys runs one search.

proc typedSearchSoon {view} {
    global TypingTimer TypingDelayMs
    typedSearchCancel $view
    if {[getOpt SearchAsYouType]} {
	set TypingTimer($view) [after $TypingDelayMs [list typedSearch $view]]
    }
}

# typedSearchCancel --
#	Cancels the pending typed search of view, if any.

proc typedSearchCancel {view} {
    global TypingTimer
    if {[info exists TypingTimer($view)]} {
	after cancel $TypingTimer($view)
	unset TypingTimer($view)
    }
}

# typedSearch --
#
#	The end of a pause in typing: runs the search of view, unless search
#	as you type was switched off meanwhile, the input is empty (the view
#	keeps what it shows, as for Return) or the view already shows the
#	hits of this very query (a key typed and deleted again).
#
# Side effects:
#	Those of cmdSearch with how "typed".

proc typedSearch {view} {
    global TypingTimer LastSearch
    unset -nocomplain TypingTimer($view)
    if {![winfo exists $view] || ![getOpt SearchAsYouType]} {
	return
    }
    set state [typingState $view]
    if {[lindex $state 2] eq ""} {
	return
    }
    if {[info exists LastSearch($view)] && [lrange $LastSearch($view) 1 end] eq $state} {
	return
    }
    cmdSearch $view typed
}

# typedSearchQuiet --
#
#	A typed search whose input cannot be converted yet (a phonetic input
#	ending in half a cluster, say) or whose table is missing: the view
#	keeps the hits and the label of its previous search, and so does the
#	engine, which all views share.
#
# Side effects:
#	Gives LastSearch(view) back its value previous; runs the search that
#	filled the engine's hit list before (EngineSearch) again, without
#	showing it, so that Export writes the hits the views show.

proc typedSearchQuiet {view previous} {
    global LastSearch EngineSearch
    if {$previous ne ""} {
	set LastSearch($view) $previous
    }
    if {[catch {zolfen reset}] || $EngineSearch eq ""} {
	return
    }
    lassign $EngineSearch searchType mode what filters max
    if {[catch {
	zolfen hitmax $max
	foreach filter $filters {
	    zolfen {*}$filter
	}
	zolfen $searchType $what $mode
    }]} {
	set EngineSearch {}
    }
}

# searchTicket --
#	Counts a search of view that starts.  Returns its number.

proc searchTicket {view} {
    global SearchTicket
    return [incr SearchTicket($view)]
}

# searchTicketValid --
#	Whether the search of view numbered ticket is still the view's latest
#	and the view still exists.

proc searchTicketValid {view ticket} {
    global SearchTicket
    return [expr {[winfo exists $view] && $SearchTicket($view) == $ticket}]
}

# ---------------------------------------------------------------------------
# Search history
# ---------------------------------------------------------------------------

# The history holds the last HistoryMax queries, each once, oldest first,
# in the option SearchHistory: {input-kind-code area-code text} each (the
# codes of the descriptor tables, which do not change with the labels).
# A query enters it when the user searches with Return, SEARCH or the
# History menu and the engine can run it (also with no hit); a query that
# typing searched enters it once the user leaves it unchanged for
# HistorySettleMs, or leaves the field, so that the prefixes typed on the
# way do not flood it.  The History menu lists the HistoryMenuMax newest.
set HistoryMax 100
set HistorySettleMs 2000
set HistoryMenuMax 25

# historyIsValid --
#	Whether value can serve as the search history: a list of queries,
#	each an input-kind code, an area code and a text that is not empty.

proc historyIsValid {value} {
    global InputDescriptor AreaDescriptor
    if {![string is list $value]} {
	return 0
    }
    foreach entry $value {
	if {![string is list $entry] || [llength $entry] != 3} {
	    return 0
	}
	lassign $entry kind area text
	if {[lsearch -exact -index 1 $InputDescriptor $kind] < 0
		|| [lsearch -exact -index 1 $AreaDescriptor $area] < 0 || $text eq ""} {
	    return 0
	}
    }
    return 1
}

# historyEntries --
#	The queries of the history, oldest first: at most HistoryMax (a
#	settings file edited by hand may hold more), each a canonical list.

proc historyEntries {} {
    global HistoryMax
    return [lmap entry [lrange [getOpt SearchHistory] end-[expr {$HistoryMax - 1}] end] {
	lrange $entry 0 2
    }]
}

# historyAdd --
#	Makes query ({kind area text}) the newest of the history; an equal
#	older one is removed, and the oldest beyond HistoryMax.

proc historyAdd {query} {
    global HistoryMax
    set query [lrange $query 0 2]
    set entries [lsearch -all -inline -not -exact [historyEntries] $query]
    lappend entries $query
    setOpt SearchHistory [lrange $entries end-[expr {$HistoryMax - 1}] end]
}

# searchRecord --
#
#	What a search of view with how ("commit", "typed" or "" for a search
#	run again) that gave the count n means for the history: query
#	({kind area text}) enters it at once for a committed search, or
#	after a while for a typed one (historySettleSoon).  A search that did
#	not run or could not convert its input enters nothing; nor does a
#	typed search of a query recalled from the history, already in it.

proc searchRecord {view how query n} {
    global HistoryWalk TypedPending
    if {![string is integer -strict $n] || $n < 0} {
	return
    }
    switch -- $how {
	commit {
	    historySettleCancel $view
	    historyWalkEnd $view
	    historyAdd $query
	}
	typed {
	    if {![info exists HistoryWalk($view)]} {
		set TypedPending($view) $query
		historySettleSoon $view
	    }
	}
    }
}

# historySettleSoon --
#	Starts the wait after which the typed query of view that the view
#	shows enters the history.

proc historySettleSoon {view} {
    global SettleTimer HistorySettleMs
    if {[info exists SettleTimer($view)]} {
	after cancel $SettleTimer($view)
    }
    set SettleTimer($view) [after $HistorySettleMs [list historySettle $view]]
}

# historySettle --
#	Puts the typed query that view shows into the history now, if one
#	waits for it (the user paused long enough, left the field, opened
#	the History menu or closed the view).

proc historySettle {view} {
    global TypedPending
    set query ""
    if {[info exists TypedPending($view)]} {
	set query $TypedPending($view)
    }
    historySettleCancel $view
    if {$query ne ""} {
	historyAdd $query
    }
}

# historySettleCancel --
#	Forgets the typed query of view that was to enter the history.

proc historySettleCancel {view} {
    global TypedPending SettleTimer
    unset -nocomplain TypedPending($view)
    if {[info exists SettleTimer($view)]} {
	after cancel $SettleTimer($view)
	unset SettleTimer($view)
    }
}

# historySettleAll --
#	historySettle for every view (the program ends).

proc historySettleAll {} {
    global TypedPending
    foreach view [array names TypedPending] {
	historySettle $view
    }
}

# historyUp --
#
#	Up in the input of view: shows the query before the one shown, with
#	its input kind and area.  The first step keeps what the user was
#	typing (text, input kind and area) to come back to with Down.  A
#	query equal to the one shown is passed over.  Rings the bell at the
#	oldest.
#
# Side effects:
#	Sets HistoryWalk(view) to {draft shown-query}; the search of the
#	query shown runs after the pause (search as you type).

proc historyUp {view} {
    global HistoryWalk
    set entries [historyEntries]
    set current [lrange [typingState $view] 0 2]
    if {[info exists HistoryWalk($view)]} {
	lassign $HistoryWalk($view) draft shown
	set i [lsearch -exact $entries $shown]
	if {$i < 0} {
	    # The query shown left the history (it was cleared).
	    set i [llength $entries]
	}
    } else {
	set draft $current
	set i [llength $entries]
    }
    incr i -1
    while {$i >= 0 && [lindex $entries $i] eq $current} {
	incr i -1
    }
    if {$i < 0} {
	bell
	return
    }
    set entry [lindex $entries $i]
    set HistoryWalk($view) [list $draft $entry]
    historyShow $view $entry
}

# historyDown --
#	Down in the input of view: shows the query after the one shown, and
#	after the newest what the user was typing before the first Up.

proc historyDown {view} {
    global HistoryWalk
    if {![info exists HistoryWalk($view)]} {
	return
    }
    lassign $HistoryWalk($view) draft shown
    set entries [historyEntries]
    set current [lrange [typingState $view] 0 2]
    set i [lsearch -exact $entries $shown]
    if {$i >= 0} {
	incr i
	while {$i < [llength $entries] && [lindex $entries $i] eq $current} {
	    incr i
	}
    }
    if {$i < 0 || $i >= [llength $entries]} {
	historyWalkEnd $view
	historyShow $view $draft
    } else {
	set HistoryWalk($view) [list $draft [lindex $entries $i]]
	historyShow $view [lindex $entries $i]
    }
}

# historyWalkEnd --
#	Ends the walk of view through the history: Up starts again from the
#	newest query.

proc historyWalkEnd {view} {
    global HistoryWalk
    unset -nocomplain HistoryWalk($view)
}

# historyShow --
#	Puts the query ({kind area text}) into view: its input kind, area and
#	text, the insertion cursor at the end; its search runs after the
#	pause, as if typed.

proc historyShow {view query} {
    global InputKind SearchMode InputDescriptor AreaDescriptor
    lassign $query kind area text
    set label [comboByCode $InputDescriptor $kind]
    if {$label ne ""} {
	set InputKind($view) $label
    }
    set label [comboByCode $AreaDescriptor $area]
    if {$label ne ""} {
	set SearchMode($view) $label
    }
    set e $view.commands.input
    $e delete 0 end
    $e insert 0 $text
    $e selection clear
    $e icursor end
    $e xview end
    typingSeen $view
    historySettleCancel $view
    typedSearchSoon $view
}

# createHistoryMenu --
#	The History menu of view's menu bar, beside Options: filled with the
#	newest queries each time it opens.

proc createHistoryMenu {view} {
    set bar $view.mbar
    menubutton $bar.history -text History -menu $bar.history.menu
    pack $bar.history -side left -after $bar.view
    # No tear-off: a torn-off copy would not follow the history.
    menu $bar.history.menu -tearoff 0 \
	-postcommand [list historyMenuFill $view]
}

# historyMenuFill --
#	Fills the History menu of view: the HistoryMenuMax newest queries,
#	newest first, each with its input kind and area beside it, and Clear
#	History.  Choosing a query runs it in view (historyRun).

proc historyMenuFill {view} {
    global HistoryMenuMax InputDescriptor AreaDescriptor
    # The typed query the view shows counts as used once the menu opens.
    historySettle $view
    set m $view.mbar.history.menu
    $m delete 0 end
    set entries [lreverse [historyEntries]]
    if {[llength $entries] == 0} {
	$m add command -label "(no searches yet)" -state disabled
    }
    foreach entry [lrange $entries 0 [expr {$HistoryMenuMax - 1}]] {
	lassign $entry kind area text
	$m add command -label [historyLabel $text] \
	    -accelerator "[comboByCode $InputDescriptor $kind] [comboByCode $AreaDescriptor $area]" \
	    -command [list historyRun $view $entry]
    }
    $m add separator
    $m add command -label "Clear History" -command historyClear \
	-state [expr {[llength $entries] ? "normal" : "disabled"}]
}

# historyLabel --
#	The text of a query as a menu shows it: on one line, and cut short
#	when long.

proc historyLabel {text} {
    set text [regsub -all {[\x00-\x1f]} $text " "]
    if {[string length $text] > 40} {
	set text "[string range $text 0 36]..."
    }
    return $text
}

# historyRun --
#	Shows query ({kind area text}) in view and searches it at once.

proc historyRun {view query} {
    if {![winfo exists $view]} {
	return
    }
    historyWalkEnd $view
    historyShow $view $query
    focus $view.commands.input
    cmdSearch $view
}

# historyClear --
#	Empties the history; views that were walking through it keep what
#	they show.

proc historyClear {} {
    global HistoryWalk TypedPending
    setOpt SearchHistory {}
    unset -nocomplain HistoryWalk
    foreach view [array names TypedPending] {
	historySettleCancel $view
    }
}

# cmdRefine --
#	Adds a refine line (require/exclude a text in an area) to view.  Line
#	numbers are never reused while the view exists.

proc cmdRefine {view} {
    global Refines RqExDescriptor RXAreaDescriptor
    set k $Refines($view)
    incr Refines($view)
    set line $view.refines.$k

    frame $line -relief groove -borderwidth 2
    makeOptionMenu $line.type $RqExDescriptor RefineType($line) RefineCode
    entry $line.text -width 30
    bind $line.text <Return> [list cmdSearch $view]
    makeOptionMenu $line.area $RXAreaDescriptor RefineArea($line) AreaCode
    button $line.clear -text " clear " -command [list $line.text delete 0 end]
    button $line.kill -text " dismiss " -command [list cmdDerefine $view $line]
    pack $line.type $line.text $line.area -side left
    pack $line.kill -side right
    pack $line.clear -side right
    foreach w [concat $line [winfo children $line]] {
	bindtags $w [linsert [bindtags $w] 1 PellixRefine]
    }
    typingWatchLine $view $line
    refineSee $view $line

    $view.refines.c.b configure -text "Refine more..."
}

proc cmdDerefine {view line} {
    destroy $line
    refineLayout $view
    if {[llength [refineLines $view]] == 0} {
	$view.refines.c.b configure -text "Refine..."
    }
}

# The refine area shows this many lines at most; a scroll bar reaches the
# others, so that any number of lines leaves the view usable.
set RefineRowsShown 5

# The mouse wheel over a refine line scrolls the lines.
bind PellixRefine <Button-4> {refineScroll [winfo toplevel %W] scroll -1 units}
bind PellixRefine <Button-5> {refineScroll [winfo toplevel %W] scroll 1 units}
bind PellixRefine <MouseWheel> {
    refineScroll [winfo toplevel %W] scroll [expr {%D > 0 ? -1 : 1}] units
}

# refineLines --
#	The refine lines of view (the frames .refines.1, .refines.2 ...), in
#	the order of their numbers, which is the order they were added in.

proc refineLines {view} {
    set lines {}
    foreach w [winfo children $view.refines] {
	if {[string is digit -strict [winfo name $w]]} {
	    lappend lines $w
	}
    }
    return [lsort -dictionary $lines]
}

# refineLayout --
#
#	Shows the refine lines of view from the first one to show,
#	RefineTop(view), on: at most RefineRowsShown of them, with the scroll
#	bar beside them when there are more.
#
# Side effects:
#	Packs and unpacks refine lines and the scroll bar; adjusts
#	RefineTop(view) to the lines that exist, and the view's minimum size.

proc refineLayout {view} {
    global RefineTop RefineRowsShown
    set lines [refineLines $view]
    set count [llength $lines]
    set rows $RefineRowsShown
    set top [expr {max(0, min($RefineTop($view), $count - $rows))}]
    set RefineTop($view) $top
    set shown [lrange $lines $top [expr {$top + $rows - 1}]]
    foreach line $lines {
	if {$line ni $shown} {
	    pack forget $line
	}
    }
    set scroll $view.refines.yscroll
    set previous $view.refines.c
    if {$count > $rows} {
	pack $scroll -side right -fill y -after $previous
	$scroll set [expr {double($top) / $count}] \
	    [expr {double($top + $rows) / $count}]
	set previous $scroll
    } else {
	pack forget $scroll
    }
    # The lines shown are put in order below the button row; a line that
    # was shown already is moved, not unmapped, so it keeps the focus.
    foreach line $shown {
	pack $line -side top -fill x -after $previous
	set previous $line
    }
    viewMinSize $view
}

# refineScroll --
#	The scroll bar's command for the refine lines of view: "moveto
#	fraction", "scroll n units" (lines) or "scroll n pages".

proc refineScroll {view args} {
    global RefineTop RefineRowsShown
    set count [llength [refineLines $view]]
    switch -- [lindex $args 0] {
	moveto {
	    set RefineTop($view) [expr {round([lindex $args 1] * $count)}]
	}
	scroll {
	    lassign $args - n unit
	    if {[string match p* $unit]} {
		set n [expr {$n * $RefineRowsShown}]
	    }
	    incr RefineTop($view) $n
	}
    }
    refineLayout $view
}

# refineSee --
#	Scrolls the refine lines of view so that line is shown.

proc refineSee {view line} {
    global RefineTop RefineRowsShown
    set i [lsearch -exact [refineLines $view] $line]
    if {$i < $RefineTop($view)} {
	set RefineTop($view) $i
    } elseif {$i >= $RefineTop($view) + $RefineRowsShown} {
	set RefineTop($view) [expr {$i - $RefineRowsShown + 1}]
    }
    refineLayout $view
}

# viewDestroy --
#	Closes a view; closing the last one ends the program with the
#	settings saved.

proc viewDestroy {view} {
    global ViewCount
    saveViewSettings $view
    destroy $view
    incr ViewCount -1
    if {$ViewCount <= 0} {
	allDone
    }
}

# fileCmdOpen --
#
#	Lets the user choose the dictionary file and makes it the first of the
#	dictionary list (setupDictionary).

proc fileCmdOpen {view {dir ""}} {
    set cur [getOpt DictPath]
    if {$dir eq ""} {
	set dir [file dirname $cur]
    }
    set path [tk_getOpenFile -title "Setup Tibetan Dictionary" \
	-initialdir [fileDialogDir $dir] \
	-initialfile [file tail $cur]]
    if {$path eq ""} {
	return
    }
    whenEngineFree [list setupDictionary $path]
}

# setupDictionary --
#
#	Puts path in the place of the first dictionary of the list (the one
#	DictPath names), in use, under its file name; an entry of the same
#	file further down goes.  With a list of one dictionary this is simply
#	choosing the dictionary.
#
# Side effects:
#	On success the options hold the new list and the engine searches it.
#	A file that fails to load is reported and everything stays as it was.

proc setupDictionary {path} {
    set old [dictionaryList]
    set list [list [list $path 1 ""]]
    foreach entry [lrange $old 1 end] {
	if {[lindex $entry 0] ne $path} {
	    lappend list $entry
	}
    }
    set problems [loadDictionaryList $list]
    set i [lsearch -exact -index 0 $problems $path]
    if {$i >= 0} {
	tellError "error loading dictionary '$path' : [lindex $problems $i 1]"
	loadDictionaryList $old
	return
    }
    setDictionaryList $list
    unset -nocomplain ::RunDictionary
    tellDictionaryProblems $problems
}

# askForDictionary --
#
#	Asks for a dictionary when none is loaded (at start-up, or when a view
#	opens): says why the configured one is not in use, when it is missing
#	or unreadable (a file that failed to load was reported by then), and
#	opens the file dialog in the resource directory, where the dictionary
#	that ships with Pellix lives.

proc askForDictionary {view} {
    global ResourcePath
    set dict [getOpt DictPath]
    set why [dictionaryProblem $dict]
    if {$why ne ""} {
	tellError "$why\nPlease choose a dictionary file (Pellix comes with\
	    dictiona.txt in '$ResourcePath')."
    }
    fileCmdOpen $view $ResourcePath
}

# dictionaryProblem --
#	Says why path cannot be opened as the dictionary: it is not set, does
#	not exist, is no regular file or cannot be read.  An empty string for
#	a readable file.

proc dictionaryProblem {path} {
    if {$path eq ""} {
	return "No dictionary is set up."
    }
    if {![file exists $path]} {
	return "The dictionary '$path' does not exist."
    }
    if {[file isdirectory $path]} {
	return "The dictionary '$path' is a directory, not a file."
    }
    if {![file isfile $path]} {
	return "The dictionary '$path' is not a regular file."
    }
    if {![file readable $path]} {
	return "The dictionary '$path' cannot be read (permission denied)."
    }
    return ""
}

# fileDialogDir --
#
#	Chooses the initial directory of a file dialog.  Tk's file dialog on
#	X11 reads its initial directory as a glob pattern: a name holding
#	brackets, braces, "*", "?" or a leading "~" makes it fail, or open
#	another directory.
#
# Results:
#	dir when it is a directory the dialog can start in, else the working
#	directory, else the root directory.

proc fileDialogDir {dir} {
    foreach candidate [list $dir [pwd] /] {
	if {[file isdirectory $candidate] && ![catch {glob $candidate} found]
		&& [lindex $found 0] eq $candidate} {
	    return $candidate
	}
    }
    return /
}

# fileCmdExport --
#	Writes the current hit list (of whichever view searched last) to a
#	file the user chooses.

proc fileCmdExport {mode view} {
    set path [tk_getSaveFile -initialdir [fileDialogDir [pwd]] -title Export \
	-defaultextension $mode \
	-initialfile [string range $view 1 end].$mode]
    if {$path eq ""} {
	return
    }
    whenEngineFree [list exportHitsTo $mode $path]
}

# exportHitsTo --
#	Writes the engine's hit list to path, reporting a failure.

proc exportHitsTo {mode path} {
    if {[catch {zolfen export $mode $path} msg]} {
	tellError "cannot export the hits to '$path' : $msg"
    }
}

# fileCmdAddView --
#	Opens a new view on the lowest free number.

proc fileCmdAddView {} {
    for {set i 1} {[winfo exists .view$i]} {incr i} {}
    PellixView .view$i
}

proc fileCmdExit {view} {
    saveViewSettings $view
    allDone
}

# ---------------------------------------------------------------------------
# Dialogs
# ---------------------------------------------------------------------------

# GeneralDialog --
#
#	Builds a dialog window w (class Dialog, withdrawn) with a work frame
#	and a button row: OK runs callback with w appended, Cancel hides w.
#	Return presses the button that has the focus, else OK (the default
#	button); Escape presses Cancel, or OK when the dialog has no Cancel.
#
# Results:
#	w.  An existing w is returned unchanged.

proc GeneralDialog {w title {callback {wm withdraw}}} {
    if {[winfo exists $w]} {
	return $w
    }
    toplevel $w -class Dialog
    wm withdraw $w
    wm title $w $title

    frame $w.buttons -relief groove -borderwidth 1
    pack $w.buttons -side bottom -fill x
    button $w.ok -text OK -command [list {*}$callback $w]
    pack $w.ok -in $w.buttons -side left -padx 3m -pady 2m
    button $w.cancel -text Cancel -command [list wm withdraw $w]
    pack $w.cancel -in $w.buttons -side right -padx 3m -pady 2m

    frame $w.work
    pack $w.work -side top -expand 1 -fill both
    $w.ok configure -default active
    foreach key {Return KP_Enter} {
	bind $w <Key-$key> {dialogReturn %W}
    }
    bind $w <Key-Escape> {dialogEscape %W}
    raise $w
    return $w
}

# dialogReturn --
#	Return in the dialog that holds w: presses the button w when the focus
#	is on a button, else the dialog's OK button.

proc dialogReturn {w} {
    if {[winfo class $w] eq "Button"} {
	$w invoke
    } else {
	[winfo toplevel $w].ok invoke
    }
}

# dialogEscape --
#	Escape in the dialog that holds w: presses Cancel, or OK when the
#	dialog has no Cancel button.

proc dialogEscape {w} {
    set top [winfo toplevel $w]
    if {[winfo exists $top.cancel]} {
	$top.cancel invoke
    } else {
	$top.ok invoke
    }
}

# dialogFocus --
#	Gives the focus to the first field of the dialog w that takes it (its
#	first control in keyboard order), or to its OK button.

proc dialogFocus {w} {
    set first [tk_focusNext $w.work]
    if {$first eq "" || [winfo toplevel $first] ne $w} {
	set first $w.ok
    }
    focus $first
}

# dialogPlace --
#	Centres win over parent (by requested sizes) and shows it on top.
#	Tcl's integer division floors, so a dialog larger than its parent
#	gets a negative offset such as +-12.  The window is raised only once
#	it is shown: raising a withdrawn toplevel makes X11 keep its old
#	position.

proc dialogPlace {win parent} {
    update idletasks
    set x [expr {[winfo rootx $parent] \
	+ ([winfo reqwidth $parent] - [winfo reqwidth $win]) / 2}]
    set y [expr {[winfo rooty $parent] \
	+ ([winfo reqheight $parent] - [winfo reqheight $win]) / 2}]
    wm geometry $win +$x+$y
    update
    wm deiconify $win
    raise $win
    update
}

# fontChooser --
#
#	A labelled row that chooses a font: family, size and style, working
#	on the elements path.family, path.size and path.style of the global
#	array fontChooser.  The family is chosen from a combobox holding the
#	families sorted and without duplicates (FontFamilies, read when the
#	chooser is built); its list shows a dozen at a time and scrolls, so it
#	fits on any screen.  Typing into it narrows the list to the families
#	that contain the text typed; Return, leaving the field or OK takes the
#	family that the text names (fontFamilyResolve).

proc fontChooser {path label} {
    global FontFamilies
    frame $path
    label $path.label -text $label -width 20
    set FontFamilies [fontFamilyList]
    ttk::combobox $path.family -textvariable fontChooser($path.family) \
	-values $FontFamilies -width 22 -height 12
    bind $path.family <KeyRelease> [list fontFamilyNarrow %W]
    bind $path.family <<ComboboxSelected>> [list fontFamilyResolve %W]
    bind $path.family <Key-Return> [list fontFamilyResolve %W]
    bind $path.family <FocusOut> [list fontFamilyResolve %W]
    tk_optionMenu $path.size fontChooser($path.size) 8 9 10 11 12 13 14 15 16
    $path.size configure -width 3 -takefocus 1
    tk_optionMenu $path.style fontChooser($path.style) normal bold italic
    $path.style configure -width 8 -takefocus 1
    pack $path.label $path.family $path.size $path.style -side left
}

# fontFamilyList --
#	The font families that Tk knows, sorted (case and embedded numbers
#	read naturally), each name once whatever its case, with the three
#	families that Tk provides on every platform.

proc fontFamilyList {} {
    set seen {}
    set families {}
    foreach family [concat [font families] {Courier Helvetica Times}] {
	set key [string tolower $family]
	if {![dict exists $seen $key]} {
	    dict set seen $key 1
	    lappend families $family
	}
    }
    return [lsort -dictionary $families]
}

# fontFamilyMatch --
#	The family of the list families that text names: the one equal to it
#	(whatever the case), else the first that begins with it, else the
#	first that contains it.  Empty when none does.

proc fontFamilyMatch {families text} {
    set text [string tolower [string trim $text]]
    if {$text eq ""} {
	return ""
    }
    foreach how {equal begins contains} {
	foreach family $families {
	    set name [string tolower $family]
	    switch -- $how {
		equal { set hit [expr {$name eq $text}] }
		begins { set hit [string equal -length [string length $text] $text $name] }
		contains { set hit [expr {[string first $text $name] >= 0}] }
	    }
	    if {$hit} {
		return $family
	    }
	}
    }
    return ""
}

# fontFamilyNarrow --
#	While the user types into the family combobox, lists only the
#	families that contain the text typed (all of them for no text).

proc fontFamilyNarrow {combo} {
    global FontFamilies
    set text [string tolower [string trim [$combo get]]]
    set families $FontFamilies
    if {$text ne ""} {
	set narrowed {}
	foreach family $families {
	    if {[string first $text [string tolower $family]] >= 0} {
		lappend narrowed $family
	    }
	}
	if {[llength $narrowed]} {
	    set families $narrowed
	}
    }
    $combo configure -values $families
}

# fontFamilyResolve --
#
#	Turns the text of the family combobox into a family: the one that it
#	names (fontFamilyMatch), else the family it held before the user typed.
#
# Side effects:
#	Sets the combobox's variable and FontFamilyKnown(combo); gives it the
#	whole list of families back.

proc fontFamilyResolve {combo} {
    global FontFamilyKnown FontFamilies
    upvar #0 [$combo cget -textvariable] value
    set families $FontFamilies
    set family [fontFamilyMatch $families $value]
    if {$family eq ""} {
	set family $FontFamilyKnown($combo)
    }
    set value $family
    set FontFamilyKnown($combo) $family
    $combo configure -values $families
}

# scaleChooser --
#	A labelled horizontal scale from..to on the global variable.

proc scaleChooser {path label from to variable} {
    frame $path
    label $path.label -text $label -width 20
    scale $path.scale -orient horizontal -length 150 -from $from -to $to \
	-tickinterval $to -variable $variable -takefocus 1
    pack $path.label $path.scale -side left
}

# colorChooser --
#	A button whose text shows the colour colorChooser(path); pressing it
#	asks the user for another colour.

proc colorChooser {path label} {
    global colorChooser
    set colorChooser($path) black
    button $path -text $label -foreground black -command [list selectColor $path]
}

proc selectColor {path} {
    global colorChooser
    set color [tk_chooseColor -initialcolor $colorChooser($path) -parent $path]
    if {$color ne ""} {
	set colorChooser($path) $color
	$path configure -foreground $color
    }
}

# cmdSettings --
#	Opens the display settings dialog over view, filled with the current
#	options.  The dialog works on copies until Apply or OK.

proc cmdSettings {{view .}} {
    global Appli fontChooser colorChooser Highlight DefinMargin HitMax \
	FontFamilyKnown
    set w .settings
    set work $w.work
    if {![winfo exists $w]} {
	GeneralDialog $w "$Appli Settings" finishSettings
	button $w.buttons.apply -text Apply -command [list applySettings $w]
	pack $w.buttons.apply -side left -padx 3m -pady 2m

	scaleChooser $work.hits "Displayed Hits (max)" 0 2000 HitMax
	$work.hits.scale configure -resolution 10 -length 220
	frame $work.high
	checkbutton $work.high.select -text "Highlight Hits" -width 18 \
	    -variable Highlight -onvalue 1 -offvalue 0
	colorChooser $work.high.color "Highlight color"
	pack $work.high.select $work.high.color -side left
	fontChooser $work.wyliefont "Wylie's Font"
	tibetanChooser $work.tibetan
	fontChooser $work.deffont "Definition's Font"
	scaleChooser $work.margin "Definitions Left margin" 0 100 DefinMargin
	settingsPreviewBuild $work.preview
	pack $work.hits $work.high $work.wyliefont $work.tibetan $work.deffont \
	    $work.margin $work.preview -side top -padx 6 -pady 2 -fill both
	typingSettingsBuild $work
	hitOrderSettingBuild $work.order
    }

    set fontChooser($work.wyliefont.family) [getOpt WylieFont]
    set fontChooser($work.wyliefont.size) [getOpt WylieFontSize]
    set fontChooser($work.wyliefont.style) [getOpt WylieFontStyle]
    set fontChooser($work.deffont.family) [getOpt DefinFont]
    set fontChooser($work.deffont.size) [getOpt DefinFontSize]
    set fontChooser($work.deffont.style) [getOpt DefinFontStyle]
    set colorChooser($work.high.color) [getOpt HighColor]
    $work.high.color configure -foreground [getOpt HighColor]
    set Highlight [getOpt Highlight]
    set DefinMargin [getOpt DefinMargin]
    set HitMax [getOpt HitMax]
    set ::SearchAsYouType [getOpt SearchAsYouType]
    set ::HitOrderBest [expr {[getOpt HitOrder] eq "best"}]
    set FontFamilyKnown($work.wyliefont.family) [getOpt WylieFont]
    set FontFamilyKnown($work.deffont.family) [getOpt DefinFont]
    tibetanChooserLoad $work.tibetan
    settingsPreview

    dialogPlace $w $view
    dialogFocus $w
}

# typingSettingsBuild --
#	The row of the display settings dialog (work is its work frame) that
#	switches search as you type on and off, above the preview.

proc typingSettingsBuild {work} {
    frame $work.typing
    checkbutton $work.typing.select -text "Search as you type" -width 18 \
	-variable SearchAsYouType -onvalue 1 -offvalue 0
    pack $work.typing.select -side left
    pack $work.typing -before $work.preview -side top -padx 6 -pady 2 -fill both
}

# hitOrderSettingBuild --
#	The display dialog's choice of order: best matches first (entries
#	whose header is the input, then those it begins, then the rest), or
#	the order of the dictionary file; packed after the rows before it.

proc hitOrderSettingBuild {path} {
    checkbutton $path -text "Best matches first (else in the order of the file)" \
	-variable HitOrderBest -onvalue 1 -offvalue 0 -anchor w
    pack $path -side top -padx 6 -pady 2 -fill both -before [winfo parent $path].preview
}

# settingsPreviewBuild --
#	The preview of the display settings dialog: a dictionary entry drawn
#	as the results pane would draw it with the dialog's values, kept up
#	to date while they change.

proc settingsPreviewBuild {t} {
    text $t -height 4 -width 46 -wrap word -relief sunken -borderwidth 2 \
	-takefocus 0 -cursor {}
    $t insert end "bkra shis " WylieEntry "bde legs" WylieHigh "\n" WylieEntry
    $t insert end "good fortune, auspiciousness; " Definition \
	"tashi delek" DefHigh \
	", the greeting that wishes good luck at New Year and at every meeting" \
	Definition "\n" WylieEntry
    $t configure -state disabled
    # The dialog is built anew after the window manager closed it: one
    # trace per variable, not one per build.
    foreach var {fontChooser colorChooser Highlight DefinMargin} {
	trace remove variable ::$var write settingsPreviewSoon
	trace add variable ::$var write settingsPreviewSoon
    }
}

# settingsPreviewSoon --
#	Variable trace: redraws the preview once the current event is done,
#	once for any number of changes.

proc settingsPreviewSoon {args} {
    after cancel settingsPreview
    after idle settingsPreview
}

# settingsPreview --
#	Draws the preview of the display settings dialog with its values.

proc settingsPreview {} {
    global fontChooser colorChooser Highlight DefinMargin FontFamilyKnown \
	FontFamilies
    set work .settings.work
    if {![winfo exists $work.preview]} {
	return
    }
    set fonts {}
    foreach chooser [list $work.wyliefont $work.deffont] {
	set family [fontFamilyMatch $FontFamilies $fontChooser($chooser.family)]
	if {$family eq ""} {
	    set family $FontFamilyKnown($chooser.family)
	}
	lappend fonts [list $family $fontChooser($chooser.size) \
	    $fontChooser($chooser.style)]
    }
    set margin $DefinMargin
    if {![string is integer -strict $margin]} {
	set margin 0
    }
    set high [expr {$Highlight ? $colorChooser($work.high.color) : ""}]
    resultTags $work.preview {*}$fonts $margin $high
    tibetanPreview $work.preview $work.tibetan
}

# applySettings --
#	Puts the values of the display settings dialog into the options and
#	redraws every view with them: each view runs its own last search
#	again, so that its hits and its label agree.

proc applySettings {dialog} {
    global fontChooser colorChooser Highlight DefinMargin HitMax
    set work .settings.work
    # A family still being typed (OK clicked with the mouse) is taken now.
    fontFamilyResolve $work.wyliefont.family
    fontFamilyResolve $work.deffont.family
    setOpt WylieFont $fontChooser($work.wyliefont.family)
    setOpt WylieFontSize $fontChooser($work.wyliefont.size)
    setOpt WylieFontStyle $fontChooser($work.wyliefont.style)
    setOpt DefinFont $fontChooser($work.deffont.family)
    setOpt DefinFontSize $fontChooser($work.deffont.size)
    setOpt DefinFontStyle $fontChooser($work.deffont.style)
    setOpt HighColor $colorChooser($work.high.color)
    setOpt Highlight $Highlight
    setOpt DefinMargin $DefinMargin
    setOpt HitMax $HitMax
    setOpt SearchAsYouType $::SearchAsYouType
    tibetanChooserApply $work.tibetan
    setOpt HitOrder [expr {$::HitOrderBest ? "best" : "file"}]
    whenEngineFree [list zolfen order [getOpt HitOrder]]

    foreach view [winfo children .] {
	if {[string match .view* $view]} {
	    setStyles [resultsForm $view]
	}
    }
    redrawSearches
}

proc finishSettings {dialog} {
    applySettings $dialog
    wm withdraw $dialog
    saveSettings
}

# ---------------------------------------------------------------------------
# The dictionaries dialog
# ---------------------------------------------------------------------------

# The dialog works on a copy of the dictionary list, DictRows (entries
# {path use title}), shown in a table; DictUse and DictTitle edit the entry
# selected (DictFilling is set while they are filled from it).  OK makes the
# copy the list, Cancel forgets it.

set DictFilling 0

# cmdDictionaries --
#	Opens the dictionaries dialog over view, filled with the dictionary
#	list of the options.

proc cmdDictionaries {{view .}} {
    global Appli DictRows RunDictionary
    set w .dictionaries
    set work $w.work
    if {![winfo exists $w]} {
	GeneralDialog $w "$Appli Dictionaries" finishDictionaries
	label $work.intro -justify left -anchor w -wraplength 560 -text "Pellix\
	    searches the dictionaries in use, in this order, and shows the hits\
	    of each under its title (its file name when it has none)."
	set f [frame $work.list]
	set t $f.tree
	ttk::treeview $t -columns {use title file} -show headings \
	    -selectmode browse -height 8 -yscrollcommand [list $f.yscroll set]
	$t heading use -text "Use"
	$t heading title -text "Title"
	$t heading file -text "File"
	$t column use -width 50 -stretch 0 -anchor center
	$t column title -width 170 -stretch 0
	$t column file -width 330
	scrollbar $f.yscroll -command [list $t yview] -takefocus 0
	pack $f.yscroll -side right -fill y
	pack $t -side left -fill both -expand 1
	bind $t <<TreeviewSelect>> dictionariesSelected
	bind $t <Key-space> {dictionariesToggle; break}
	bind $t <Double-Button-1> dictionariesToggle

	set b [frame $work.buttons]
	button $b.add -text "Add..." -command [list dictionariesAdd $w]
	button $b.remove -text "Remove" -command dictionariesRemove
	button $b.up -text "Up" -command [list dictionariesMove -1]
	button $b.down -text "Down" -command [list dictionariesMove 1]
	pack $b.add $b.remove $b.up $b.down -side top -fill x -padx 6 -pady 2

	set e [frame $work.entry]
	checkbutton $e.use -text "Search this dictionary" -variable DictUse \
	    -command dictionariesUseChanged
	label $e.label -text "Title:"
	entry $e.title -textvariable DictTitle -width 28
	pack $e.use -side left
	pack $e.label -side left -padx {16 2}
	pack $e.title -side left -fill x -expand 1
	label $work.note -justify left -anchor w -wraplength 560

	grid $work.intro - -sticky we -padx 6 -pady {6 2}
	grid $work.list $work.buttons -sticky nswe -padx 6 -pady 2
	grid $work.entry - -sticky we -padx 6 -pady 4
	grid $work.note - -sticky we -padx 6 -pady {0 4}
	grid columnconfigure $work 0 -weight 1
	grid rowconfigure $work 1 -weight 1
	trace add variable ::DictTitle write dictionariesTitleChanged
    }
    if {[info exists RunDictionary]} {
	$work.note configure -text "For this run Pellix searches '$RunDictionary',\
	    named on the command line; OK puts this list in its place."
    }
    set DictRows [dictionaryList]
    dictionariesFill 0
    dialogPlace $w $view
    dialogFocus $w
}

# dictionariesFill --
#	Shows DictRows in the dialog's table and selects entry index (none
#	when the list is empty).

proc dictionariesFill {index} {
    global DictRows
    set t .dictionaries.work.list.tree
    $t delete [$t children {}]
    set i 0
    foreach entry $DictRows {
	lassign $entry path use title
	set shown [expr {$title ne "" ? $title : "([file tail $path])"}]
	$t insert {} end -id row$i -values [list [expr {$use ? "yes" : "no"}] $shown $path]
	incr i
    }
    if {[llength $DictRows]} {
	set index [expr {max(0, min($index, [llength $DictRows] - 1))}]
	$t selection set row$index
	$t focus row$index
	$t see row$index
    }
    dictionariesSelected
}

# dictionariesSelection --
#	The index in DictRows of the entry selected, or -1.

proc dictionariesSelection {} {
    set item [lindex [.dictionaries.work.list.tree selection] 0]
    if {$item eq ""} {
	return -1
    }
    return [string range $item 3 end]
}

# dictionariesSelected --
#	The table's selection changed: the fields below it show the entry.

proc dictionariesSelected {} {
    global DictRows DictUse DictTitle DictFilling
    set i [dictionariesSelection]
    set e .dictionaries.work.entry
    set state [expr {$i < 0 ? "disabled" : "normal"}]
    foreach w [list $e.use $e.title .dictionaries.work.buttons.remove \
	    .dictionaries.work.buttons.up .dictionaries.work.buttons.down] {
	$w configure -state $state
    }
    set DictFilling 1
    set DictUse [expr {$i < 0 ? 0 : [lindex $DictRows $i 1]}]
    set DictTitle [expr {$i < 0 ? "" : [lindex $DictRows $i 2]}]
    set DictFilling 0
}

# dictionariesTitleChanged --
#	Variable trace: the title typed goes to the entry selected.

proc dictionariesTitleChanged {args} {
    global DictRows DictTitle DictFilling
    set i [dictionariesSelection]
    if {$DictFilling || $i < 0} {
	return
    }
    lset DictRows $i 2 $DictTitle
    set entry [lindex $DictRows $i]
    .dictionaries.work.list.tree set row$i title \
	[expr {$DictTitle ne "" ? $DictTitle : "([file tail [lindex $entry 0]])"}]
}

# dictionariesUseChanged --
#	The check button "Search this dictionary" was pressed.

proc dictionariesUseChanged {} {
    global DictRows DictUse
    set i [dictionariesSelection]
    if {$i >= 0} {
	lset DictRows $i 1 $DictUse
	.dictionaries.work.list.tree set row$i use [expr {$DictUse ? "yes" : "no"}]
    }
}

# dictionariesToggle --
#	Space or a double click in the table: the entry selected is used or
#	not.

proc dictionariesToggle {} {
    global DictUse
    if {[dictionariesSelection] >= 0} {
	set DictUse [expr {!$DictUse}]
	dictionariesUseChanged
    }
}

# dictionariesAdd --
#	Adds dictionary files chosen by the user after the entry selected (at
#	the end when none is), in use; a file already in the list is only
#	selected.

proc dictionariesAdd {w} {
    global DictRows ResourcePath
    set i [dictionariesSelection]
    set dir [expr {$i >= 0 ? [file dirname [lindex $DictRows $i 0]] : $ResourcePath}]
    set paths [tk_getOpenFile -title "Add Dictionaries" -parent $w -multiple 1 \
	-initialdir [fileDialogDir $dir]]
    set at [expr {$i >= 0 ? $i + 1 : [llength $DictRows]}]
    set select -1
    foreach path $paths {
	set known [lsearch -exact -index 0 $DictRows $path]
	if {$known >= 0} {
	    set select $known
	    continue
	}
	set DictRows [linsert $DictRows $at [list $path 1 ""]]
	set select $at
	incr at
    }
    if {$select >= 0} {
	dictionariesFill $select
    }
    focus .dictionaries.work.list.tree
}

# dictionariesRemove --
#	Takes the entry selected out of the list.

proc dictionariesRemove {} {
    global DictRows
    set i [dictionariesSelection]
    if {$i >= 0} {
	set DictRows [lreplace $DictRows $i $i]
	dictionariesFill $i
    }
}

# dictionariesMove --
#	Moves the entry selected one place up (step -1) or down (step 1).

proc dictionariesMove {step} {
    global DictRows
    set i [dictionariesSelection]
    set j [expr {$i + $step}]
    if {$i < 0 || $j < 0 || $j >= [llength $DictRows]} {
	return
    }
    set entry [lindex $DictRows $i]
    lset DictRows $i [lindex $DictRows $j]
    lset DictRows $j $entry
    dictionariesFill $j
}

# finishDictionaries --
#	OK of the dictionaries dialog: the copy becomes the dictionary list.

proc finishDictionaries {dialog} {
    global DictRows
    wm withdraw $dialog
    whenEngineFree [list applyDictionaryList $DictRows]
}

# applyDictionaryList --
#	Makes list the dictionary list: in the options and the settings file,
#	in the engine, and in every view, whose last search runs again.

proc applyDictionaryList {list} {
    global RunDictionary
    setDictionaryList $list
    unset -nocomplain RunDictionary
    tellDictionaryProblems [loadDictionaryList $list]
    saveSettings
    redrawSearches
}

# phonHeader --
#
#	Reads the display name of a phonetic table: the first line of the
#	file after its first word, white space turned into blanks.
#
# Results:
#	The name (empty when the line has no white space), or 0 when the file
#	cannot be read.

proc phonHeader {path} {
    # Only a regular file: opening a named pipe would wait for a writer.
    if {![file isfile $path] || [catch {open $path r} f]} {
	return 0
    }
    if {[catch {gets $f line}]} {
	close $f
	return 0
    }
    close $f
    if {![regexp {^\S*\s(.*)$} $line -> rest]} {
	return ""
    }
    return [regsub -all {\s} $rest " "]
}

# cmdPhonSettings --
#
#	Opens the phonetic settings dialog over view.  The tables offered are
#	the readable .pho files of the resource directory, listed once when
#	the dialog is built; the table in use is shown selected.

proc cmdPhonSettings {{view .}} {
    global Appli ResourcePath PhonTable1 PhonTableShown
    set w .phsettings
    if {![winfo exists $w]} {
	GeneralDialog $w "$Appli Phonetic Settings" finishPhonSettings
	set tables {}
	foreach path [lsort [glob -nocomplain -directory $ResourcePath *.pho]] {
	    set header [phonHeader $path]
	    if {$header ne "0"} {
		lappend tables [list $header $path]
	    }
	}
	set f [frame $w.work.tables]
	label $f.label -text "Phonetic table:" -width 15
	if {[llength $tables]} {
	    makeOptionMenu $f.menu $tables PhonTable1 PhonTableName
	} else {
	    # An option menu needs at least one entry.
	    label $f.menu -text "no phonetic table found in $ResourcePath"
	}
	pack $f.label $f.menu -side left -padx 10
	pack $f
    }
    set PhonTable1 [phonHeader [getOpt PhonTable]]
    set PhonTableShown $PhonTable1
    dialogPlace $w $view
    dialogFocus $w
}

# finishPhonSettings --
#
#	Hides the phonetic dialog and loads the chosen table.
#
# Side effects:
#	When the user left the selection as it was shown and the table in use
#	is not one of those offered (it lies elsewhere, or none is offered),
#	that table stays.  A table that fails to load is reported and the
#	previous one stays in use and in the PhonTable option.

proc finishPhonSettings {dialog} {
    global PhonTable1 PhonTableName PhonTableShown
    wm withdraw $dialog
    if {![info exists PhonTableName($PhonTable1)]} {
	return
    }
    set path $PhonTableName($PhonTable1)
    set current [getOpt PhonTable]
    if {$PhonTable1 eq $PhonTableShown && $path ne $current} {
	set offered 0
	foreach name [array names PhonTableName] {
	    if {$PhonTableName($name) eq $current} {
		set offered 1
	    }
	}
	if {!$offered} {
	    return
	}
    }
    whenEngineFree [list loadPhoneticTable $path]
}

# loadPhoneticTable --
#	Loads the phonetic table at path; on success it is the PhonTable
#	option, else the failure is reported and the table in use stays.

proc loadPhoneticTable {path} {
    if {[catch {zolfen phonetics $path} msg]} {
	tellError "error loading phonetic table '$path' : $msg"
	return
    }
    setOpt PhonTable $path
}

# helpAbout --
#	Shows the About box over view: what Pellix is, its version and where
#	its data comes from, and the dedication.  It is built once, as high
#	as its text.

proc helpAbout {view} {
    global Appli tk_patchLevel
    set w .about
    if {![winfo exists $w]} {
	GeneralDialog $w "About $Appli"
	$w.ok configure -text "'grigs ?" -anchor center
	pack configure $w.ok -side top
	destroy $w.cancel

	set t [text $w.work.text -relief groove -wrap word -width 54 -height 1 \
	    -padx 8 -pady 4 -takefocus 0]
	$t tag configure big -font {helvetica 12 bold} -justify center
	$t tag configure small -font {helvetica 10} -justify center
	$t tag configure ita -font {helvetica 10 italic} -spacing3 -5 \
	    -justify center
	$t insert end "\n$Appli 1.1\n" big
	$t insert end "\nA Tibetan-English dictionary search for all who\
	    study Tibetan\n\[or at least those who are interested in Tibetan\
	    language\]\n\nType a word as plain text, as approximate Wylie\
	    syllables or as it sounds, and Pellix lists every entry of the\
	    dictionary that matches, with the match highlighted. Any plain text\
	    dictionary with one entry per line can be used; it is read in place,\
	    never indexed or changed.\n\nVersion 1.1, running on Tcl/Tk\
	    $tk_patchLevel.\nThe starter dictionary, the approximation and\
	    phonetic tables and the manual that come with Pellix were written for\
	    it; they may be copied, changed and shared under the Creative Commons\
	    Attribution-ShareAlike 4.0 licence (CC BY-SA 4.0).\n" small
	$t insert end "\nBsod nams 'di yis thams chad gzigs pa nyid\n\n" ita
	$t insert end "thob nas nyes pa'i dgra rnams pham byas nas\n\n" ita
	$t insert end "skye rga na 'chi'i rba rlabs 'khrugs pa yi\n\n" ita
	$t insert end "srid pa'i mtsho las 'gro ba sgrol bar shog" ita
	$t configure -state disabled
	pack $t -expand 1 -fill both
	textFitHeight $t
    }
    dialogPlace $w $view
    dialogFocus $w
}

# textFitHeight --
#	Makes the text widget t exactly as high as its content at its
#	requested width, wrapped lines and fonts of its tags included.

proc textFitHeight {t} {
    # Twice: the first pass gives a withdrawn toplevel its size, the second
    # lays the text out at its width.
    update idletasks
    update idletasks
    set pixels [$t count -update -ypixels 1.0 end]
    set line [font metrics [$t cget -font] -linespace]
    $t configure -height [expr {($pixels + $line - 1) / $line}]
}

# helpIntro --
#	Opens the user manual in the help viewer.

proc helpIntro {view} {
    global Appli ResourcePath
    helpWindow .help $view
    helpWindowOpen .help $ResourcePath/hintro.thl "$Appli Help: user manual"
}

# ---------------------------------------------------------------------------
# Tibetan script: input converted to Wylie, headers shown in Tibetan
# ---------------------------------------------------------------------------

# tibetanInit --
#
#	Start-up of Tibetan script, after the settings were read: a font
#	family that is no longer installed gives way to the default Tibetan
#	font.  Without any Tibetan font, Tibetan script is off; when the
#	settings asked for it, a note says why (once: the option is then saved
#	off).

proc tibetanInit {} {
    global TibetanFamilies
    if {[llength $TibetanFamilies]} {
	if {[getOpt TibetanFont] ni $TibetanFamilies} {
	    setOpt TibetanFont [lindex $TibetanFamilies 0]
	}
	return
    }
    if {[getOpt TibetanScript]} {
	setOpt TibetanScript 0
	dialogEscapeKey .msg 0
	tk_dialog .msg "" "No Tibetan font is installed: the headers are shown\
	    in Wylie only. Install one (on Debian the package\
	    fonts-tibetan-machine) and switch Tibetan Script on in Options /\
	    Display." warning 0 OK
    }
}

# tibetanPixels --
#	The pixel size of the Tibetan images for a size in points.

proc tibetanPixels {points} {
    return [expr {max(4, min(400, round($points * [tk scaling])))}]
}

# tibetanStyle --
#	Tells the engine whether the results show Tibetan script, and in
#	which font and size; the images take the colour of the headers, that
#	is the foreground of the results pane text.

proc tibetanStyle {text} {
    zolfen tibetan [expr {[getOpt TibetanScript] ? "on" : "off"}] \
	-font [getOpt TibetanFont] \
	-size [tibetanPixels [getOpt TibetanFontSize]] \
	-color [$text cget -foreground]
}

# tibetanChooser --
#	The row of the display settings for Tibetan script: a check button
#	that shows it or not (the global TibetanScript), the family among the
#	installed Tibetan fonts and the size in points (fontChooser(path.family)
#	and fontChooser(path.size)).  Without a Tibetan font the button is
#	disabled and a note says why.

proc tibetanChooser {path} {
    global TibetanFamilies
    frame $path
    checkbutton $path.show -text "Tibetan Script" \
	-variable TibetanScript -onvalue 1 -offvalue 0
    # Centred in the room of the font rows' labels (20 characters), so that
    # the menus line up with theirs.
    label $path.measure -width 20
    set room [expr {max(0, [winfo reqwidth $path.measure] \
	- [winfo reqwidth $path.show])}]
    destroy $path.measure
    pack $path.show -side left \
	-padx [list [expr {$room / 2}] [expr {$room - $room / 2}]]
    if {[llength $TibetanFamilies]} {
	ttk::combobox $path.family -textvariable fontChooser($path.family) \
	    -values $TibetanFamilies -state readonly -width 22
	tk_optionMenu $path.size fontChooser($path.size) \
	    10 12 14 16 18 20 24 28
	$path.size configure -width 3 -takefocus 1
	pack $path.family $path.size -side left
    } else {
	$path.show configure -state disabled
	label $path.family -text "no Tibetan font installed"
	pack $path.family -side left
    }
    trace remove variable ::TibetanScript write settingsPreviewSoon
    trace add variable ::TibetanScript write settingsPreviewSoon
}

proc tibetanChooserLoad {path} {
    global TibetanScript fontChooser
    set TibetanScript [getOpt TibetanScript]
    set fontChooser($path.family) [getOpt TibetanFont]
    set fontChooser($path.size) [getOpt TibetanFontSize]
}

proc tibetanChooserApply {path} {
    global TibetanScript fontChooser TibetanFamilies
    setOpt TibetanScript $TibetanScript
    if {[llength $TibetanFamilies]} {
	setOpt TibetanFont $fontChooser($path.family)
	setOpt TibetanFontSize $fontChooser($path.size)
    }
}

# tibetanPreview --
#	Shows the preview's header in Tibetan script after its Wylie, with the
#	values of the chooser at path, or takes it away when they say no.

proc tibetanPreview {t path} {
    global TibetanScript TibetanFamilies fontChooser
    $t configure -state normal
    catch {$t delete tibetanPreview}
    if {$TibetanScript && [llength $TibetanFamilies]} {
	set pixels [tibetanPixels $fontChooser($path.size)]
	set image [zolfen tibetanimage [zolfen totibetan "bkra shis bde legs"] \
	    -font $fontChooser($path.family) -size $pixels \
	    -color [$t cget -foreground]]
	# The gap after the Wylie is the one the engine leaves.
	$t image create "1.0 lineend" -image $image -align center \
	    -padx [expr {max(2, $pixels / 4)}] -name tibetanPreview
	# The image makes the first line taller than the four lines the
	# preview was built with allow for: it grows by as much (and never
	# shrinks, so that it does not jump while sizes are tried).
	set line [font metrics [$t cget -font] -linespace]
	set taller [expr {[image height $image] \
	    - [font metrics [$t tag cget WylieEntry -font] -linespace]}]
	set needed [expr {4 + max(0, ($taller + $line - 1) / $line)}]
	if {$needed > [$t cget -height]} {
	    $t configure -height $needed
	}
    }
    $t configure -state disabled
}

# wylieOfTibetan --
#
#	Converts the Tibetan script in text to Wylie: each run of Tibetan
#	characters (U+0F00 to U+0FFF) with zolfen towylie, which drops a
#	closing tsheg or shad; the text around the runs stays as it is.  A
#	run that ends with a tsheg or shad right before more text is followed
#	by a blank: the syllable ends there.
#
# Results:
#	{ok WYLIE}, or {error INDEX} when a Tibetan character has no Wylie
#	letter (towylie writes it as a \u escape, which no header holds);
#	INDEX is the character's position in text.

proc wylieOfTibetan {text} {
    set wylie ""
    set from 0
    foreach run [regexp -all -inline -indices {[\u0F00-\u0FFF]+} $text] {
	lassign $run first last
	append wylie [string range $text $from [expr {$first - 1}]]
	set tibetan [string range $text $first $last]
	if {[catch {zolfen towylie $tibetan} converted]} {
	    return [list error $first]
	}
	if {[regexp {\\u([0-9A-Fa-f]{4})} $converted -> code]} {
	    set at [string first [format %c 0x$code] $tibetan]
	    return [list error [expr {$first + max($at, 0)}]]
	}
	append wylie $converted
	set next [string index $text [expr {$last + 1}]]
	if {[regexp {[\u0F0B-\u0F12\u0F14]$} $tibetan] && ![string is space $next]} {
	    append wylie " "
	}
	set from [expr {$last + 1}]
    }
    return [list ok $wylie[string range $text $from end]]
}

# searchedTexts --
#
#	Turns what a view is about to search into what the engine searches:
#	Tibetan script in the input and in the refine texts becomes Wylie.
#	For phonetics the input keeps its Tibetan, which the engine reads by
#	its spelling, as it reads a header (the Wylie of a word read as typed
#	sounds would not sound like it); its Wylie is shown all the same.
#
# Results:
#	1 to go on with the search; 0 when a Tibetan character has no Wylie
#	letter: the view then shows "improper input !" with that character and
#	the rest of its text selected, in the input or in the refine line,
#	unless how is "typed" (a search started by typing shows no error).
#
# Side effects:
#	Sets the caller's variables whatVar and filtersVar (the refine filters,
#	{require|exclude text area} each); records the Wylie of the texts that
#	held Tibetan in TibetanSearched(view), for tibetanSearchedNote.

proc searchedTexts {view searchType whatVar filtersVar {how commit}} {
    global TibetanSearched
    upvar 1 $whatVar what $filtersVar filters
    set TibetanSearched($view) {}
    lassign [wylieOfTibetan $what] status wylie
    if {$status eq "error"} {
	if {$how ne "typed"} {
	    tibetanInputError $view $view.commands.input $what $wylie
	}
	return 0
    }
    if {$wylie ne $what} {
	lappend TibetanSearched($view) searched $wylie
	if {$searchType ne "phonsearch"} {
	    set what $wylie
	}
    }
    set searched {}
    foreach filter $filters {
	lassign $filter kind text area
	lassign [wylieOfTibetan $text] status wylie
	if {$status eq "error"} {
	    set entry ""
	    foreach line [refineLines $view] {
		if {[$line.text get] eq $text} {
		    set entry $line.text
		    break
		}
	    }
	    if {$how ne "typed"} {
		tibetanInputError $view $entry $text $wylie
	    }
	    return 0
	}
	if {$wylie ne $text} {
	    lappend TibetanSearched($view) $kind $wylie
	}
	lappend searched [list $kind $wylie $area]
    }
    set filters $searched
    return 1
}

# tibetanInputError --
#	Shows Tibetan input without Wylie as improper input: empties the view's
#	results and selects text in entry (when it still holds it) from the
#	character at index on.

proc tibetanInputError {view entry text index} {
    [resultsForm $view] delete 1.0 end
    $view.results.label configure -text "improper input !"
    if {$entry ne "" && [winfo exists $entry] && [$entry get] eq $text} {
	$entry selection range $index end
    }
}

# tibetanSearchedNote --
#	Adds to the results line of view the Wylie searched for the texts that
#	held Tibetan script in its last search: "(searched: bkra shis)", and
#	"require: bde legs" for a refine line.  The input's part is left out
#	when the line already says what was searched (approximate syllables).

proc tibetanSearchedNote {view} {
    global TibetanSearched RqExDescriptor
    if {![info exists TibetanSearched($view)]} {
	return
    }
    set label $view.results.label
    set parts {}
    foreach {kind wylie} $TibetanSearched($view) {
	if {$kind ne "searched"} {
	    lappend parts "[comboByCode $RqExDescriptor $kind] $wylie"
	} elseif {![string match "*(searched: *" [$label cget -text]]} {
	    lappend parts "searched: $wylie"
	}
    }
    if {[llength $parts]} {
	$label configure -text "[$label cget -text] ([join $parts {, }])"
    }
}

# Message boxes wrap at 4 inches, wider than tk_dialog's own default.
option add *Dialog*wrapLength 4i 30
set ViewCount 0

appliInit
PellixView .view1
