# scaling.tcl --
#
#	How big the program draws: the desktop's resolution, read from the X
#	resource Xft.dpi and the variables GDK_SCALE and QT_SCALE_FACTOR, sets
#	Tk's scaling (pixels per point), so that every size given in points
#	(the fonts, the Tibetan script) comes out at the size the desktop
#	means; the option InterfaceSize (a percentage, the display setting
#	"Interface size") enlarges or shrinks all of it; and the zoom of the
#	results (the option ResultsZoom, in font points added to the results'
#	fonts) follows Ctrl-+, Ctrl-minus, Ctrl-0 and Ctrl with the mouse
#	wheel.  Sizes that Tk counts in pixels (scroll bars, borders and
#	indicators) are set from the scaling through the option database.
#
#	Sourced by pellix.tcl; it runs nothing when sourced.  State lives in
#	the namespace ::pellix::scale.

namespace eval ::pellix::scale {
    # Points per inch, as Tk counts them.
    variable pointsPerInch 72.0
    # The resolution Tk's own scaling gives the screen, before any change
    # (from the screen's size in millimetres).
    variable screenDpi ""
    # The desktop's resolution as found by desktopDpi, "" when the desktop
    # says nothing (Tk's own scaling then stays).
    variable desktopDpi ""
    # The values offered for the option InterfaceSize, in per cent.
    variable interfaceSizes {75 90 100 110 125 150 175 200 250 300}
    # The most points the results' zoom adds or takes away.
    variable zoomLimit 24
    # The width in characters that check and radio buttons drawn with
    # indicator images were given, by widget.
    variable charWidth
    array set charWidth {}
    # The paddings (pack or grid) widgets had before scaling, by widget.
    variable padOriginal
    array set padOriginal {}
}

# ::pellix::scale::xftDpi --
#
#	Reads the X resource Xft.dpi, which desktops set for the resolution
#	they want fonts drawn at, where Tk reads the display's resources from
#	(the root window's RESOURCE_MANAGER, else ~/.Xdefaults).  Tk's own
#	option database matches only entries under the application's name, so
#	the engine reads it (zolfen xresource) in the process: a second Tk
#	application made to read it cost start-up a fifth of its time.
#
# Results:
#	The value as written, or an empty string when there is none.

proc ::pellix::scale::xftDpi {} {
    if {[catch {zolfen xresource Xft.dpi Xft.Dpi} value]} {
	return ""
    }
    return $value
}

# ::pellix::scale::desktopDpiFrom --
#
#	The rule that turns what the desktop says into a resolution.  xft is
#	the Xft.dpi resource, gdk GDK_SCALE (a whole factor), qt
#	QT_SCALE_FACTOR (any factor); each may be empty, and a value that is no
#	number in a sensible range (Xft.dpi 24..960, factors 0.5..8) counts as
#	not given.  The factor is GDK_SCALE's, else QT_SCALE_FACTOR's, else 1.
#	Xft.dpi alone is taken as it is; a factor alone scales 96 dpi; both
#	multiply, unless Xft.dpi already holds the factor (a desktop set to
#	twice the size writes Xft.dpi 192 and GDK_SCALE 2, and means 192).
#
# Results:
#	The resolution in dots per inch, or an empty string when nothing was
#	given.

proc ::pellix::scale::desktopDpiFrom {xft gdk qt} {
    set xft [string trim $xft]
    if {![string is double -strict $xft] || $xft < 24 || $xft > 960} {
	set xft ""
    }
    set factor ""
    if {[string is integer -strict [string trim $gdk]] && $gdk >= 1 && $gdk <= 8} {
	set factor [expr {int($gdk)}]
    } elseif {[string is double -strict [string trim $qt]] && $qt >= 0.5 && $qt <= 8} {
	set factor [expr {double($qt)}]
    }
    if {$xft eq "" && $factor eq ""} {
	return ""
    }
    if {$xft eq ""} {
	return [expr {96.0 * $factor}]
    }
    if {$factor eq "" || $xft >= 96.0 * $factor} {
	return [expr {double($xft)}]
    }
    return [expr {double($xft) * $factor}]
}

# ::pellix::scale::desktopDpi --
#	The desktop's resolution from this display and environment
#	(desktopDpiFrom), or "" when the desktop says nothing.

proc ::pellix::scale::desktopDpi {} {
    global env
    set gdk [expr {[info exists env(GDK_SCALE)] ? $env(GDK_SCALE) : ""}]
    set qt [expr {[info exists env(QT_SCALE_FACTOR)] ? $env(QT_SCALE_FACTOR) : ""}]
    return [desktopDpiFrom [xftDpi] $gdk $qt]
}

# ::pellix::scale::init --
#
#	Finds the screen's and the desktop's resolution once, at start-up,
#	before any window is built; then applies the interface size, but for
#	the ttk styles, which only the dialogs use (styleTtk, once the first
#	view is shown).
#
# Side effects:
#	Sets screenDpi and desktopDpi; see apply.

proc ::pellix::scale::init {} {
    variable screenDpi
    variable desktopDpi
    variable pointsPerInch
    set screenDpi [expr {[tk scaling] * $pointsPerInch}]
    set desktopDpi [desktopDpi]
    apply 0
}

# ::pellix::scale::scalingFor --
#	Tk's scaling (pixels per point) for the resolution dpi ("" for the
#	screen's own) and the interface size percent.

proc ::pellix::scale::scalingFor {dpi percent} {
    variable screenDpi
    variable pointsPerInch
    if {$dpi eq ""} {
	set dpi $screenDpi
    }
    return [expr {$dpi * $percent / 100.0 / $pointsPerInch}]
}

# ::pellix::scale::factor --
#	How much larger than at 96 dpi things are drawn now: 1.0 at 96 dpi
#	and an interface size of 100 %, 2.0 at 192 dpi.

proc ::pellix::scale::factor {} {
    variable pointsPerInch
    return [expr {[tk scaling] * $pointsPerInch / 96.0}]
}

# ::pellix::scale::px --
#	A length of n pixels at 96 dpi, in pixels now (at least 1 for n > 0).

proc ::pellix::scale::px {n} {
    if {$n <= 0} {
	return 0
    }
    return [expr {max(1, round($n * [factor]))}]
}

# ::pellix::scale::apply --
#
#	Sets Tk's scaling from the desktop's resolution and the option
#	InterfaceSize, and the pixel sizes that do not follow it by
#	themselves: scroll bar widths and the indicators of check and radio
#	buttons (through the option database, for the widgets made from now
#	on; existing ones are set by restyle), and the ttk styles (styleTtk)
#	unless withTtk is 0.
#
# Side effects:
#	Changes tk scaling: fonts given in points change size at once.

proc ::pellix::scale::apply {{withTtk 1}} {
    variable desktopDpi
    set before [tk scaling]
    tk scaling [scalingFor $desktopDpi [interfaceSize]]
    # Fonts made at the scaling in force keep their size (at start-up, the
    # screen's own resolution: nothing to do).
    if {[tk scaling] != $before} {
	refreshFonts
    }
    # Tk's pixel sizes on X11 (scroll bars 11 pixels wide, scales 15),
    # meant for 96 dpi; the indicators are drawn by restyle.
    option add *Scrollbar.width [px 11] interactive
    option add *Scrollbar.borderWidth [px 1] interactive
    option add *Scale.width [px 15] interactive
    option add *Scale.sliderLength [px 30] interactive
    if {$withTtk} {
	styleTtk
    }
    foreach top [concat . [winfo children .]] {
	restyle $top
    }
}

# ::pellix::scale::styleTtk --
#	The sizes of the ttk widgets in pixels: the rows of tables (the
#	Dictionaries dialog) and the arrows of comboboxes.  Measuring the
#	default font makes it, which the first view's window need not wait
#	for: at start-up it runs once that window is shown.

proc ::pellix::scale::styleTtk {} {
    ttk::style configure Treeview \
	-rowheight [expr {[font metrics TkDefaultFont -linespace] + [px 4]}]
    ttk::style configure TCombobox -arrowsize [px 12]
}

# ::pellix::scale::restyle --
#	Gives the existing widgets under w the scroll bar width, the
#	indicator images and the paddings that the scaling now asks for.

proc ::pellix::scale::restyle {w} {
    paddings $w
    switch -- [winfo class $w] {
	Scrollbar {
	    $w configure -width [px 11]
	}
	Checkbutton - Radiobutton {
	    indicator $w
	}
    }
    foreach child [winfo children $w] {
	restyle $child
    }
}

# ::pellix::scale::paddings --
#
#	Scales the paddings that w was packed or gridded with: they are
#	written in pixels at 96 dpi, and the scaling makes them as many
#	pixels as they are meant to be.  The values first seen are kept, so
#	that doing it again (another interface size) starts from them;
#	paddings in other units (2m) scale by themselves and are left.
#
# Side effects:
#	pack configure or grid configure of w.

proc ::pellix::scale::paddings {w} {
    variable padOriginal
    set manager [winfo manager $w]
    if {$manager ni {pack grid} || [catch {$manager info $w} info]} {
	return
    }
    if {![info exists padOriginal($w)]} {
	set pads {}
	foreach option {-padx -pady -ipadx -ipady} {
	    if {[dict exists $info $option]} {
		dict set pads $option [dict get $info $option]
	    }
	}
	set padOriginal($w) $pads
    }
    set changes {}
    dict for {option value} $padOriginal($w) {
	set scaled {}
	foreach n $value {
	    lappend scaled [expr {[string is integer -strict $n] ? [px $n] : $n}]
	}
	if {$scaled ne [dict get $info $option]} {
	    lappend changes $option $scaled
	}
    }
    if {[llength $changes]} {
	$manager configure $w {*}$changes
    }
}

# ::pellix::scale::indicatorImages --
#
#	The images that draw the indicator of a check button (kind check) or
#	radio button (kind radio) at size pixels, off and on: a sunken box or
#	circle, filled with the check or the dot when on.  Made once for each
#	size and colours.
#
# Results:
#	A list {off on} of photo image names.

proc ::pellix::scale::indicatorImages {kind size background mark} {
    set name ::pellix::scale::$kind-$size-[string map {# ""} "$background-$mark"]
    if {$name ni [image names]} {
	foreach state {off on} {
	    set image [image create photo $name-$state -width $size -height $size]
	    drawIndicator $image $kind $size $state $background $mark
	}
    }
    return [list $name-off $name-on]
}

# ::pellix::scale::drawIndicator --
#	Draws one indicator into image (see indicatorImages): a two-pixel
#	frame, dark above and left, light below and right, around the
#	background; the check mark is a thick tick, the radio dot a disc.

proc ::pellix::scale::drawIndicator {image kind size state background mark} {
    set edge [expr {max(1, $size / 9)}]
    set last [expr {$size - 1}]
    set centre [expr {$last / 2.0}]
    set radius [expr {$size / 2.0}]
    set rows {}
    for {set y 0} {$y < $size} {incr y} {
	set row {}
	for {set x 0} {$x < $size} {incr x} {
	    set colour $background
	    if {$kind eq "check"} {
		if {$x < $edge || $y < $edge} {
		    set colour #6e6e6e
		} elseif {$x > $last - $edge || $y > $last - $edge} {
		    set colour #f4f4f4
		} elseif {$state eq "on" && [onTick $x $y $size]} {
		    set colour $mark
		}
	    } else {
		set d [expr {hypot($x - $centre, $y - $centre)}]
		if {$d > $radius} {
		    set colour ""
		} elseif {$d > $radius - $edge} {
		    set colour [expr {$x + $y < $last ? "#6e6e6e" : "#f4f4f4"}]
		} elseif {$state eq "on" && $d < $radius * 0.45} {
		    set colour $mark
		}
	    }
	    lappend row $colour
	}
	lappend rows $row
    }
    # Transparent pixels (outside the circle) are left out of the image.
    for {set y 0} {$y < $size} {incr y} {
	for {set x 0} {$x < $size} {incr x} {
	    set colour [lindex $rows $y $x]
	    if {$colour ne ""} {
		$image put $colour -to $x $y
	    }
	}
    }
}

# ::pellix::scale::onTick --
#	Whether pixel x,y of a check box of size pixels lies on its tick: a
#	short stroke down to the right, then a long one up to the right.

proc ::pellix::scale::onTick {x y size} {
    set u [expr {double($x) / $size}]
    set v [expr {double($y) / $size}]
    set thick 0.09
    # Short stroke from (0.22,0.50) to (0.42,0.72); long from there to (0.80,0.26).
    foreach {x1 y1 x2 y2} {0.22 0.50 0.42 0.72 0.42 0.72 0.80 0.26} {
	set dx [expr {$x2 - $x1}]
	set dy [expr {$y2 - $y1}]
	set t [expr {(($u - $x1) * $dx + ($v - $y1) * $dy) / ($dx * $dx + $dy * $dy)}]
	set t [expr {max(0.0, min(1.0, $t))}]
	if {hypot($u - ($x1 + $t * $dx), $v - ($y1 + $t * $dy)) < $thick} {
	    return 1
	}
    }
    return 0
}

# ::pellix::scale::indicator --
#
#	Draws the indicator of the check or radio button w at the size of its
#	text when the scaling is large: Tk 8.6 draws indicators of a fixed
#	size in pixels, too small to see or hit at twice the resolution.  At
#	about 96 dpi Tk's own indicator stays.
#
# Side effects:
#	Configures w with -image, -selectimage, -compound and -indicatoron 0
#	(or back to Tk's indicator).

proc ::pellix::scale::indicator {w} {
    variable charWidth
    set drawn [string match ::pellix::scale::* [$w cget -image]]
    if {[factor] <= 1.2} {
	if {$drawn} {
	    $w configure -image "" -selectimage "" -indicatoron 1 -borderwidth [px 1] \
		-width [expr {[info exists charWidth($w)] ? $charWidth($w) : 0}]
	}
	return
    }
    # With an image, a button's width counts in pixels, no longer in
    # characters: the width it was given is kept to be converted.
    if {!$drawn} {
	set charWidth($w) [$w cget -width]
    }
    set kind [expr {[winfo class $w] eq "Checkbutton" ? "check" : "radio"}]
    set font [$w cget -font]
    set size [expr {max(9, round([font metrics $font -ascent] * 1.05))}]
    set mark [$w cget -foreground]
    lassign [indicatorImages $kind $size [::pellix::theme::colour fieldBackground] $mark] off on
    set pad [px 4]
    set width 0
    if {$charWidth($w) > 0} {
	set width [expr {$charWidth($w) * [font measure $font 0] + $size + $pad}]
    }
    # No relief: a button without indicator is drawn sunken when on.
    $w configure -image $off -selectimage $on -compound left -indicatoron 0 \
	-borderwidth 0 -offrelief flat -overrelief "" -padx $pad -width $width \
	-selectcolor [$w cget -background]
}

# ::pellix::scale::dialogIcon --
#
#	Draws the icon of the tk_dialog box w as a symbol in a font when the
#	scaling is large: Tk's bitmaps (error, warning, info, question) are
#	fixed at 32 pixels or less, tiny at twice the resolution.  At about
#	96 dpi the bitmap stays.
#
# Side effects:
#	Configures w.bitmap when it exists and shows a known bitmap.

proc ::pellix::scale::dialogIcon {w} {
    set icon $w.bitmap
    if {[factor] <= 1.2 || ![winfo exists $icon] || [winfo class $icon] ne "Label"} {
	return
    }
    set symbols {error {"\u2716" #d32f2f} warning {"\u26a0" #e6a000}
	info {"\u2139" #1e6fd9} question {"?" #1e6fd9}}
    set bitmap [$icon cget -bitmap]
    if {![dict exists $symbols $bitmap]} {
	return
    }
    lassign [dict get $symbols $bitmap] symbol colour
    $icon configure -bitmap "" -text [subst $symbol] -foreground $colour \
	-font {Helvetica 22 bold}
}

# ::pellix::scale::interfaceSize --
#	The option InterfaceSize as a number of per cent (100 when unset).

proc ::pellix::scale::interfaceSize {} {
    if {[catch {getOpt InterfaceSize} percent] || ![sizeIsValid $percent]} {
	return 100
    }
    return $percent
}

# ::pellix::scale::sizeIsValid --
#	Whether value can be the option InterfaceSize: a whole number of per
#	cent from 50 to 400.

proc ::pellix::scale::sizeIsValid {value} {
    return [expr {[string is integer -strict $value] && $value >= 50 && $value <= 400}]
}

# ::pellix::scale::zoomIsValid --
#	Whether value can be the option ResultsZoom: whole points within the
#	zoom limit.

proc ::pellix::scale::zoomIsValid {value} {
    variable zoomLimit
    return [expr {[string is integer -strict $value] && abs($value) <= $zoomLimit}]
}

# ::pellix::scale::zoomedSize --
#	A font size of the results (points, or negative for pixels as Tk
#	counts them) with the zoom added; never below 4 points.

proc ::pellix::scale::zoomedSize {size} {
    set zoom [expr {[catch {getOpt ResultsZoom} z] || ![zoomIsValid $z] ? 0 : $z}]
    if {$size < 0} {
	# Pixels: the zoom in points, as pixels.
	return [expr {min(-4, $size - round($zoom * [tk scaling]))}]
    }
    return [expr {max(4, $size + $zoom)}]
}

# ::pellix::scale::resultsFont --
#
#	The named font name made (or changed) to family, size and style (a
#	list of Tk style words: normal, bold, italic, underline, overstrike),
#	so that what uses it is redrawn at once when the zoom or the scaling
#	changes: a font given as a description stays at the size it first had
#	as long as anything holds it.
#
# Results:
#	name.

proc ::pellix::scale::resultsFont {name family size style} {
    set attributes [list -family $family -size $size \
	-weight [expr {"bold" in $style ? "bold" : "normal"}] \
	-slant [expr {"italic" in $style ? "italic" : "roman"}] \
	-underline [expr {"underline" in $style}] \
	-overstrike [expr {"overstrike" in $style}]]
    if {$name in [font names]} {
	font configure $name {*}$attributes
    } else {
	font create $name {*}$attributes
    }
    return $name
}

# ::pellix::scale::refreshFonts --
#	Makes every named font (Tk's own, which the widgets use, and the
#	results') take the scaling now in force.

proc ::pellix::scale::refreshFonts {} {
    foreach name [font names] {
	catch {font configure $name -size [font configure $name -size]}
    }
}

# ::pellix::scale::zoom --
#
#	Changes the zoom of the results: how is "in" (one point larger),
#	"out" (one smaller) or "reset" (none).  A size at its limit stays.
#
# Side effects:
#	Sets the option ResultsZoom and restyles the results of every view;
#	the zoom is saved with the settings.

proc ::pellix::scale::zoom {how} {
    variable zoomLimit
    set zoom [expr {[catch {getOpt ResultsZoom} z] || ![zoomIsValid $z] ? 0 : $z}]
    switch -- $how {
	in { set zoom [expr {min($zoomLimit, $zoom + 1)}] }
	out {
	    # Not below 4 points for the smaller of the two results fonts.
	    set smallest [expr {min([getOpt WylieFontSize], [getOpt DefinFontSize])}]
	    if {$smallest > 0 && $smallest + $zoom - 1 < 4} {
		return
	    }
	    set zoom [expr {max(-$zoomLimit, $zoom - 1)}]
	}
	reset { set zoom 0 }
    }
    setOpt ResultsZoom $zoom
    restyleViews
}

# ::pellix::scale::restyleViews --
#	Styles the results pane of every open view anew (fonts, margins and
#	tags), keeping what it shows.

proc ::pellix::scale::restyleViews {} {
    foreach view [winfo children .] {
	if {[winfo class $view] eq "Pellix" && [winfo exists [resultsForm $view]]} {
	    setStyles [resultsForm $view]
	}
    }
}

# ::pellix::scale::bindZoomKeys --
#
#	The zoom keys of a view: Ctrl-+ (and Ctrl-=, which is + without
#	Shift on most keyboards), Ctrl-minus, Ctrl-0 (also on the keypad) and
#	Ctrl with the mouse wheel over the results.
#
# Side effects:
#	Binds them on the view's toplevel, and the wheel on its results pane.

proc ::pellix::scale::bindZoomKeys {view} {
    foreach key {plus equal KP_Add} {
	bind $view <Control-Key-$key> {::pellix::scale::zoom in; break}
    }
    foreach key {minus KP_Subtract} {
	bind $view <Control-Key-$key> {::pellix::scale::zoom out; break}
    }
    foreach key {0 KP_0 KP_Insert} {
	bind $view <Control-Key-$key> {::pellix::scale::zoom reset; break}
    }
    set t [resultsForm $view]
    bind $t <Control-Button-4> {::pellix::scale::zoom in; break}
    bind $t <Control-Button-5> {::pellix::scale::zoom out; break}
    bind $t <Control-MouseWheel> {
	::pellix::scale::zoom [expr {%D > 0 ? "in" : "out"}]
	break
    }
}
