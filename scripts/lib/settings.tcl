# settings.tcl --
#
#	The option store of Pellix and its settings file: setOpt and getOpt
#	keep the options in the global array Options; saveSettings writes the
#	options of the catalogue OptionCat to the settings file INITPath
#	(through a symbolic link, replacing the file only by a whole one); and
#	checkOptions replaces the values that a settings file edited by hand
#	gives and the program cannot use.  The settings file is a script of
#	setOpt lines, which appliInit sources at start-up (readSettings).
#
#	Where the files are (::pellix::folders): on Unix an existing
#	~/.pellix11 holds everything, as it always did, and stays in use;
#	without one the settings go to $XDG_CONFIG_HOME/pellix/settings and the
#	search history to $XDG_STATE_HOME/pellix/history, both in the same
#	setOpt format.  Only one of the two places is ever in play.
#
#	Sourced by pellix.tcl once the option catalogue and the descriptor
#	tables are set; it runs nothing when sourced.  The checks use
#	clampGeometry (search_view.tcl), historyIsValid (search_history.tcl) and
#	dictionaryListIsValid (dictionaries.tcl); failures are shown with
#	tellError (dialogs.tcl).

namespace eval ::pellix::folders {
    # The file of the search history: INITPath itself, or the XDG state file.
    variable history ""
    # The options kept in the history file rather than in the settings file.
    variable historyOptions {SearchHistory}
}

# ::pellix::folders::base --
#	An XDG base directory: the variable XDG_<kind>_HOME when it holds an
#	absolute path (the XDG rule: a relative one is ignored), else fallback
#	under the home directory.

proc ::pellix::folders::base {kind fallback} {
    global env
    set name XDG_[string toupper $kind]_HOME
    if {[info exists env($name)] && [string index $env($name) 0] eq "/"} {
	return $env($name)
    }
    return [file join [file normalize ~] $fallback]
}

# ::pellix::folders::choose --
#
#	Chooses the settings files on Unix: INITPath ("~/.pellix11") stays
#	when that file (or a link by that name, even a dangling one) exists;
#	else the XDG files take its place.
#
# Side effects:
#	Sets INITPath and ::pellix::folders::history.

proc ::pellix::folders::choose {} {
    global INITPath tcl_platform
    variable history
    if {$tcl_platform(platform) ne "unix" || ![catch {file lstat $INITPath info}]} {
	set history $INITPath
	return
    }
    set INITPath [file join [base config .config] pellix settings]
    set history [file join [base state .local/state] pellix history]
}

# ::pellix::folders::dictionaries --
#	The folder meant for the user's dictionaries,
#	$XDG_DATA_HOME/pellix/dictionaries (it need not exist).

proc ::pellix::folders::dictionaries {} {
    return [file join [base data .local/share] pellix dictionaries]
}

# ::pellix::folders::fileOf --
#	The file that keeps the option name: the history file for the search
#	history, the settings file for the others.

proc ::pellix::folders::fileOf {name} {
    global INITPath
    variable history
    variable historyOptions
    if {$history ne "" && $name in $historyOptions} {
	return $history
    }
    return $INITPath
}

# readSettings --
#
#	Sources the settings file and, when it is another file, the history
#	file, those that exist, and checks the options they set.
#
# Results:
#	1 when a file was read, else 0.
#
# Side effects:
#	A file that fails to evaluate is reported with its line; values that
#	cannot be used are replaced (checkOptions).

proc readSettings {} {
    global INITPath
    set read 0
    foreach path [lsort -unique [list $INITPath [::pellix::folders::fileOf SearchHistory]]] {
	if {![file isfile $path]} {
	    continue
	}
	set read 1
	if {[catch {uplevel #0 [list source -encoding utf-8 \
		[file nativename $path]]} msg opts]} {
	    tellError "error in settings file '$path'[errorLineOf $opts] : $msg"
	}
    }
    if {$read} {
	checkOptions
    }
    return $read
}

proc setOpt {name value} {
    global Options
    set Options($name) $value
}

# getOpt --
#	Returns the value of an option; an option never stored is an error.

proc getOpt {name} {
    global Options
    return $Options($name)
}

# saveSettings --
#
#	Writes every catalogue option to the settings file (the search
#	history to the history file when that is another one) as a line
#	'setOpt name "value"', quoting so that sourcing the line gives the
#	value back unchanged.  The folder of an XDG file is made when missing.
#	Files are written in catalogue order of their first option.
#
# Results:
#	1 when the settings were written, 0 when they could not be.
#
# Side effects:
#	Replaces the settings file (see writeSettingsFile); a settings file
#	that is a symbolic link is written through the link, which stays.  A
#	failure is reported to the user: the options of this run are then
#	lost, and the previous file is left as it was.

proc saveSettings {} {
    global INITPath OptionCat
    set contents [dict create $INITPath [list "# options for Zolfen"]]
    foreach pair $OptionCat {
	set name [lindex $pair 0]
	set path [::pellix::folders::fileOf $name]
	if {![dict exists $contents $path]} {
	    dict set contents $path [list "# search history of Pellix"]
	}
	dict lappend contents $path "setOpt $name \"[settingsQuote [getOpt $name]]\""
    }
    dict for {path lines} $contents {
	if {[catch {
	    # Folders are made as needed, but never a home directory that is
	    # missing: that is no place to keep anything.
	    set home [file normalize ~]
	    if {[file isdirectory $home] || [string first $home/ [file normalize $path]] != 0} {
		file mkdir [file dirname $path]
	    }
	    writeSettingsFile [settingsTarget $path] "[join $lines \n]\n"
	} msg]} {
	    tellError "cannot save the settings in '$path' : $msg"
	    return 0
	}
    }
    return 1
}

# settingsQuote --
#
#	Quotes value for the inside of a double-quoted word of the settings
#	file: a backslash goes before every backslash, double quote, dollar
#	sign and square bracket, and control characters (but tab) are written
#	as \uXXXX, so that the option stays on one line and a character that
#	ends a sourced file (^Z) cannot cut the file short.  Values typed by
#	the user (the search history) may hold any of them.
#
# Results:
#	The quoted value; sourcing "value" gives value back unchanged.

proc settingsQuote {value} {
    set map {\\ \\\\ \" \\\" $ \\$ [ \\[ ] \\]}
    for {set code 0} {$code < 32} {incr code} {
	if {$code != 9} {
	    lappend map [format %c $code] [format {\u%04x} $code]
	}
    }
    return [string map $map $value]
}

# settingsTarget --
#
#	Follows path through its symbolic links.
#
# Results:
#	The absolute path of the file that the chain of links ends at (which
#	need not exist yet), or path itself normalized when it is no link.
#	An error for a loop of links.

proc settingsTarget {path} {
    set path [file normalize $path]
    for {set depth 0} {![catch {file type $path} type] && $type eq "link"} \
	    {incr depth} {
	if {$depth >= 40} {
	    error "too many levels of symbolic links"
	}
	set path [file normalize \
	    [file join [file dirname $path] [file readlink $path]]]
    }
    return $path
}

# writeSettingsFile --
#
#	Replaces the file path by content, in UTF-8.  The content goes to a
#	temporary file beside path first, which gets the permissions of the
#	file it replaces and is renamed over it only when complete: a failed
#	write (full disk, crash) leaves the previous file intact.  A path that
#	exists but is no regular file (a device, a pipe) cannot be replaced
#	by renaming and is written in place, without waiting for a reader.
#
# Results:
#	None; an error whose message says why the write failed ("no space
#	left on device", "permission denied" ...).

proc writeSettingsFile {path content} {
    set f ""
    set temp ""
    try {
	if {[file exists $path] && ![file isfile $path]} {
	    set f [open $path {WRONLY TRUNC NONBLOCK}]
	    fconfigure $f -blocking 1 -encoding utf-8
	    puts -nonewline $f $content
	    close $f
	    return
	}
	set temp $path.new[pid]
	file delete -- $temp
	set f [open $temp {WRONLY CREAT EXCL}]
	fconfigure $f -encoding utf-8
	puts -nonewline $f $content
	close $f
	set f ""
	if {[file exists $path]} {
	    file attributes $temp -permissions [file attributes $path -permissions]
	}
	file rename -force -- $temp $path
    } on error {msg opts} {
	if {$f ne ""} {
	    catch {close $f}
	}
	if {$temp ne ""} {
	    catch {file delete -- $temp}
	}
	# Tcl's message names the temporary file; the reason is what counts.
	set code [dict get $opts -errorcode]
	if {[lindex $code 0] eq "POSIX" && [llength $code] >= 3} {
	    set msg [lindex $code 2]
	}
	return -code error $msg
    }
}

# optionIsValid --
#	Whether value can serve as the option name: the views build fonts,
#	colours and margins from these options and the searches send and print
#	the hit limit, so a value Tk or the search flow cannot use would stop
#	the program.  Options not listed take any value.

proc optionIsValid {name value} {
    global InputDescriptor AreaDescriptor
    switch -- $name {
	WylieFontSize - DefinFontSize {
	    return [string is integer -strict $value]
	}
	WylieFontStyle - DefinFontStyle {
	    return [expr {![catch {font actual [list Helvetica 9 $value]}]}]
	}
	DefinMargin - HitMax {
	    return [expr {[string is integer -strict $value] && $value >= 0}]
	}
	HighColor {
	    return [expr {![catch {winfo rgb . $value}]}]
	}
	Highlight {
	    return [expr {$value in {0 1}}]
	}
	TibetanScript {
	    return [expr {$value in {0 1}}]
	}
	TibetanFontSize {
	    return [expr {[string is integer -strict $value] && $value >= 4
		&& $value <= 96}]
	}
	LastSearchType {
	    return [expr {$value eq "" || [lsearch -index 0 -exact $InputDescriptor $value] >= 0}]
	}
	LastSearchArea {
	    return [expr {$value eq "" || [lsearch -index 0 -exact $AreaDescriptor $value] >= 0}]
	}
	LastGeometry {
	    return [expr {$value eq "" || [clampGeometry $value] ne ""}]
	}
	SearchAsYouType {
	    return [expr {$value in {0 1}}]
	}
	SearchHistory {
	    return [historyIsValid $value]
	}
	DictList {
	    return [dictionaryListIsValid $value]
	}
	HitOrder {
	    return [expr {$value in {best file}}]
	}
	VowelsTogether {
	    return [expr {$value in {0 1}}]
	}
	InterfaceSize {
	    return [::pellix::scale::sizeIsValid $value]
	}
	ResultsZoom {
	    return [::pellix::scale::zoomIsValid $value]
	}
	Theme {
	    return [::pellix::theme::isValid $value]
	}
    }
    return 1
}

# checkOptions --
#
#	Replaces every catalogue option whose value (from a settings file
#	edited by hand) cannot be used by its default, and reports them.
#
# Side effects:
#	May change options; shows one error box listing the values replaced.

proc checkOptions {} {
    global OptionCat INITPath AreaDescriptor
    set bad {}
    foreach pair $OptionCat {
	lassign $pair name default
	set value [getOpt $name]
	if {$name eq "LastSearchArea" && [getOpt LastSearchType] ne ""} {
	    # The first view needs an area with its input kind (checked
	    # before): a kind saved without an area gets the first one.
	    set default [lindex $AreaDescriptor 0 0]
	    if {$value eq ""} {
		setOpt $name $default
		continue
	    }
	}
	if {![optionIsValid $name $value]} {
	    lappend bad "$name \"[optionShown $value]\" (\"$default\" used)"
	    setOpt $name $default
	}
    }
    if {[llength $bad]} {
	tellError "bad values in settings file '$INITPath' :\n[join $bad \n]"
    }
}

# optionShown --
#	A value as an error message shows it: one line, and cut short when
#	long (a search history runs to a hundred queries).

proc optionShown {value} {
    set value [regsub -all {[\x00-\x1f]} $value " "]
    if {[string length $value] > 60} {
	set value "[string range $value 0 56]..."
    }
    return $value
}

# errorLineOf --
#
#	Finds where a sourced file failed, from the options of the caught
#	error: the line of the file on which the failing command starts.
#
# Results:
#	" line N", or an empty string when the error names no file line.

proc errorLineOf {opts} {
    if {[dict exists $opts -errorinfo] && [regexp {\(file "[^\n]*" line (\d+)\)} \
	    [dict get $opts -errorinfo] -> line]} {
	return " line $line"
    }
    return ""
}
