# pellix-search as a whole process against rg -ic and grep -ic: the same key, anywhere in
# the line, case ignored, only the count printed. Every tool is timed around its whole
# process (start-up, mapping or reading the file, the scan) by pellix_bench_process_time:
# the median of several runs, in wall time and in CPU time (user + system, which other
# programs on a shared machine do not inflate). The ratios are of CPU times.
#
#   tclsh search_command_bench.tcl PROCESS-TIME PELLIX-SEARCH FILE...
#
# Target: pellix-search -c -a anywhere at least twice as fast as rg -ic (vs_rg >= 2).

set Runs 15
set Keys {mendicant the ka {to be} Buddha}
set KeyKinds {rare common two-letter with-space capitalised}

lassign $argv timer search
set files [lrange $argv 2 end]

# {wall-ms cpu-ms count} of a command; grep and rg exit with 1 and print no count for 0
# lines.
proc measure {args} {
    lassign [exec $::timer $::Runs {*}$args] wall cpu status count
    if {$status == 1 && $count eq ""} { set count 0 }
    if {$status > 1} { set count "error($status)" }
    return [list $wall $cpu $count]
}

# No settings file may choose another dictionary or table: an empty HOME.
set env(HOME) [file join [expr {[info exists env(TMPDIR)] ? $env(TMPDIR) : "/tmp"}] pellix-bench-home-[pid]]
file mkdir $env(HOME)
set haveRg [expr {[auto_execok rg] ne ""}]

lassign [measure true] wall cpu
puts [format "process start-up (true): %.2f ms wall, %.2f ms CPU" $wall $cpu]
puts [format "%-24s %-12s %-10s %7s | %-15s | %-15s | %-15s | %6s %7s" \
    "" "" "" "" "pellix-search" "rg -ic" "grep -ic" "" ""]
puts [format "%-24s %-12s %-10s %7s | %7s %7s | %7s %7s | %7s %7s | %6s %7s" \
    file kind key hits wall cpu wall cpu wall cpu vs_rg vs_grep]
set worst ""
foreach file $files {
    foreach key $Keys kind $KeyKinds {
        lassign [measure $search -c -a anywhere -d $file -- $key] ourWall ourCpu hits
        lassign [measure grep -ic -- $key $file] grepWall grepCpu grepHits
        if {$haveRg} {
            lassign [measure rg -ic -- $key $file] rgWall rgCpu rgHits
            set ratio [expr {$rgCpu / $ourCpu}]
            if {$worst eq "" || $ratio < $worst} { set worst $ratio }
            set vsRg [format %.1fx $ratio]
        } else {
            lassign {0 0 -} rgWall rgCpu rgHits
            set vsRg -
        }
        set note [expr {$hits == $grepHits && (!$haveRg || $hits == $rgHits) ? "" :
            " (lines counted differ: grep $grepHits, rg $rgHits)"}]
        puts [format "%-24s %-12s %-10s %7s | %7.1f %7.1f | %7.1f %7.1f | %7.1f %7.1f | %6s %6.1fx%s" \
            [file tail $file] $kind $key $hits $ourWall $ourCpu $rgWall $rgCpu $grepWall $grepCpu \
            $vsRg [expr {$grepCpu / $ourCpu}] $note]
    }
}
if {$worst ne ""} {
    puts [format "smallest ratio rg/pellix-search (CPU time): %.1fx (target: 2x or more)" $worst]
}
file delete -force $env(HOME)
