# look_up.tcl --
#
#	Looking a word up from elsewhere: from the reader view, from a link or a
#	word in a definition, and from other programs.  A second `pellix` hands
#	its command line to this one (the runtime's socket, see
#	runtime/instance_requests.h), which carries it out in Et_InstanceRequest:
#	`pellix --lookup TEXT` searches TEXT, `pellix --lookup-selection` the
#	text selected in any program, `pellix --new-window` opens a view, and a
#	plain `pellix` shows the view.
#
#	Sourced by pellix.tcl; it runs nothing when sourced.  Each view's
#	<FocusIn> (bindViewKeys) records it as the view to use.

# instanceView --
#	The search view that requests from outside use: the one that had the
#	focus last, else the first one open, else a new one.

proc instanceView {} {
    global LastActiveView
    if {[info exists LastActiveView] && [winfo exists $LastActiveView]} {
	return $LastActiveView
    }
    foreach w [lsort -dictionary [winfo children .]] {
	if {[string match .view* $w] && [winfo class $w] eq $::Appli} {
	    return $w
	}
    }
    return [newView]
}

# newView --
#	Opens a new view, as Files > New View does; returns it.

proc newView {} {
    for {set i 1} {[winfo exists .view$i]} {incr i} {}
    PellixView .view$i
    return .view$i
}

# viewActivated --
#	Records view as the one that requests from outside use.

proc viewActivated {view} {
    set ::LastActiveView $view
}

# showView --
#	Shows view in front and gives it the focus, in its input.

proc showView {view} {
    wm deiconify $view
    raise $view
    focus -force $view.commands.input
}

# lookUpInView --
#
#	Searches text in view as simple text in the entry header, as if typed
#	into its input, and shows the view.  Tibetan script is searched as Wylie,
#	as always; white space around text and line ends inside it do not count.
#
# Results:
#	The search's count, or an empty string when none ran.

proc lookUpInView {view text} {
    global InputDescriptor AreaDescriptor
    set text [string trim [regsub -all {[\s]+} $text " "] " /\u0f0b\u0f0d\u0f0e"]
    showView $view
    if {$text eq ""} {
	return
    }
    set ::InputKind($view) [comboByCode $InputDescriptor search]
    set ::SearchMode($view) [comboByCode $AreaDescriptor E]
    set e $view.commands.input
    $e delete 0 end
    $e insert 0 $text
    return [cmdSearch $view]
}

# selectedText --
#	The text selected in any program on this display: the primary
#	selection, else the clipboard; empty when there is neither.

proc selectedText {} {
    foreach which {PRIMARY CLIPBOARD} {
	if {![catch {selection get -selection $which -type UTF8_STRING} text] && [string trim $text] ne ""} {
	    return $text
	}
	if {![catch {selection get -selection $which} text] && [string trim $text] ne ""} {
	    return $text
	}
    }
    return ""
}

# Et_InstanceRequest --
#
#	Carries out a request of another `pellix` command (or this program's own
#	--lookup): a dict with the keys window, selection, lookup and dictionary
#	(see runtime/instance_requests.h).
#
# Results:
#	None; an error is the reply the other command prints: a dictionary that
#	cannot be opened, nothing selected.

proc Et_InstanceRequest {request} {
    if {[dict exists $request dictionary]} {
	set path [dict get $request dictionary]
	if {![file isfile $path]} {
	    error "cannot open dictionary '$path' : not a file"
	}
	if {[catch {zolfen dictionary $path} msg]} {
	    error "error loading dictionary '$path' : $msg"
	}
	set ::pellix::dictionaries::runDictionary $path
	foreach view [winfo children .] {
	    if {[string match .view* $view]} {
		catch {[resultsForm $view] delete 1.0 end}
	    }
	}
    }
    if {[dict get $request window]} {
	set view [newView]
	viewActivated $view
    } else {
	set view [instanceView]
    }
    if {[dict exists $request lookup]} {
	lookUpInView $view [dict get $request lookup]
    } elseif {[dict get $request selection]} {
	set text [selectedText]
	showView $view
	if {$text eq ""} {
	    error "nothing is selected to look up"
	}
	lookUpInView $view $text
    } else {
	showView $view
    }
    return
}
