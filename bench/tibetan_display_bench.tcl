# The display of 1000 hits with and without Tibetan script, in wish:
#
#   wish tibetan_display_bench.tcl EXTENSION DICTIONARY KEY [POINTS]
#
# Searches KEY anywhere in DICTIONARY with the application's default limit of 1000 hits and
# shows them with `zolfen display` in a text widget set up like the search view's results
# pane (24 lines, the four tags), the headers' Tibetan at POINTS points (default 14, the
# application's default) as `zolfen tibetan` draws it. Prints, in ms:
#
#   without           zolfen display, and display + redraw (`update`), median of 5
#   with, warm        the same with every image already drawn (the cache), median of 5
#   with, cold        the first display in this process: no glyph and no image drawn yet
#                     (one run); then with images not drawn yet but the glyphs known (a new
#                     colour each run), median of 5. For these: when zolfen display returns
#                     (every hit inserted, the images of the first screen drawn, the others
#                     blank), when the first idle round is over (the pane redrawn and about
#                     8 ms of idle drawing: the first screen is complete before that), and
#                     when the last image is in (`update` until none waits).
#
# and each figure's difference to the display without Tibetan script.

set extension [lindex $argv 0]
set dictionary [lindex $argv 1]
set key [lindex $argv 2]
set points [expr {[llength $argv] > 3 ? [lindex $argv 3] : 14}]
load $extension

proc median {values} {
    set sorted [lsort -real $values]
    return [lindex $sorted [expr {[llength $sorted] / 2}]]
}
proc now {} { clock microseconds }
proc ms {from to} { expr {($to - $from) / 1000.0} }

text .t -width 80 -height 24 -wrap word -relief groove -borderwidth 3
.t tag configure WylieEntry -font {Helvetica 9 bold}
.t tag configure WylieHigh -font {Helvetica 9 bold} -foreground blue2
.t tag configure Definition -font {Helvetica 9} -lmargin1 40 -lmargin2 60
.t tag configure DefHigh -font {Helvetica 9} -lmargin1 40 -lmargin2 60 -foreground blue2
pack .t -fill both -expand 1
update

zolfen dictionary $dictionary
zolfen reset
zolfen hitmax 1000
set count [zolfen search $key A]
set pixels [expr {round($points * [tk scaling])}]
puts [format "%s, key \"%s\" anywhere: %d hits, %d shown; Tibetan at %d pt (%d px)" \
    [file tail $dictionary] $key $count [expr {min($count, 1000)}] $points $pixels]
if {[llength [zolfen tibetanfamilies]] == 0} {
    puts "  no Tibetan font installed: nothing to draw"
    exit 0
}

# One display into an empty pane: {display redraw-or-first-round all} in ms.
proc showOnce {} {
    .t delete 1.0 end
    update
    set t0 [now]
    zolfen display .t 1
    set t1 [now]
    set ::FirstRound 0
    after idle {set ::FirstRound [now]}
    vwait ::FirstRound
    set t2 $::FirstRound
    while {[zolfen tibetanpending .t] > 0} { update }
    update
    set t3 [now]
    return [list [ms $t0 $t1] [ms $t0 $t2] [ms $t0 $t3]]
}
proc medians {runs} {
    set out {}
    foreach i {0 1 2} {
        lappend out [median [lmap run $runs {lindex $run $i}]]
    }
    return $out
}

zolfen tibetan off
set runs {}
for {set i 0} {$i < 5} {incr i} { lappend runs [showOnce] }
lassign [medians $runs] offDisplay offRound offAll

zolfen tibetan on -size $pixels -color black
set first [showOnce]
set runs {}
for {set i 0} {$i < 5} {incr i} {
    zolfen tibetan on -color [format #%02x0000 [expr {$i + 1}]]
    lappend runs [showOnce]
}
set coldImages [medians $runs]
set runs {}
for {set i 0} {$i < 5} {incr i} { lappend runs [showOnce] }
set warm [medians $runs]

proc report {label figures} {
    global offDisplay offRound offAll
    lassign $figures display round all
    puts [format "  %-34s display %6.1f ms (%+6.1f)  first round %6.1f ms (%+6.1f)  all in %6.1f ms (%+6.1f)" \
        $label $display [expr {$display - $offDisplay}] $round [expr {$round - $offRound}] \
        $all [expr {$all - $offAll}]]
}
puts [format "  %-34s display %6.1f ms           display + redraw %6.1f ms" \
    "without Tibetan script" $offDisplay $offAll]
report "with, warm (all images cached)" $warm
report "with, cold (first in the process)" $first
report "with, cold images (glyphs known)" $coldImages
exit 0
