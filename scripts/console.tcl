# console.tcl --
#
#	An interactive command window for the program's interpreter.  Any script
#	may open one with
#
#	    source builtin:/console.tcl
#	    console:create .con "% " "Console"
#
#	Sourcing this file only defines the console: procedures and the bindings
#	of the binding tag Console; it creates no window.
#
#	The pane w.t holds the transcript; its last line is the input line, the
#	prompt followed by what the user types.  Marks: "insert" is the cursor,
#	"out" is where the next output goes (output inserted there lands before
#	the mark, so successive outputs follow each other), "anchor" is the fixed
#	end of a mouse selection.  Tags: "ok" (blue) for results and standard
#	output, "err" (red) for errors and standard error.
#
#	Per-console state lives in the global array named after the pane (w.t):
#	    history     entered lines, oldest first
#	    historycnt  number of entries in history
#	    current     position in history while recalling lines
#	    prompt      the prompt string
#	    prior       lines of an incomplete command so far, joined by newlines
#	    plength     number of characters of the prompt
#	    x, y        last pointer position seen during a drag
#	    mouseMoved  1 once the current button-1 drag has started a selection
#	    pressX      x where button 1 was pressed
#	    timer       pending auto-scroll timer; present only while scheduled
#	The array is left in place when the window is destroyed.

#----------------------------------------------------------------------
#
# console:create --
#
#	Opens a console in the toplevel w, destroying any window w first.
#
# Results:
#	None.
#
# Side effects:
#	Builds the window, resets the state array of w.t, and replaces the
#	global "puts" by the console's version while the window exists.  The
#	previous "puts" is kept as console:oldputs<w>; if a console was already
#	created under this path, that earlier saved command is kept.
#
#----------------------------------------------------------------------

proc console:create {w prompt title} {
    upvar #0 $w.t state
    if {[winfo exists $w]} {
	destroy $w
    }
    if {[info exists state]} {
	unset state
    }

    toplevel $w
    wm title $w $title
    wm iconname $w $title

    frame $w.mb -bd 2 -relief raised
    pack $w.mb -side top -fill x
    menubutton $w.mb.file -text File -menu $w.mb.file.m
    menubutton $w.mb.edit -text Edit -menu $w.mb.edit.m
    pack $w.mb.file $w.mb.edit -side left -padx 8 -pady 1

    set m [menu $w.mb.file.m]
    $m add command -label "Source..." -command [list console:SourceFile $w.t]
    $m add command -label "Save As..." -command [list console:SaveFile $w.t]
    $m add separator
    $m add command -label "Close" -command [list destroy $w]
    $m add command -label "Exit" -command exit

    set m [menu $w.mb.edit.m -postcommand [list console:EnableEditMenu $w]]
    $m add command -label "Cut" -command [list console:Cut $w.t]
    $m add command -label "Copy" -command [list console:Copy $w.t]
    $m add command -label "Paste" -command [list console:Paste $w.t]
    $m add command -label "Clear Screen" -command [list console:Clear $w.t]

    # "fixed" names the X server's fixed-width font; Tk's anti-aliased fonts
    # take it for an unknown family and fall back to a proportional one.  A
    # named font "fixed" (unless the program made its own) keeps columns.
    if {"fixed" ni [font names]} {
	font create fixed {*}[font actual TkFixedFont]
    }
    scrollbar $w.sb -orient vertical -command [list $w.t yview]
    pack $w.sb -side right -fill y
    text $w.t -font fixed -yscrollcommand [list $w.sb set]
    pack $w.t -side right -fill both -expand 1
    bindtags $w.t Console

    array set state [list \
	history {} historycnt 0 current -1 \
	prompt $prompt prior {} plength [string length $prompt] \
	x 0 y 0]

    $w.t mark set insert end
    $w.t tag configure ok -foreground blue
    $w.t tag configure err -foreground red
    $w.t insert end $prompt
    $w.t mark set out 1.0

    # A second console under the same path finds the name taken; the command
    # saved then is the one to go back to, so the failure is ignored.
    catch {rename ::puts ::console:oldputs$w}
    proc ::puts args \
	"console:PutsFor [list $w] \[lindex \[info level 0\] 0\] \$args"

    # The window may be gone before the event loop gets idle.
    after idle [list console:FocusPane $w.t]
    return
}

# console:FocusPane --
#
#	Gives the pane the keyboard focus if it still exists.

proc console:FocusPane {w} {
    if {[winfo exists $w]} {
	focus $w
    }
}

#----------------------------------------------------------------------
#
# console:PutsFor --
#
#	The body of the console's "puts" for the console in toplevel w; self
#	is the name it was called by and words the list of arguments it was
#	called with.  Plain writes to stdout and stderr go to the pane; every
#	other call goes unchanged to the saved previous "puts".
#
# Results:
#	Empty, or, once the window is gone, the result of the restored "puts".
#	Errors of the previous "puts" (a bad channel, say) are passed on.
#
# Side effects:
#	Once the window is gone, deletes the console's "puts" and renames
#	console:oldputs<w> back to the name it was called by.
#
#----------------------------------------------------------------------

proc console:PutsFor {w self words} {
    set saved ::console:oldputs$w
    if {![winfo exists $w]} {
	# Normally self is "puts".  A later console may have saved this one
	# under its own console:oldputs name; the saved command then takes
	# that place, so the later console keeps its own "puts".
	set self [namespace which -command $self]
	if {$self eq ""} {
	    set self ::puts
	}
	rename $self {}
	rename $saved $self
	return [uplevel #0 [list $self {*}$words]]
    }
    set text {}
    set tag {}
    switch -- [llength $words] {
	1 {
	    set text [lindex $words 0]\n
	    set tag ok
	}
	2 {
	    lassign $words first s
	    switch -- $first {
		stdout     {set text $s\n; set tag ok}
		stderr     {set text $s\n; set tag err}
		-nonewline {set text $s; set tag ok}
	    }
	}
	3 {
	    lassign $words opt chan s
	    if {$opt eq "-nonewline"} {
		switch -- $chan {
		    stdout {set text $s; set tag ok}
		    stderr {set text $s; set tag err}
		}
	    }
	}
    }
    if {$tag eq ""} {
	uplevel #0 [list $saved {*}$words]
	return
    }
    console:Puts $w.t $text $tag
    return
}

#----------------------------------------------------------------------
#
# console:Puts --
#
#	Writes text into the pane w at the mark out, tagged with tag.  While
#	out lies above the cursor's line (a line left open by output without a
#	newline), the text continues that line; otherwise it becomes a line of
#	its own above the input line.
#
# Results:
#	None.
#
# Side effects:
#	Inserts text, moves out past it, scrolls to the cursor.
#
#----------------------------------------------------------------------

proc console:Puts {w text tag} {
    set above [expr {[console:LineOf $w out] < [console:LineOf $w insert]}]
    if {[string index $text end] eq "\n"} {
	if {$above} {
	    $w insert out [string range $text 0 end-1] $tag
	    $w mark set out {out linestart +1 lines}
	} else {
	    $w insert out $text $tag
	}
    } else {
	if {$above} {
	    $w insert out $text $tag
	} else {
	    $w insert out $text\n $tag
	    $w mark set out {out -1 chars}
	}
    }
    $w yview insert
}

# console:LineOf --
#
#	Returns the line number of index in the pane w.

proc console:LineOf {w index} {
    return [lindex [split [$w index $index] .] 0]
}

# console:Column --
#
#	Returns the column of the insertion cursor in the pane w.

proc console:Column {w} {
    return [lindex [split [$w index insert] .] 1]
}

#----------------------------------------------------------------------
# Editing the input line.  The prompt occupies columns 0 to plength-1 of
# the cursor's line; Left, Backspace and Home do not go into it.
#----------------------------------------------------------------------

proc console:Insert {w ch} {
    # Keys without a printable character (Escape, Control with letters not
    # bound below) insert nothing; Tab inserts a tab.
    if {$ch eq "" || ($ch ne "\t" && [string is control $ch])} {
	return
    }
    $w insert insert $ch
    $w yview insert
}

proc console:Left {w} {
    upvar #0 $w state
    if {[console:Column $w] > $state(plength)} {
	$w mark set insert {insert -1 chars}
	$w yview insert
    }
}

proc console:Right {w} {
    $w mark set insert {insert +1 chars}
    $w yview insert
}

proc console:Backspace {w} {
    upvar #0 $w state
    if {[console:Column $w] > $state(plength)} {
	$w delete {insert -1 chars}
	$w yview insert
    }
}

proc console:Delete {w} {
    $w delete insert
    $w yview insert
}

proc console:Home {w} {
    upvar #0 $w state
    $w mark set insert "insert linestart +$state(plength) chars"
    $w yview insert
}

proc console:End {w} {
    $w mark set insert {insert lineend}
    $w yview insert
}

proc console:EraseEOL {w} {
    upvar #0 $w state
    if {[console:Column $w] >= $state(plength)} {
	$w delete insert {insert lineend}
    }
}

#----------------------------------------------------------------------
#
# console:Enter --
#
#	Submits the input line of pane w: records it in the history and, once
#	the lines gathered so far make a complete command, evaluates that at
#	global level and shows its result.  An incomplete command is kept and
#	the continuation prompt (the prompt with every non-blank turned into a
#	dot) asks for the next line.
#
# Results:
#	None.
#
# Side effects:
#	Whatever the command does.  If the command destroys the console, the
#	procedure returns right after the evaluation.
#
#----------------------------------------------------------------------

proc console:Enter {w} {
    upvar #0 $w state
    set line [$w get "insert linestart +$state(plength) chars" {insert lineend}]

    if {$state(historycnt) == 0} {
	set state(history) [list $line]
    } elseif {$line ne [lindex $state(history) end]} {
	lappend state(history) $line
    }
    set state(historycnt) [llength $state(history)]
    set state(current) $state(historycnt)

    # Output of the command goes after the echoed line.  A mark set at
    # "end" would sit beyond the final newline, on no real line, where
    # output without a newline could not be continued.
    $w insert end \n
    $w mark set out {end -1 chars}

    if {$state(prior) eq ""} {
	set cmd $line
    } else {
	set cmd $state(prior)\n$line
    }
    if {[info complete $cmd]} {
	set code [catch {uplevel #0 $cmd} result]
	if {![winfo exists $w]} {
	    return
	}
	if {$code != 0} {
	    $w insert end $result\n err
	} elseif {$result ne ""} {
	    $w insert end $result\n ok
	}
	set state(prior) {}
	$w insert end $state(prompt)
    } else {
	set state(prior) $cmd
	$w insert end [regsub -all {[^ ]} $state(prompt) .]
    }
    $w mark set insert end
    $w mark set out {insert linestart}
    $w yview insert
}

#----------------------------------------------------------------------
# History recall.  current runs from 0 (oldest entry) to historycnt, one
# step past the newest entry, where the input line is empty.
#----------------------------------------------------------------------

proc console:Prior {w} {
    upvar #0 $w state
    if {$state(current) <= 0} {
	return
    }
    incr state(current) -1
    console:SetLine $w [lindex $state(history) $state(current)]
}

proc console:Next {w} {
    upvar #0 $w state
    if {$state(current) >= $state(historycnt)} {
	return
    }
    incr state(current)
    console:SetLine $w [lindex $state(history) $state(current)]
}

# console:SetLine --
#
#	Replaces the input text of pane w (everything after the prompt of the
#	cursor's line) by line and puts the cursor at its end.

proc console:SetLine {w line} {
    upvar #0 $w state
    $w delete "insert linestart +$state(plength) chars" end
    $w insert end $line
    $w mark set insert end
    $w yview insert
}

#----------------------------------------------------------------------
# Mouse selection.  A press sets the anchor; a drag selects from the anchor
# once the pointer has moved to another boundary or 3 pixels sideways.
# While the pointer is above or below the pane with button 1 down, the
# motor scrolls one line every 50 ms and extends the selection.
#----------------------------------------------------------------------

# console:nearestBoundry --
#
#	Returns the index of the character boundary nearest to (x, y) in the
#	pane w: before the character there, or after it when x lies in the
#	right half of its box.

proc console:nearestBoundry {w x y} {
    set pos [$w index @$x,$y]
    set box [$w bbox $pos]
    if {$box eq "" || $x - [lindex $box 0] < [lindex $box 2] / 2} {
	return $pos
    }
    return [$w index "$pos +1 chars"]
}

proc console:Button1 {w x y} {
    upvar #0 $w state
    set state(mouseMoved) 0
    set state(pressX) $x
    set p [console:nearestBoundry $w $x $y]
    # Only the input line is editable: a click elsewhere leaves the cursor.
    if {[console:LineOf $w $p] == [console:LineOf $w insert]} {
	$w mark set insert $p
    }
    $w mark set anchor $p
    focus $w
}

# console:SelectTo --
#
#	Extends the selection of pane w from the anchor to the boundary
#	nearest (x, y), once the drag has become a selection.

proc console:SelectTo {w x y} {
    upvar #0 $w state
    set cur [console:nearestBoundry $w $x $y]
    if {"anchor" ni [$w mark names]} {
	$w mark set anchor $cur
    }
    # A motion without a press seen here (one that began elsewhere) counts
    # from where it is now.
    if {![info exists state(mouseMoved)]} {
	set state(mouseMoved) 0
	set state(pressX) $x
    }
    if {[$w compare $cur != anchor] || abs($x - $state(pressX)) >= 3} {
	if {!$state(mouseMoved)} {
	    $w tag remove sel 1.0 end
	    set state(mouseMoved) 1
	}
    }
    if {$state(mouseMoved)} {
	$w tag remove sel 1.0 end
	if {[$w compare $cur < anchor]} {
	    $w tag add sel $cur anchor
	} else {
	    $w tag add sel anchor $cur
	}
	update idletasks
    }
}

proc console:B1Motion {w x y} {
    upvar #0 $w state
    set state(x) $x
    set state(y) $y
    console:SelectTo $w $x $y
}

proc console:B1Leave {w x y} {
    upvar #0 $w state
    set state(x) $x
    set state(y) $y
    console:motor $w
}

# console:motor --
#
#	One step of the auto-scroll of pane w: scrolls one line towards the
#	pointer while it is above or below the pane, extends the selection and
#	schedules the next step in 50 ms.
#
# Side effects:
#	Keeps at most one step scheduled: a pending step is cancelled first,
#	so a second start (another Leave) does not leave a timer running that
#	nothing can cancel.

proc console:motor {w} {
    upvar #0 $w state
    console:cancelMotor $w
    if {![winfo exists $w]} {
	return
    }
    if {$state(y) >= [winfo height $w]} {
	$w yview scroll 1 units
    } elseif {$state(y) < 0} {
	$w yview scroll -1 units
    } else {
	return
    }
    console:SelectTo $w $state(x) $state(y)
    set state(timer) [after 50 [list console:motor $w]]
}

# console:cancelMotor --
#
#	Cancels the pending auto-scroll step of pane w, if any.

proc console:cancelMotor {w} {
    upvar #0 $w state
    if {[info exists state(timer)]} {
	after cancel $state(timer)
	unset state(timer)
    }
}

#----------------------------------------------------------------------
# Cut, copy and paste.
#----------------------------------------------------------------------

# console:canCut --
#
#	Returns 0 when pane w has no selection, 1 when the selection lies
#	wholly on the input line (the cursor's line), 2 otherwise.

proc console:canCut {w} {
    if {[llength [$w tag ranges sel]] == 0} {
	return 0
    }
    set line [console:LineOf $w insert]
    if {[console:LineOf $w sel.first] == $line
	    && [console:LineOf $w sel.last] == $line} {
	return 1
    }
    return 2
}

proc console:Copy {w} {
    if {[llength [$w tag ranges sel]] == 0} {
	return
    }
    clipboard clear -displayof $w
    # "--": the selected text is data even when it looks like an option.
    clipboard append -displayof $w -- [$w get sel.first sel.last]
}

proc console:Cut {w} {
    if {[console:canCut $w] != 1} {
	return
    }
    console:Copy $w
    $w delete sel.first sel.last
}

#----------------------------------------------------------------------
#
# console:Paste --
#
#	Pastes the clipboard at the cursor of pane w, replacing a selection on
#	the input line.  Every newline in the pasted text submits the input
#	line; the text after the last newline stays on the input line.
#
# Results:
#	None.
#
# Side effects:
#	Runs the submitted commands.  Stops when one of them closes the
#	console.
#
#----------------------------------------------------------------------

proc console:Paste {w} {
    if {[console:canCut $w] == 1} {
	$w delete sel.first sel.last
    }
    # Prefer UTF-8 so that text from other programs keeps its characters.
    if {[catch {selection get -displayof $w -selection CLIPBOARD \
		 -type UTF8_STRING} text]
	    && [catch {selection get -displayof $w -selection CLIPBOARD} text]} {
	return
    }
    set pieces [split $text \n]
    $w insert insert [lindex $pieces 0]
    foreach piece [lrange $pieces 1 end] {
	console:Enter $w
	update
	if {![winfo exists $w]} {
	    return
	}
	$w insert insert $piece
    }
    $w yview insert
}

# console:EnableEditMenu --
#
#	Sets the states of "Cut" and "Copy" in the Edit menu of the console in
#	toplevel w from the current selection; run each time the menu posts.

proc console:EnableEditMenu {w} {
    set m $w.mb.edit.m
    switch -- [console:canCut $w.t] {
	0 {set copy disabled; set cut disabled}
	1 {set copy normal;   set cut normal}
	default {set copy normal; set cut disabled}
    }
    $m entryconfigure [console:MenuIndex $m Copy] -state $copy
    $m entryconfigure [console:MenuIndex $m Cut] -state $cut
    $m entryconfigure [console:MenuIndex $m Paste] -state normal
    $m entryconfigure [console:MenuIndex $m "Clear Screen"] -state normal
}

# console:MenuIndex --
#
#	Returns the index of the entry of menu m labelled exactly label
#	(menu patterns would also match other labels).

proc console:MenuIndex {m label} {
    for {set i 0} {$i <= [$m index last]} {incr i} {
	if {[$m type $i] eq "command" && [$m entrycget $i -label] eq $label} {
	    return $i
	}
    }
    error "no menu entry \"$label\" in $m"
}

# console:Clear --
#
#	Deletes the transcript of pane w; the input line stays.

proc console:Clear {w} {
    $w delete 1.0 {insert linestart}
}

#----------------------------------------------------------------------
# Files.
#----------------------------------------------------------------------

# console:SourceFile --
#
#	Asks for a script and sources it at global level.  Errors are left to
#	the background-error handler.

proc console:SourceFile {w} {
    set file [tk_getOpenFile -parent [winfo toplevel $w] \
	    -filetypes {{{TCL Scripts} {.tcl}} {{All Files} *}} \
	    -title "TCL Script To Source..."]
    if {$file ne ""} {
	uplevel #0 [list source $file]
    }
}

#----------------------------------------------------------------------
#
# console:SaveFile --
#
#	Asks for a file and writes the text of pane w to it: the whole text
#	with its trailing newlines removed, followed by one newline.
#
# Results:
#	None.
#
# Side effects:
#	Writes the file.  A file that cannot be opened, or a write that fails,
#	is reported in an error message box.
#
#----------------------------------------------------------------------

proc console:SaveFile {w} {
    set file [tk_getSaveFile -parent [winfo toplevel $w] \
	    -filetypes {{{Text Files} {.txt}} {{All Files} *}} \
	    -title "Write Screen To..."]
    if {$file eq ""} {
	return
    }
    if {[catch {open $file w} chan]} {
	tk_messageBox -type ok -icon error -message $chan
	return
    }
    set text [string trimright [$w get 1.0 end] \n]\n
    # A full disk shows up on the write or only on the close.
    if {[catch {chan puts -nonewline $chan $text; chan close $chan} msg]} {
	catch {chan close $chan}
	tk_messageBox -type ok -icon error -message $msg
    }
}

#----------------------------------------------------------------------
# Bindings of the tag Console: the pane's only binding tag, so neither the
# Text class bindings nor those of "all" apply to it.
#----------------------------------------------------------------------

bind Console <ButtonPress-1>	{console:Button1 %W %x %y}
bind Console <B1-Motion>	{console:B1Motion %W %x %y}
bind Console <B1-Leave>		{console:B1Leave %W %x %y}
bind Console <B1-Enter>		{console:cancelMotor %W}
bind Console <ButtonRelease-1>	{console:cancelMotor %W}
bind Console <KeyPress>		{console:Insert %W %A}
bind Console <Left>		{console:Left %W}
bind Console <Control-b>	{console:Left %W}
bind Console <Right>		{console:Right %W}
bind Console <Control-f>	{console:Right %W}
bind Console <BackSpace>	{console:Backspace %W}
bind Console <Control-h>	{console:Backspace %W}
bind Console <Delete>		{console:Delete %W}
bind Console <Control-d>	{console:Delete %W}
bind Console <Home>		{console:Home %W}
bind Console <Control-a>	{console:Home %W}
bind Console <End>		{console:End %W}
bind Console <Control-e>	{console:End %W}
bind Console <Return>		{console:Enter %W}
bind Console <KP_Enter>		{console:Enter %W}
bind Console <Up>		{console:Prior %W}
bind Console <Control-p>	{console:Prior %W}
bind Console <Down>		{console:Next %W}
bind Console <Control-n>	{console:Next %W}
bind Console <Control-k>	{console:EraseEOL %W}
bind Console <<Cut>>		{console:Cut %W}
bind Console <<Copy>>		{console:Copy %W}
bind Console <<Paste>>		{console:Paste %W}
bind Console <<Clear>>		{console:Clear %W}
