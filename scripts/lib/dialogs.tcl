# dialogs.tcl --
#
#	The dialogs of Pellix but the display settings and the dictionaries:
#	the error box (tellError), the frame that every dialog is built in
#	(GeneralDialog: OK and Cancel, Return and Escape, placed over the view
#	it was opened from), the phonetic settings dialog and the About box.
#
#	Sourced by pellix.tcl after the search views; it runs nothing when
#	sourced.  The views' Options and Help menus open the dialogs
#	(cmdPhonSettings, helpAbout); display_settings.tcl and dictionaries.tcl
#	build theirs with GeneralDialog, dialogPlace and dialogFocus.

# tellError --
#	Rings the bell and shows text in a modal error box; returns when the
#	user has pressed OK.

proc tellError {text} {
    bell
    dialogEscapeKey .msg 0
    tk_dialog .msg "Error:" $text error 0 OK
}

# dialogEscapeKey --
#	Makes Escape press the button number button of the tk_dialog box w
#	about to be shown; tk_dialog itself binds only Return (to its default
#	button).  Its icon is drawn at the scaled size (dialogIcon).  Call it right before tk_dialog: the binding is made once
#	the box exists, when tk_dialog first lets idle tasks run.

proc dialogEscapeKey {w button} {
    after idle [list catch [list bind $w <Escape> [list $w.button$button invoke]]]
    # Its icon at the size of its text, when scaled up.
    after idle [list ::pellix::scale::dialogIcon $w]
}

# GeneralDialog --
#
#	Builds a dialog window w (class Dialog, withdrawn) with a work frame
#	and a button row: OK runs callback with w appended, Cancel hides w.
#	Return presses the button that has the focus, else OK (the default
#	button); Escape presses Cancel, or OK when the dialog has no Cancel.
#
# Results:
#	w.  An existing w is returned unchanged.

proc GeneralDialog {w title {callback {wm withdraw}}} {
    if {[winfo exists $w]} {
	return $w
    }
    toplevel $w -class Dialog
    wm withdraw $w
    wm title $w $title

    frame $w.buttons -relief groove -borderwidth 1
    pack $w.buttons -side bottom -fill x
    button $w.ok -text OK -command [list {*}$callback $w]
    pack $w.ok -in $w.buttons -side left -padx 3m -pady 2m
    button $w.cancel -text Cancel -command [list wm withdraw $w]
    pack $w.cancel -in $w.buttons -side right -padx 3m -pady 2m

    frame $w.work
    pack $w.work -side top -expand 1 -fill both
    $w.ok configure -default active
    foreach key {Return KP_Enter} {
	bind $w <Key-$key> {dialogReturn %W}
    }
    bind $w <Key-Escape> {dialogEscape %W}
    raise $w
    return $w
}

# dialogReturn --
#	Return in the dialog that holds w: presses the button w when the focus
#	is on a button, else the dialog's OK button.

proc dialogReturn {w} {
    if {[winfo class $w] eq "Button"} {
	$w invoke
    } else {
	[winfo toplevel $w].ok invoke
    }
}

# dialogEscape --
#	Escape in the dialog that holds w: presses Cancel, or OK when the
#	dialog has no Cancel button.

proc dialogEscape {w} {
    set top [winfo toplevel $w]
    if {[winfo exists $top.cancel]} {
	$top.cancel invoke
    } else {
	$top.ok invoke
    }
}

# dialogFocus --
#	Gives the focus to the first field of the dialog w that takes it (its
#	first control in keyboard order), or to its OK button.

proc dialogFocus {w} {
    set first [tk_focusNext $w.work]
    if {$first eq "" || [winfo toplevel $first] ne $w} {
	set first $w.ok
    }
    focus $first
}

# dialogPlace --
#	Centres win over parent (windowCentre, helper.tcl) and shows it on
#	top.  The window is raised only once it is shown: raising a withdrawn
#	toplevel makes X11 keep its old position.

proc dialogPlace {win parent} {
    # Indicators and scroll bars at the size the scaling asks for.
    ::pellix::scale::restyle $win
    windowCentre $win $parent
    update
    wm deiconify $win
    raise $win
    update
}

# phonHeader --
#
#	Reads the display name of a phonetic table: the first line of the
#	file after its first word, white space turned into blanks.
#
# Results:
#	The name (empty when the line has no white space), or 0 when the file
#	cannot be read.

proc phonHeader {path} {
    # Only a regular file: opening a named pipe would wait for a writer.
    if {![file isfile $path] || [catch {open $path r} f]} {
	return 0
    }
    if {[catch {gets $f line}]} {
	close $f
	return 0
    }
    close $f
    if {![regexp {^\S*\s(.*)$} $line -> rest]} {
	return ""
    }
    return [regsub -all {\s} $rest " "]
}

# cmdPhonSettings --
#
#	Opens the phonetic settings dialog over view.  The tables offered are
#	the readable .pho files of the resource directory, listed once when
#	the dialog is built; the table in use is shown selected.

proc cmdPhonSettings {{view .}} {
    global Appli ResourcePath PhonTable1 PhonTableShown
    set w .phsettings
    if {![winfo exists $w]} {
	GeneralDialog $w "$Appli Phonetic Settings" finishPhonSettings
	set tables {}
	foreach path [lsort [glob -nocomplain -directory $ResourcePath *.pho]] {
	    set header [phonHeader $path]
	    if {$header ne "0"} {
		lappend tables [list $header $path]
	    }
	}
	set f [frame $w.work.tables]
	label $f.label -text "Phonetic table:" -width 15
	if {[llength $tables]} {
	    makeOptionMenu $f.menu $tables PhonTable1 PhonTableName
	} else {
	    # An option menu needs at least one entry.
	    label $f.menu -text "no phonetic table found in $ResourcePath"
	}
	pack $f.label $f.menu -side left -padx 10
	pack $f
    }
    set PhonTable1 [phonHeader [getOpt PhonTable]]
    set PhonTableShown $PhonTable1
    dialogPlace $w $view
    dialogFocus $w
}

# finishPhonSettings --
#
#	Hides the phonetic dialog and loads the chosen table.
#
# Side effects:
#	When the user left the selection as it was shown and the table in use
#	is not one of those offered (it lies elsewhere, or none is offered),
#	that table stays.  A table that fails to load is reported and the
#	previous one stays in use and in the PhonTable option.

proc finishPhonSettings {dialog} {
    global PhonTable1 PhonTableName PhonTableShown
    wm withdraw $dialog
    if {![info exists PhonTableName($PhonTable1)]} {
	return
    }
    set path $PhonTableName($PhonTable1)
    set current [getOpt PhonTable]
    if {$PhonTable1 eq $PhonTableShown && $path ne $current} {
	set offered 0
	foreach name [array names PhonTableName] {
	    if {$PhonTableName($name) eq $current} {
		set offered 1
	    }
	}
	if {!$offered} {
	    return
	}
    }
    whenEngineFree [list loadPhoneticTable $path]
}

# loadPhoneticTable --
#	Loads the phonetic table at path; on success it is the PhonTable
#	option, else the failure is reported and the table in use stays.

proc loadPhoneticTable {path} {
    if {[catch {zolfen phonetics $path} msg]} {
	tellError "error loading phonetic table '$path' : $msg"
	return
    }
    setOpt PhonTable $path
    buildAhead
}

# helpAbout --
#	Shows the About box over view: what Pellix is, its version and where
#	its data comes from, and the dedication.  It is built once, as high
#	as its text.

proc helpAbout {view} {
    global Appli tk_patchLevel
    set w .about
    if {![winfo exists $w]} {
	GeneralDialog $w "About $Appli"
	$w.ok configure -text "'grigs ?" -anchor center
	pack configure $w.ok -side top
	destroy $w.cancel

	set t [text $w.work.text -relief groove -wrap word -width 54 -height 1 \
	    -padx 8 -pady 4 -takefocus 0]
	$t tag configure big -font {helvetica 12 bold} -justify center
	$t tag configure small -font {helvetica 10} -justify center
	$t tag configure ita -font {helvetica 10 italic} -spacing3 -5 \
	    -justify center
	$t insert end "\n$Appli 1.1\n" big
	$t insert end "\nA Tibetan-English dictionary search for all who\
	    study Tibetan\n\[or at least those who are interested in Tibetan\
	    language\]\n\nType a word as plain text, as approximate Wylie\
	    syllables or as it sounds, and Pellix lists every entry of the\
	    dictionary that matches, with the match highlighted. Any plain text\
	    dictionary with one entry per line can be used; it is read in place,\
	    never indexed or changed.\n\nVersion 1.1, running on Tcl/Tk\
	    $tk_patchLevel.\nThe starter dictionary, the approximation and\
	    phonetic tables and the manual that come with Pellix were written for\
	    it; they may be copied, changed and shared under the Creative Commons\
	    Attribution-ShareAlike 4.0 licence (CC BY-SA 4.0).\n" small
	$t insert end "\nBsod nams 'di yis thams chad gzigs pa nyid\n\n" ita
	$t insert end "thob nas nyes pa'i dgra rnams pham byas nas\n\n" ita
	$t insert end "skye rga na 'chi'i rba rlabs 'khrugs pa yi\n\n" ita
	$t insert end "srid pa'i mtsho las 'gro ba sgrol bar shog" ita
	$t configure -state disabled
	pack $t -expand 1 -fill both
	textFitHeight $t
    }
    dialogPlace $w $view
    dialogFocus $w
}

# textFitHeight --
#	Makes the text widget t exactly as high as its content at its
#	requested width, wrapped lines and fonts of its tags included.

proc textFitHeight {t} {
    # Twice: the first pass gives a withdrawn toplevel its size, the second
    # lays the text out at its width.
    update idletasks
    update idletasks
    set pixels [$t count -update -ypixels 1.0 end]
    set line [font metrics [$t cget -font] -linespace]
    $t configure -height [expr {($pixels + $line - 1) / $line}]
}
