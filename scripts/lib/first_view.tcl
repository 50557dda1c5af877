# first_view.tcl --
#
#	What the results pane of a view shows before its first search: which
#	dictionaries are loaded (their titles or file names, and where they
#	are), or that none is, and how to search and how to add a dictionary.
#	The text goes as soon as the view searches; views that have not
#	searched yet show it anew when the dictionaries change.
#
#	Sourced by pellix.tcl; it runs nothing when sourced.  Uses resultsForm
#	(search_view.tcl), the views' last searches (search_flow.tcl) and the
#	dictionaries folder (settings.tcl).

namespace eval ::pellix::firstView {}

# ::pellix::firstView::text --
#
#	The text for the dictionaries loaded, paths (as the engine lists
#	them) with names their headings, the folder meant for the user's
#	dictionaries, and whether searching as you type is on.
#
# Results:
#	A list of {text tag} pairs for the results pane.

proc ::pellix::firstView::text {paths names folder {asYouType 1}} {
    set parts {}
    if {[llength $paths] == 0} {
	lappend parts "No dictionary is loaded.\n" DictHeading
    } else {
	set heading [expr {[llength $paths] == 1 ? "Dictionary loaded:" \
	    : "Dictionaries loaded, searched in this order:"}]
	lappend parts "$heading\n" DictHeading
	foreach path $paths name $names {
	    if {$name eq ""} {
		set name [file tail $path]
	    }
	    lappend parts "$name" WylieEntry "  $path\n" Definition
	}
	set how [expr {$asYouType ? "the hits appear as you type, or press Return"
	    : "press Return to search"}]
	lappend parts "\nType a word above: $how.\n" Definition
    }
    lappend parts "\nTo add a dictionary: Options > Dictionaries... > Add...\
	(Options > Setup Dictionary puts one first).  Dictionaries kept in\
	$folder are offered first.\n" Definition
    return $parts
}

# ::pellix::firstView::show --
#	Fills the results pane of view with the text above when the view has
#	not searched yet; a view that has keeps its hits.

proc ::pellix::firstView::show {view} {
    namespace upvar ::pellix::search last LastSearch
    if {[info exists LastSearch($view)] || ![winfo exists [resultsForm $view]]} {
	return
    }
    set t [resultsForm $view]
    set names {}
    if {[catch {zolfen dictionaries} paths]} {
	set paths {}
    }
    if {[llength $paths] && [catch {zolfen titles} names]} {
	set names {}
    }
    # Paths in the home directory are shown from "~".
    set home [file normalize ~]/
    set shown [lmap path $paths {
	expr {[string first $home $path] == 0 ? "~/[string range $path [string length $home] end]" : $path}
    }]
    set folder [::pellix::folders::dictionaries]
    if {[string first $home $folder] == 0} {
	set folder ~/[string range $folder [string length $home] end]
    }
    $t delete 1.0 end
    $t insert end {*}[text $shown $names $folder [getOpt SearchAsYouType]]
}

# ::pellix::firstView::refresh --
#	Shows the text anew in every view that has not searched yet.

proc ::pellix::firstView::refresh {} {
    foreach view [winfo children .] {
	if {[winfo class $view] eq "Pellix"} {
	    show $view
	}
    }
}
