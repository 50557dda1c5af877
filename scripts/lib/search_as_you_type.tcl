# search_as_you_type.tcl --
#
#	Search as you type: a change of a view's query made by the user (its
#	input, input kind, area or refine lines) runs the view's search after
#	a pause, while the option SearchAsYouType is on.  The binding tag
#	PellixTyping, added to the widgets that hold the query, notices the
#	changes.
#
#	Sourced by pellix.tcl after the search views; its state is in
#	::pellix::typing, and it sets the bindings of PellixTyping.  buildView
#	(search_view.tcl) and cmdRefine (refine_lines.tcl) call typingWatch and
#	typingWatchLine; the typed search runs through cmdSearch, and
#	searchPrepare and searchReport call typedSearchQuiet for one that cannot run
#	yet.  A typed query enters the search history (search_history.tcl) once
#	it settles.

# A change of a view's query (its input text, input kind, area or refine
# lines) made by the user runs the view's search once the user has paused
# delayMs long, in milliseconds.  timer(view) is the pending typed search
# of the view (an after id); seen(view) the query the view showed last.
namespace eval ::pellix::typing {
    variable delayMs 250
    variable timer
    variable seen
}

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
    namespace upvar ::pellix::typing seen TypingSeen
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
    namespace upvar ::pellix::typing seen TypingSeen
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
    namespace upvar ::pellix::typing timer TypingTimer delayMs TypingDelayMs
    typedSearchCancel $view
    if {[getOpt SearchAsYouType]} {
	set TypingTimer($view) [after $TypingDelayMs [list typedSearch $view]]
    }
}

# typedSearchCancel --
#	Cancels the pending typed search of view, if any.

proc typedSearchCancel {view} {
    namespace upvar ::pellix::typing timer TypingTimer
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
    namespace upvar ::pellix::typing timer TypingTimer
    namespace upvar ::pellix::search last LastSearch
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
    namespace upvar ::pellix::search last LastSearch engine EngineSearch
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
