# reader.tcl --
#
#	Reading a text (Files > "Read a Text...", Ctrl-R): the reader view, where
#	Tibetan is pasted or typed (Tibetan script or Wylie, one line or pages)
#	and split by the engine into the words of the dictionaries in use
#	(`zolfen split`): each word with its Tibetan script, its Wylie and its
#	first definition in each dictionary, the particles told apart and the
#	syllables no dictionary knows marked.  A click on a word shows all its
#	entries in the search view the reader was opened from.
#
#	Sourced by pellix.tcl; it runs nothing when sourced.  The Files menu and
#	the view's Ctrl-R call readerOpen.

# The longest definition shown in full beside a word; a longer one ends in
# " ..." (a click on the word shows it whole).
set ReaderDefinitionChars 400

# readerOpen --
#
#	Opens the reader view (one for the program), or raises it, and makes
#	view the search view that its clicks search in.
#
# Side effects:
#	Creates .reader on first use; focus on its text field.

proc readerOpen {view} {
    global Appli ReaderView
    set ReaderView $view
    set w .reader
    if {[winfo exists $w]} {
	wm deiconify $w
	raise $w
	focus $w.input.text
	return $w
    }
    toplevel $w -class $Appli
    wm title $w "$Appli: Read a Text"
    wm protocol $w WM_DELETE_WINDOW [list destroy $w]

    frame $w.top
    label $w.top.label -text "Paste or type Tibetan (script or Wylie):" -anchor w
    button $w.top.split -text " Split " -command readerSplit
    pack $w.top.split -side right -padx 6
    pack $w.top.label -side left -fill x -expand 1
    pack $w.top -side top -fill x -padx 6 -pady 4

    frame $w.input
    scrollbar $w.input.yscroll -command [list $w.input.text yview] -takefocus 0
    text $w.input.text -height 6 -width 80 -wrap word -undo 1 \
	-yscrollcommand [list $w.input.yscroll set]
    pack $w.input.yscroll -side right -fill y
    pack $w.input.text -side left -fill both -expand 1
    pack $w.input -side top -fill x -padx 6

    label $w.status -text "" -anchor w
    pack $w.status -side top -fill x -padx 6 -pady 2

    frame $w.words
    yscrolledText $w.words
    pack $w.words -side top -fill both -expand 1 -padx 6 -pady 4
    readerStyles $w.words.text
    readOnlyResults $w.words.text

    # Ctrl-Return splits at once; a pause in typing or a paste splits too.
    bind $w.input.text <Control-Return> {readerSplit; break}
    bind $w.input.text <<Modified>> readerTyped
    bind $w <Control-Key-w> [list destroy $w]
    bind $w <Key-Escape> [list destroy $w]
    focus $w.input.text
    return $w
}

# readerStyles --
#	The tags of the reader's word list: the Wylie of a word, of a particle
#	and of an unknown syllable, the definitions, the dictionary names, the
#	gap at a shad and the words' click area.

proc readerStyles {t} {
    set wylie [list [getOpt WylieFont] [getOpt WylieFontSize] [getOpt WylieFontStyle]]
    set defin [list [getOpt DefinFont] [getOpt DefinFontSize] [getOpt DefinFontStyle]]
    set margin [getOpt DefinMargin]
    $t configure -wrap word -cursor left_ptr
    $t tag configure ReaderWord -font $wylie -foreground [::pellix::theme::highlight [getOpt HighColor]]
    $t tag configure ReaderParticle -font $wylie -foreground gray40
    $t tag configure ReaderUnknown -font $wylie -foreground red3
    $t tag configure ReaderKind -font $defin -foreground gray40
    $t tag configure ReaderDefinition -font $defin -lmargin1 $margin \
	-lmargin2 [expr {$margin + [font measure $defin 0000]}]
    $t tag configure ReaderSource -font [concat [lrange $defin 0 1] italic] -foreground gray30
    $t tag configure ReaderBreak -font $defin -foreground gray50 -spacing1 4 -spacing3 4
    $t tag configure ReaderClick -underline 0
    $t tag bind ReaderClick <Enter> [list $t configure -cursor hand2]
    $t tag bind ReaderClick <Leave> [list $t configure -cursor left_ptr]
    $t tag bind ReaderClick <ButtonRelease-1> [list readerClicked $t %x %y]
}

# readerTyped --
#	A change of the reader's text: split it after a short pause.

proc readerTyped {} {
    set t .reader.input.text
    if {![$t edit modified]} {
	return
    }
    $t edit modified 0
    after cancel readerSplit
    after 300 readerSplit
}

# readerSplit --
#
#	Splits the reader's text and lists its words.
#
# Results:
#	The number of words, or an empty string when the engine could not split
#	(the status line says why).

proc readerSplit {} {
    after cancel readerSplit
    set w .reader
    if {![winfo exists $w]} {
	return
    }
    set text [$w.input.text get 1.0 "end - 1 char"]
    if {[catch {zolfen split $text} words]} {
	$w.status configure -text "Cannot split the text now: $words"
	return
    }
    readerShow $w.words.text $words
    set known 0
    set unknown 0
    foreach word $words {
	if {[lindex $word 0] eq "unknown"} {
	    incr unknown
	} else {
	    incr known
	}
    }
    $w.status configure -text [format "%d words and particles, %d unknown" $known $unknown]
    return [llength $words]
}

# readerShow --
#
#	Lists words (as `zolfen split` gives them) in the text widget t: one
#	line per word with its Tibetan script (when shown in the search views),
#	its Wylie, and for a particle or an unknown syllable what it is; under
#	it the first definition of each dictionary that has it (with the
#	dictionary's name when there are several); a gap where the text has a
#	shad.  Each word's line carries the tag ReaderClick and a tag
#	"word:INDEX" by which a click finds it (ReaderWords(t) holds the words).

proc readerShow {t words} {
    global ReaderWords ReaderDefinitionChars
    set ReaderWords($t) $words
    $t delete 1.0 end
    set several [expr {[llength [zolfen dictionaries]] > 1}]
    set script [expr {[getOpt TibetanScript] && [llength $::TibetanFamilies]}]
    set size [tibetanPixels [getOpt TibetanFontSize]]
    set i 0
    foreach word $words {
	lassign $word kind wylie tibetan after definitions
	set tags [list ReaderClick word:$i]
	set start [$t index "end - 1 char"]
	if {$script && $tibetan ne ""
		&& ![catch {zolfen tibetanimage $tibetan -font [getOpt TibetanFont] \
		    -size $size -color [$t cget -foreground]} image]} {
	    $t image create end -image $image -align center -padx 2
	    $t insert end " " $tags
	}
	switch -- $kind {
	    word { $t insert end $wylie [concat ReaderWord $tags] }
	    particle {
		$t insert end $wylie [concat ReaderParticle $tags] "  particle" [concat ReaderKind $tags]
	    }
	    default {
		$t insert end $wylie [concat ReaderUnknown $tags] "  ? not in the dictionaries" \
		    [concat ReaderKind $tags]
	    }
	}
	$t tag add word:$i $start "end - 1 char"
	$t tag add ReaderClick $start "end - 1 char"
	$t insert end \n
	foreach pair $definitions {
	    lassign $pair name definition
	    if {[string length $definition] > $ReaderDefinitionChars} {
		set definition "[string range $definition 0 [expr {$ReaderDefinitionChars - 1}]] ..."
	    }
	    if {$several} {
		$t insert end "$name: " [list ReaderDefinition ReaderSource]
	    }
	    $t insert end $definition\n ReaderDefinition
	}
	if {$after eq "break"} {
	    $t insert end "\u0f0d\n" ReaderBreak
	}
	incr i
    }
}

# readerClicked --
#	A click on a word of the reader's list: all its entries in the search
#	view (plain text, in the entry header).

proc readerClicked {t x y} {
    global ReaderWords ReaderView
    # A drag that selected text is no click.
    if {[llength [$t tag ranges sel]]} {
	return
    }
    foreach tag [$t tag names @$x,$y] {
	if {[scan $tag word:%d i] == 1} {
	    set wylie [lindex $ReaderWords($t) $i 1]
	    if {![info exists ReaderView] || ![winfo exists $ReaderView]} {
		set ReaderView [instanceView]
	    }
	    lookUpInView $ReaderView $wylie
	    return $wylie
	}
    }
}
