# files_menu.tcl --
#
#	The commands of the Files and Options menus that reach outside the
#	view: choosing the dictionary (fileCmdOpen, askForDictionary),
#	exporting the hits, opening a new view, ending the program, and the
#	manual.

# fileCmdOpen --
#
#	Lets the user choose the dictionary file and makes it the first of the
#	dictionary list (setupDictionary).

proc fileCmdOpen {view {dir ""}} {
    set cur [getOpt DictPath]
    if {$dir eq ""} {
	set dir [file dirname $cur]
    }
    set path [::pellix::files::chooseDictionaries $dir \
	-title "Setup Tibetan Dictionary" -initialfile [file tail $cur]]
    if {$path eq ""} {
	return
    }
    whenEngineFree [list setupDictionary $path]
}

# askForDictionary --
#
#	Asks for a dictionary when none is loaded (at start-up, or when a view
#	opens): says why the configured one is not in use, when it is missing
#	or unreadable (a file that failed to load was reported by then), and
#	opens the file dialog in the resource directory, where the dictionary
#	that ships with Pellix lives.

proc askForDictionary {view} {
    global ResourcePath
    set dict [getOpt DictPath]
    set why [dictionaryProblem $dict]
    if {$why ne ""} {
	tellError "$why\nPlease choose a dictionary file (Pellix comes with\
	    dictiona.txt in '$ResourcePath')."
    }
    fileCmdOpen $view $ResourcePath
}

# dictionaryProblem --
#	Says why path cannot be opened as the dictionary: it is not set, does
#	not exist, is no regular file or cannot be read.  An empty string for
#	a readable file.

proc dictionaryProblem {path} {
    if {$path eq ""} {
	return "No dictionary is set up."
    }
    if {![file exists $path]} {
	return "The dictionary '$path' does not exist."
    }
    if {[file isdirectory $path]} {
	return "The dictionary '$path' is a directory, not a file."
    }
    if {![file isfile $path]} {
	return "The dictionary '$path' is not a regular file."
    }
    if {![file readable $path]} {
	return "The dictionary '$path' cannot be read (permission denied)."
    }
    return ""
}

# fileDialogDir --
#
#	Chooses the initial directory of a file dialog.  Tk's file dialog on
#	X11 reads its initial directory as a glob pattern: a name holding
#	brackets, braces, "*", "?" or a leading "~" makes it fail, or open
#	another directory.
#
# Results:
#	dir when it is a directory the dialog can start in, else the working
#	directory, else the root directory.

proc fileDialogDir {dir} {
    foreach candidate [list $dir [pwd] /] {
	if {[file isdirectory $candidate] && ![catch {glob $candidate} found]
		&& [lindex $found 0] eq $candidate} {
	    return $candidate
	}
    }
    return /
}

# fileCmdExport --
#	Writes the current hit list (of whichever view searched last) to a
#	file the user chooses; when it holds fewer hits than the search found,
#	asks first whether to write those or all (exportChoice).

proc fileCmdExport {mode view} {
    set which [exportChoice]
    if {$which eq ""} {
	return
    }
    after idle ::pellix::files::fit
    set path [tk_getSaveFile -initialdir [fileDialogDir [pwd]] -title Export \
	-defaultextension $mode \
	-initialfile [string range $view 1 end].$mode]
    if {$path eq ""} {
	return
    }
    if {$which eq "all"} {
	whenEngineFree [list exportAllHits $mode $view $path]
    } else {
	whenEngineFree [list exportHitsTo $mode $path]
    }
}

# exportHitsTo --
#	Writes the engine's hit list to path, reporting a failure; the
#	settings file is refused (the engine refuses the dictionaries and
#	tables in use).

proc exportHitsTo {mode path} {
    if {[isSettingsFile $path]} {
	set msg "cannot write: it is the settings file"
    }
    if {[info exists msg] || [catch {zolfen export $mode $path} msg]} {
	tellError "cannot export the hits to '$path' : $msg"
    }
}

# fileCmdAddView --
#	Opens a new view on the lowest free number.

proc fileCmdAddView {} {
    for {set i 1} {[winfo exists .view$i]} {incr i} {}
    PellixView .view$i
}

proc fileCmdExit {view} {
    saveViewSettings $view
    allDone
}

# helpIntro --
#	Opens the user manual in the help viewer.

proc helpIntro {view} {
    global Appli ResourcePath
    helpWindow .help $view
    helpWindowOpen .help $ResourcePath/hintro.thl "$Appli Help: user manual"
}
