# Display speed: `zolfen display` of up to 1000 hits into a Tk text widget, in wish.
#
#   wish display_bench.tcl EXTENSION FILE KEY [FILE KEY ...]
#
# A KEY written approx:INPUT or phonetic:INPUT is searched as approximate syllables or as
# phonetics (with the shipped tables in lib/, run from the top of the checkout), any other
# as plain text. For each file and key: search with the application's default limit of 1000 hits, then
# print the median time of the display call (every insertion) and of the display plus
# the widget's redraw (`update`), without and with highlighting, and the number of
# pieces inserted (each one evaluation of an insertion script). The search is run again
# (untimed) before each timed display, so that each one is the first display of its hits:
# the header span of a hit of an approximate or phonetic search is worked out when the hit
# is first shown, and kept.

set extension [lindex $argv 0]
load $extension

# Tags set up the way the search view configures them.
text .t -width 100 -height 40 -wrap word
.t tag configure WylieEntry -font {Times 14}
.t tag configure WylieHigh -font {Times 14} -foreground red
.t tag configure Definition -font {Helvetica 11} -lmargin1 20 -lmargin2 20
.t tag configure DefHigh -font {Helvetica 11} -foreground red -lmargin1 20 -lmargin2 20
pack .t -fill both -expand 1
update

proc median {values} {
    set sorted [lsort -real $values]
    return [lindex $sorted [expr {[llength $sorted] / 2}]]
}
proc countPiece {args} { incr ::Pieces }

zolfen hitmax 1000
if {[file exists lib/wylieapp.tbl]} {
    zolfen approx lib/wylieapp.tbl
    zolfen phonetics lib/peloose.pho
}
# The search of key with the default limit; returns the count of hits.
proc search {key} {
    zolfen reset
    if {[regexp {^(approx|phonetic):(.*)$} $key -> kind input]} {
        return [dict get [zolfen query $kind A $input -max 1000] count]
    }
    return [zolfen search $key A]
}
foreach {file key} [lrange $argv 1 end] {
    zolfen dictionary $file
    set count [search $key]
    puts [format "%s, key \"%s\": %d hits" [file tail $file] $key $count]
    foreach highlight {0 1} {
        set ::Pieces 0
        zolfen display countPiece $highlight
        set insertTimes {}
        set totalTimes {}
        for {set i 0} {$i < 7} {incr i} {
            .t delete 1.0 end
            search $key
            update
            set t0 [clock microseconds]
            zolfen display .t $highlight
            set t1 [clock microseconds]
            update
            set t2 [clock microseconds]
            lappend insertTimes [expr {($t1 - $t0) / 1000.0}]
            lappend totalTimes [expr {($t2 - $t0) / 1000.0}]
        }
        puts [format "  highlight %d: %5d pieces, display %6.1f ms, display + redraw %6.1f ms" \
            $highlight $::Pieces [median $insertTimes] [median $totalTimes]]
    }
}
exit 0
