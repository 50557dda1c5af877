# option_menus.tcl --
#
#	The option menus of the views and dialogs, built from the descriptor
#	tables of pellix.tcl: makeOptionMenu builds one (its button and its
#	menu, which a view makes apart) and records its label -> code pairs,
#	comboByCode finds the label of a code.

# makeOptionMenu --
#
#	Builds an option menu at path offering the labels of descriptor (a
#	list of {label code} pairs): its button (optionMenuButton) and its menu
#	(optionMenuEntries).
#
# Results:
#	The menu of the option menu.

proc makeOptionMenu {path descriptor primaryVar secondaryVar} {
    optionMenuButton $path $descriptor $primaryVar $secondaryVar
    return [optionMenuEntries $path $descriptor $primaryVar]
}

# optionMenuButton --
#
#	The button of an option menu at path, as tk_optionMenu makes it, for
#	the labels of descriptor; its menu, path.menu, is made by
#	optionMenuEntries (a view makes its menus once its window is shown).
#	The menu's variable primaryVar keeps its value when it already exists,
#	else starts at the first label; the global array secondaryVar receives
#	label -> code for every pair.  The button is as wide as its longest
#	label, so that choosing another entry never changes the size of the
#	window, and it takes part in keyboard traversal (space opens the menu).

proc optionMenuButton {path descriptor primaryVar secondaryVar} {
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
    menubutton $path -textvariable $primaryVar -indicatoron 1 -menu $path.menu \
	-relief raised -highlightthickness 1 -anchor c -direction flush
    set font [$path cget -font]
    set widest 0
    foreach label $labels {
	set widest [expr {max($widest, [font measure $font $label])}]
    }
    # The width of a text button counts in average characters ("0").
    $path configure -takefocus 1 -anchor w \
	-width [expr {($widest + [font measure $font 0] - 1) / [font measure $font 0]}]
}

# optionMenuEntries --
#
#	The menu of the option menu button path: a radio button for each label
#	of descriptor, on the variable primaryVar.
#
# Results:
#	The menu.

proc optionMenuEntries {path descriptor primaryVar} {
    set menu [menu $path.menu -tearoff 0]
    foreach pair $descriptor {
	$menu add radiobutton -label [lindex $pair 0] -variable $primaryVar
    }
    return $menu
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
