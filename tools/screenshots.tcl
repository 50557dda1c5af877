# screenshots.tcl --
#
#	Takes the README's screenshots from the running program.  Run by
#	tools/screenshots.sh under a private X display:
#
#	    wish8.6 tools/screenshots.tcl PROGRAM OUTDIR ?SET THEME DPI?
#
#	starts PROGRAM (the built pellix) with a fresh home directory, drives
#	it through Tk's send (the X server must use xauth-style access control,
#	as xvfb-run sets up), and captures its windows with ImageMagick's
#	import into OUTDIR as small palette PNGs.  SET is "readme" (the
#	README's pictures, the default) or "look" (the search view with
#	results, the display settings, the Dictionaries dialog, a file dialog
#	and the manual, to look at the program in one theme and resolution);
#	THEME is a value of the option Theme (light by default), DPI the
#	desktop's resolution given to the program as Xft.dpi (96 by default).

wm withdraw .
lassign $argv program outdir set theme dpi
if {$outdir eq ""} {
    puts stderr "usage: wish8.6 screenshots.tcl PROGRAM OUTDIR ?readme|look light|dark DPI?"
    exit 2
}
if {$set eq ""} { set set readme }
if {$theme eq ""} { set theme light }
if {$dpi eq ""} { set dpi 96 }
# The window sizes grow with the resolution.
set scale [expr {$dpi / 96.0}]
proc sized {w h} {
    global scale
    return [expr {round($w * $scale)}]x[expr {round($h * $scale)}]
}
set program [file normalize $program]
set outdir [file normalize $outdir]
file mkdir $outdir

# A home of its own: the program starts with the default settings and a
# view of a fixed size, whatever the user's own settings are.
set home [file join [expr {[info exists env(TMPDIR)] ? $env(TMPDIR) : "/tmp"}] \
    pellix-screenshots-[pid]]
file mkdir $home
set f [open [file join $home .pellix11] w]
puts $f "setOpt LastGeometry \"[sized 720 540]+0+0\""
puts $f "setOpt Theme \"$theme\""
close $f
# The desktop's resolution, as its X resources would give it (Tk reads
# ~/.Xdefaults when the display holds no resources).
set f [open [file join $home .Xdefaults] w]
puts $f "Xft.dpi: $dpi"
close $f
set env(HOME) $home

set before [winfo interps]
set pid [exec $program &]

# The program's interpreter, once it has registered with the display.
proc findApp {} {
    global before
    for {set try 0} {$try < 200} {incr try} {
	foreach name [winfo interps] {
	    if {[string match pellix* $name] && $name ni $before
		    && ![catch {send $name {winfo exists .view1}} up] && $up} {
		return $name
	    }
	}
	after 50
    }
    error "the program did not start"
}
set App [findApp]

proc app {script} {
    global App
    send $App $script
}

# Searches text in the first view with the input kind and the area given
# (labels of their menus; an empty area leaves the area as it is).
proc search {kind area text} {
    app [list apply {{kind area text} {
	set ::InputKind(.view1) $kind
	if {$area ne ""} {
	    set ::SearchMode(.view1) $area
	}
	.view1.commands.input delete 0 end
	.view1.commands.input insert 0 $text
	cmdSearch .view1
    }} $kind $area $text]
}

# Captures the toplevel w of the program as OUTDIR/name.png, reduced to a
# palette of 96 colours, which keeps the text sharp and the file small.
proc capture {w name} {
    global outdir
    app {update; update idletasks}
    after 300
    set id [app [list wm frame $w]]
    set path [file join $outdir $name.png]
    exec import -window $id -strip -colors 96 PNG8:$path
    puts "$path: [file size $path] bytes"
}

# Captures the screen area of w's frame, the menus posted over it
# included, as OUTDIR/name.png.
proc captureArea {w name} {
    global outdir
    app {update; update idletasks}
    after 300
    lassign [app [list apply {{w} {
	list [winfo rootx $w] [winfo rooty $w] [winfo width $w] [winfo height $w]
    }} $w]] x y width height
    set path [file join $outdir $name.png]
    exec import -window root -crop ${width}x$height+$x+$y +repage -strip -colors 96 \
	PNG8:$path
    puts "$path: [file size $path] bytes"
}

# The "look" set: the main windows in one theme and resolution.
proc lookSet {} {
    global home
    search phonetics: "" rinpoche
    capture .view1 search-view
    app {
	cmdSettings .view1
	wm geometry .settings +0+0
    }
    capture .settings display-settings
    app {destroy .settings}
    app {
	cmdDictionaries .view1
	wm geometry .dictionaries +0+0
	.dictionaries.work.list.tree selection set row0
    }
    capture .dictionaries dictionaries-dialog
    app {.dictionaries.cancel invoke}
    # The file dialog is modal: it is opened once send has returned.
    app {after 10 {fileCmdOpen .view1}}
    after 500
    app {wm geometry .__tk_filedialog +0+0}
    capture .__tk_filedialog file-dialog
    app {.__tk_filedialog.bot.cancel invoke}
    app {
	helpIntro .view1
	wm geometry .help +0+0
	.help.buttonframe.find insert 0 "interface size"
	helpFind .help
    }
    capture .help manual
}

# The README's pictures.
proc readmeSet {} {
    global home
    # The view before its first search: which dictionary is loaded.
    capture .view1 first-view

    # A phonetic search.
    search phonetics: "" rinpoche
    capture .view1 phonetic-search

    # Best matches first, closest spelling first within a group: "dorje" by
    # ear puts rdo rje before the other headers that sound like it.
    search phonetics: "in entry header" dorje
    capture .view1 closest-spelling

    # Approximate syllables with a wrong vowel (mgun po for mgon po): the
    # entries found with o and u as one, counted apart.
    search "approximate syllables:" "in entry header" "mgun po"
    capture .view1 approximate-near

    # A search with refine lines, the manual's example: "sems" at the start
    # of the entry, requiring "mind" in the definition and excluding "pa"
    # in the header.
    app {
	cmdRefine .view1
	cmdRefine .view1
	set line [lindex [refineLines .view1] 0]
	$line.text insert 0 mind
	set RefineArea($line) "in definition"
	set line [lindex [refineLines .view1] 1]
	set RefineType($line) exclude:
	$line.text insert 0 pa
	set RefineArea($line) "in entry header"
    }
    search "simple text:" "at start of entry" sems
    capture .view1 refine-lines

    # The History menu open, after a few more searches of every kind (and
    # later once more, with Tibetan script in it).
    app {
	foreach line [refineLines .view1] {
	    cmdDerefine .view1 $line
	}
    }
    foreach {kind area text} {
	phonetics: "in entry header" "tashi delek"
	"simple text:" "in definition" compassion
	"approximate syllables:" "in entry header" "rgyal po"
	"simple text:" "in entry header" "bla ma"
    } {
	search $kind $area $text
    }
    app {tk::MbPost .view1.mbar.history}
    captureArea .view1 history-menu
    app {tk::MenuUnpost .view1.mbar.history.menu}

    # Tibetan script: the Tibetan of bla ma pasted in with phonetics, and
    # the headers found, each followed by its Tibetan.
    search phonetics: "in entry header" [app {zolfen totibetan "bla ma"}]
    capture .view1 tibetan-script

    # Tibetan script over a long list: every header with an a in it.
    search "simple text:" "in entry header" a
    capture .view1 tibetan-script-long-list

    # Tibetan script typed or pasted: the shaped line under the input shows it as
    # it reads (Tk's entry cannot shape it), also in a refine line, and for a
    # Sanskrit stack.
    search "simple text:" "in entry header" [app {zolfen totibetan "bkra shis bde legs"}]
    capture .view1 tibetan-input
    app {
	cmdRefine .view1
	set line [lindex [refineLines .view1] 0]
	$line.text insert 0 [zolfen totibetan "rdo rje"]
	set RefineArea($line) "in entry header"
    }
    search "simple text:" "anywhere" [app {zolfen totibetan "badzra sa twa"}]
    capture .view1 tibetan-sanskrit-input
    app {
	foreach line [refineLines .view1] { cmdDerefine .view1 $line }
    }
    app {tk::MbPost .view1.mbar.history}
    captureArea .view1 history-menu-tibetan
    app {tk::MenuUnpost .view1.mbar.history.menu}

    # A long header in a narrow window: its Tibetan wraps after a tsheg within
    # the pane.
    set long [file join $home long-header.txt]
    set f [open $long w]
    puts $f "gzugs stong pa'o/ stong pa nyid gzugs so/ gzugs las stong pa nyid gzhan\
	ma yin/ stong pa nyid las kyang gzugs gzhan ma yin no/ - form is emptiness,\
	emptiness is form; emptiness is not other than form, form is not other than\
	emptiness (the Heart Sutra)"
    puts $f "gzugs - form"
    close $f
    app [list applyDictionaryList [list [list $long 1 "Long header"]]]
    app {wm geometry .view1 420x540}
    search "simple text:" "in entry header" gzugs
    capture .view1 tibetan-long-header
    app [list applyDictionaryList [list \
	[list [file join [app {set ResourcePath}] dictiona.txt] 1 "Starter dictionary"]]]
    app {wm geometry .view1 720x540}

    # The display settings, with their preview, and the About box.
    app {
	cmdSettings .view1
	wm geometry .settings +0+0
    }
    capture .settings display-settings
    app {destroy .settings}
    app {
	helpAbout .view1
	wm geometry .about +0+0
    }
    capture .about about
    app {destroy .about}

    # The manual, at the section on the search view (headings, bullets,
    # links).
    app {
	helpIntro .view1
	wm geometry .help +0+0
	.help.text.text yview $Anchors(view)
    }
    capture .help manual

    # Two dictionaries: the starter dictionary and a short list of notes of
    # one's own, each under its title.
    set notes [file join $home my-notes.txt]
    set f [open $notes w]
    puts $f "bla ma - my note: the root teacher; ask about the lineage"
    puts $f "bla ma'i rnal 'byor - guru yoga, practised every morning"
    puts $f "bla ma mchod pa - offering to the teacher, on the tenth day"
    close $f
    app [list applyDictionaryList [list \
	[list [file join [app {set ResourcePath}] dictiona.txt] 1 "Starter dictionary"] \
	[list $notes 1 "My notes"]]]
    app {
	catch {destroy .help}
	foreach line [refineLines .view1] { cmdDerefine .view1 $line }
    }
    search "simple text:" "at start of entry" "bla ma"
    app {
	# Tall enough for both dictionaries' hits under their titles.
	wm geometry .view1 720x700
	update
    }
    capture .view1 several-dictionaries

    # The dictionaries dialog, the second dictionary selected.
    app {
	cmdDictionaries .view1
	wm geometry .dictionaries +0+0
	.dictionaries.work.list.tree selection set row1
    }
    capture .dictionaries dictionaries-dialog
    app {.dictionaries.cancel invoke}

    # The reader with a verse in Tibetan script split into words.
    app {
	readerOpen .view1
	wm geometry .reader 720x640+0+0
	.reader.input.text insert end "\u0f66\u0f44\u0f66\u0f0b\u0f62\u0f92\u0fb1\u0f66\u0f0b\u0f46\u0f7c\u0f66\u0f0b\u0f51\u0f44\u0f0b\u0f5a\u0f7c\u0f42\u0f66\u0f0b\u0f40\u0fb1\u0f72\u0f0b\u0f58\u0f46\u0f7c\u0f42\u0f0b\u0f62\u0fa3\u0f58\u0f66\u0f0b\u0f63\u0f0d \u0f0d\n\u0f56\u0fb1\u0f44\u0f0b\u0f46\u0f74\u0f56\u0f0b\u0f56\u0f62\u0f0b\u0f51\u0f74\u0f0b\u0f56\u0f51\u0f42\u0f0b\u0f53\u0f72\u0f0b\u0f66\u0f90\u0fb1\u0f56\u0f66\u0f0b\u0f66\u0f74\u0f0b\u0f58\u0f46\u0f72\u0f0d \u0f0d"
	readerSplit
    }
    capture .reader reader
    app {destroy .reader}

    # A search that found nothing, with the ways that do find the text.
    app {catch {applyDictionaryList [list [list [file join $ResourcePath dictiona.txt] 1 ""]]}}
    search "simple text:" "in entry header" "tashi delek"
    capture .view1 empty-hints
}

try {
    if {$set eq "look"} {
	lookSet
    } else {
	readmeSet
    }
} finally {
    catch {app {exit 0}}
    catch {exec kill $pid}
    file delete -force $home
}
exit 0
