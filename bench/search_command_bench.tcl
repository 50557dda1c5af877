# pellix-search as a whole process against rg -ic and grep -ic: the same key, anywhere in
# the line, case ignored, only the count printed. Every tool is timed around its whole
# process (start-up, mapping or reading the file, the scan), median of several runs.
#
#   tclsh search_command_bench.tcl PELLIX-SEARCH FILE...
#
# Target: pellix-search -c -a anywhere at least twice as fast as rg -ic (vs_rg >= 2).

set Runs 9
set Keys {mendicant the ka {to be} Buddha}
set KeyKinds {rare common two-letter with-space capitalised}

proc median {values} {
    set sorted [lsort -real $values]
    return [lindex $sorted [expr {[llength $sorted] / 2}]]
}

# Milliseconds of one run of a command and the count it printed (status 1 with no count
# means 0 lines: grep and rg exit so).
proc timeProcess {args} {
    set t0 [clock microseconds]
    set failed [catch {exec {*}$args} output options]
    set ms [expr {([clock microseconds] - $t0) / 1000.0}]
    set first [lindex [split $output \n] 0]
    if {$failed && ![string is integer -strict $first]} {
        set code [dict get $options -errorcode]
        set first [expr {[lindex $code 0] eq "CHILDSTATUS" && [lindex $code 2] == 1 ? 0 : "error"}]
    }
    return [list $ms $first]
}

# Median milliseconds and the count, over the runs (after one warm-up run).
proc measure {args} {
    timeProcess {*}$args
    set times {}
    for {set i 0} {$i < $::Runs} {incr i} {
        lassign [timeProcess {*}$args] ms count
        lappend times $ms
    }
    return [list [median $times] $count]
}

lassign $argv search
set files [lrange $argv 1 end]
# No settings file may choose another dictionary or table: an empty HOME.
set env(HOME) [file join [expr {[info exists env(TMPDIR)] ? $env(TMPDIR) : "/tmp"}] pellix-bench-home-[pid]]
file mkdir $env(HOME)
set haveRg [expr {[auto_execok rg] ne ""}]

puts [format "process start-up (true): %.2f ms" [lindex [measure true] 0]]
puts [format "%-24s %-12s %-10s %8s %9s %8s %8s %8s %7s" \
    file kind key hits pellix_ms rg_ms grep_ms vs_rg vs_grep]
set worst ""
foreach file $files {
    foreach key $Keys kind $KeyKinds {
        lassign [measure $search -c -a anywhere -d $file -- $key] ours hits
        lassign [measure grep -ic -- $key $file] grepMs grepHits
        if {$haveRg} {
            lassign [measure rg -ic -- $key $file] rgMs rgHits
        } else {
            lassign {- -} rgMs rgHits
        }
        set agree [expr {$hits == $grepHits && (!$haveRg || $hits == $rgHits) ? "" : " (counts differ: grep $grepHits, rg $rgHits)"}]
        set vsRg [expr {$haveRg ? [format %.1fx [expr {$rgMs / $ours}]] : "-"}]
        if {$haveRg && ($worst eq "" || $rgMs / $ours < $worst)} { set worst [expr {$rgMs / $ours}] }
        puts [format "%-24s %-12s %-10s %8s %9.1f %8s %8.1f %8s %7.1fx%s" [file tail $file] $kind \
            $key $hits $ours [expr {$haveRg ? [format %.1f $rgMs] : "-"}] $grepMs $vsRg \
            [expr {$grepMs / $ours}] $agree]
    }
}
if {$worst ne ""} {
    puts [format "smallest ratio rg/pellix-search: %.1fx (target: 2x or more)" $worst]
}
file delete -force $env(HOME)
