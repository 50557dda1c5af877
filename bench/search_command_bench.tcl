# pellix-search as a whole process against rg -ic and grep -ic: the same key, anywhere in
# the line, case ignored, only the count printed. Every tool is timed around its whole
# process (start-up, mapping or reading the file, the scan) by pellix_bench_process_time:
# the median of several runs, in wall time and in CPU time (user + system). Both tools read
# the whole file from memory, so other programs on a shared machine that use the memory
# bus slow them down in phases of seconds: the runs go in rounds, pellix-search then rg,
# and each ratio is the median of the rounds' ratios, so that it compares the two tools
# under the same conditions. The ratio that counts is the one of wall times, the time a
# user waits: pellix-search splits a count between two threads when the machine has two
# processors, so its CPU time is the larger one (the CPU ratio is shown too). The times
# shown are the medians of all runs.
#
#   tclsh search_command_bench.tcl PROCESS-TIME PELLIX-SEARCH FILE...
#
# Target: pellix-search -c -a anywhere at least twice as fast as rg -ic (vs_rg >= 2, wall).

set Rounds 9
set RunsPerRound 3
set Keys {mendicant the ka {to be} Buddha}
set KeyKinds {rare common two-letter with-space capitalised}

lassign $argv timer search
set files [lrange $argv 2 end]

# {wall-ms cpu-ms count} of a command; grep and rg exit with 1 and print no count for 0
# lines.
proc measure {runs args} {
    lassign [exec $::timer $runs {*}$args] wall cpu status rss count
    if {$status == 1 && $count eq ""} { set count 0 }
    if {$status > 1} { set count "error($status)" }
    return [list $wall $cpu $count]
}

proc median {values} {
    set sorted [lsort -real $values]
    return [lindex $sorted [expr {[llength $sorted] / 2}]]
}
# The medians of the walls and of the CPU times of a list of {wall cpu} pairs.
proc medianPair {pairs} {
    return [list [median [lmap p $pairs {lindex $p 0}]] [median [lmap p $pairs {lindex $p 1}]]]
}

# No settings file may choose another dictionary or table: an empty HOME.
set env(HOME) [file join [expr {[info exists env(TMPDIR)] ? $env(TMPDIR) : "/tmp"}] pellix-bench-home-[pid]]
file mkdir $env(HOME)
set haveRg [expr {[auto_execok rg] ne ""}]

lassign [measure 15 true] wall cpu
puts [format "process start-up (true): %.2f ms wall, %.2f ms CPU" $wall $cpu]
puts [format "%-24s %-12s %-10s %7s | %-15s | %-15s | %-15s | %-13s | %6s" \
    "" "" "" "" "pellix-search" "rg -ic" "grep -ic" "vs_rg" ""]
puts [format "%-24s %-12s %-10s %7s | %7s %7s | %7s %7s | %7s %7s | %6s %6s | %7s" \
    file kind key hits wall cpu wall cpu wall cpu wall cpu vs_grep]
set worst ""
foreach file $files {
    foreach key $Keys kind $KeyKinds {
        set ours {}; set rgs {}; set ratios {}; set cpuRatios {}
        for {set round 0} {$round < $::Rounds} {incr round} {
            lassign [measure $::RunsPerRound $search -c -a anywhere -d $file -- $key] wall cpu hits
            lappend ours [list $wall $cpu]
            if {$haveRg} {
                lassign [measure $::RunsPerRound rg -ic -- $key $file] wall rgCpu rgHits
                lappend rgs [list $wall $rgCpu]
                lappend ratios [expr {$wall / [lindex $ours end 0]}]
                lappend cpuRatios [expr {$rgCpu / $cpu}]
            }
        }
        lassign [medianPair $ours] ourWall ourCpu
        lassign [measure 15 grep -ic -- $key $file] grepWall grepCpu grepHits
        if {$haveRg} {
            lassign [medianPair $rgs] rgWall rgCpu
            set ratio [median $ratios]
            if {$worst eq "" || $ratio < $worst} { set worst $ratio }
            set vsRg [format %.2fx $ratio]
            set vsRgCpu [format %.2fx [median $cpuRatios]]
        } else {
            lassign {0 0 -} rgWall rgCpu rgHits
            set vsRg -
            set vsRgCpu -
        }
        set note [expr {$hits == $grepHits && (!$haveRg || $hits == $rgHits) ? "" :
            " (lines counted differ: grep $grepHits, rg $rgHits)"}]
        puts [format "%-24s %-12s %-10s %7s | %7.1f %7.1f | %7.1f %7.1f | %7.1f %7.1f | %6s %6s | %6.1fx%s" \
            [file tail $file] $kind $key $hits $ourWall $ourCpu $rgWall $rgCpu $grepWall $grepCpu \
            $vsRg $vsRgCpu [expr {$grepWall / $ourWall}] $note]
    }
}
if {$worst ne ""} {
    puts [format "smallest ratio rg/pellix-search (median of paired rounds, wall time): %.2fx (target: 2x or more)" $worst]
}
file delete -force $env(HOME)
