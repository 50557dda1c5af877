# helper.tcl --
#
#	The help viewer of Pellix: a window that shows a manual written in the
#	program's own line-oriented markup, with styled text, bullets and
#	cross-references that jump to named anchors.
#
#	A help file is read line by line.  Each line is a tag (the run of word
#	characters at its start, or its first character alone), one separator
#	character, and the line's text.  Most tags only style their text; H1, H2,
#	H3 and P start a new line first, ETI ends one, BU puts a bullet in front,
#	ANCHOR names the line that follows and REF makes a link to an anchor.
#
#	Procedures for the rest of the program: helpWindow, helpWindowOpen, the
#	click handler hyperJump, and windowCentre, which places the dialogs too.

# Lines with these tags start on a new line, and lines with these end theirs.
set BlockSTags {H1 H2 H3 P}
set BlockETags {ETI}

# Text sizes of the help window, overridable through the option database.
option add *TclHelp*text.height 24 widgetDefault
option add *TclHelp*text.width 80 widgetDefault

# helpStyles --
#
#	Configures the text tags of a help text widget.  Tags that a help file
#	uses beyond these are applied without settings and show in the widget's
#	default font.
#
# Side effects:
#	Creates or reconfigures the tags of the widget t.

proc helpStyles {t} {
    $t tag configure TI -font [helpFont {helvetica 18 bold}] -spacing3 12
    $t tag configure STI -font [helpFont {helvetica 18 bold}] -spacing3 12
    $t tag configure H1 -font [helpFont {helvetica 14 bold}] -spacing1 4 -spacing3 4 \
	-underline 1
    $t tag configure H2 -font [helpFont {helvetica 12 bold}] -spacing1 4 -spacing3 4
    $t tag configure H3 -font [helpFont {helvetica 11 bold}] -spacing1 4 -spacing3 4
    $t tag configure BB -font [helpFont {helvetica 11 bold}] -lmargin1 20 -lmargin2 20
    $t tag configure BU -font [helpFont {helvetica 6 bold}] -lmargin1 20 -lmargin2 20
    $t tag configure P -font [helpFont {helvetica 11}] -lmargin1 11
    $t tag configure PS -font [helpFont {helvetica 11}] -lmargin1 11
    $t tag configure T -font [helpFont {helvetica 11}]
    $t tag configure B -font [helpFont {helvetica 11 bold}]
    $t tag configure I -font [helpFont {helvetica 11 italic}]
    $t tag configure BI -font [helpFont {helvetica 11 bold italic}]
    $t tag configure REF -font [helpFont {helvetica 11 bold}] -foreground [helpColour link darkblue] \
	-underline 1
    $t tag configure mysel -foreground [helpColour linkSelected "#4090ff"]
    # What the Find field found.
    $t tag configure found -background [helpColour selectBackground "#c3c3c3"] \
	-foreground [helpColour selectForeground black]
    $t tag configure ANCHOR
    # A whole bullet item, bullet and text, hangs: its wrapped lines start
    # under the item's text, past the bullet "o  ".  (Tk takes the margin
    # of a wrapped line from the first character on it, whatever its tag,
    # so the item carries a tag of its own, made last to take precedence.)
    $t tag configure BulletItem -lmargin1 20 \
	-lmargin2 [expr {20 + [font measure [helpFont {helvetica 6 bold}] "o  "]}]
}

# helpFont --
#	The font of the description "family size style..." as a named font of
#	the program (scaling.tcl), so that a change of the interface size
#	redraws the manual at once; the description itself where there is no
#	such font.

proc helpFont {description} {
    set name PellixHelp-[string map {" " -} $description]
    if {[catch {::pellix::scale::resultsFont $name {*}[lrange $description 0 1] \
	    [lrange $description 2 end]} font]} {
	return $description
    }
    return $font
}

# helpColour --
#	The colour of role in the program's theme (theme.tcl), or fallback
#	where there is no theme.

proc helpColour {role fallback} {
    if {[catch {::pellix::theme::colour $role} colour]} {
	return $fallback
    }
    return $colour
}

# helpWindow --
#
#	Creates the help window w if it does not exist yet (centred over
#	parent), then raises and shows it.
#
# Results:
#	None.
#
# Side effects:
#	May create the toplevel w with its button row and scrolled text.

proc helpWindow {w {parent .}} {
    if {![winfo exists $w]} {
	toplevel $w -class TclHelp
	wm withdraw $w
	wm resizable $w 1 1

	frame $w.buttonframe
	button $w.buttonframe.close -text Close -command [list wm iconify $w]
	pack $w.buttonframe -side top -fill x -expand 0 -pady 2m
	pack $w.buttonframe.close -side left -padx 10
	# Find: Return (or the button) goes to the next place that holds the
	# text, from the last one found.
	set find $w.buttonframe
	entry $find.find -width 24
	button $find.next -text "Find next" -command [list helpFind $w]
	label $find.label -text "Find:"
	pack $find.next $find.find $find.label -side right -padx 4
	bind $find.find <Return> [list helpFind $w]
	bind $find.find <KP_Enter> [list helpFind $w]
	# Escape does what Close does, wherever the focus is in the window.
	bind $w <Escape> [list $w.buttonframe.close invoke]

	frame $w.text -borderwidth 1
	scrollbar $w.text.vscroll -command [list $w.text.text yview]
	text $w.text.text -wrap word -yscrollcommand [list $w.text.vscroll set]
	pack $w.text.vscroll -side right -fill y
	pack $w.text.text -side left -fill both -expand 1
	pack $w.text -fill both -expand 1

	set t $w.text.text
	helpStyles $t
	$t tag bind REF <Button-1> [list hyperJump $t %x %y]

	# Paddings and scroll bars at the program's scaling (scaling.tcl).
	catch {::pellix::scale::restyle $w}
	windowCentre $w $parent
    }
    # Raised once shown: raising a withdrawn toplevel makes X11 keep its
    # old position.
    update idletasks
    wm deiconify $w
    raise $w
}

# helpFind --
#
#	Finds the text of the help window w's Find field in the manual, case
#	ignored: the next place after the last one found (or from the top),
#	going round to the top after the last.
#
# Results:
#	1 when found, 0 when the manual does not hold the text (the field is
#	then shown in the theme's selection colours and the bell rings).
#
# Side effects:
#	Marks the place found with the tag "found" and scrolls it into sight.

proc helpFind {w} {
    set t $w.text.text
    set field $w.buttonframe.find
    set what [$field get]
    $t tag remove found 1.0 end
    if {$what eq ""} {
	return 0
    }
    set from [expr {[catch {$t index findEnd} mark] ? "1.0" : $mark}]
    set at [$t search -nocase -count length -- $what $from end]
    if {$at eq ""} {
	set at [$t search -nocase -count length -- $what 1.0 end]
    }
    if {$at eq ""} {
	bell
	$t mark unset findEnd
	return 0
    }
    $t tag add found $at "$at + $length chars"
    $t mark set findEnd "$at + $length chars"
    $t see $at
    return 1
}

# windowCentre --
#	Moves the toplevel win to the centre of parent, by requested sizes,
#	which exist only once the geometry managers have run.  Tcl's integer
#	division floors, so a window larger than its parent gets a negative
#	offset such as +-12.  The dialogs (dialogs.tcl) are placed with it
#	too.

proc windowCentre {win parent} {
    update idletasks
    set x [expr {[winfo rootx $parent] \
	+ ([winfo reqwidth $parent] - [winfo reqwidth $win]) / 2}]
    set y [expr {[winfo rooty $parent] \
	+ ([winfo reqheight $parent] - [winfo reqheight $win]) / 2}]
    wm geometry $win +$x+$y
}

# helpWindowOpen --
#
#	Loads the help file filename into the help window w, which must exist,
#	and gives the window the title.
#
# Results:
#	None.
#
# Side effects:
#	Replaces the text of the window; records the anchors and references of
#	the file in the global arrays Anchors and References.  A file that
#	cannot be opened or read is reported in a dialog and leaves the window
#	as it was.

proc helpWindowOpen {w filename {title {}}} {
    global BlockSTags BlockETags Anchors References

    # The whole file is read before the window changes: a file that opens
    # but cannot be read (a directory, a read error) is reported like one
    # that cannot be opened, and the window keeps what it showed.
    if {[catch {open $filename r} f]} {
	helpNotAccessible $filename
	return
    }
    set failed [catch {read $f} content]
    catch {close $f}
    if {$failed} {
	helpNotAccessible $filename
	return
    }
    wm title $w $title
    set t $w.text.text
    $t configure -state normal
    $t delete 1.0 end

    # (A final newline leaves an empty last piece, which inserts nothing.)
    # A bullet item runs from its bullet to the next line break.
    set bullet ""
    foreach line [split $content \n] {
	# The tag is the first word, or the first character when that is not
	# a word character; the text starts after one separator character.
	set tagEnd [string wordend $line 0]
	set tag [string range $line 0 [expr {$tagEnd - 1}]]
	set text [string range $line [expr {$tagEnd + 1}] end]

	if {$tag in $BlockSTags} {
	    helpEndBullet $t bullet
	    $t insert end "\n"
	}
	switch -- $tag {
	    BU {
		helpEndBullet $t bullet
		set bullet [$t index "end - 1 chars"]
		$t insert end "o  " BU
	    }
	    ANCHOR {
		set Anchors($text) [$t index end]
		continue
	    }
	    REF {
		set labelEnd [string wordend $text 0]
		set label [string range $text 0 [expr {$labelEnd - 1}]]
		set References([$t index "end - 1 chars"]) $label
		set text [string range $text [expr {$labelEnd + 1}] end]
	    }
	}
	$t insert end $text $tag
	if {$tag in $BlockETags} {
	    helpEndBullet $t bullet
	    $t insert end "\n"
	}
    }
    helpEndBullet $t bullet
}

# helpEndBullet --
#	Ends the bullet item that starts at the index held in the variable
#	startVar (nothing when it is empty): tags it BulletItem up to the end
#	of the text, and empties the variable.

proc helpEndBullet {t startVar} {
    upvar 1 $startVar start
    if {$start ne ""} {
	$t tag add BulletItem $start "end - 1 chars"
	set start ""
    }
}

# helpNotAccessible --
#	Reports a help file that cannot be read, in a modal box whose OK
#	button Return and Escape both press.

proc helpNotAccessible {filename} {
    # tk_dialog binds Return only; Escape is bound once the box exists,
    # when tk_dialog first lets idle tasks run.
    after idle {catch {bind .msg <Escape> {.msg.button0 invoke}}}
    tk_dialog .msg "Help Error:" "$filename not accessible" error 0 OK
}

# hyperJump --
#
#	Follows the reference under the pointer at (x, y) in the help text t:
#	scrolls its anchor into view and marks the anchor's line with the tag
#	mysel.  A reference without a recorded label or anchor rings the bell.
#
# Side effects:
#	Leaves the text disabled after a successful jump.

proc hyperJump {t x y} {
    global References Anchors

    set index [$t index @$x,$y]
    # prevrange wants a range that starts before the index given: from the
    # character under the pointer itself, a click on the first character of
    # a reference would find the reference before it.  The next character
    # is past the start of the range the pointer is in.
    set range [$t tag prevrange REF "$index + 1 chars"]
    update idletasks
    update

    if {[llength $range] == 0
	    || ![info exists References([lindex $range 0])]} {
	bell
	return
    }
    set label $References([lindex $range 0])
    if {![info exists Anchors($label)]} {
	bell
	return
    }
    set loc $Anchors($label)
    $t configure -state normal
    $t see $loc
    $t tag remove mysel 1.0 end
    $t tag add mysel "$loc linestart" "$loc lineend"
    $t configure -state disabled
}
