# pellix.tcl --
#
#	The Pellix application: searches a Tibetan-English dictionary through
#	the native command zolfen.  This script is the top level: it checks
#	Tk, computes the paths, sets the option catalogue and the descriptor
#	tables, sources the script files of the program and starts it.  Each
#	of those files holds one concept: the help viewer (helper.tcl), the
#	option store and the settings file (settings.tcl), the interface size
#	and zoom (scaling.tcl), the colours (theme.tcl), the file dialogs
#	(file_dialogs.tcl), the first view's note on the dictionaries
#	(first_view.tcl), the option menus
#	(option_menus.tcl), start-up and the program's end (startup.tcl),
#	long searches (long_searches.tcl), building ahead for the table
#	searches (build_ahead.tcl), the search view (search_view.tcl), the
#	search flow from a view's query to the hits it shows
#	(search_flow.tcl), search as you type (search_as_you_type.tcl), the
#	search history (search_history.tcl), the refine lines
#	(refine_lines.tcl), the Files menu (files_menu.tcl), the dialogs
#	(dialogs.tcl, display_settings.tcl), the dictionary list and its
#	dialog (dictionaries.tcl), and Tibetan script (tibetan_script.tcl).
#	Inside the program they are built-in files under lib/, as this one is
#	the built-in file "pellix.tcl"; under a stock wish they are read from
#	the resource directory.
#
#	Order of the top level: withdraw ".", check Tk, compute the paths,
#	source the help viewer, set the option catalogue and the descriptor
#	tables, source the other script files (some set state and bindings of
#	their own), run appliInit, open the first view, size the ttk widgets
#	(which only dialogs use), start building ahead.

wm withdraw .

if {$tk_version < 8.0} {
    puts stderr "This code requires at least Tk8.0, this is only Tk$tk_version."
    exit 1
}

# Strict Motif look: no Emacs-style bindings, Motif file dialogs on X11.
set tk_strictMotif 1

# appliPath --
#
#	Finds the directory the program lives in, from the name it was started
#	with.  A bare name is looked up along PATH, as the shell did.
#
# Results:
#	The directory; the current directory when nothing better is known.

proc appliPath {filename} {
    global env
    set dir [file dirname $filename]
    if {$dir eq "./."} {
	return [pwd]
    }
    if {$dir ne "."} {
	return [file join [pwd] $dir]
    }
    if {[info exists env(PATH)]} {
	foreach piece [split $env(PATH) :] {
	    if {[file exists [file join $piece $filename]]} {
		return [file join . $piece]
	    }
	}
    }
    return [pwd]
}

set Appli Pellix
# The program's runtime knows its real location (links resolved) and where its data is:
# lib/ beside it in a build tree, share/pellix/ when installed.  Under a stock wish both
# are worked out from argv0.
if {[info exists Et_ProgramDirectory]} {
    set AppliPath $Et_ProgramDirectory
} else {
    set AppliPath [appliPath $argv0]
}
if {[info exists Et_DataDirectory]} {
    set ResourcePath $Et_DataDirectory
} else {
    set ResourcePath [file join $AppliPath lib]
}
if {$tcl_platform(platform) eq "unix"} {
    set INITPath ~/.pellix11
} else {
    set INITPath $ResourcePath/pellix11.ini
}

# Inside the program the help viewer and the other script files are
# built-in files under lib/; under a stock wish the search engine comes from
# the extension library beside the data, and the script files are there
# too.  ScriptPath is where they are found.
if {[info exists et_version]} {
    set ScriptPath lib
} else {
    load [file join $ResourcePath pellix[info sharedlibextension]]
    set ScriptPath $ResourcePath
}
source [file join $ScriptPath helper.tcl]

# The options and their defaults, in the order of the settings file.
set OptionCat {
    {DictPath {}}
    {WylieFont Helvetica}
    {WylieFontSize 9}
    {WylieFontStyle bold}
    {DefinFont Helvetica}
    {DefinFontSize 9}
    {DefinFontStyle normal}
    {DefinMargin 40}
    {HighColor blue2}
    {Highlight 1}
    {HitMax 1000}
    {PhonTable {}}
    {LastSearchType {}}
    {LastSearchArea {}}
    {LastGeometry {}}
    {SearchAsYouType 1}
    {SearchHistory {}}
    {DictList {}}
    {HitOrder best}
    {VowelsTogether 1}
}
# Tibetan script beside the headers: on at first when a Tibetan font is
# installed, in the default Tibetan font, at a size in points.
set TibetanFamilies [zolfen tibetanfamilies]
lappend OptionCat [list TibetanScript [expr {[llength $TibetanFamilies] > 0}]] \
    [list TibetanFont [lindex $TibetanFamilies 0]] {TibetanFontSize 16}
# How big and in which colours (scaling.tcl, theme.tcl): the interface size
# in per cent, the points the results are zoomed by, and the theme.
lappend OptionCat {InterfaceSize 100} {ResultsZoom 0} {Theme light}

# Menu label -> code sent to zolfen; the first row is the default choice.
set InputDescriptor {
    {"simple text:" search}
    {"approximate syllables:" approxsearch}
    {"phonetics:" phonsearch}
}
set AreaDescriptor {
    {"in entry header" E}
    {"at start of entry" S}
    {"in definition" D}
    {"anywhere" A}
}
set RqExDescriptor {
    {"require:" require}
    {"exclude:" exclude}
}
set RXAreaDescriptor {
    {"anywhere" A}
    {"in entry header" E}
    {"at start of entry" S}
    {"in definition" D}
}

source [file join $ScriptPath settings.tcl]
::pellix::folders::choose

foreach script {
    scaling.tcl theme.tcl file_dialogs.tcl first_view.tcl option_menus.tcl startup.tcl long_searches.tcl build_ahead.tcl
    search_view.tcl search_flow.tcl search_as_you_type.tcl search_history.tcl
    refine_lines.tcl files_menu.tcl dialogs.tcl display_settings.tcl
    dictionaries.tcl tibetan_script.tcl reader.tcl look_up.tcl entry_actions.tcl more_hits.tcl
} {
    source [file join $ScriptPath $script]
}
unset script

# Message boxes wrap at 4 inches, wider than tk_dialog's own default.
option add *Dialog*wrapLength 4i 30
set ViewCount 0

appliInit
PellixView .view1
::pellix::scale::styleTtk
# Building ahead only once the first view is drawn: a slice that came between
# the window's map and its drawing would keep it blank that long (the first
# slice of a 1 GB dictionary took 55 ms there).
buildAhead
