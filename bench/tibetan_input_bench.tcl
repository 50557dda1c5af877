# Keystroke to redraw of the shaped view of the input, in wish:
#
#   wish tibetan_input_bench.tcl EXTENSION SCRIPTS-LIB [POINTS]
#
# Sets up an entry as the search view's input with the shaped line under it
# (tibetanShapedView of SCRIPTS-LIB/tibetan_script.tcl, the Tibetan at POINTS points,
# default 16, the application's default), then types Tibetan into it one character at a
# time, as a key press does (an insert at the cursor), and times each keystroke until the
# entry and the shaped line are redrawn (`update`). Prints, in ms, the median and the
# slowest keystroke: typed for the first time (every prefix a new image), typed again
# (the images cached), and the same entry without the shaped line; and the same for
# deleting the text again a character at a time.

lassign $argv extension scripts points
if {$points eq ""} { set points 16 }
load $extension

# What the script needs of the application.
set TibetanFamilies [zolfen tibetanfamilies]
array set Options [list TibetanFont [lindex $TibetanFamilies 0] TibetanFontSize $points]
proc getOpt {name} { return $::Options($name) }
source [file join $scripts tibetan_script.tcl]

proc median {values} {
    set sorted [lsort -real $values]
    return [lindex $sorted [expr {[llength $sorted] / 2}]]
}
proc maximum {values} { return [lindex [lsort -real $values] end] }

set text [zolfen totibetan "bkra shis bde legs rgyal po'i bka' badzra sa twa oM ma Ni pad+me hU~M"]
entry .plain -width 40
entry .input -width 40
pack .plain .input -fill x
tibetanShapedView .input .shaped [list -after .input -fill x]
update

# Types text into entry a character at a time; the time of each keystroke in ms.
proc typeInto {entry text} {
    set times {}
    foreach c [split $text ""] {
        set t0 [clock microseconds]
        $entry insert insert $c
        update
        lappend times [expr {([clock microseconds] - $t0) / 1000.0}]
    }
    return $times
}
proc deleteAll {entry} {
    set times {}
    while {[$entry get] ne ""} {
        set t0 [clock microseconds]
        $entry delete [expr {[$entry index insert] - 1}]
        update
        lappend times [expr {([clock microseconds] - $t0) / 1000.0}]
    }
    return $times
}
proc report {label times} {
    puts [format "  %-36s median %6.2f ms   slowest %6.2f ms   (%d keystrokes)" $label \
        [median $times] [maximum $times] [llength $times]]
}

puts [format "%d characters typed, Tibetan at %s pt (%d px)" [string length $text] $points \
    [tibetanPixels $points]]
report "without the shaped line" [typeInto .plain $text]
report "typed, first time (new images)" [typeInto .input $text]
set back [deleteAll .input]
report "typed again (images cached)" [typeInto .input $text]
report "deleted, a character at a time" $back
exit
