# Plain search speed: `zolfen search` through the extension in tclsh against grep -ic and
# rg -ic on the same files and keys.
#
#   tclsh engine_bench.tcl EXTENSION FILE...
#
# For every file and key it prints the hit count and the median of several runs of each
# tool. zolfen is timed around the command inside this process (the dictionary is already
# mapped, as in the program); grep and rg are timed around their whole process, start-up
# included, and the cost of starting a trivial process is printed for reference.

set Runs 5
set Keys {mendicant the ka {to be} Buddha}
set KeyKinds {rare common two-letter with-space capitalised}

proc median {values} {
    set sorted [lsort -real $values]
    return [lindex $sorted [expr {[llength $sorted] / 2}]]
}

# Milliseconds of one external command, and the first line of its output (grep and rg
# exit with status 1 when they count 0 lines; exec then appends its own message, and rg
# prints no count at all).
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

proc toolAvailable {name} { expr {[auto_execok $name] ne ""} }

# Resident anonymous (heap) and file-backed memory of this process in kB, from Linux's
# /proc: the mapped dictionary counts as file-backed, hits and working memory as anonymous.
proc residentMemory {} {
    if {[catch {open /proc/self/status} f]} { return {- -} }
    set anon -
    set file -
    foreach line [split [read $f] \n] {
        regexp {^RssAnon:\s+(\d+)} $line -> anon
        regexp {^RssFile:\s+(\d+)} $line -> file
    }
    close $f
    return [list $anon $file]
}

lassign $argv extension
set files [lrange $argv 1 end]
load $extension
zolfen hitmax 1000   ;# the application's default limit

set baseline [median [lmap i {1 2 3 4 5} { lindex [timeProcess true] 0 }]]
puts [format "process start-up (true): %.2f ms" $baseline]
puts ""
puts [format "%-22s %-12s %-10s %8s %9s %8s %9s %8s %9s %8s %8s" \
    file kind key hits zolfen_ms grep grep_ms rg rg_ms vs_rg vs_grep]

foreach file $files {
    zolfen dictionary $file
    # First touch of the mapping, as the program's first search would pay it.
    zolfen reset
    set t0 [clock microseconds]
    zolfen search zzzzqx A
    set firstMs [expr {([clock microseconds] - $t0) / 1000.0}]
    set size [file size $file]
    puts [format "%s: %.1f MB, first search (page-in) %.1f ms" [file tail $file] \
        [expr {$size / 1048576.0}] $firstMs]
    lassign [residentMemory] anonBefore
    foreach key $Keys kind $KeyKinds {
        set times {}
        for {set i 0} {$i < $Runs} {incr i} {
            zolfen reset
            set t0 [clock microseconds]
            set hits [zolfen search $key A]
            lappend times [expr {([clock microseconds] - $t0) / 1000.0}]
        }
        set zms [median $times]
        set row [list [string range [file tail $file] 0 21] $kind $key $hits $zms]
        foreach tool {grep rg} {
            if {![toolAvailable $tool]} {
                lappend row - -
                continue
            }
            set times {}
            for {set i 0} {$i < $Runs} {incr i} {
                lassign [timeProcess $tool -ic $key $file] ms count
                lappend times $ms
            }
            lappend row $count [median $times]
        }
        set rgMs [lindex $row 8]
        set grepMs [lindex $row 6]
        lappend row [expr {$rgMs eq "-" ? "-" : [format %.3f [expr {$zms / $rgMs}]]}]
        lappend row [expr {$grepMs eq "-" ? "-" : [format %.3f [expr {$zms / $grepMs}]]}]
        puts [format "%-22s %-12s %-10s %8s %9.2f %8s %9.2f %8s %9.2f %8s %8s" {*}$row]
    }
    lassign [residentMemory] anonAfter fileAfter
    puts [format "  heap (RssAnon) %s kB before the searches, %s kB after (the last search's hits kept); mapped file pages (RssFile) %s kB" \
        $anonBefore $anonAfter $fileAfter]
}
