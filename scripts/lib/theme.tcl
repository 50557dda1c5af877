# theme.tcl --
#
#	The colours of the program: the themes Light (the program's own
#	colours, Tk's on X11, and the default), Dark, and "Follow the desktop"
#	(the option Theme: light, dark or desktop).  Following the desktop
#	reads the freedesktop appearance setting color-scheme through the
#	desktop portal (with gdbus), else GNOME's color-scheme (with
#	gsettings); no answer means Light.  A theme is applied to every widget
#	there is (walking the window tree), to those made later (through the
#	option database), to the ttk widgets (their style), and to the text
#	tags of the results and the manual, the highlight and the Tibetan
#	images (which are drawn in the results' foreground).
#
#	While the theme follows the desktop, "gdbus monitor" reports the
#	portal's changes, and the theme changes with the desktop's.
#
#	Sourced by pellix.tcl; it runs nothing when sourced.  State lives in
#	the namespace ::pellix::theme.

namespace eval ::pellix::theme {
    # The colours of each theme, by role.  Light holds the program's
    # specified colours: Tk's defaults on X11, white input fields and
    # results, the dictionary headings gray20 on gray88, links darkblue.
    variable palettes {
	light {
	    background #d9d9d9 foreground #000000
	    activeBackground #ececec activeForeground #000000
	    fieldBackground #ffffff fieldForeground #000000
	    selectBackground #c3c3c3 selectForeground #000000
	    troughColor #c3c3c3 disabledForeground #a3a3a3
	    insertBackground #000000 highlightColor #000000
	    selectColor #ffffff
	    headingForeground gray20 headingBackground gray88
	    link darkblue linkSelected #4090ff
	}
	dark {
	    background #2e3135 foreground #e4e6e8
	    activeBackground #40454b activeForeground #ffffff
	    fieldBackground #1d1f22 fieldForeground #e4e6e8
	    selectBackground #35577d selectForeground #ffffff
	    troughColor #1d1f22 disabledForeground #7c8288
	    insertBackground #e4e6e8 highlightColor #8ab4f8
	    selectColor #1d1f22
	    headingForeground #e4e6e8 headingBackground #3b4046
	    link #8ab4f8 linkSelected #c3dafe
	}
    }
    # The theme in force: light or dark (never desktop).
    variable current light
    # The labels of the option Theme in the display settings.
    variable choices {
	light "Light"
	dark "Dark"
	desktop "Follow the desktop"
    }
    # Options of classic widgets and the role whose colour each takes;
    # fields (entries, texts, lists) take the field roles instead.
    variable widgetOptions {
	-background background -foreground foreground
	-activebackground activeBackground -activeforeground activeForeground
	-selectbackground selectBackground -selectforeground selectForeground
	-troughcolor troughColor -disabledforeground disabledForeground
	-insertbackground insertBackground -highlightcolor highlightColor
	-highlightbackground background -selectcolor selectColor
	-readonlybackground background
    }
    variable fieldClasses {Entry Text Listbox Spinbox}
    # The pipe from "gdbus monitor" that reports the portal's setting
    # changes while the theme follows the desktop, "" when there is none.
    variable monitor ""
}

# ::pellix::theme::colour --
#	The colour of role in the theme in force.

proc ::pellix::theme::colour {role} {
    variable palettes
    variable current
    return [dict get $palettes $current $role]
}

# ::pellix::theme::isValid --
#	Whether value can be the option Theme.

proc ::pellix::theme::isValid {value} {
    return [expr {$value in {light dark desktop}}]
}

# ::pellix::theme::label --
#	The label the display settings show for the option value theme.

proc ::pellix::theme::label {theme} {
    variable choices
    return [dict get $choices $theme]
}

# ::pellix::theme::schemeFromPortal --
#
#	Reads the answer of the desktop portal's Settings.Read for
#	org.freedesktop.appearance color-scheme, as gdbus prints it (for
#	example "(<<uint32 1>>,)"): 1 prefers dark, 2 prefers light, 0 says
#	nothing.
#
# Results:
#	dark, light or an empty string.

proc ::pellix::theme::schemeFromPortal {answer} {
    if {[regexp {uint32 (\d+)} $answer -> value]} {
	switch -- $value {
	    1 { return dark }
	    2 { return light }
	}
    }
    return ""
}

# ::pellix::theme::schemeFromGsettings --
#	Reads what gsettings prints for org.gnome.desktop.interface
#	color-scheme ('prefer-dark', 'prefer-light' or 'default').  Results:
#	dark, light or an empty string.

proc ::pellix::theme::schemeFromGsettings {answer} {
    switch -- [string trim $answer " \t\n'"] {
	prefer-dark { return dark }
	prefer-light { return light }
    }
    return ""
}

# ::pellix::theme::desktopScheme --
#
#	Asks the desktop whether it prefers dark or light: the portal first
#	(gdbus, on the session bus, waiting at most two seconds), then
#	gsettings.  A command that is missing or fails is passed over.
#
# Results:
#	dark or light; light when the desktop says nothing.

proc ::pellix::theme::desktopScheme {} {
    if {[auto_execok gdbus] ne "" && ![catch {
	exec gdbus call --session --timeout 2 \
	    --dest org.freedesktop.portal.Desktop \
	    --object-path /org/freedesktop/portal/desktop \
	    --method org.freedesktop.portal.Settings.Read \
	    org.freedesktop.appearance color-scheme 2>/dev/null
    } answer]} {
	set scheme [schemeFromPortal $answer]
	if {$scheme ne ""} {
	    return $scheme
	}
    }
    if {[auto_execok gsettings] ne "" && ![catch {
	exec gsettings get org.gnome.desktop.interface color-scheme 2>/dev/null
    } answer]} {
	set scheme [schemeFromGsettings $answer]
	if {$scheme ne ""} {
	    return $scheme
	}
    }
    return light
}

# ::pellix::theme::resolve --
#	The theme that the option value theme means now: light or dark.

proc ::pellix::theme::resolve {theme} {
    if {$theme eq "desktop"} {
	return [desktopScheme]
    }
    if {$theme eq "dark"} {
	return dark
    }
    return light
}

# ::pellix::theme::init --
#	Applies the theme of the option Theme at start-up, before the first
#	view is built.  The Light theme changes nothing there: its colours
#	are those the widgets have anyway.

proc ::pellix::theme::init {} {
    set theme [resolve [getOpt Theme]]
    if {$theme ne "light"} {
	apply $theme
    }
    watchDesktop [expr {[getOpt Theme] eq "desktop"}]
}

# ::pellix::theme::watchDesktop --
#
#	Starts (on 1) or stops (on 0) listening to the desktop portal's
#	SettingChanged signals with "gdbus monitor", so that a theme that
#	follows the desktop changes when the desktop's does.  Without gdbus,
#	or without a session bus, nothing is heard and nothing happens.
#
# Side effects:
#	Opens or closes the pipe monitor.

proc ::pellix::theme::watchDesktop {on} {
    variable monitor
    if {!$on} {
	if {$monitor ne ""} {
	    catch {exec kill {*}[pid $monitor]}
	    catch {close $monitor}
	    set monitor ""
	}
	return
    }
    if {$monitor ne "" || [auto_execok gdbus] eq ""} {
	return
    }
    if {[catch {open [list |gdbus monitor --session \
	    --dest org.freedesktop.portal.Desktop \
	    --object-path /org/freedesktop/portal/desktop 2>/dev/null] r} pipe]} {
	return
    }
    set monitor $pipe
    fconfigure $pipe -blocking 0 -buffering line
    fileevent $pipe readable [list ::pellix::theme::desktopChanged $pipe]
    # gdbus would outlive the program, which does not wait for it.
    if {[lsearch -exact [trace info execution exit] {enter ::pellix::theme::stopWatching}] < 0} {
	trace add execution exit enter ::pellix::theme::stopWatching
    }
}

# ::pellix::theme::stopWatching --
#	Execution trace on exit: ends the gdbus monitor, if one runs.

proc ::pellix::theme::stopWatching {args} {
    watchDesktop 0
}

# ::pellix::theme::desktopChanged --
#	Reads what gdbus monitor reports; a change of
#	org.freedesktop.appearance color-scheme puts the scheme it names in
#	force, while the theme follows the desktop.  The end of the pipe
#	stops listening.

proc ::pellix::theme::desktopChanged {pipe} {
    variable current
    variable monitor
    while {[gets $pipe line] >= 0} {
	if {![string match "*SettingChanged*org.freedesktop.appearance*color-scheme*" $line]} {
	    continue
	}
	set scheme [schemeFromPortal $line]
	if {$scheme eq ""} {
	    set scheme light
	}
	if {[getOpt Theme] eq "desktop" && $scheme ne $current} {
	    apply $scheme
	}
    }
    if {[eof $pipe]} {
	catch {close $pipe}
	if {$monitor eq $pipe} {
	    set monitor ""
	}
    }
}

# ::pellix::theme::apply --
#
#	Puts the theme theme (light or dark) in force everywhere.
#
# Side effects:
#	Sets current; the option database (widgets made later), every
#	existing widget, the ttk style, the results' and the manual's tags;
#	redraws what the views show (redrawSearches), so that the Tibetan
#	images take the new foreground.

proc ::pellix::theme::apply {theme} {
    variable current
    variable palettes
    variable widgetOptions
    variable fieldClasses
    set current $theme
    dict for {option role} $widgetOptions {
	set name [string range $option 1 end]
	# The database's names are the options' with capitals inside.
	set name [dict get {
	    background background foreground foreground
	    activebackground activeBackground activeforeground activeForeground
	    selectbackground selectBackground selectforeground selectForeground
	    troughcolor troughColor disabledforeground disabledForeground
	    insertbackground insertBackground highlightcolor highlightColor
	    highlightbackground highlightBackground selectcolor selectColor
	    readonlybackground readonlyBackground
	} $name]
	option add *$name [colour $role] interactive
    }
    foreach class $fieldClasses {
	option add *$class.background [colour fieldBackground] interactive
	option add *$class.foreground [colour fieldForeground] interactive
    }
    # The views' input fields were given white in the database.
    option add *Pellix*Entry.background [colour fieldBackground] interactive
    # Menus: Tk's active entry colours.
    option add *Menu.activeBackground [colour activeBackground] interactive
    styleTtk
    foreach top [concat . [winfo children .]] {
	recolour $top
	# The indicators drawn as images take the new field colour.
	::pellix::scale::restyle $top
    }
    restyleTexts
}

# ::pellix::theme::styleTtk --
#	Gives the ttk widgets (the font family combobox) the theme's colours.

proc ::pellix::theme::styleTtk {} {
    ttk::style configure . -background [colour background] \
	-foreground [colour foreground] -fieldbackground [colour fieldBackground] \
	-selectbackground [colour selectBackground] \
	-selectforeground [colour selectForeground] \
	-troughcolor [colour troughColor] -insertcolor [colour insertBackground]
    ttk::style map . -background [list active [colour activeBackground]] \
	-foreground [list disabled [colour disabledForeground]]
    ttk::style map TCombobox -fieldbackground [list readonly [colour fieldBackground]]
    # The list of a combobox is a classic listbox made when first posted.
    option add *TCombobox*Listbox.background [colour fieldBackground] interactive
    option add *TCombobox*Listbox.foreground [colour fieldForeground] interactive
}

# ::pellix::theme::recolour --
#
#	Gives w and the widgets under it the theme's colours, option by
#	option where the widget has the option.  A button whose text shows a
#	chosen colour (the highlight colour's button, marked by the name
#	"color") keeps its foreground.

proc ::pellix::theme::recolour {w} {
    variable widgetOptions
    variable fieldClasses
    set class [winfo class $w]
    if {![string match T* $class] || $class in {Text Toplevel}} {
	set field [expr {$class in $fieldClasses}]
	if {[catch {$w configure} specs]} {
	    set specs {}
	}
	set settable [lmap spec $specs {lindex $spec 0}]
	dict for {option role} $widgetOptions {
	    if {$option ni $settable} {
		continue
	    }
	    if {$field && $option eq "-background"} {
		set role fieldBackground
	    } elseif {$field && $option eq "-foreground"} {
		set role fieldForeground
	    } elseif {$option eq "-foreground" && [winfo name $w] eq "color"} {
		continue
	    }
	    catch {$w configure $option [colour $role]}
	}
    }
    foreach child [winfo children $w] {
	recolour $child
    }
}

# ::pellix::theme::restyleTexts --
#	Configures the tags of every results pane and manual anew from the
#	theme, and redraws the searches so that the hits' Tibetan images
#	take the new colours.

proc ::pellix::theme::restyleTexts {} {
    foreach top [winfo children .] {
	if {[winfo class $top] eq "Pellix" && [winfo exists [resultsForm $top]]} {
	    setStyles [resultsForm $top]
	}
    }
    if {[winfo exists .help.text.text]} {
	helpStyles .help.text.text
    }
    if {[llength [info commands redrawSearches]]} {
	redrawSearches
    }
    # The shaped lines under the inputs are images in the text's colour.
    if {[llength [info commands tibetanShapedRedrawAll]]} {
	tibetanShapedRedrawAll
    }
}

# ::pellix::theme::highlight --
#
#	The colour the hits are highlighted in for the chosen colour high: in
#	the Light theme high itself; in the Dark theme a colour as readable
#	on the dark results as high is on white: high when it is light
#	enough, else the same hue lightened.  Empty stays empty (no
#	highlight).

proc ::pellix::theme::highlight {high} {
    variable current
    if {$high eq "" || $current eq "light" || [catch {winfo rgb . $high} rgb]} {
	return $high
    }
    lassign $rgb r g b
    set luminance [expr {(0.2126 * $r + 0.7152 * $g + 0.0722 * $b) / 65535.0}]
    if {$luminance >= 0.45} {
	return $high
    }
    # Mix with white until light enough: 0.45 of luminance at least.
    set mix [expr {min(1.0, (0.45 - $luminance) / (1.0 - $luminance) + 0.15)}]
    set channels [lmap c $rgb {expr {round(($c + (65535 - $c) * $mix) / 257.0)}}]
    return [format #%02x%02x%02x {*}$channels]
}

# ::pellix::theme::switchTo --
#
#	Makes theme (light, dark or desktop) the option Theme and puts it in
#	force, when it means another theme than the one in force.
#
# Side effects:
#	Sets the option Theme; see apply.

proc ::pellix::theme::switchTo {theme} {
    variable current
    setOpt Theme $theme
    set wanted [resolve $theme]
    if {$wanted ne $current} {
	apply $wanted
    }
    watchDesktop [expr {$theme eq "desktop"}]
}
