# pellix.tcl --
#
#	The Pellix application: searches a Tibetan-English dictionary through
#	the native command zolfen.  This script starts the program and builds
#	its search views: the paths, the option catalogue and the descriptor
#	tables, the start-up (appliInit), the views with their menus and
#	refine lines, the search flow from a view's query to the hits it shows,
#	and the program's end.  The rest of the program is in script files of
#	one concept each, sourced from here: the help viewer (helper.tcl), the
#	option store and the settings file (settings.tcl), long searches
#	(long_searches.tcl), building ahead for the table searches
#	(build_ahead.tcl), search as you type (search_as_you_type.tcl), the
#	search history (search_history.tcl), the dialogs (dialogs.tcl,
#	display_settings.tcl), the dictionary list and its dialog
#	(dictionaries.tcl), and Tibetan script (tibetan_script.tcl).  Inside
#	the program they are built-in files under lib/, as this one is the
#	built-in file "pellix.tcl"; under a stock wish they are read from the
#	resource directory.
#
#	Order of the top level: withdraw ".", check Tk, compute the paths,
#	source the help viewer, set the option catalogue and the descriptor
#	tables, define the procedures and source the other script files (some
#	set globals and bindings of their own), run appliInit, open the first
#	view.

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

# Inside the program the help viewer and the other script files are
# built-in files under lib/; under a stock wish the search engine comes from
# the extension library beside the data, and the script files are there
# too.  ScriptPath is where they are found.
if {[info exists et_version]} {
    set ScriptPath lib
} else {
    load [file join $ResourcePath pellix[info sharedlibextension]]
    set ScriptPath $ResourcePath
}
source [file join $ScriptPath helper.tcl]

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
    {VowelsTogether 1}
}
# Tibetan script beside the headers: on at first when a Tibetan font is
# installed, in the default Tibetan font, at a size in points.
set TibetanFamilies [zolfen tibetanfamilies]
lappend OptionCat [list TibetanScript [expr {[llength $TibetanFamilies] > 0}]] \
    [list TibetanFont [lindex $TibetanFamilies 0]] {TibetanFontSize 14}
# How big and in which colours (scaling.tcl, theme.tcl): the interface size
# in per cent, the points the results are zoomed by, and the theme.
lappend OptionCat {InterfaceSize 100} {ResultsZoom 0} {Theme light}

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
# Option store and settings file (settings.tcl); the program's end; option menus
# ---------------------------------------------------------------------------

source [file join $ScriptPath settings.tcl]
::pellix::folders::choose
source [file join $ScriptPath scaling.tcl]
source [file join $ScriptPath theme.tcl]
source [file join $ScriptPath file_dialogs.tcl]
source [file join $ScriptPath first_view.tcl]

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

# ---------------------------------------------------------------------------
# Long searches (long_searches.tcl) and start-up
# ---------------------------------------------------------------------------

source [file join $ScriptPath long_searches.tcl]
source [file join $ScriptPath build_ahead.tcl]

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

# appliInit --
#
#	Start-up: sets the option defaults, reads the settings file, loads
#	the dictionary, the approximation table and the phonetic table, and
#	starts building ahead for the table searches (build_ahead.tcl).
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

    readSettings
    # The size and colours, before any window is drawn.
    ::pellix::scale::init
    ::pellix::theme::init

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
    zolfen vowels [vowelsSetting]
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
    buildAhead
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
    ::pellix::firstView::show $view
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
    bind $view <Key-F1> [list helpIntro $view]
    ::pellix::scale::bindZoomKeys $view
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
    # Ctrl-A selects the whole input (strict Motif mode binds no Ctrl key).
    foreach key {a A} {
	bind $input <Control-Key-$key> {%W selection range 0 end; %W icursor end; break}
    }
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
    # Alt-F, Alt-O and Alt-H open the menus (Tk's traversal by the
    # underlined letter).
    menubutton $bar.files -text Files -menu $bar.files.menu -underline 0
    menubutton $bar.view -text Options -menu $bar.view.menu -underline 0
    menubutton $bar.help -text Help -menu $bar.help.menu -underline 0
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
    $m add separator
    $m add command -label "Larger Results" -accelerator Ctrl-+ \
	-command {::pellix::scale::zoom in}
    $m add command -label "Smaller Results" -accelerator Ctrl-- \
	-command {::pellix::scale::zoom out}
    $m add command -label "Normal Size Results" -accelerator Ctrl-0 \
	-command {::pellix::scale::zoom reset}

    set m [menu $bar.help.menu]
    $m add command -label "About $Appli" -command [list helpAbout $view]
    $m add command -label Manual -accelerator F1 -command [list helpIntro $view]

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
	[::pellix::scale::resultsFont PellixWylieFont [getOpt WylieFont] \
	    [::pellix::scale::zoomedSize [getOpt WylieFontSize]] [getOpt WylieFontStyle]] \
	[::pellix::scale::resultsFont PellixDefinFont [getOpt DefinFont] \
	    [::pellix::scale::zoomedSize [getOpt DefinFontSize]] [getOpt DefinFontStyle]] \
	[::pellix::scale::px [getOpt DefinMargin]] [getOpt HighColor]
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
    set high [::pellix::theme::highlight $high]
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
    set family [font actual $defin -family]
    set size [font actual $defin -size]
    $text tag configure DictHeading -font [list $family [expr {$size + 1}] bold] \
	-foreground [::pellix::theme::colour headingForeground] \
	-background [::pellix::theme::colour headingBackground] \
	-spacing1 [::pellix::scale::px 6] -spacing3 [::pellix::scale::px 3] \
	-lmargin1 [::pellix::scale::px 4] -lmargin2 [::pellix::scale::px 4]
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
#	Those of doSearch; cancels the view's pending typed search.

proc cmdSearch {view {how commit}} {
    typedSearchCancel $view
    lassign [typingSeen $view] searchType mode what filters
    doSearch $searchType $view $mode $what $filters $how
}

# doSearch --
#
#	Runs one search of view, now or, while another search runs, once it
#	is over (searchWaits), and records it in the search history when it
#	ran (searchRecord).  The arguments are those of searchNow; a last
#	argument how is "commit" for a search the user asked for, "typed"
#	for one that a pause in typing started, and empty or absent for a
#	search run again, which the history does not hear of.
#
# Results:
#	Those of searchNow; an empty string also when the search was put
#	off (it is recorded when it runs; one replaced while it waited never
#	runs and is not recorded).

proc doSearch {searchType view mode what args} {
    if {$what eq ""} {
	return
    }
    if {[searchWaits $searchType $view $mode $what {*}$args]} {
	return
    }
    set n [searchNow $searchType $view $mode $what {*}$args]
    searchRecord $view [lindex $args 1] [list $searchType $mode $what] $n
    return $n
}

# searchNow --
#
#	Runs one search while the engine is free: resets the engine, sends
#	the hit limit and the refine filters, searches with searchType
#	(search, approxsearch or phonsearch) for what in area mode, and
#	shows the hits and their count in view.  The refine filters are
#	those of the view's refine lines, or, when given as a further
#	argument, a list of {require|exclude text area} filters (a search
#	run again with the filters it had).  A last argument "typed" marks a
#	search started by a pause in typing: the user is still typing, so a
#	missing dictionary, input that cannot be converted yet and a missing
#	table leave the view as it was, without a message
#	(typedSearchQuiet); Return reports them.
#
# Results:
#	The count of the search (negative for input that cannot be
#	converted), or an empty string when no search ran: no dictionary, a
#	failure, or a newer search of the same view that started while this
#	one waited for the watch cursor.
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

proc searchNow {searchType view mode what args} {
    global LastSearch SearchCount EngineSearch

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
    if {[catch {runSearch $view $searchType $what $mode $filters $max} report]} {
	set n $report
	set EngineSearch {}
	searchFailed $view $n
	catch {$view configure -cursor $cursor}
	return
    }
    set n [dict get $report count]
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
	set searched [dict get $report searched]
	if {[string map {" " ""} $searched] ne [regsub -all {[ ,-]} $what ""]} {
	    $label configure -text "[$label cget -text] (searched: $searched)"
	}
	# The entries found only with o and u taken as one come last: say
	# how many there are.
	set near [dict get $report near]
	if {$near > 0} {
	    $label configure -text "[$label cget -text] ($near found with o and u as one)"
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
# Search as you type (search_as_you_type.tcl) and search history
# (search_history.tcl)
# ---------------------------------------------------------------------------

source [file join $ScriptPath search_as_you_type.tcl]
source [file join $ScriptPath search_history.tcl]

# ---------------------------------------------------------------------------
# Refine lines, closing a view, the Files menu and the manual
# ---------------------------------------------------------------------------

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
    set path [::pellix::files::chooseDictionaries $dir \
	-title "Setup Tibetan Dictionary" -initialfile [file tail $cur]]
    if {$path eq ""} {
	return
    }
    whenEngineFree [list setupDictionary $path]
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
    after idle ::pellix::files::fit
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

# helpIntro --
#	Opens the user manual in the help viewer.

proc helpIntro {view} {
    global Appli ResourcePath
    helpWindow .help $view
    helpWindowOpen .help $ResourcePath/hintro.thl "$Appli Help: user manual"
}

# ---------------------------------------------------------------------------
# Dialogs (dialogs.tcl, display_settings.tcl), the dictionary list and its
# dialog (dictionaries.tcl), Tibetan script (tibetan_script.tcl)
# ---------------------------------------------------------------------------

source [file join $ScriptPath dialogs.tcl]
source [file join $ScriptPath display_settings.tcl]
source [file join $ScriptPath dictionaries.tcl]
source [file join $ScriptPath tibetan_script.tcl]

# Message boxes wrap at 4 inches, wider than tk_dialog's own default.
option add *Dialog*wrapLength 4i 30
set ViewCount 0

appliInit
PellixView .view1
