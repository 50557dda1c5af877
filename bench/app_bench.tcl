# Application timings, run inside the test shell (the program's own runtime):
#
#   pellix_testshell bench/app_bench.tcl DICTIONARY [RUNS]
#
# 1. Start-up to first view shown: a child test shell is started, sources the
#    built-in "pellix.tcl" with DICTIONARY as its dictionary, and reports the
#    moment the first view is mapped.  Printed: process start to view shown,
#    and the application script alone (sourcing to view shown).
# 2. Search to results displayed: in this process, the whole search of a view
#    (cmdSearch: reset, hit limit, search, display of the hits in the results
#    pane, label, and the event processing that draws them) for queries with
#    at least 1000 hits and the default limit of 1000.  Median of RUNS runs.
#
# The settings file goes to a temporary HOME; the real one is never touched.
# Approximate and phonetic searches write their trace line to standard
# output; filter it with  | grep -v '^approxWylie\|^->'  if it is in the way.
# Largest real dictionary on this machine:
#   build/pellix_testshell bench/app_bench.tcl ../shared/data/jim-valby.txt

set dict [file normalize [lindex $argv 0]]
set runs [expr {[llength $argv] > 1 ? [lindex $argv 1] : 7}]
fconfigure stdout -buffering line

set home [file join /tmp pellix-app-bench-[pid]]
file mkdir $home
set env(HOME) $home
proc writeSettings {} {
    set f [open ~/.pellix11 w]
    puts $f [list setOpt DictPath $::dict]
    close $f
}

proc median {values} {
    set values [lsort -real $values]
    return [lindex $values [expr {[llength $values] / 2}]]
}

# --- child mode: start the application and report when the view is up -----
if {[lindex $argv 2] eq "child"} {
    set t0 [clock microseconds]
    source pellix.tcl
    while {![winfo ismapped .view1]} { update }
    puts "VIEW [clock microseconds] [expr {[clock microseconds] - $t0}]"
    exit 0
}

if {![file isfile $dict]} {
    puts "no dictionary '$dict': skipped"
    exit 0
}

puts "dictionary: $dict ([file size $dict] bytes)"
writeSettings

# --- 1. start-up ---------------------------------------------------------------
set total {}
set script {}
for {set i 0} {$i < $runs} {incr i} {
    set start [clock microseconds]
    set out [exec [info nameofexecutable] [info script] $dict 1 child]
    if {[regexp {VIEW (\d+) (\d+)} $out -> shown inScript]} {
	lappend total [expr {($shown - $start) / 1000.0}]
	lappend script [expr {$inScript / 1000.0}]
    }
}
puts [format "start-up to first view shown: median %.1f ms (process), %.1f ms (application script), %d runs" \
    [median $total] [median $script] $runs]

# --- 2. search to results displayed ----------------------------------------------
interp bgerror {} [list apply {{msg opts} {puts stderr "error: $msg"}}]
writeSettings
source pellix.tcl
while {![winfo ismapped .view1]} { update }

proc timeSearch {kind area query} {
    set ::InputKind(.view1) $kind
    set ::SearchMode(.view1) $area
    .view1.commands.input delete 0 end
    .view1.commands.input insert 0 $query
    set times {}
    for {set i 0} {$i < $::runs} {incr i} {
	set t0 [clock microseconds]
	cmdSearch .view1
	update
	lappend times [expr {([clock microseconds] - $t0) / 1000.0}]
    }
    set lines [expr {int([[resultsForm .view1] index end]) - 1}]
    puts [format "  %-24s %-18s %-6s %6.1f ms   %s, %d lines in the pane" \
	$kind $area $query [median $times] [.view1.results.label cget -text] $lines]
}

puts "search to results displayed (median of $runs, HitMax [getOpt HitMax]):"
timeSearch "simple text:" "in definition" "the"
timeSearch "simple text:" "anywhere" "a"
timeSearch "simple text:" "in entry header" "pa"
timeSearch "approximate syllables:" "anywhere" "pa"
timeSearch "phonetics:" "anywhere" "pa"
setOpt Highlight 0
puts "without highlighting:"
timeSearch "simple text:" "in definition" "the"

file delete -force $home
exit 0
