# display_settings.tcl --
#
#	The display settings dialog (Options / Display): the fonts, the
#	highlighting, the definitions' margin and the hit limit, Tibetan
#	script, search as you type and the order of the hits, with a preview of
#	an entry drawn with the values chosen.  Apply and OK put them into the
#	options and redraw every view; OK also saves the settings file.
#
#	Sourced by pellix.tcl after dialogs.tcl, whose GeneralDialog it is
#	built in; it runs nothing when sourced.  The row of Tibetan script is
#	tibetanChooser's (tibetan_script.tcl); the preview is drawn with
#	resultTags and the views with setStyles (search_view.tcl), and each view
#	runs its last search again (redrawSearches).

# fontChooser --
#
#	A labelled row that chooses a font: family, size and style, working
#	on the elements path.family, path.size and path.style of the global
#	array fontChooser.  The family is chosen from a combobox holding the
#	families sorted and without duplicates (FontFamilies, read once when
#	the dialog is built); its list shows a dozen at a time and scrolls, so it
#	fits on any screen.  Typing into it narrows the list to the families
#	that contain the text typed; Return, leaving the field or OK takes the
#	family that the text names (fontFamilyResolve).

proc fontChooser {path label} {
    global FontFamilies
    frame $path
    label $path.label -text $label -width 20
    ttk::combobox $path.family -textvariable fontChooser($path.family) \
	-values $FontFamilies -width 22 -height 12
    bind $path.family <KeyRelease> [list fontFamilyNarrow %W]
    bind $path.family <<ComboboxSelected>> [list fontFamilyResolve %W]
    bind $path.family <Key-Return> [list fontFamilyResolve %W]
    bind $path.family <FocusOut> [list fontFamilyResolve %W]
    tk_optionMenu $path.size fontChooser($path.size) 8 9 10 11 12 13 14 15 16
    $path.size configure -width 3 -takefocus 1
    tk_optionMenu $path.style fontChooser($path.style) normal bold italic
    $path.style configure -width 8 -takefocus 1
    pack $path.label $path.family $path.size $path.style -side left
}

# fontFamilyList --
#	The font families that Tk knows, sorted (case and embedded numbers
#	read naturally), each name once whatever its case, with the three
#	families that Tk provides on every platform.

proc fontFamilyList {} {
    set seen {}
    set families {}
    foreach family [concat [font families] {Courier Helvetica Times}] {
	set key [string tolower $family]
	if {![dict exists $seen $key]} {
	    dict set seen $key 1
	    lappend families $family
	}
    }
    return [lsort -dictionary $families]
}

# fontFamilyMatch --
#	The family of the list families that text names: the one equal to it
#	(whatever the case), else the first that begins with it, else the
#	first that contains it.  Empty when none does.

proc fontFamilyMatch {families text} {
    set text [string tolower [string trim $text]]
    if {$text eq ""} {
	return ""
    }
    foreach how {equal begins contains} {
	foreach family $families {
	    set name [string tolower $family]
	    switch -- $how {
		equal { set hit [expr {$name eq $text}] }
		begins { set hit [string equal -length [string length $text] $text $name] }
		contains { set hit [expr {[string first $text $name] >= 0}] }
	    }
	    if {$hit} {
		return $family
	    }
	}
    }
    return ""
}

# fontFamilyNarrow --
#	While the user types into the family combobox, lists only the
#	families that contain the text typed (all of them for no text).

proc fontFamilyNarrow {combo} {
    global FontFamilies
    set text [string tolower [string trim [$combo get]]]
    set families $FontFamilies
    if {$text ne ""} {
	set narrowed {}
	foreach family $families {
	    if {[string first $text [string tolower $family]] >= 0} {
		lappend narrowed $family
	    }
	}
	if {[llength $narrowed]} {
	    set families $narrowed
	}
    }
    $combo configure -values $families
}

# fontFamilyResolve --
#
#	Turns the text of the family combobox into a family: the one that it
#	names (fontFamilyMatch), else the family it held before the user typed.
#
# Side effects:
#	Sets the combobox's variable and FontFamilyKnown(combo); gives it the
#	whole list of families back.

proc fontFamilyResolve {combo} {
    global FontFamilyKnown FontFamilies
    upvar #0 [$combo cget -textvariable] value
    set families $FontFamilies
    set family [fontFamilyMatch $families $value]
    if {$family eq ""} {
	set family $FontFamilyKnown($combo)
    }
    set value $family
    set FontFamilyKnown($combo) $family
    $combo configure -values $families
}

# scaleChooser --
#	A labelled horizontal scale from..to on the global variable.

proc scaleChooser {path label from to variable} {
    frame $path
    label $path.label -text $label -width 20
    scale $path.scale -orient horizontal -length [::pellix::scale::px 150] -from $from -to $to \
	-tickinterval $to -variable $variable -takefocus 1
    pack $path.label $path.scale -side left
}

# colorChooser --
#	A button whose text shows the colour colorChooser(path); pressing it
#	asks the user for another colour.

proc colorChooser {path label} {
    global colorChooser
    set colorChooser($path) black
    button $path -text $label -foreground black -command [list selectColor $path]
}

proc selectColor {path} {
    global colorChooser
    set color [tk_chooseColor -initialcolor $colorChooser($path) -parent $path]
    if {$color ne ""} {
	set colorChooser($path) $color
	$path configure -foreground [::pellix::theme::highlight $color]
    }
}

# cmdSettings --
#	Opens the display settings dialog over view, filled with the current
#	options.  The dialog works on copies until Apply or OK.

proc cmdSettings {{view .}} {
    global Appli fontChooser colorChooser Highlight DefinMargin HitMax \
	FontFamilyKnown FontFamilies
    set w .settings
    set work $w.work
    if {![winfo exists $w]} {
	GeneralDialog $w "$Appli Settings" finishSettings
	button $w.buttons.apply -text Apply -command [list applySettings $w]
	pack $w.buttons.apply -side left -padx 3m -pady 2m

	scaleChooser $work.hits "Displayed Hits (max)" 0 2000 HitMax
	$work.hits.scale configure -resolution 10 -length [::pellix::scale::px 220]
	frame $work.high
	checkbutton $work.high.select -text "Highlight Hits" -width 18 \
	    -variable Highlight -onvalue 1 -offvalue 0
	colorChooser $work.high.color "Highlight color"
	pack $work.high.select $work.high.color -side left
	set FontFamilies [fontFamilyList]
	fontChooser $work.wyliefont "Wylie's Font"
	tibetanChooser $work.tibetan
	fontChooser $work.deffont "Definition's Font"
	scaleChooser $work.margin "Definitions Left margin" 0 100 DefinMargin
	settingsPreviewBuild $work.preview
	pack $work.hits $work.high $work.wyliefont $work.tibetan $work.deffont \
	    $work.margin $work.preview -side top -padx 6 -pady 2 -fill both
	typingSettingsBuild $work
	hitOrderSettingBuild $work.order
	vowelsSettingBuild $work.vowels
	appearanceSettingsBuild $work.appearance
    }

    set fontChooser($work.wyliefont.family) [getOpt WylieFont]
    set fontChooser($work.wyliefont.size) [getOpt WylieFontSize]
    set fontChooser($work.wyliefont.style) [getOpt WylieFontStyle]
    set fontChooser($work.deffont.family) [getOpt DefinFont]
    set fontChooser($work.deffont.size) [getOpt DefinFontSize]
    set fontChooser($work.deffont.style) [getOpt DefinFontStyle]
    set colorChooser($work.high.color) [getOpt HighColor]
    # The colour as the results show it (the Dark theme lightens a dark one).
    $work.high.color configure -foreground [::pellix::theme::highlight [getOpt HighColor]]
    set Highlight [getOpt Highlight]
    set DefinMargin [getOpt DefinMargin]
    set HitMax [getOpt HitMax]
    set ::SearchAsYouType [getOpt SearchAsYouType]
    set ::HitOrderBest [expr {[getOpt HitOrder] eq "best"}]
    set ::VowelsTogether [getOpt VowelsTogether]
    set FontFamilyKnown($work.wyliefont.family) [getOpt WylieFont]
    set FontFamilyKnown($work.deffont.family) [getOpt DefinFont]
    tibetanChooserLoad $work.tibetan
    appearanceSettingsLoad
    settingsPreview

    dialogPlace $w $view
    dialogFocus $w
}

# typingSettingsBuild --
#	The row of the display settings dialog (work is its work frame) that
#	switches search as you type on and off, above the preview.

proc typingSettingsBuild {work} {
    frame $work.typing
    checkbutton $work.typing.select -text "Search as you type" -width 18 \
	-variable SearchAsYouType -onvalue 1 -offvalue 0
    pack $work.typing.select -side left
    pack $work.typing -before $work.preview -side top -padx 6 -pady 2 -fill both
}

# hitOrderSettingBuild --
#	The display dialog's choice of order: best matches first (entries
#	whose header is the input, then those it begins, then the rest), or
#	the order of the dictionary file; packed after the rows before it.

proc hitOrderSettingBuild {path} {
    checkbutton $path -text "Best matches first (else in the order of the file)" \
	-variable HitOrderBest -onvalue 1 -offvalue 0 -anchor w
    pack $path -side top -padx 6 -pady 2 -fill both -before [winfo parent $path].preview
}

# vowelsSettingBuild --
#	The display dialog's switch for the near matches of approximate
#	searches: the entries found only with o and u taken as one vowel,
#	listed after all the others.

# vowelsSetting --
#	The engine's word for the VowelsTogether option: together or strict.

proc vowelsSetting {} {
    return [expr {[getOpt VowelsTogether] ? "together" : "strict"}]
}

proc vowelsSettingBuild {path} {
    checkbutton $path -text "Approximate syllables: also o/u, b/p, d/t, g/k as one (ranked lower)" \
	-variable VowelsTogether -onvalue 1 -offvalue 0 -anchor w
    pack $path -side top -padx 6 -pady 2 -fill both -before [winfo parent $path].preview
}

# appearanceSettingsBuild --
#	The row of the display settings dialog that chooses the interface
#	size (per cent of the desktop's size) and the theme, at the top of
#	the dialog.

proc appearanceSettingsBuild {path} {
    frame $path
    label $path.sizeLabel -text "Interface size"
    set sizes [lmap percent $::pellix::scale::interfaceSizes {set percent "$percent %"}]
    tk_optionMenu $path.size ::pellix::scale::sizeChoice {*}$sizes
    $path.size configure -takefocus 1 -width 6
    label $path.themeLabel -text "Theme"
    set labels [lmap {theme label} $::pellix::theme::choices {set label}]
    tk_optionMenu $path.theme ::pellix::theme::choice {*}$labels
    $path.theme configure -takefocus 1 -width 18
    pack $path.sizeLabel $path.size -side left -padx 2
    pack $path.themeLabel -side left -padx {18 2}
    pack $path.theme -side left -padx 2
    pack $path -side top -padx 6 -pady 2 -fill both \
	-before [lindex [pack slaves [winfo parent $path]] 0]
}

# appearanceSettingsLoad --
#	Shows the options InterfaceSize and Theme in the dialog.  A size
#	that is not among those offered (written by hand) is shown as it is.

proc appearanceSettingsLoad {} {
    set ::pellix::scale::sizeChoice "[::pellix::scale::interfaceSize] %"
    set ::pellix::theme::choice [::pellix::theme::label [getOpt Theme]]
}

# appearanceSettingsApply --
#	Puts the dialog's interface size and theme into the options and into
#	force (the scaling at once; the theme, and the desktop's scheme asked
#	again when it is followed).

proc appearanceSettingsApply {} {
    set percent [lindex $::pellix::scale::sizeChoice 0]
    if {[::pellix::scale::sizeIsValid $percent] && $percent != [::pellix::scale::interfaceSize]} {
	setOpt InterfaceSize $percent
	::pellix::scale::apply
    }
    dict for {theme label} $::pellix::theme::choices {
	if {$label eq $::pellix::theme::choice} {
	    ::pellix::theme::switchTo $theme
	}
    }
}

# settingsPreviewBuild --
#	The preview of the display settings dialog: a dictionary entry drawn
#	as the results pane would draw it with the dialog's values, kept up
#	to date while they change.

proc settingsPreviewBuild {t} {
    text $t -height 4 -width 46 -wrap word -relief sunken -borderwidth 2 \
	-takefocus 0 -cursor {}
    $t insert end "bkra shis " WylieEntry "bde legs" WylieHigh "\n" WylieEntry
    $t insert end "good fortune, auspiciousness; " Definition \
	"tashi delek" DefHigh \
	", the greeting that wishes good luck at New Year and at every meeting" \
	Definition "\n" WylieEntry
    $t configure -state disabled
    # The dialog is built anew after the window manager closed it: one
    # trace per variable, not one per build.
    foreach var {fontChooser colorChooser Highlight DefinMargin} {
	trace remove variable ::$var write settingsPreviewSoon
	trace add variable ::$var write settingsPreviewSoon
    }
}

# settingsPreviewSoon --
#	Variable trace: redraws the preview once the current event is done,
#	once for any number of changes.

proc settingsPreviewSoon {args} {
    after cancel settingsPreview
    after idle settingsPreview
}

# settingsPreview --
#	Draws the preview of the display settings dialog with its values.

proc settingsPreview {} {
    global fontChooser colorChooser Highlight DefinMargin FontFamilyKnown \
	FontFamilies
    set work .settings.work
    if {![winfo exists $work.preview]} {
	return
    }
    set fonts {}
    foreach chooser [list $work.wyliefont $work.deffont] {
	set family [fontFamilyMatch $FontFamilies $fontChooser($chooser.family)]
	if {$family eq ""} {
	    set family $FontFamilyKnown($chooser.family)
	}
	lappend fonts [list $family $fontChooser($chooser.size) \
	    $fontChooser($chooser.style)]
    }
    set margin $DefinMargin
    if {![string is integer -strict $margin]} {
	set margin 0
    }
    set high [expr {$Highlight ? $colorChooser($work.high.color) : ""}]
    resultTags $work.preview {*}$fonts $margin $high
    tibetanPreview $work.preview $work.tibetan
}

# applySettings --
#	Puts the values of the display settings dialog into the options and
#	redraws every view with them: each view runs its own last search
#	again, so that its hits and its label agree.

proc applySettings {dialog} {
    global fontChooser colorChooser Highlight DefinMargin HitMax
    set work .settings.work
    # A family still being typed (OK clicked with the mouse) is taken now.
    fontFamilyResolve $work.wyliefont.family
    fontFamilyResolve $work.deffont.family
    setOpt WylieFont $fontChooser($work.wyliefont.family)
    setOpt WylieFontSize $fontChooser($work.wyliefont.size)
    setOpt WylieFontStyle $fontChooser($work.wyliefont.style)
    setOpt DefinFont $fontChooser($work.deffont.family)
    setOpt DefinFontSize $fontChooser($work.deffont.size)
    setOpt DefinFontStyle $fontChooser($work.deffont.style)
    setOpt HighColor $colorChooser($work.high.color)
    setOpt Highlight $Highlight
    setOpt DefinMargin $DefinMargin
    setOpt HitMax $HitMax
    setOpt SearchAsYouType $::SearchAsYouType
    tibetanChooserApply $work.tibetan
    setOpt HitOrder [expr {$::HitOrderBest ? "best" : "file"}]
    whenEngineFree [list zolfen order [getOpt HitOrder]]
    setOpt VowelsTogether $::VowelsTogether
    whenEngineFree [list zolfen vowels [vowelsSetting]]
    appearanceSettingsApply

    foreach view [winfo children .] {
	if {[string match .view* $view]} {
	    setStyles [resultsForm $view]
	}
    }
    redrawSearches
}

proc finishSettings {dialog} {
    applySettings $dialog
    wm withdraw $dialog
    saveSettings
}
