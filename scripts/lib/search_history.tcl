# search_history.tcl --
#
#	The search history: the last queries searched, each with its input
#	kind and area, kept in the option SearchHistory from one run to the
#	next, walked with Up and Down in a view's input and listed in its
#	History menu.
#
#	Sourced by pellix.tcl after search_as_you_type.tcl; its state is in
#	::pellix::history.  doSearch (search_flow.tcl) records the queries it
#	runs with searchRecord (also those that waited for another search),
#	bindInput binds historyUp and historyDown, createMenuBar and
#	createMenus add the History menu (createHistoryButton,
#	createHistoryMenu), and saveViewSettings and
#	allDone put the typed query last shown into the history
#	(historySettle, historySettleAll).

# The history holds the last max queries, each once, oldest first,
# in the option SearchHistory: {input-kind-code area-code text} each (the
# codes of the descriptor tables, which do not change with the labels).
# A query enters it when the user searches with Return, SEARCH or the
# History menu and the engine can run it (also with no hit); a query that
# typing searched enters it once the user leaves it unchanged for
# settleMs, or leaves the field, so that the prefixes typed on the
# way do not flood it.  The History menu lists the menuMax newest.
# pending(view) is a query that typing searched and that has not settled
# yet, settleTimer(view) the after id that settles it; walk(view) is the
# walk through the history with Up and Down, {draft shown}.
namespace eval ::pellix::history {
    variable max 100
    variable settleMs 2000
    variable menuMax 25
    variable pending
    variable settleTimer
    variable walk
    # The queries that entered the history since the settings were last read or
    # saved, and whether it was cleared since (mergeSavedSettings in settings.tcl).
    variable session {}
    variable clearedHere 0
}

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

# historyValidEntries --
#
#	The queries of value (a search history from a settings file) that
#	historyIsValid accepts, in order: one malformed query does not cost
#	the others.  A value that is no list at all (an unbalanced brace) is
#	searched for queries as the program writes them, {kind area {text}}.
#
# Results:
#	A list of valid queries.

proc historyValidEntries {value} {
    if {[string is list $value]} {
	set entries $value
    } else {
	set entries [regexp -all -inline {\{[^{}\s]+ [^{}\s]+ (?:\{[^{}]*\}|[^{}\s]+)\}} $value]
	set entries [lmap entry $entries {
	    if {![string is list $entry] || [llength $entry] != 1} continue
	    lindex $entry 0
	}]
    }
    return [lmap entry $entries {
	if {![historyIsValid [list $entry]]} continue
	lrange $entry 0 2
    }]
}

# historyEntryCount --
#	How many queries value (a search history) holds as written: its
#	length when it is a list, else one more than the valid ones found (at
#	least the one that breaks it).

proc historyEntryCount {value} {
    if {[string is list $value]} {
	return [llength $value]
    }
    return [expr {[llength [historyValidEntries $value]] + 1}]
}

# historyEntries --
#	The queries of the history, oldest first: at most HistoryMax (a
#	settings file edited by hand may hold more), each a canonical list.

proc historyEntries {} {
    namespace upvar ::pellix::history max HistoryMax
    return [lmap entry [lrange [getOpt SearchHistory] end-[expr {$HistoryMax - 1}] end] {
	lrange $entry 0 2
    }]
}

# historyAdd --
#	Makes query ({kind area text}) the newest of the history; an equal
#	older one is removed, and the oldest beyond the most kept.  The query
#	is also noted in ::pellix::history::session (see mergeSavedSettings).

proc historyAdd {query} {
    namespace upvar ::pellix::history max HistoryMax session SessionQueries
    set query [lrange $query 0 2]
    # For the merge with another instance's history when the settings are saved.
    set SessionQueries [lsearch -all -inline -not -exact $SessionQueries $query]
    lappend SessionQueries $query
    set SessionQueries [lrange $SessionQueries end-[expr {$HistoryMax - 1}] end]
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
    namespace upvar ::pellix::history walk HistoryWalk pending TypedPending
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
    namespace upvar ::pellix::history settleTimer SettleTimer settleMs HistorySettleMs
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
    namespace upvar ::pellix::history pending TypedPending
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
    namespace upvar ::pellix::history pending TypedPending settleTimer SettleTimer
    unset -nocomplain TypedPending($view)
    if {[info exists SettleTimer($view)]} {
	after cancel $SettleTimer($view)
	unset SettleTimer($view)
    }
}

# historySettleAll --
#	historySettle for every view (the program ends).

proc historySettleAll {} {
    namespace upvar ::pellix::history pending TypedPending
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
    namespace upvar ::pellix::history walk HistoryWalk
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
    namespace upvar ::pellix::history walk HistoryWalk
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
    namespace upvar ::pellix::history walk HistoryWalk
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

# createHistoryButton --
#	The History button of view's menu bar, beside Options; its menu is
#	made by createHistoryMenu.

proc createHistoryButton {view} {
    set bar $view.mbar
    menubutton $bar.history -text History -menu $bar.history.menu
    pack $bar.history -side left -after $bar.view
}

# createHistoryMenu --
#	The menu of the History button: filled with the newest queries each
#	time it opens.

proc createHistoryMenu {view} {
    # No tear-off: a torn-off copy would not follow the history.
    menu $view.mbar.history.menu -tearoff 0 \
	-postcommand [list historyMenuFill $view]
}

# historyMenuFill --
#	Fills the History menu of view: the HistoryMenuMax newest queries,
#	newest first, each with its input kind and area beside it (a query
#	in Tibetan script shaped, with its Wylie), and Clear History.  Choosing a query runs it in view (historyRun).

proc historyMenuFill {view} {
    global InputDescriptor AreaDescriptor
    namespace upvar ::pellix::history menuMax HistoryMenuMax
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
	# Tibetan script shaped, its Wylie beside it: the menu cannot shape.
	set image [tibetanShapedImage [historyShapedLabel $text] 0 0 [$m cget -foreground]]
	if {$image ne ""} {
	    lassign [wylieOfTibetan $text] status wylie
	    $m entryconfigure end -image $image -compound left \
		-label [expr {$status eq "ok" ? " [historyLabel $wylie]" : ""}]
	}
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

# historyShapedLabel --
#	The text of a query in Tibetan script as the History menu draws it:
#	like historyLabel, but cut short after a whole stack (a stack cut in
#	two would not shape).

proc historyShapedLabel {text} {
    set text [regsub -all {[\x00-\x1f]} $text " "]
    if {[string length $text] > 40} {
	set text "[string range $text 0 [expr {[tibetanShapedSplit $text 37] - 1}]]..."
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
    namespace upvar ::pellix::history walk HistoryWalk pending TypedPending session SessionQueries \
	clearedHere HistoryClearedHere
    setOpt SearchHistory {}
    set SessionQueries {}
    set HistoryClearedHere 1
    unset -nocomplain HistoryWalk
    foreach view [array names TypedPending] {
	historySettleCancel $view
    }
}
