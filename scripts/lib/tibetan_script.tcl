# tibetan_script.tcl --
#
#	Tibetan script: Tibetan typed or pasted into the input or a refine line
#	is searched as Wylie (searchedTexts), and every header found is shown
#	with its Tibetan script, drawn by the engine in the font and size of
#	the options TibetanScript, TibetanFont and TibetanFontSize.
#
#	Sourced last by pellix.tcl; it runs nothing when sourced.  The Tibetan
#	fonts installed (TibetanFamilies) are read by pellix.tcl before the
#	option catalogue, whose defaults depend on them.  appliInit calls
#	tibetanInit, setStyles calls tibetanStyle, searchNow calls searchedTexts
#	and tibetanSearchedNote (all in pellix.tcl), and the display settings
#	dialog (display_settings.tcl) has the row of tibetanChooser.

# tibetanInit --
#
#	Start-up of Tibetan script, after the settings were read: a font
#	family that is no longer installed gives way to the default Tibetan
#	font.  Without any Tibetan font, Tibetan script is off; when the
#	settings asked for it, a note says why (once: the option is then saved
#	off).

proc tibetanInit {} {
    global TibetanFamilies
    if {[llength $TibetanFamilies]} {
	if {[getOpt TibetanFont] ni $TibetanFamilies} {
	    setOpt TibetanFont [lindex $TibetanFamilies 0]
	}
	return
    }
    if {[getOpt TibetanScript]} {
	setOpt TibetanScript 0
	dialogEscapeKey .msg 0
	tk_dialog .msg "" "No Tibetan font is installed: the headers are shown\
	    in Wylie only. Install one (on Debian the package\
	    fonts-tibetan-machine) and switch Tibetan Script on in Options /\
	    Display." warning 0 OK
    }
}

# tibetanPixels --
#	The pixel size of the Tibetan images for a size in points, in the font
#	family (by default the option TibetanFont).  Tibetan sizes are points
#	as Latin ones are, measured on the letters: Tibetan of n points has
#	its letter ka as tall as the capitals of Latin of n points (capitals
#	are 0.72 of the size in the usual Latin fonts).  Tibetan fonts draw
#	their letters at very different heights for one font size (ka is 0.81
#	of the size in Tibetan Machine Uni, 1.15 in Noto Serif Tibetan), so
#	the font size is worked out from the family's letter height.

proc tibetanPixels {points {family ""}} {
    global TibetanLetter
    if {$family eq ""} {
	set family [getOpt TibetanFont]
    }
    if {![info exists TibetanLetter($family)]} {
	if {[catch {zolfen tibetanletter $family} TibetanLetter($family)]} {
	    set TibetanLetter($family) 0.72
	}
    }
    set size [expr {$points * [tk scaling] * 0.72 / $TibetanLetter($family)}]
    return [expr {max(4, min(400, round($size)))}]
}

# tibetanStyle --
#	Tells the engine whether the results show Tibetan script, and in
#	which font and size (zoomed with the results, as their Latin is); the
#	images take the colour of the headers, that is the foreground of the
#	results pane text.

proc tibetanStyle {text} {
    set points [getOpt TibetanFontSize]
    if {[llength [info commands ::pellix::scale::zoomedSize]]} {
	set points [::pellix::scale::zoomedSize $points]
    }
    zolfen tibetan [expr {[getOpt TibetanScript] ? "on" : "off"}] \
	-font [getOpt TibetanFont] \
	-size [tibetanPixels $points] \
	-color [$text cget -foreground]
}

# tibetanChooser --
#	The row of the display settings for Tibetan script: a check button
#	that shows it or not (the global TibetanScript), the family among the
#	installed Tibetan fonts and the size in points (fontChooser(path.family)
#	and fontChooser(path.size)).  Without a Tibetan font the button is
#	disabled and a note says why.

proc tibetanChooser {path} {
    global TibetanFamilies
    frame $path
    checkbutton $path.show -text "Tibetan Script" \
	-variable TibetanScript -onvalue 1 -offvalue 0
    # Centred in the room of the font rows' labels (20 characters), so that
    # the menus line up with theirs.
    label $path.measure -width 20
    set room [expr {max(0, [winfo reqwidth $path.measure] \
	- [winfo reqwidth $path.show])}]
    destroy $path.measure
    pack $path.show -side left \
	-padx [list [expr {$room / 2}] [expr {$room - $room / 2}]]
    if {[llength $TibetanFamilies]} {
	ttk::combobox $path.family -textvariable fontChooser($path.family) \
	    -values $TibetanFamilies -state readonly -width 22
	tk_optionMenu $path.size fontChooser($path.size) \
	    10 12 14 16 18 20 24 28
	$path.size configure -width 3 -takefocus 1
	pack $path.family $path.size -side left
    } else {
	$path.show configure -state disabled
	label $path.family -text "no Tibetan font installed"
	pack $path.family -side left
    }
    trace remove variable ::TibetanScript write settingsPreviewSoon
    trace add variable ::TibetanScript write settingsPreviewSoon
}

proc tibetanChooserLoad {path} {
    global TibetanScript fontChooser
    set TibetanScript [getOpt TibetanScript]
    set fontChooser($path.family) [getOpt TibetanFont]
    set fontChooser($path.size) [getOpt TibetanFontSize]
}

proc tibetanChooserApply {path} {
    global TibetanScript fontChooser TibetanFamilies
    setOpt TibetanScript $TibetanScript
    if {[llength $TibetanFamilies]} {
	setOpt TibetanFont $fontChooser($path.family)
	setOpt TibetanFontSize $fontChooser($path.size)
    }
}

# tibetanPreview --
#	Shows the preview's header in Tibetan script after its Wylie, with the
#	values of the chooser at path, or takes it away when they say no.

proc tibetanPreview {t path} {
    global TibetanScript TibetanFamilies fontChooser
    $t configure -state normal
    catch {$t delete tibetanPreview}
    if {$TibetanScript && [llength $TibetanFamilies]} {
	set pixels [tibetanPixels $fontChooser($path.size) $fontChooser($path.family)]
	set image [zolfen tibetanimage [zolfen totibetan "bkra shis bde legs"] \
	    -font $fontChooser($path.family) -size $pixels \
	    -color [$t cget -foreground]]
	# The gap after the Wylie is the one the engine leaves.
	$t image create "1.0 lineend" -image $image -align center \
	    -padx [expr {max(2, $pixels / 4)}] -name tibetanPreview
	# The image makes the first line taller than the four lines the
	# preview was built with allow for: it grows by as much (and never
	# shrinks, so that it does not jump while sizes are tried).
	set line [font metrics [$t cget -font] -linespace]
	set taller [expr {[image height $image] \
	    - [font metrics [$t tag cget WylieEntry -font] -linespace]}]
	set needed [expr {4 + max(0, ($taller + $line - 1) / $line)}]
	if {$needed > [$t cget -height]} {
	    $t configure -height $needed
	}
    }
    $t configure -state disabled
}

# wylieOfTibetan --
#
#	What a search reads from text (zolfen searchedtext, the cleaning that
#	pellix-search does too): invisible characters dropped, other spaces
#	made blanks, the marks that open and close Tibetan text taken away,
#	and each run of Tibetan characters converted to Wylie.
#
# Results:
#	{ok WYLIE CLEANED}, or {error INDEX} when a Tibetan character has no
#	Wylie letter; INDEX is the character's position in text.

proc wylieOfTibetan {text} {
    return [zolfen searchedtext $text]
}

# searchedTexts --
#
#	Turns what a view is about to search into what the engine searches:
#	the input and the refine texts cleaned, Tibetan script in them as Wylie.
#	For phonetics the input keeps its Tibetan, which the engine reads by
#	its spelling, as it reads a header (the Wylie of a word read as typed
#	sounds would not sound like it); its Wylie is shown all the same.
#
# Results:
#	1 to go on with the search; 0 when a Tibetan character has no Wylie
#	letter: the view then shows "improper input !" with that character and
#	the rest of its text selected, in the input or in the refine line,
#	unless how is "typed" (a search started by typing shows no error).
#
# Side effects:
#	Sets the caller's variables whatVar and filtersVar (the refine filters,
#	{require|exclude text area} each); records the Wylie of the texts that
#	held Tibetan in TibetanSearched(view), for tibetanSearchedNote.

proc searchedTexts {view searchType whatVar filtersVar {how commit}} {
    global TibetanSearched
    upvar 1 $whatVar what $filtersVar filters
    set TibetanSearched($view) {}
    lassign [wylieOfTibetan $what] status wylie cleaned
    if {$status eq "error"} {
	if {$how ne "typed"} {
	    tibetanInputError $view $view.commands.input $what $wylie
	}
	return 0
    }
    if {[regexp {[\u0F00-\u0FFF]} $what]} {
	lappend TibetanSearched($view) searched $wylie
    }
    set what [expr {$searchType eq "phonsearch" ? $cleaned : $wylie}]
    set searched {}
    foreach filter $filters {
	lassign $filter kind text area
	lassign [wylieOfTibetan $text] status wylie
	if {$status eq "error"} {
	    set entry ""
	    foreach line [refineLines $view] {
		if {[$line.text get] eq $text} {
		    set entry $line.text
		    break
		}
	    }
	    if {$how ne "typed"} {
		tibetanInputError $view $entry $text $wylie
	    }
	    return 0
	}
	if {[regexp {[\u0F00-\u0FFF]} $text]} {
	    lappend TibetanSearched($view) $kind $wylie
	}
	lappend searched [list $kind $wylie $area]
    }
    set filters $searched
    return 1
}

# tibetanInputError --
#	Shows Tibetan input without Wylie as improper input: empties the view's
#	results and selects text in entry (when it still holds it) from the
#	character at index on.

proc tibetanInputError {view entry text index} {
    [resultsForm $view] delete 1.0 end
    $view.results.label configure -text "improper input !"
    if {$entry ne "" && [winfo exists $entry] && [$entry get] eq $text} {
	$entry selection range $index end
    }
}

# tibetanSearchedNote --
#	Adds to the results line of view the Wylie searched for the texts that
#	held Tibetan script in its last search: "(searched: bkra shis)", and
#	"require: bde legs" for a refine line.  The input's part is left out
#	when the line already says what was searched (approximate syllables).

proc tibetanSearchedNote {view} {
    global TibetanSearched RqExDescriptor
    if {![info exists TibetanSearched($view)]} {
	return
    }
    set label $view.results.label
    set parts {}
    foreach {kind wylie} $TibetanSearched($view) {
	if {$kind ne "searched"} {
	    lappend parts "[comboByCode $RqExDescriptor $kind] $wylie"
	} elseif {![string match "*(searched: *" [$label cget -text]]} {
	    lappend parts "searched: $wylie"
	}
    }
    if {[llength $parts]} {
	$label configure -text "[$label cget -text] ([join $parts {, }])"
    }
}

# tibetanShapedImage --
#	The image of text shaped in the Tibetan font and size of the options
#	and in colour, no wider than width pixels when width is given; the
#	empty string when there is no Tibetan font, or text holds no Tibetan
#	script (any text when any is true).

proc tibetanShapedImage {text {width 0} {any 0} {colour black}} {
    global TibetanFamilies
    if {![llength $TibetanFamilies] || $text eq ""
	    || (!$any && ![regexp {[\u0F00-\u0FFF]} $text])} {
	return ""
    }
    set text [regsub -all {[\x00-\x1f]} $text " "]
    if {[catch {zolfen tibetanimage $text -font [getOpt TibetanFont] \
	    -size [tibetanPixels [getOpt TibetanFontSize]] \
	    -width [expr {max(0, min(32000, $width))}] -color $colour} image]} {
	return ""
    }
    return $image
}

# tibetanShapedView --
#
#	Shows below the entry (an input field or a refine line's text) the
#	Tibetan script it holds, shaped as the results draw it, so that what
#	was typed or pasted can be checked: Tk's entry draws Tibetan without
#	shaping.  The line follows every change of the entry's text (typing,
#	pasting, the history) and its insertion cursor, drawn as a bar after
#	the stack it stands in; it is there only while the text holds Tibetan.
#
# Side effects:
#	Gives entry the text variable TibetanTyped(entry) (traced) and
#	bindings that follow the cursor; makes the frame shaped with the
#	labels shaped.before and shaped.after and the bar shaped.caret (not
#	managed until needed): packArgs are the options of pack that put it
#	below the entry.

proc tibetanShapedView {entry shaped packArgs} {
    global TibetanTyped TibetanShapedPack TibetanShapedEntry
    set TibetanTyped($entry) [$entry get]
    $entry configure -textvariable TibetanTyped($entry)
    # The colours are the theme's (the text's is the entry's, the bar an image of it).
    frame $shaped
    label $shaped.before -borderwidth 0 -padx 0 -pady 1
    label $shaped.caret -borderwidth 0 -padx 0 -pady 1
    label $shaped.after -borderwidth 0 -padx 0 -pady 1
    pack $shaped.before $shaped.caret $shaped.after -side left -padx {4 0}
    pack configure $shaped.caret $shaped.after -padx 0
    set TibetanShapedPack($shaped) $packArgs
    set TibetanShapedEntry($shaped) $entry
    trace add variable TibetanTyped($entry) write \
	[list tibetanShapedSoon $entry $shaped]
    # The cursor moves without a change of the text too.
    foreach event {<KeyPress> <ButtonRelease-1> <B1-Motion>} {
	bind $entry $event +[list tibetanShapedSoon $entry $shaped]
    }
    bind $shaped <Destroy> [list tibetanShapedForget $entry %W]
}

proc tibetanShapedSoon {entry shaped args} {
    global TibetanShapedPending
    if {![info exists TibetanShapedPending($shaped)]} {
	set TibetanShapedPending($shaped) [after idle \
	    [list tibetanShapedDraw $entry $shaped]]
    }
}

# tibetanShapedSplit --
#	Where the shaped line of text puts the cursor that stands at index: at
#	the end of the stack it stands in (a stack cut in two would not
#	shape), that is past the vowel signs, subjoined letters and other
#	marks that follow index.

proc tibetanShapedSplit {text index} {
    while {$index < [string length $text] && [regexp \
	    {[\u0F18\u0F19\u0F35\u0F37\u0F39\u0F71-\u0F84\u0F86\u0F87\u0F8D-\u0FBC\u0FC6]} \
	    [string index $text $index]]} {
	incr index
    }
    return $index
}

# tibetanShapedDraw --
#	Redraws the shaped line of entry: the text before the cursor, the bar
#	and the rest; a text wider than the entry in lines of its width and
#	without the bar.  No line when the text holds no Tibetan.

proc tibetanShapedDraw {entry shaped} {
    global TibetanShapedPending TibetanShapedPack
    unset -nocomplain TibetanShapedPending($shaped)
    if {![winfo exists $entry] || ![winfo exists $shaped]} {
	return
    }
    set text [$entry get]
    set width [winfo width $entry]
    set colour [$entry cget -foreground]
    set whole [tibetanShapedImage $text $width 0 $colour]
    if {$whole eq ""} {
	if {[winfo manager $shaped] ne ""} {
	    pack forget $shaped
	}
	$shaped.before configure -image ""
	$shaped.after configure -image ""
	return
    }
    set cut [tibetanShapedSplit $text [$entry index insert]]
    set before [tibetanShapedImage [string range $text 0 [expr {$cut - 1}]] 0 1 $colour]
    set after [tibetanShapedImage [string range $text $cut end] 0 1 $colour]
    set wide [expr {($before ne "" ? [image width $before] : 0) + ($after ne "" ? [image width $after] : 0)}]
    if {$wide > $width - 12} {
	# Too long for the line: the whole text in lines, no cursor.
	set before $whole
	set after ""
    }
    $shaped.before configure -image $before
    $shaped.after configure -image $after
    $shaped.caret configure -image [expr {$before eq $whole && $wide > $width - 12 ? ""
	: [tibetanCaret [image height $whole] $colour]}]
    if {[winfo manager $shaped] eq ""} {
	pack $shaped {*}$TibetanShapedPack($shaped)
    }
}

# tibetanCaret --
#	The bar that stands for the cursor in a shaped line: an image one pixel
#	wide, height pixels tall, in colour (one for each height and colour).

proc tibetanCaret {height colour} {
    set name tibetanCaret-$height-[string map {# {}} $colour]
    if {$name ni [image names]} {
	image create photo $name -width 1 -height $height
	$name put $colour -to 0 0 1 $height
    }
    return $name
}

# tibetanShapedRedrawAll --
#	Draws every shaped line again, in the colours of the theme now in use.

proc tibetanShapedRedrawAll {} {
    global TibetanShapedEntry
    foreach {shaped entry} [array get TibetanShapedEntry] {
	if {[winfo exists $entry] && [winfo exists $shaped]} {
	    tibetanShapedSoon $entry $shaped
	}
    }
}

proc tibetanShapedForget {entry shaped} {
    global TibetanTyped TibetanShapedPending TibetanShapedPack TibetanShapedEntry
    if {[info exists TibetanShapedPending($shaped)]} {
	after cancel $TibetanShapedPending($shaped)
	unset TibetanShapedPending($shaped)
    }
    unset -nocomplain TibetanShapedPack($shaped) TibetanShapedEntry($shaped)
    if {![winfo exists $entry]} {
	unset -nocomplain TibetanTyped($entry)
    }
}
