# search_view.tcl --
#
#	The search view: opening a view (PellixView) and building its widgets
#	(buildView), where it is placed and how large it may be, its keys and
#	focus order, the read-only results pane with its tags and styles, the
#	menu bar, and closing it (viewDestroy).  What a search does in the
#	view is search_flow.tcl; the refine lines are refine_lines.tcl, the
#	Files menu's commands files_menu.tcl.


# opened: the views in the order they were opened (placeView opens a new
# one offset from the last still open).
namespace eval ::pellix::view {
    variable opened {}
}

# PellixView --
#
#	Opens the search view view, building it if it does not exist, and
#	asks for a dictionary at once when none is loaded.
#
# Side effects:
#	Empties the engine's shared hit list; counts the view in ViewCount
#	and records it in ViewsOpened (the next view opens offset from it).

proc PellixView {view} {
    global ViewCount
    namespace upvar ::pellix::view opened ViewsOpened
    set built [expr {![winfo exists $view]}]
    if {$built} {
	buildView $view
    }
    update idletasks
    wm deiconify $view
    update
    # What the window does not show is made once it is on the screen: the
    # menus (nothing opens them before), and Tibetan script (measuring the
    # Tibetan font's letters takes a tenth of start-up, and nothing shows
    # Tibetan before the first search).
    if {$built} {
	createMenus $view
	tibetanStyle [resultsForm $view]
    }
    raise $view
    update idletasks
    update
    # While a search runs (this view was opened from its progress) the
    # engine holds dictionaries.
    if {[catch {zolfen reset} msg] && $msg ne "search in progress"} {
	askForDictionary $view
    }
    set ::pellix::search::engine {}
    incr ViewCount
    lappend ViewsOpened $view
}

# buildView --
#	Creates the widgets of a search view: menu bar, command row, refine
#	area and results pane; the menus come later (createMenus).  The window
#	stays withdrawn.

proc buildView {view} {
    global Appli AreaDescriptor InputDescriptor Refines
    namespace upvar ::pellix::refine top RefineTop
    namespace upvar ::pellix::search last LastSearch

    toplevel $view -class $Appli
    wm withdraw $view
    wm protocol $view WM_DELETE_WINDOW [list viewDestroy $view]
    wm resizable $view 1 1

    option add *Pellix.geometry +10+10 widgetDefault
    option add *Pellix.results.sc.text.height 24 widgetDefault
    option add *Pellix*Entry.background White widgetDefault
    # Tk's text font is its default font under another name (the same
    # family and size); one font made at start-up instead of two.
    if {[font configure TkTextFont] eq [font configure TkDefaultFont]} {
	option add *Pellix*Entry.font TkDefaultFont widgetDefault
    }
    placeView $view

    createMenuBar $view

    set c $view.commands
    frame $c -relief groove -borderwidth 2
    pack $c -fill x -padx 6 -pady 6
    button $c.go -text " SEARCH " -command [list cmdSearch $view]
    pack $c.go -side left -padx 10
    optionMenuButton $c.mode $AreaDescriptor SearchMode($view) AreaCode
    pack $c.mode -side left
    optionMenuButton $c.inKind $InputDescriptor InputKind($view) InputCode
    pack $c.inKind -side left
    entry $c.input -width 15
    pack $c.input -side left -fill both -expand 1
    bindInput $view $c.input
    focus $c.input
    tibetanShapedView $c.input $view.shaped [list -after $c -fill x -padx 6]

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

    setStyles [resultsForm $view] 0
    readOnlyResults [resultsForm $view]
    entryActionsBind $view [resultsForm $view]
    bindViewKeys $view
    wm title $view "$Appli: Tibetan Dictionary Search"
    ::pellix::firstView::show $view
    ::pellix::scale::restyle $view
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
    namespace upvar ::pellix::view opened ViewsOpened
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
    if {![regexp {^([0-9]+)x([0-9]+)([+-])(-?[0-9]+)([+-])(-?[0-9]+)$} $geometry \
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
    # ASCII digits only, as Tk's own geometries (\d would also take other
    # scripts' digits, which no number can be made of; and it costs start-up
    # a quarter of a millisecond to compile).
    if {![regexp {^=?(?:([0-9]+)x([0-9]+))?(?:([+-])(-?[0-9]+)([+-])(-?[0-9]+))?$} \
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
    foreach key {r R} {
	bind $view <Control-Key-$key> [list readerOpen $view]
    }
    bind $view <FocusIn> [list viewActivated $view]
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
namespace eval ::pellix::view {
    variable keptBindings {
        <<Copy>> <<SelectAll>> <<SelectNone>> <<Select*>>
        <<LineStart>> <<LineEnd>> <<PrevChar>> <<NextChar>> <<PrevWord>>
        <<NextWord>> <<PrevLine>> <<NextLine>> <<PrevPara>> <<NextPara>>
        <*Button-*> <ButtonRelease-*> <B1-*> <B2-*> <*MouseWheel> <Control-B1-Motion>
        <Key-Prior> <Key-Next> <Shift-Key-Prior> <Shift-Key-Next>
        <Control-Key-Prior> <Control-Key-Next> <Control-Key-Home> <Control-Key-End>
        <Control-Shift-Key-Home> <Control-Shift-Key-End> <Key-Select>
        <Shift-Key-Select> <Control-Key-space> <Control-Shift-Key-space>
    }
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
    namespace upvar ::pellix::view keptBindings ResultsKeptBindings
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
#	Builds the menu bar of a view: the Files, Options, History and Help
#	buttons, whose menus createMenus makes.

proc createMenuBar {view} {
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
    createHistoryButton $view
}

# createMenus --
#	Makes the menus of a view built by buildView: the Files, Options, Help
#	and History menus and those of the input kind and area, whose choices
#	then search as you type (typingWatch).

proc createMenus {view} {
    global Appli AreaDescriptor InputDescriptor
    set bar $view.mbar
    set m [menu $bar.files.menu]
    $m add command -label "New View" -accelerator Ctrl-N -command fileCmdAddView
    $m add command -label "Read a Text..." -accelerator Ctrl-R -command [list readerOpen $view]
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

    set c $view.commands
    optionMenuEntries $c.mode $AreaDescriptor SearchMode($view)
    optionMenuEntries $c.inKind $InputDescriptor InputKind($view)
    typingWatch $view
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
#	definitions, from the current options, and the Tibetan script beside
#	the headers unless withTibetan is 0 (PellixView sets that up once a new
#	view is shown).

proc setStyles {text {withTibetan 1}} {
    $text configure -wrap word
    resultTags $text \
	[::pellix::scale::resultsFont PellixWylieFont [getOpt WylieFont] \
	    [::pellix::scale::zoomedSize [getOpt WylieFontSize]] [getOpt WylieFontStyle]] \
	[::pellix::scale::resultsFont PellixDefinFont [getOpt DefinFont] \
	    [::pellix::scale::zoomedSize [getOpt DefinFontSize]] [getOpt DefinFontStyle]] \
	[::pellix::scale::px [getOpt DefinMargin]] [getOpt HighColor]
    if {$withTibetan} {
	tibetanStyle $text
    }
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
#	DefHigh, EntryLink, EmptyHint and DictHeading.

proc resultTags {text wylie defin margin high} {
    # Each font is measured once a tag holds it: a font that nothing holds
    # is made anew for every use (half a millisecond of start-up each).
    $text tag configure WylieEntry -font $wylie
    set wylieHang [font measure $wylie 0000]
    $text tag configure WylieEntry -lmargin2 $wylieHang
    set high [::pellix::theme::highlight $high]
    $text tag configure WylieHigh -font $wylie -lmargin2 $wylieHang \
	-foreground $high
    $text tag configure Definition -font $defin
    set definHang [expr {$margin + [font measure $defin 0000]}]
    $text tag configure Definition -lmargin1 $margin -lmargin2 $definHang
    $text tag configure DefHigh -font $defin -lmargin1 $margin \
	-lmargin2 $definHang -foreground $high
    # Links in definitions and the lines of an empty result's hints.
    $text tag configure EntryLink -underline 1 -foreground $high
    $text tag configure EmptyHint -underline 1 -foreground $high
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
