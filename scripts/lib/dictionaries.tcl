# dictionaries.tcl --
#
#	The dictionary list: the dictionaries that Pellix searches, in order,
#	each in use or not and with its title, kept in the option DictList.
#	The list is loaded into the engine (loadDictionaryList), its first
#	entry is replaced by Options / Setup Dictionary (setupDictionary), and
#	the Dictionaries dialog edits it.
#
#	Sourced by pellix.tcl after the other dialogs; sets DictFilling.
#	appliInit loads the list at start-up, checkOptions (settings.tcl)
#	checks one read from the settings file, and the Options menu opens the
#	dialog (cmdDictionaries), built in GeneralDialog (dialogs.tcl).

# The list is kept in the option DictList as a Tcl list of entries
# {path use title}: the file, 1 to search it (0 to keep it in the list
# unused), and the name that heads its hits (empty for the file name).  The
# option DictPath, which older settings files hold alone, is the path of the
# first entry; a settings file without DictList reads it as a list of one.

# dictionaryListIsValid --
#	Whether value is a dictionary list as DictList holds it.

proc dictionaryListIsValid {value} {
    if {[catch {llength $value}]} {
	return 0
    }
    foreach entry $value {
	if {[catch {llength $entry} n] || $n != 3 || [lindex $entry 1] ni {0 1}
		|| [lindex $entry 0] eq ""} {
	    return 0
	}
    }
    return 1
}

# dictionaryList --
#	The dictionary list of the options: DictList, or DictPath as a list of
#	one entry when DictList is empty (a settings file of an older Pellix).

proc dictionaryList {} {
    set list [getOpt DictList]
    if {[llength $list] == 0 && [getOpt DictPath] ne ""} {
	set list [list [list [getOpt DictPath] 1 ""]]
    }
    return [withFolderDictionaries $list]
}

# withFolderDictionaries --
#	The list with, after its entries, every dictionary of the dictionaries
#	folders (zolfen offered: ~/.local/share/pellix/dictionaries and the
#	installed share/pellix/dictionaries) that it does not hold, in use:
#	dropping a file there is enough.  One that the user took out of use
#	stays in the list, out of use.

proc withFolderDictionaries {list} {
    global ResourcePath
    if {[catch {zolfen offered $ResourcePath} offered]} {
	return $list
    }
    foreach path $offered {
	if {[lsearch -exact -index 0 $list $path] < 0} {
	    lappend list [list $path 1 ""]
	}
    }
    return $list
}

# dictionaryFormatAndTitle --
#	The format of the dictionary at path (Pellix, pipe, tab, StarDict or
#	dictd) and the title it gives itself, as a list of two; {? ""} when it
#	cannot be read.

proc dictionaryFormatAndTitle {path} {
    if {[catch {zolfen describe $path} described]} {
	return [list ? ""]
    }
    return $described
}

# dictionaryShownTitle --
#	What the Dictionaries dialog shows as the title of the dictionary at
#	path: the user's title, else in parentheses its own or its file name.

proc dictionaryShownTitle {path title {own ""}} {
    if {$title ne ""} {
	return $title
    }
    if {$own ne ""} {
	return "($own)"
    }
    return "([file tail $path])"
}

# setDictionaryList --
#	Makes list the dictionary list of the options; DictPath follows its
#	first entry, so that an older Pellix reading the settings file finds a
#	dictionary.

proc setDictionaryList {list} {
    setOpt DictList $list
    setOpt DictPath [lindex $list 0 0]
}

# loadDictionaryList --
#
#	Loads the dictionaries of list that are in use, in list order, with
#	their titles.  The engine loads a list all or nothing; a file that
#	cannot be used is left out and the others are loaded again.
#
# Results:
#	A list of {path message} for the files left out.
#
# Side effects:
#	Replaces the engine's dictionaries (and starts building ahead for
#	them); with no usable file, none is loaded.

proc loadDictionaryList {list} {
    global ResourcePath
    set paths {}
    set titles {}
    # The entries in use, by the rule pellix-search follows too.
    if {[llength $list]} {
	foreach choice [zolfen choose dictionaries $list "" $ResourcePath] {
	    lassign $choice path title
	    lappend paths $path
	    lappend titles $title
	}
    }
    set problems {}
    while {[llength $paths]} {
	if {![catch {zolfen dictionaries {*}$paths} msg opts]} {
	    zolfen titles {*}$titles
	    buildAhead
	    return $problems
	}
	lassign [dict get $opts -errorcode] - - failed reason
	set i [lsearch -exact $paths $failed]
	if {$i < 0} {
	    # Not a file of the list (cannot happen): give up rather than loop.
	    lappend problems [list [lindex $paths 0] $msg]
	    break
	}
	lappend problems [list $failed $reason]
	set paths [lreplace $paths $i $i]
	set titles [lreplace $titles $i $i]
    }
    zolfen dictionary
    return $problems
}

# tellDictionaryProblems --
#	Reports the files of the dictionary list that could not be loaded.

proc tellDictionaryProblems {problems} {
    if {[llength $problems] == 0} {
	return
    }
    if {[llength $problems] == 1} {
	lassign [lindex $problems 0] path msg
	tellError "error loading dictionary '$path' : $msg"
	return
    }
    set lines {}
    foreach problem $problems {
	lassign $problem path msg
	lappend lines "'$path' : $msg"
    }
    tellError "cannot load these dictionaries, they are left out:\n[join $lines \n]"
}

# setupDictionary --
#
#	Puts path in the place of the first dictionary of the list (the one
#	DictPath names), in use, under its file name; an entry of the same
#	file further down goes.  With a list of one dictionary this is simply
#	choosing the dictionary.
#
# Side effects:
#	On success the options hold the new list and the engine searches it.
#	A file that fails to load is reported and everything stays as it was.

proc setupDictionary {path} {
    set old [dictionaryList]
    set list [list [list $path 1 ""]]
    foreach entry [lrange $old 1 end] {
	if {[lindex $entry 0] ne $path} {
	    lappend list $entry
	}
    }
    set problems [loadDictionaryList $list]
    set i [lsearch -exact -index 0 $problems $path]
    if {$i >= 0} {
	tellError "error loading dictionary '$path' : [lindex $problems $i 1]"
	loadDictionaryList $old
	return
    }
    setDictionaryList $list
    unset -nocomplain ::pellix::dictionaries::runDictionary
    tellDictionaryProblems $problems
    ::pellix::firstView::refresh
}

# ---------------------------------------------------------------------------
# The dictionaries dialog
# ---------------------------------------------------------------------------

# The dialog works on a copy of the dictionary list, DictRows (entries
# {path use title}), shown in a table; DictUse and DictTitle edit the entry
# selected (DictFilling is set while they are filled from it).  OK makes the
# copy the list, Cancel forgets it.

set DictFilling 0

# runDictionary: the dictionary named on the command line while it serves
# the run instead of the list (appliInit); unset otherwise.
namespace eval ::pellix::dictionaries {
    variable runDictionary
}

# cmdDictionaries --
#	Opens the dictionaries dialog over view, filled with the dictionary
#	list of the options.

proc cmdDictionaries {{view .}} {
    global Appli DictRows
    namespace upvar ::pellix::dictionaries runDictionary RunDictionary
    set w .dictionaries
    set work $w.work
    if {![winfo exists $w]} {
	GeneralDialog $w "$Appli Dictionaries" finishDictionaries
	label $work.intro -justify left -anchor w -wraplength [::pellix::scale::px 560] -text "Pellix\
	    searches the dictionaries in use, in this order, and shows the hits\
	    of each under its title (its own or its file name when you gave it\
	    none).  Every dictionary in the folder\
	    [file nativename [::pellix::folders::dictionaries]] is listed here by itself."
	set f [frame $work.list]
	set t $f.tree
	ttk::treeview $t -columns {use title format file} -show headings \
	    -selectmode browse -height 8 -yscrollcommand [list $f.yscroll set]
	$t heading use -text "Use"
	$t heading title -text "Title"
	$t heading format -text "Format"
	$t heading file -text "File"
	# Widths in pixels at 96 dpi, scaled.
	$t column use -width [::pellix::scale::px 50] -stretch 0 -anchor center
	$t column title -width [::pellix::scale::px 170] -stretch 0
	$t column format -width [::pellix::scale::px 70] -stretch 0
	$t column file -width [::pellix::scale::px 330]
	scrollbar $f.yscroll -command [list $t yview] -takefocus 0
	pack $f.yscroll -side right -fill y
	pack $t -side left -fill both -expand 1
	bind $t <<TreeviewSelect>> dictionariesSelected
	bind $t <Key-space> {dictionariesToggle; break}
	bind $t <Double-Button-1> dictionariesToggle

	set b [frame $work.buttons]
	button $b.add -text "Add..." -command [list dictionariesAdd $w]
	button $b.remove -text "Remove" -command dictionariesRemove
	button $b.up -text "Up" -command [list dictionariesMove -1]
	button $b.down -text "Down" -command [list dictionariesMove 1]
	pack $b.add $b.remove $b.up $b.down -side top -fill x -padx 6 -pady 2

	set e [frame $work.entry]
	checkbutton $e.use -text "Search this dictionary" -variable DictUse \
	    -command dictionariesUseChanged
	label $e.label -text "Title:"
	entry $e.title -textvariable DictTitle -width 28
	pack $e.use -side left
	pack $e.label -side left -padx {16 2}
	pack $e.title -side left -fill x -expand 1
	label $work.note -justify left -anchor w -wraplength [::pellix::scale::px 560]

	grid $work.intro - -sticky we -padx 6 -pady {6 2}
	grid $work.list $work.buttons -sticky nswe -padx 6 -pady 2
	grid $work.entry - -sticky we -padx 6 -pady 4
	grid $work.note - -sticky we -padx 6 -pady {0 4}
	grid columnconfigure $work 0 -weight 1
	grid rowconfigure $work 1 -weight 1
	trace add variable ::DictTitle write dictionariesTitleChanged
    }
    if {[info exists RunDictionary]} {
	$work.note configure -text "For this run Pellix searches '$RunDictionary',\
	    named on the command line; OK puts this list in its place."
    }
    set DictRows [dictionaryList]
    dictionariesFill 0
    dialogPlace $w $view
    dialogFocus $w
}

# dictionariesFill --
#	Shows DictRows in the dialog's table and selects entry index (none
#	when the list is empty).

proc dictionariesFill {index} {
    global DictRows
    set t .dictionaries.work.list.tree
    $t delete [$t children {}]
    set i 0
    foreach entry $DictRows {
	lassign $entry path use title
	lassign [dictionaryFormatAndTitle $path] format own
	set shown [dictionaryShownTitle $path $title $own]
	$t insert {} end -id row$i \
	    -values [list [expr {$use ? "yes" : "no"}] $shown $format $path]
	incr i
    }
    if {[llength $DictRows]} {
	set index [expr {max(0, min($index, [llength $DictRows] - 1))}]
	$t selection set row$index
	$t focus row$index
	$t see row$index
    }
    dictionariesSelected
}

# dictionariesSelection --
#	The index in DictRows of the entry selected, or -1.

proc dictionariesSelection {} {
    set item [lindex [.dictionaries.work.list.tree selection] 0]
    if {$item eq ""} {
	return -1
    }
    return [string range $item 3 end]
}

# dictionariesSelected --
#	The table's selection changed: the fields below it show the entry.

proc dictionariesSelected {} {
    global DictRows DictUse DictTitle DictFilling
    set i [dictionariesSelection]
    set e .dictionaries.work.entry
    set state [expr {$i < 0 ? "disabled" : "normal"}]
    foreach w [list $e.use $e.title .dictionaries.work.buttons.remove \
	    .dictionaries.work.buttons.up .dictionaries.work.buttons.down] {
	$w configure -state $state
    }
    set DictFilling 1
    set DictUse [expr {$i < 0 ? 0 : [lindex $DictRows $i 1]}]
    set DictTitle [expr {$i < 0 ? "" : [lindex $DictRows $i 2]}]
    set DictFilling 0
}

# dictionariesTitleChanged --
#	Variable trace: the title typed goes to the entry selected.

proc dictionariesTitleChanged {args} {
    global DictRows DictTitle DictFilling
    set i [dictionariesSelection]
    if {$DictFilling || $i < 0} {
	return
    }
    lset DictRows $i 2 $DictTitle
    set path [lindex $DictRows $i 0]
    .dictionaries.work.list.tree set row$i title [dictionaryShownTitle $path \
	$DictTitle [lindex [dictionaryFormatAndTitle $path] 1]]
}

# dictionariesUseChanged --
#	The check button "Search this dictionary" was pressed.

proc dictionariesUseChanged {} {
    global DictRows DictUse
    set i [dictionariesSelection]
    if {$i >= 0} {
	lset DictRows $i 1 $DictUse
	.dictionaries.work.list.tree set row$i use [expr {$DictUse ? "yes" : "no"}]
    }
}

# dictionariesToggle --
#	Space or a double click in the table: the entry selected is used or
#	not.

proc dictionariesToggle {} {
    global DictUse
    if {[dictionariesSelection] >= 0} {
	set DictUse [expr {!$DictUse}]
	dictionariesUseChanged
    }
}

# dictionariesAdd --
#	Adds dictionary files chosen by the user after the entry selected (at
#	the end when none is), in use; a file already in the list is only
#	selected.

proc dictionariesAdd {w} {
    global DictRows ResourcePath
    set i [dictionariesSelection]
    set dir [expr {$i >= 0 ? [file dirname [lindex $DictRows $i 0]] : $ResourcePath}]
    set paths [::pellix::files::chooseDictionaries $dir -title "Add Dictionaries" \
	-parent $w -multiple 1]
    set at [expr {$i >= 0 ? $i + 1 : [llength $DictRows]}]
    set select -1
    foreach path $paths {
	set known [lsearch -exact -index 0 $DictRows $path]
	if {$known >= 0} {
	    set select $known
	    continue
	}
	set DictRows [linsert $DictRows $at [list $path 1 ""]]
	set select $at
	incr at
    }
    if {$select >= 0} {
	dictionariesFill $select
    }
    focus .dictionaries.work.list.tree
}

# dictionariesRemove --
#	Takes the entry selected out of the list.

proc dictionariesRemove {} {
    global DictRows
    set i [dictionariesSelection]
    if {$i >= 0} {
	set DictRows [lreplace $DictRows $i $i]
	dictionariesFill $i
    }
}

# dictionariesMove --
#	Moves the entry selected one place up (step -1) or down (step 1).

proc dictionariesMove {step} {
    global DictRows
    set i [dictionariesSelection]
    set j [expr {$i + $step}]
    if {$i < 0 || $j < 0 || $j >= [llength $DictRows]} {
	return
    }
    set entry [lindex $DictRows $i]
    lset DictRows $i [lindex $DictRows $j]
    lset DictRows $j $entry
    dictionariesFill $j
}

# finishDictionaries --
#	OK of the dictionaries dialog: the copy becomes the dictionary list.

proc finishDictionaries {dialog} {
    global DictRows
    wm withdraw $dialog
    whenEngineFree [list applyDictionaryList $DictRows]
}

# applyDictionaryList --
#	Makes list the dictionary list: in the options and the settings file,
#	in the engine, and in every view, whose last search runs again.

proc applyDictionaryList {list} {
    namespace upvar ::pellix::dictionaries runDictionary RunDictionary
    setDictionaryList $list
    unset -nocomplain RunDictionary
    tellDictionaryProblems [loadDictionaryList $list]
    saveSettings
    redrawSearches
    ::pellix::firstView::refresh
}
