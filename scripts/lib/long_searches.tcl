# long_searches.tcl --
#
#	Long searches: the engine's progress script (searchProgress) shows how
#	far a search got and lets Tk handle events meanwhile, Escape stops the
#	view's search (cmdStopSearch), and work that needs the engine while a
#	search runs waits in a queue until it is over (searchWaits for a
#	search, whenEngineFree for anything else).
#
#	Sourced by pellix.tcl before the search views; its state is in
#	::pellix::longSearches.  appliInit hands searchProgress to the engine;
#	doSearch (search_flow.tcl) puts every search through searchWaits,
#	searchRun runs it with runSearch, and the dialogs and the Files menu
#	change the engine's state through whenEngineFree.

# While a search runs, the engine calls searchProgress about every 100 ms;
# it shows how far the search got and lets Tk handle events, so that the
# window redraws and Escape can stop the search.  Meanwhile the engine
# refuses anything that would change its state ("search in progress"): a
# search asked for in the meantime waits for the running one (and stops it,
# when it is for the same view), and other work on the engine waits too
# (whenEngineFree).  running is the view whose search runs, or empty;
# queue the scripts waiting for the engine.

namespace eval ::pellix::longSearches {
    variable running ""
    variable queue {}
}

# searchProgress --
#	The engine's progress script: fraction of the dictionaries done.

proc searchProgress {fraction} {
    namespace upvar ::pellix::longSearches running SearchRunning
    set view $SearchRunning
    if {$view ne "" && [winfo exists $view.results.label]} {
	$view.results.label configure \
	    -text [format "Searching... %d%%  (Escape stops)" [expr {int($fraction * 100)}]]
    }
    update
}

# runSearch --
#	Runs one whole search for view (zolfen query): searchType (search,
#	approxsearch or phonsearch) for what in area mode, with filters (a
#	list of {require|exclude text area}) and the hit limit max, noting
#	that the view's search runs; afterwards the work that waited for it
#	goes on.
#
# Results:
#	The dict of zolfen query (count, error, position, searched, near); its
#	error is passed
#	on.

proc runSearch {view searchType what mode filters max} {
    namespace upvar ::pellix::longSearches running SearchRunning
    set kind [dict get {search plain approxsearch approx phonsearch phonetic} $searchType]
    set options [list -max $max]
    foreach filter $filters {
	lassign $filter refine text area
	lappend options -$refine [list $text $area]
    }
    set SearchRunning $view
    try {
	return [zolfen query $kind $mode $what {*}$options]
    } finally {
	set SearchRunning ""
	after idle runEngineQueue
    }
}

# searchWaits --
#
#	Called by doSearch before it touches the engine: while another search
#	runs, this one waits for it (the running search is stopped when it is
#	the same view's, whose input changed since).  The same doSearch runs
#	once the engine is free, so that the search is recorded in the
#	history as one run at once would be.
#
# Results:
#	1 when the search was put off, 0 when it may run now.

proc searchWaits {searchType view mode what args} {
    namespace upvar ::pellix::longSearches running SearchRunning queue EngineQueue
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
    namespace upvar ::pellix::longSearches running SearchRunning queue EngineQueue
    if {$SearchRunning eq ""} {
	uplevel #0 $script
    } else {
	lappend EngineQueue [list work "" $script]
    }
}

# runEngineQueue --
#	Runs what waited for the engine, in order, as long as no search runs.

proc runEngineQueue {} {
    namespace upvar ::pellix::longSearches running SearchRunning queue EngineQueue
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
    namespace upvar ::pellix::longSearches running SearchRunning
    if {$SearchRunning eq $view} {
	zolfen stop
    }
}
