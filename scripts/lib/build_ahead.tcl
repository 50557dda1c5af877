# build_ahead.tcl --
#
#	Building ahead: after the dictionaries or a table were loaded, the
#	engine converts the dictionaries' headers for the approximate and
#	phonetic searches in idle time, a slice of about 20 ms at a time
#	(zolfen prepare), so that the first such search finds them converted
#	instead of converting every header itself.  Between slices Tk handles
#	events, so typing and redrawing go on; a search that comes before the
#	work is over searches what was converted and converts the rest.
#
#	Sourced by pellix.tcl; its state is in ::pellix::buildAhead.  The top
#	level of pellix.tcl (once the first view is drawn) and the places that
#	load dictionaries or tables call buildAhead.

# after is the id of the scheduled slice, or empty.
namespace eval ::pellix::buildAhead {
    variable after ""
}

# buildAhead --
#	Starts (or starts again) the building ahead: its next slice runs once
#	the events pending now are handled and Tk's own idle work (drawing,
#	mapping a new window) is done.

proc buildAhead {} {
    namespace upvar ::pellix::buildAhead after BuildAheadAfter
    after cancel $BuildAheadAfter
    set BuildAheadAfter [after 1 buildAheadWhenIdle]
}

proc buildAheadWhenIdle {} {
    namespace upvar ::pellix::buildAhead after BuildAheadAfter
    set BuildAheadAfter [after idle buildAheadSlice]
}

# buildAheadFirst --
#	The kind of table search to build for first: the input kind of the
#	view that has the focus (else of the first view).  When a dictionary
#	cannot hold the converted headers of both tables, only that kind's are
#	built ahead.
#
# Results:
#	phonetic or approx.

proc buildAheadFirst {} {
    global InputKind
    set view [lindex [split [focus] .] 1]
    set view [expr {$view ne "" && [info exists InputKind(.$view)] ? ".$view" : ".view1"}]
    if {[info exists InputKind($view)] && $InputKind($view) eq "phonetics:"} {
	return phonetic
    }
    return approx
}

# buildAheadSlice --
#	Has the engine build for one slice and schedules the next one until it
#	is over.  While a search runs (its progress script lets events in) the
#	engine refuses; the slice is tried again a little later.  Any other
#	error ends the building ahead: the searches then convert for
#	themselves.

proc buildAheadSlice {} {
    namespace upvar ::pellix::buildAhead after BuildAheadAfter
    set BuildAheadAfter ""
    if {[catch {zolfen prepare 20 [buildAheadFirst]} over opts]} {
	if {[lindex [dict get $opts -errorcode] 1] eq "BUSY"} {
	    set BuildAheadAfter [after 100 buildAhead]
	}
	return
    }
    if {!$over} {
	buildAhead
    }
}
