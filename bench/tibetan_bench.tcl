# Tibetan script for 1000 dictionary headers, in wish:
#
#   wish tibetan_bench.tcl EXTENSION DICTIONARY-FILE...
#
# Takes the first 1000 distinct headers that convert (from the files in turn) and prints,
# in ms: converting them to Tibetan (zolfen totibetan); drawing each as an image the first
# time (cold: shaping, rasterising, creating the photo); asking again (warm: the cache);
# and inserting 1000 lines of header and definition into a text widget with redraw,
# without and with the header's image, the images already made. The figures are medians
# of 5 runs, except the cold one, which is one run on a fresh cache per size.

set extension [lindex $argv 0]
load $extension

proc median {values} {
    set sorted [lsort -real $values]
    return [lindex $sorted [expr {[llength $sorted] / 2}]]
}
proc ms {script} {
    set t0 [clock microseconds]
    uplevel 1 $script
    return [expr {([clock microseconds] - $t0) / 1000.0}]
}

set headers {}
set seen [dict create]
foreach file [lrange $argv 1 end] {
    set f [open $file r]
    fconfigure $f -encoding utf-8
    while {[llength $headers] < 1000 && [gets $f line] >= 0} {
        set header [string trim [lindex [split $line -] 0]]
        if {$header eq "" || [dict exists $seen $header]} continue
        dict set seen $header 1
        if {[catch {zolfen totibetan $header}]} continue
        lappend headers $header
    }
    close $f
}
puts [format "%d distinct headers from %s" [llength $headers] \
    [join [lmap f [lrange $argv 1 end] {file tail $f}] ", "]]
if {[zolfen tibetanfont] eq ""} {
    puts "no Tibetan font installed: nothing to draw"
    exit 0
}

text .t -width 100 -height 40 -font {Times 14}
.t tag configure Definition -font {Helvetica 11}
pack .t
update

set times {}
for {set run 0} {$run < 5} {incr run} {
    lappend times [ms { set tibetan [lmap h $headers {zolfen totibetan $h}] }]
}
puts [format "  convert 1000 headers to Tibetan:        %7.1f ms" [median $times]]

foreach size {20 28} {
    zolfen tibetancache 0
    zolfen tibetancache 4096
    set cold [ms { set images [lmap t $tibetan {zolfen tibetanimage $t -size $size}] }]
    set times {}
    for {set run 0} {$run < 5} {incr run} {
        lappend times [ms { lmap t $tibetan {zolfen tibetanimage $t -size $size} }]
    }
    puts [format "  %d px: draw 1000 images cold %7.1f ms, warm (cached) %5.1f ms" $size $cold [median $times]]
}

set images [lmap t $tibetan {zolfen tibetanimage $t -size 20}]
foreach withImages {0 1} {
    set times {}
    for {set run 0} {$run < 5} {incr run} {
        .t delete 1.0 end
        update
        lappend times [ms {
            foreach h $headers img $images {
                .t insert end "$h "
                if {$withImages} { .t image create end -image $img -align center }
                .t insert end " - a definition of some length for this header\n" Definition
            }
            update
        }]
    }
    puts [format "  insert 1000 lines %s images, with redraw: %7.1f ms" \
        [expr {$withImages ? "with   " : "without"}] [median $times]]
}
exit 0
