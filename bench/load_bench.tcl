# Load: 250 000 hits recorded and displayed, and memory over 20 000 searches, in wish.
#
#   wish load_bench.tcl EXTENSION ?HITS? ?SEARCHES?
#
# Writes a dictionary of HITS (250 000) entries that all match, records every one of them
# (the hit limit raised to HITS), displays them into a Tk text widget as the search view
# does (highlighted, with redraw), and prints the times, the widget's lines and the
# process's resident memory. Then, on the shipped dictionary, it runs SEARCHES (20 000)
# searches of changing keys and kinds with the program's limit of 1000, displaying every
# 100th, and prints the resident memory every 2 000 searches: it must stay flat (no growth
# after the first rounds). The trace lines of approximate searches go to standard output;
# the figures are the lines that begin with "load:", "recorded:", "displayed:" and
# "searches:".

set extension [lindex $argv 0]
set hits [expr {[llength $argv] > 1 ? [lindex $argv 1] : 250000}]
set searches [expr {[llength $argv] > 2 ? [lindex $argv 2] : 20000}]
load $extension

proc rssKb {} {
    set f [open /proc/self/status]
    set status [read $f]
    close $f
    regexp {VmRSS:\s+(\d+)} $status -> kb
    return $kb
}
proc ms {script} {
    set t [clock microseconds]
    uplevel 1 $script
    return [expr {([clock microseconds] - $t) / 1000}]
}

text .t -width 100 -height 40 -wrap word
.t tag configure WylieEntry -font {Times 14}
.t tag configure WylieHigh -font {Times 14} -foreground red
.t tag configure Definition -font {Helvetica 11} -lmargin1 20 -lmargin2 20
.t tag configure DefHigh -font {Helvetica 11} -foreground red -lmargin1 20 -lmargin2 20
pack .t -fill both -expand 1
update

set dir [file join [expr {[info exists env(TMPDIR)] ? $env(TMPDIR) : "/tmp"}] pellix-load-[pid]]
file mkdir $dir
set path [file join $dir load.txt]
set f [open $path w]
for {set i 0} {$i < $hits} {incr i} {
    puts $f "bla ma [expr {$i % 997}] - teacher number $i, a lama of the tradition"
}
close $f
zolfen dictionary $path
zolfen approx [file join [file dirname [file dirname $extension]] lib wylieapp.tbl]
zolfen phonetics [file join [file dirname [file dirname $extension]] lib peloose.pho]

puts "load: $hits entries, [file size $path] bytes; resident [rssKb] kB before the search"
zolfen hitmax $hits
set count 0
set t [ms {set count [zolfen search "bla ma" E]}]
puts "recorded: $count hits in $t ms; resident [rssKb] kB"
set t [ms {zolfen display .t 1; update}]
puts "displayed: [expr {[lindex [split [.t index end] .] 0] - 1}] widget lines in $t ms; resident [rssKb] kB"
.t delete 1.0 end
update

zolfen hitmax 1000
zolfen dictionary [file join [file dirname [file dirname $extension]] lib dictiona.txt]
set kinds {search approxsearch phonsearch}
set keys {{bla ma} lama teacher {rdo rje} mind {sangs rgyas} ka}
set start [rssKb]
puts "searches: resident $start kB at the start"
for {set i 1} {$i <= $searches} {incr i} {
    set kind [lindex $kinds [expr {$i % 3}]]
    set key [lindex $keys [expr {$i % [llength $keys]}]]
    if {$kind ne "search" && $key in {teacher mind}} {
	set kind search
    }
    zolfen $kind $key A
    if {$i % 100 == 0} {
	.t delete 1.0 end
	zolfen display .t 1
	update
    }
    if {$i % 2000 == 0} {
	puts "searches: $i done, resident [rssKb] kB"
    }
}
file delete -force $dir
exit 0
