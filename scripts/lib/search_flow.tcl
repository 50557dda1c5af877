# search_flow.tcl --
#
#	A view's search, from its query to the hits it shows: cmdSearch takes
#	the query from the view, doSearch runs it now or after the running
#	one and records it in the history, searchNow runs it in three steps
#	(searchPrepare, searchRun, searchReport), and redrawSearches runs the
#	searches of all views again after the options changed.

# The state of the views' searches: last(view) is the view's last search
# that found its hits, {number searchType mode what filters} as typed, so
# that the view can run it again (redrawSearches); count numbers them in
# the order they ran; engine is the search whose hits the engine holds,
# {searchType mode what filters max} as searched, or empty; ticket(view)
# counts the searches of a view that started (searchTicket).
namespace eval ::pellix::search {
    variable last
    variable count 0
    variable engine {}
    variable ticket
}

# redisplayHits --
#	Refills the results pane of view from the engine's hit list.

proc redisplayHits {view} {
    set t [resultsForm $view]
    $t delete 1.0 end
    zolfen display $t [getOpt Highlight]
    entryLinksMark $t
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
    set search [searchPrepare $searchType $view $mode $what {*}$args]
    if {$search eq ""} {
	return
    }
    set report [searchRun $view $search]
    if {$report eq ""} {
	return
    }
    return [searchReport $view $search $report]
}

# searchPrepare --
#
#	The first step of searchNow: shows the watch cursor, checks that the
#	view's search is still the latest and that a dictionary is loaded,
#	and takes the refine filters and the texts to search (Tibetan script
#	as Wylie).
#
# Results:
#	The search as a dict: searchType, mode, what and filters as searched,
#	typed (what and the filters as typed), how, max (the hit limit),
#	previous (the view's last search) and cursor (the view's cursor
#	before); or an empty string when no search is to run, with the
#	cursor back and whatever was wrong reported.
#
# Side effects:
#	Forgets the view's last search (LastSearch); searchReport records the
#	new one.

proc searchPrepare {searchType view mode what args} {
    namespace upvar ::pellix::search last LastSearch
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
    moreHitsForget $view $how
    return [dict create searchType $searchType mode $mode what $what \
	filters $filters typed $typed how $how max [viewHitMax $view] \
	previous $previous cursor $cursor]
}

# searchRun --
#
#	The second step of searchNow: runs the prepared search in the engine
#	(runSearch, zolfen query).
#
# Results:
#	The dict of zolfen query (count, error, position, searched, near), or
#	an empty string
#	when the search failed (searchFailed reported it) or the view was
#	closed while it ran.

proc searchRun {view search} {
    namespace upvar ::pellix::search engine EngineSearch
    dict with search {}
    if {[catch {runSearch $view $searchType $what $mode $filters $max} report]} {
	set EngineSearch {}
	searchFailed $view $report
	catch {$view configure -cursor $cursor}
	return
    }
    # The view may have been closed while the search ran.
    if {![winfo exists $view]} {
	return
    }
    return $report
}

# searchReport --
#
#	The last step of searchNow: shows the hits and their count in the
#	view's pane and label, or the input that could not be converted, and
#	records the search.
#
# Results:
#	The count, or -1 for input that gives no search (no table, no key,
#	unreadable input).

proc searchReport {view search report} {
    namespace upvar ::pellix::search last LastSearch count SearchCount \
	engine EngineSearch
    dict with search {}
    set error [dict get $report error]
    if {$error ne "" && $how eq "typed"} {
	typedSearchQuiet $view $previous
	$view configure -cursor $cursor
	return -1
    }
    set n [dict get $report count]
    set EngineSearch [expr {$error eq "" ? [list $searchType $mode $what $filters $max] : ""}]
    set ::pellix::search::engineCount $n
    redisplayHits $view

    set label $view.results.label
    if {$error ne ""} {
	$label configure -text "improper input !"
	# The input is selected from where it cannot be read on (all of it
	# when it gives no key; nothing without a table).  The engine counts that position in bytes
	# of the UTF-8 input; the entry counts characters.
	set first 0
	if {$error eq "bad input"} {
	    set bytes [encoding convertto utf-8 $what]
	    set first [string length [encoding convertfrom utf-8 \
		    [string range $bytes 0 [dict get $report position]-1]]]
	}
	if {$error ne "no table" && [$view.commands.input get] eq $what} {
	    $view.commands.input selection range $first end
	}
    } elseif {$n > $max} {
	$label configure -text [format "Results: %d items (%d displayed)" $n $max]
	moreHitsLine $view [resultsForm $view]
    } else {
	$label configure -text [format "Results: %d items" $n]
	if {$n == 0} {
	    emptyResultHints $view [resultsForm $view] $searchType $mode $what $filters
	}
    }
    # A syllable of approximate input without a rule converts to nothing:
    # when one was left out, say what was searched.
    if {$searchType eq "approxsearch" && $error eq ""} {
	set searched [dict get $report searched]
	if {[string map {" " ""} $searched] ne [regsub -all {[ ,-]} $what ""]} {
	    $label configure -text "[$label cget -text] (searched: $searched)"
	}
	# The entries found only with letters taken as one (o u, b p, d t, g k) come last: say
	# how many there are.
	set near [dict get $report near]
	if {$near > 0} {
	    $label configure -text "[$label cget -text] ($near found with letters taken as one)"
	}
    }
    tibetanSearchedNote $view
    if {$error eq ""} {
	set LastSearch($view) [list [incr SearchCount] $searchType $mode {*}$typed]
    }

    $view configure -cursor $cursor
    update
    if {$error eq "no table"} {
	tellTableMissing $searchType
    }
    return [expr {$error eq "" ? $n : -1}]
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
    namespace upvar ::pellix::search last LastSearch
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
    namespace upvar ::pellix::search ticket SearchTicket
    return [incr SearchTicket($view)]
}

# searchTicketValid --
#	Whether the search of view numbered ticket is still the view's latest
#	and the view still exists.

proc searchTicketValid {view ticket} {
    namespace upvar ::pellix::search ticket SearchTicket
    return [expr {[winfo exists $view] && $SearchTicket($view) == $ticket}]
}
