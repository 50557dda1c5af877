# startup.tcl --
#
#	The program's start-up and end: appliInit sets the options, reads the
#	settings file and loads the dictionaries and the rule tables; a
#	dictionary named on the command line serves one run
#	(commandLineDictionary); saveViewSettings and allDone save the
#	settings when the program ends, also on SIGTERM and SIGHUP
#	(Et_SignalEnd).  Sourced by pellix.tcl, which runs
#	appliInit once every script file is read.

# saveViewSettings --
#	Records the geometry, input kind and area of a view in the options,
#	so that the next run opens its first view the same way, and puts the
#	query it shows after typing into the history.

proc saveViewSettings {view} {
    global InputKind SearchMode
    historySettle $view
    setOpt LastGeometry [winfo geometry $view]
    setOpt LastSearchType $InputKind($view)
    setOpt LastSearchArea $SearchMode($view)
}

# allDone --
#	Saves the settings and ends the program with exit code 0.

proc allDone {} {
    historySettleAll
    saveSettings
    exit 0
}

# Et_SignalEnd --
#	The runtime calls it on SIGTERM (what a desktop sends at logout) and
#	SIGHUP: ends the program as Exit does, with the settings of the view in
#	front (else the first) and the history saved.  Problems go to standard
#	error: nobody would answer a dialog then.

proc Et_SignalEnd {signal} {
    global SignalEnding
    set SignalEnding $signal
    set views [lsort -dictionary [lsearch -all -inline -glob [winfo children .] .view*]]
    set front [expr {[focus] eq "" ? "" : [winfo toplevel [focus]]}]
    if {$front ni $views} {
	set front [lindex $views 0]
    }
    if {$front ne ""} {
	catch {saveViewSettings $front}
    }
    allDone
}

# commandLineDictionary --
#
#	The dictionary file named on the command line (pellix FILE), made
#	absolute; the program's runtime has refused any other argument.  A leading "--"
#	(pellix -- -file) is passed over.
#
# Results:
#	The path, or an empty string when none was given.

proc commandLineDictionary {} {
    global argv
    set args $argv
    if {[lindex $args 0] eq "--"} {
	set args [lrange $args 1 end]
    }
    if {[llength $args] != 1 || [lindex $args 0] eq ""} {
	return ""
    }
    set path [lindex $args 0]
    if {[string index $path 0] ne "/"} {
	# Plain string concatenation: "file join" and "file normalize" would
	# read a leading "~" as a home directory.
	set path [pwd]/$path
    }
    return $path
}

# appliInit --
#
#	Start-up: sets the option defaults, reads the settings file, loads
#	the dictionary, the approximation table and the phonetic table.  The
#	building ahead for the table searches (build_ahead.tcl) starts once the
#	first view is drawn.
#
# Side effects:
#	A settings file that fails to evaluate, or a dictionary or table that
#	fails to load, is reported and start-up goes on: the first view then
#	asks for a dictionary, and the searches that need a missing table
#	report improper input.

proc appliInit {} {
    global OptionCat ResourcePath INITPath Appli InputKind SearchMode

    foreach pair $OptionCat {
	setOpt [lindex $pair 0] [lindex $pair 1]
    }
    setOpt DictPath $ResourcePath/dictiona.txt

    readSettings
    # The size and colours, before any window is drawn.
    ::pellix::scale::init
    ::pellix::theme::init

    # A dictionary named on the command line serves this run only: the
    # dictionary list (DictList, DictPath), and so the settings file, keep the
    # saved one, which is also used when the named file cannot be loaded.
    set runDict [commandLineDictionary]
    set loaded 0
    if {$runDict ne ""} {
	if {![file isfile $runDict]} {
	    tellError "cannot open dictionary '$runDict' : not a file"
	} elseif {[catch {zolfen dictionary $runDict} msg]} {
	    tellError "error loading dictionary '$runDict' : $msg"
	} else {
	    set loaded 1
	    set ::pellix::dictionaries::runDictionary $runDict
	}
    }
    if {!$loaded} {
	set problems [loadDictionaryList [dictionaryList]]
	# With none loaded, the first view says why a file that is missing (or
	# no file) is not used, and asks for one.
	if {[llength [zolfen dictionaries]] == 0} {
	    set problems [lmap problem $problems {
		if {![file isfile [lindex $problem 0]]} continue
		set problem
	    }]
	}
	tellDictionaryProblems $problems
    }
    zolfen order [getOpt HitOrder]
    zolfen vowels [vowelsSetting]
    zolfen progress searchProgress

    set approx [zolfen choose approx $ResourcePath]
    if {[file isfile $approx]} {
	if {[catch {zolfen approx $approx} msg]} {
	    tellError "error loading Wylie-Approximate table '$approx' : $msg"
	}
    } else {
	dialogEscapeKey .msg 0
	tk_dialog .msg "" "cannot load Wylie-Approximate table" warning 0 OK
    }

    # The table of the settings when it is a file, else the shipped one, by
    # the rule pellix-search follows too.
    set phon [zolfen choose phonetics [getOpt PhonTable] $ResourcePath]
    if {$phon ne [getOpt PhonTable]} {
	setOpt PhonTable $phon
    }
    if {[file isfile $phon]} {
	catch {zolfen phonetics $phon} msg
	if {$msg ne ""} {
	    tellError "error loading phonetic table '$phon' : $msg"
	}
    } else {
	dialogEscapeKey .msg 0
	tk_dialog .msg "" "cannot load phonetic table '$phon'" warning 0 OK
    }

    set geometry [getOpt LastGeometry]
    if {$geometry ne ""} {
	option add $Appli*geometry $geometry startupFile
    }
    if {[getOpt LastSearchType] ne ""} {
	set InputKind(.view1) [getOpt LastSearchType]
	set SearchMode(.view1) [getOpt LastSearchArea]
    }
    tibetanInit
}
