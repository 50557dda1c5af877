# more_hits.tcl --
#
#	Large and empty results.  A search shows at most HitMax hits; the line
#	"[ and more ... ]" after them shows the next HitMax when clicked (or with
#	Return in the results, or Alt-M in the view), until all are shown.
#	Files > Export asks whether to write the hits shown or all of them.  A
#	search that finds nothing lists, as lines to click, the other input
#	kinds and areas that find something, with their counts.
#
#	Sourced by pellix.tcl; it runs nothing when sourced.  searchNow calls
#	viewHitMax, moreHitsForget, moreHitsLine and emptyResultHints;
#	fileCmdExport calls exportChoice and exportAllHits.

# viewHitMax --
#	The most hits the next search of view shows: HitMax, or more when the
#	user asked for more of the same search (ShownMax(view)).

proc viewHitMax {view} {
    global ShownMax
    if {[info exists ShownMax($view)]} {
	return $ShownMax($view)
    }
    return [getOpt HitMax]
}

# moreHitsLine --
#	Puts the line "[ and more ... ]" at the end of view's results pane t, as
#	a link that shows more of the same search.

proc moreHitsLine {view t} {
    $t tag configure MoreHits -underline 1
    $t tag bind MoreHits <Enter> [list $t configure -cursor hand2]
    $t tag bind MoreHits <Leave> [list $t configure -cursor xterm]
    $t tag bind MoreHits <ButtonRelease-1> [list after idle [list moreHits $view]]
    $t insert end "\n" WylieHigh "\[ and more ... \]" {WylieHigh MoreHits} "\n\n" WylieHigh
    bind $t <Key-Return> [list moreHits $view]
    bind $t <Key-KP_Enter> [list moreHits $view]
    bind $view <Alt-Key-m> [list moreHits $view]
    bind $view <Alt-Key-M> [list moreHits $view]
}

# moreHits --
#
#	Runs view's last search again with HitMax more hits shown, and keeps
#	the first of the new ones in sight.  Nothing happens when all are shown
#	already or the view has no search to continue.
#
# Results:
#	The search's count, or an empty string when none ran.

proc moreHits {view} {
    global ShownMax
    namespace upvar ::pellix::search last LastSearch
    set t [resultsForm $view]
    if {![llength [$t tag ranges MoreHits]] || ![info exists LastSearch($view)]} {
	return
    }
    lassign $LastSearch($view) - searchType mode what filters
    set first [lindex [split [lindex [$t tag ranges MoreHits] 0] .] 0]
    set ShownMax($view) [expr {[viewHitMax $view] + [getOpt HitMax]}]
    set n [searchNow $searchType $view $mode $what $filters more]
    $t see end
    $t see [expr {max(1, $first - 1)}].0
    return $n
}

# moreHitsForget --
#	A new search of view (not one for more hits) shows HitMax hits again.

proc moreHitsForget {view how} {
    if {$how ne "more"} {
	unset -nocomplain ::ShownMax($view)
    }
}

# exportChoice --
#
#	Before Files > Export: when the engine's hit list holds fewer hits than
#	its search found (::pellix::search::engine and engineCount, which
#	searchReport sets), asks whether to write
#	those or all of them.
#
# Results:
#	"shown" (also when every hit is in the list), "all", or "" when the
#	user cancelled.

proc exportChoice {} {
    namespace upvar ::pellix::search engine EngineSearch engineCount EngineCount
    if {![info exists EngineSearch] || [llength $EngineSearch] < 5 || ![info exists EngineCount]} {
	return shown
    }
    set shown [lindex $EngineSearch 4]
    if {$EngineCount <= $shown} {
	return shown
    }
    dialogEscapeKey .msg 2
    set answer [tk_dialog .msg Export "The search found $EngineCount entries; $shown\
	are displayed. Which shall be written?" questhead 0 \
	"The $shown displayed" "All $EngineCount" Cancel]
    return [lindex {shown all ""} $answer]
}

# exportAllHits --
#
#	Writes all the hits of the engine's last search to path (as
#	exportHitsTo): runs it again without a limit, exports, and runs it once
#	more with the limit it had, so that the hit list is again the one the
#	views show.

proc exportAllHits {mode view path} {
    namespace upvar ::pellix::search engine EngineSearch
    lassign $EngineSearch searchType area what filters max
    set code [catch {
	runSearch $view $searchType $what $area $filters 2147483647
	exportHitsTo $mode $path
    } msg]
    catch {runSearch $view $searchType $what $area $filters $max}
    if {$code} {
	tellError "cannot export the hits to '$path' : $msg"
    }
}

# emptyResultHints --
#
#	After a search of view that found nothing: counts what the same text
#	(and refine lines) finds with each other input kind and area, and lists
#	those that find something in the results pane t, each a line to click
#	that searches so.  The engine's hit list stays empty (the counts keep no
#	hits).
#
# Results:
#	The list of {kind area count} shown.

proc emptyResultHints {view t searchType mode what filters} {
    global InputDescriptor AreaDescriptor AreaCode InputCode
    set found {}
    foreach kindRow $InputDescriptor {
	lassign $kindRow kindLabel kind
	foreach areaRow $AreaDescriptor {
	    lassign $areaRow areaLabel area
	    if {$kind eq $searchType && $area eq $mode} {
		continue
	    }
	    if {[catch {runSearch $view $kind $what $area $filters 0} report]} {
		continue
	    }
	    set n [dict get $report count]
	    if {$n > 0} {
		lappend found [list $kindLabel $areaLabel $n]
	    }
	}
    }
    if {![llength $found]} {
	return {}
    }
    $t tag configure EmptyHint -underline 1 -foreground [::pellix::theme::highlight [getOpt HighColor]]
    $t tag bind EmptyHint <Enter> [list $t configure -cursor hand2]
    $t tag bind EmptyHint <Leave> [list $t configure -cursor xterm]
    $t insert end "Nothing found this way. The same text finds:\n" Definition
    set i 0
    foreach row $found {
	lassign $row kindLabel areaLabel n
	set tag hint:$i
	$t insert end [format "%s %s: %d items" [string trimright $kindLabel :] $areaLabel $n] \
	    [list WylieEntry EmptyHint $tag] "\n" WylieEntry
	$t tag bind $tag <ButtonRelease-1> [list after idle [list emptyHintSearch $view $kindLabel $areaLabel]]
	incr i
    }
    return $found
}

# emptyHintSearch --
#	Searches view's input again with the input kind and area of a hint.

proc emptyHintSearch {view kindLabel areaLabel} {
    set ::InputKind($view) $kindLabel
    set ::SearchMode($view) $areaLabel
    cmdSearch $view
}
