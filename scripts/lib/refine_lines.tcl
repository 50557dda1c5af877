# refine_lines.tcl --
#
#	The refine lines of a view: adding and dismissing them, showing at
#	most a few with a scroll bar for the others, and the filters they
#	make for a search (refineFilters).

# cmdRefine --
#	Adds a refine line (require/exclude a text in an area) to view.  Line
#	numbers are never reused while the view exists.

proc cmdRefine {view} {
    global Refines RqExDescriptor RXAreaDescriptor
    set k $Refines($view)
    incr Refines($view)
    set line $view.refines.$k

    frame $line -relief groove -borderwidth 2
    makeOptionMenu $line.type $RqExDescriptor RefineType($line) RefineCode
    entry $line.text -width 30
    bind $line.text <Return> [list cmdSearch $view]
    makeOptionMenu $line.area $RXAreaDescriptor RefineArea($line) AreaCode
    button $line.clear -text " clear " -command [list $line.text delete 0 end]
    button $line.kill -text " dismiss " -command [list cmdDerefine $view $line]
    pack $line.type $line.text $line.area -side left
    pack $line.kill -side right
    pack $line.clear -side right
    tibetanShapedView $line.text $line.shaped \
	[list -side bottom -anchor w -fill x -before $line.type]
    foreach w [concat $line [winfo children $line]] {
	bindtags $w [linsert [bindtags $w] 1 PellixRefine]
    }
    typingWatchLine $view $line
    refineSee $view $line

    $view.refines.c.b configure -text "Refine more..."
}

proc cmdDerefine {view line} {
    destroy $line
    refineLayout $view
    if {[llength [refineLines $view]] == 0} {
	$view.refines.c.b configure -text "Refine..."
    }
}

# The refine area shows rowsShown lines at most; a scroll bar reaches the
# others, so that any number of lines leaves the view usable.  top(view) is
# the number (from 0) of the first line shown.
namespace eval ::pellix::refine {
    variable rowsShown 5
    variable top
}

# The mouse wheel over a refine line scrolls the lines.
bind PellixRefine <Button-4> {refineScroll [winfo toplevel %W] scroll -1 units}
bind PellixRefine <Button-5> {refineScroll [winfo toplevel %W] scroll 1 units}
bind PellixRefine <MouseWheel> {
    refineScroll [winfo toplevel %W] scroll [expr {%D > 0 ? -1 : 1}] units
}

# refineLines --
#	The refine lines of view (the frames .refines.1, .refines.2 ...), in
#	the order of their numbers, which is the order they were added in.

proc refineLines {view} {
    set lines {}
    foreach w [winfo children $view.refines] {
	if {[string is digit -strict [winfo name $w]]} {
	    lappend lines $w
	}
    }
    return [lsort -dictionary $lines]
}

# refineLayout --
#
#	Shows the refine lines of view from the first one to show,
#	RefineTop(view), on: at most RefineRowsShown of them, with the scroll
#	bar beside them when there are more.
#
# Side effects:
#	Packs and unpacks refine lines and the scroll bar; adjusts
#	RefineTop(view) to the lines that exist, and the view's minimum size.

proc refineLayout {view} {
    namespace upvar ::pellix::refine top RefineTop rowsShown RefineRowsShown
    set lines [refineLines $view]
    set count [llength $lines]
    set rows $RefineRowsShown
    set top [expr {max(0, min($RefineTop($view), $count - $rows))}]
    set RefineTop($view) $top
    set shown [lrange $lines $top [expr {$top + $rows - 1}]]
    foreach line $lines {
	if {$line ni $shown} {
	    pack forget $line
	}
    }
    set scroll $view.refines.yscroll
    set previous $view.refines.c
    if {$count > $rows} {
	pack $scroll -side right -fill y -after $previous
	$scroll set [expr {double($top) / $count}] \
	    [expr {double($top + $rows) / $count}]
	set previous $scroll
    } else {
	pack forget $scroll
    }
    # The lines shown are put in order below the button row; a line that
    # was shown already is moved, not unmapped, so it keeps the focus.
    foreach line $shown {
	pack $line -side top -fill x -after $previous
	set previous $line
    }
    viewMinSize $view
}

# refineScroll --
#	The scroll bar's command for the refine lines of view: "moveto
#	fraction", "scroll n units" (lines) or "scroll n pages".

proc refineScroll {view args} {
    namespace upvar ::pellix::refine top RefineTop rowsShown RefineRowsShown
    set count [llength [refineLines $view]]
    switch -- [lindex $args 0] {
	moveto {
	    set RefineTop($view) [expr {round([lindex $args 1] * $count)}]
	}
	scroll {
	    lassign $args - n unit
	    if {[string match p* $unit]} {
		set n [expr {$n * $RefineRowsShown}]
	    }
	    incr RefineTop($view) $n
	}
    }
    refineLayout $view
}

# refineSee --
#	Scrolls the refine lines of view so that line is shown.

proc refineSee {view line} {
    namespace upvar ::pellix::refine top RefineTop rowsShown RefineRowsShown
    set i [lsearch -exact [refineLines $view] $line]
    if {$i < $RefineTop($view)} {
	set RefineTop($view) $i
    } elseif {$i >= $RefineTop($view) + $RefineRowsShown} {
	set RefineTop($view) [expr {$i - $RefineRowsShown + 1}]
    }
    refineLayout $view
}

# refineFilters --
#	The refine filters of view's refine lines, in line order: a list of
#	{require|exclude text area-letter}, lines with a blank text left out.

proc refineFilters {view} {
    global RefineCode RefineType AreaCode RefineArea
    set filters {}
    foreach line [refineLines $view] {
	set text [$line.text get]
	if {[string trim $text " \t\r"] eq ""} {
	    continue
	}
	lappend filters [list $RefineCode($RefineType($line)) $text \
	    $AreaCode($RefineArea($line))]
    }
    return $filters
}
