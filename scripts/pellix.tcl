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
}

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
# Side effects:
#	Replaces the settings file.  The new content goes to a temporary file
#	beside it first and is renamed over it only when complete, so a failed
#	write (full disk, crash) leaves the previous file intact.  Failures
#	are not reported: the options of this run are then lost.

proc saveSettings {} {
    global INITPath OptionCat
    set lines [list "# options for Zolfen"]
    foreach pair $OptionCat {
	set name [lindex $pair 0]
	set value [string map {\\ \\\\ \" \\\" $ \\$ [ \\[ ] \\]} [getOpt $name]]
	lappend lines "setOpt $name \"$value\""
    }
    if {[catch {file normalize $INITPath} path]} {
	return
    }
    set temp $path.new[pid]
    if {[catch {
	set f [open $temp w]
	fconfigure $f -encoding utf-8
	puts $f [join $lines \n]
	close $f
	file rename -force -- $temp $path
    }]} {
	catch {close $f}
	catch {file delete -- $temp}
    }
}

# saveViewSettings --
#	Records the geometry, input kind and area of a view in the options,
#	so that the next run opens its first view the same way.

proc saveViewSettings {view} {
    global InputKind SearchMode
    setOpt LastGeometry [winfo geometry $view]
    setOpt LastSearchType $InputKind($view)
    setOpt LastSearchArea $SearchMode($view)
}

# allDone --
#	Saves the settings and ends the program with exit code 0.

proc allDone {} {
    saveSettings
    exit 0
}

# tellError --
#	Rings the bell and shows text in a modal error box; returns when the
#	user has pressed OK.

proc tellError {text} {
    bell
    tk_dialog .msg "Error:" $text error 0 OK
}

# makeOptionMenu --
#
#	Builds an option menu at path offering the labels of descriptor (a
#	list of {label code} pairs).  The menu's variable primaryVar keeps its
#	value when it already exists, else starts at the first label; the
#	global array secondaryVar receives label -> code for every pair.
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
    return [tk_optionMenu $path $primaryVar {*}$labels]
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
	LastSearchType {
	    return [expr {$value eq "" || [lsearch -index 0 -exact $InputDescriptor $value] >= 0}]
	}
	LastSearchArea {
	    return [expr {$value eq "" || [lsearch -index 0 -exact $AreaDescriptor $value] >= 0}]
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
	    lappend bad "$name \"$value\" (\"$default\" used)"
	    setOpt $name $default
	}
    }
    if {[llength $bad]} {
	tellError "bad values in settings file '$INITPath' :\n[join $bad \n]"
    }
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
		[file nativename $INITPath]]} msg]} {
	    tellError "error in settings file '$INITPath' : $msg"
	}
	checkOptions
    }

    # A dictionary named on the command line serves this run only: DictPath,
    # and so the settings file, keep the saved one, which is also used when
    # the named file cannot be loaded.
    set dict [getOpt DictPath]
    set runDict [commandLineDictionary]
    if {$runDict ne ""} {
	if {![file isfile $runDict]} {
	    tellError "cannot open dictionary '$runDict' : not a file"
	} elseif {[catch {zolfen dictionary $runDict} msg]} {
	    tellError "error loading dictionary '$runDict' : $msg"
	} else {
	    set dict ""
	}
    }
    if {$dict ne "" && [file isfile $dict]} {
	if {[catch {zolfen dictionary $dict} msg]} {
	    tellError "error loading dictionary '$dict' : $msg"
	}
    }

    set approx $ResourcePath/wylieapp.tbl
    if {[file isfile $approx]} {
	if {[catch {zolfen approx $approx} msg]} {
	    tellError "error loading Wylie-Approximate table '$approx' : $msg"
	}
    } else {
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
#	Empties the engine's shared hit list; counts the view in ViewCount.

proc PellixView {view} {
    global ViewCount
    if {![winfo exists $view]} {
	buildView $view
    }
    update idletasks
    wm deiconify $view
    update
    raise $view
    update idletasks
    update
    if {[catch {zolfen reset}]} {
	fileCmdOpen $view
    }
    incr ViewCount
}

# buildView --
#	Creates the widgets of a search view: menu bar, command row, refine
#	area and results pane.  The window stays withdrawn.

proc buildView {view} {
    global Appli AreaDescriptor InputDescriptor Refines

    toplevel $view -class $Appli
    wm withdraw $view
    wm protocol $view WM_DELETE_WINDOW [list viewDestroy $view]
    wm resizable $view 1 1

    option add *Pellix.geometry +10+10 widgetDefault
    option add *Pellix.results.sc.text.height 24 widgetDefault
    option add *Pellix*Entry.background White widgetDefault
    # Tk does not apply a geometry resource to a toplevel by itself: the
    # size and place of the view last closed (Pellix*geometry, from the
    # settings file) or the default place above are applied here.
    set geometry [option get $view geometry Geometry]
    if {$geometry ne ""} {
	catch {wm geometry $view $geometry}
    }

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
    set Refines($view) 1

    frame $view.results -relief sunken -borderwidth 2
    label $view.results.label -text "Results:" -justify left
    pack $view.results.label -side top -anchor w
    frame $view.results.sc
    yscrolledText $view.results.sc
    pack $view.results.sc -side bottom -fill both -expand 1
    pack $view.results -fill both -expand 1

    setStyles [resultsForm $view]
    wm title $view "$Appli: Tibetan Dictionary Search"
}

# bindInput --
#	The search input's own bindings, on top of Tk's Entry bindings.

proc bindInput {view input} {
    global AreaDescriptor InputDescriptor
    set t [resultsForm $view]
    bind $input <Return> [list cmdSearch $view]
    bind $input <Control-Button-2> {%W delete 0 end}
    bind $input <Button-3> {::tk::EntryPaste %W %x}
    bind $input <Control-Button-3> {%W delete 0 end; ::tk::EntryPaste %W %x}
    bind $input <Up> [list $t yview scroll -1 units]
    bind $input <Down> [list $t yview scroll 1 units]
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
    $m add command -label Display -command [list cmdSettings $view]
    $m add command -label Phonetics -command [list cmdPhonSettings $view]

    set m [menu $bar.help.menu]
    $m add command -label "About $Appli" -command [list helpAbout $view]
    $m add command -label Manual -command [list helpIntro $view]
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
    set wylie [list [getOpt WylieFont] [getOpt WylieFontSize] \
	[getOpt WylieFontStyle]]
    set defin [list [getOpt DefinFont] [getOpt DefinFontSize] \
	[getOpt DefinFontStyle]]
    set margin [getOpt DefinMargin]
    set high [getOpt HighColor]
    $text tag configure WylieEntry -font $wylie
    $text tag configure WylieHigh -font $wylie -foreground $high
    $text tag configure Definition -font $defin -lmargin1 $margin \
	-lmargin2 $margin
    $text tag configure DefHigh -font $defin -lmargin1 $margin \
	-lmargin2 $margin -foreground $high
}

# redisplayHits --
#	Refills the results pane of view from the engine's hit list.

proc redisplayHits {view} {
    set t [resultsForm $view]
    $t delete 1.0 end
    zolfen display $t [getOpt Highlight]
}

proc cmdSearch {view} {
    global InputCode InputKind AreaCode SearchMode
    doSearch $InputCode($InputKind($view)) $view $AreaCode($SearchMode($view)) \
	[$view.commands.input get]
}

# doSearch --
#
#	Runs one search: resets the engine, sends the hit limit and the refine
#	lines, searches with searchType (search, approxsearch or phonsearch)
#	for what in area mode, and shows the hits and their count in view.
#
# Side effects:
#	Refills the view's results pane and label.  Input that the engine
#	cannot convert is reported as "improper input !" with the unusable
#	part of the input selected.

proc doSearch {searchType view mode what} {
    global RefineCode RefineType AreaCode RefineArea

    if {$what eq ""} {
	return
    }
    # The watch cursor is shown before the engine is set up: the events
    # handled meanwhile may run another search (a click in another view),
    # whose reset would clear this search's hit limit and refine filters.
    set cursor [$view cget -cursor]
    $view configure -cursor watch
    update
    if {[catch {zolfen reset} msg]} {
	$view configure -cursor $cursor
	if {$msg eq "dictionary non initialised"} {
	    set msg "Please setup the Tibetan dictionary\nusing the Options / Dictionary menu"
	}
	tellError $msg
	return
    }
    set max [getOpt HitMax]
    zolfen hitmax $max

    foreach line [winfo children $view.refines] {
	if {$line eq "$view.refines.c"} {
	    continue
	}
	set text [$line.text get]
	if {[string trim $text " \t\r"] eq ""} {
	    continue
	}
	zolfen $RefineCode($RefineType($line)) $text $AreaCode($RefineArea($line))
    }

    set n [zolfen $searchType $what $mode]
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
	$view.commands.input selection range $first end
    } else {
	$label configure -text [format "Results: %d items" $n]
    }

    $view configure -cursor $cursor
    update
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
    pack $line -side top -fill x

    $view.refines.c.b configure -text "Refine more..."
}

proc cmdDerefine {view line} {
    destroy $line
    if {[llength [winfo children $view.refines]] <= 1} {
	$view.refines.c.b configure -text "Refine..."
    }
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
#	Lets the user choose the dictionary file and loads it.
#
# Side effects:
#	On success DictPath names the new dictionary.  A file that fails to
#	load is reported; DictPath keeps the previous dictionary, which is
#	loaded again (the failed load released it).

proc fileCmdOpen {view} {
    set cur [getOpt DictPath]
    set path [tk_getOpenFile -title "Setup Tibetan Dictionary" \
	-initialdir [fileDialogDir [file dirname $cur]] \
	-initialfile [file tail $cur]]
    if {$path eq ""} {
	return
    }
    if {[catch {zolfen dictionary $path} msg]} {
	tellError "error loading dictionary '$path' : $msg"
	if {[file isfile $cur]} {
	    catch {zolfen dictionary $cur}
	}
	return
    }
    setOpt DictPath $path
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
    zolfen export $mode $path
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
    raise $w
    return $w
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
#	A labelled row of three option menus (family, size, style) working on
#	the elements path.family, path.size and path.style of the global
#	array fontChooser.

proc fontChooser {path label} {
    frame $path
    label $path.label -text $label -width 20
    set families [font families]
    if {[llength $families] == 0} {
	set families Helvetica
    }
    set menu [tk_optionMenu $path.family fontChooser($path.family) {*}$families]
    $path.family configure -width 15
    # A menu taller than the screen leaves its lower entries out of reach:
    # wrap the families into columns that fit (the order stays Tk's).
    update idletasks
    set count [llength $families]
    set entryHeight [expr {max(1.0, double([winfo reqheight $menu]) / $count)}]
    set rows [expr {max(1, int(([winfo screenheight $path] - 40) / $entryHeight))}]
    for {set i $rows} {$i < $count} {incr i $rows} {
	$menu entryconfigure $i -columnbreak 1
    }
    tk_optionMenu $path.size fontChooser($path.size) 8 9 10 11 12 13 14 15 16
    $path.size configure -width 3
    tk_optionMenu $path.style fontChooser($path.style) normal bold italic
    $path.style configure -width 8
    pack $path.label $path.family $path.size $path.style -side left
}

# scaleChooser --
#	A labelled horizontal scale from..to on the global variable.

proc scaleChooser {path label from to variable} {
    frame $path
    label $path.label -text $label -width 20
    scale $path.scale -orient horizontal -length 150 -from $from -to $to \
	-tickinterval $to -variable $variable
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
    global Appli fontChooser colorChooser Highlight DefinMargin HitMax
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
	fontChooser $work.deffont "Definition's Font"
	scaleChooser $work.margin "Definitions Left margin" 0 100 DefinMargin
	pack $work.hits $work.high $work.wyliefont $work.deffont $work.margin \
	    -side top -padx 6 -pady 2 -fill both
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

    dialogPlace $w $view
}

# applySettings --
#	Puts the values of the display settings dialog into the options and
#	redraws every view with them.

proc applySettings {dialog} {
    global fontChooser colorChooser Highlight DefinMargin HitMax
    set work .settings.work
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

    foreach view [winfo children .] {
	if {[string match .view* $view]} {
	    setStyles [resultsForm $view]
	    redisplayHits $view
	}
    }
}

proc finishSettings {dialog} {
    applySettings $dialog
    wm withdraw $dialog
    saveSettings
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
    if {[catch {open $path r} f]} {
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
    if {[catch {zolfen phonetics $path} msg]} {
	tellError "error loading phonetic table '$path' : $msg"
	return
    }
    setOpt PhonTable $path
}

# helpAbout --
#	Shows the About box over view; it is built once.

proc helpAbout {view} {
    global Appli
    set w .about
    if {![winfo exists $w]} {
	GeneralDialog $w "About $Appli"
	$w.ok configure -text "'grigs ?" -anchor center
	pack configure $w.ok -side top
	destroy $w.cancel

	set t [text $w.work.text -relief groove -wrap word -height 29]
	$t tag configure big -font {helvetica 12 bold} -justify center
	$t tag configure small -font {helvetica 10} -justify center
	$t tag configure ita -font {helvetica 10 italic} -spacing3 -5 \
	    -justify center
	$t insert end "\n$Appli 1.1\n" big
	$t insert end "\n \n\n\[or at least those who are interested in Tibetan language\]\n\n" small
	$t insert end "\nBsod nams 'di yis thams chad gzigs pa nyid\n\n" ita
	$t insert end "thob nas nyes pa'i dgra rnams pham byas nas\n\n" ita
	$t insert end "skye rga na 'chi'i rba rlabs 'khrugs pa yi\n\n" ita
	$t insert end "srid pa'i mtsho las 'gro ba sgrol bar shog" ita
	$t configure -state disabled
	pack $t -expand 1 -fill both
    }
    dialogPlace $w $view
}

# helpIntro --
#	Opens the user manual in the help viewer.

proc helpIntro {view} {
    global Appli ResourcePath
    helpWindow .help $view
    helpWindowOpen .help $ResourcePath/hintro.thl "$Appli Help: user manual"
}

# Message boxes wrap at 4 inches, wider than tk_dialog's own default.
option add *Dialog*wrapLength 4i 30
set ViewCount 0

appliInit
PellixView .view1
