# Plain search speed: `zolfen search` through the extension in tclsh against grep -ic and
# rg -ic on the same files and keys, optionally beside an earlier build of the extension.
#
#   tclsh engine_bench.tcl EXTENSION [-before OLD_EXTENSION] FILE...
#
# For every file it prints the time `zolfen dictionary` takes (mapping and encoding
# detection, which reads every page), then for every key the hit count and the median of
# several runs of each tool. zolfen is timed around the command inside this process (the
# dictionary is already mapped, as in the program); with -before, OLD_EXTENSION is loaded
# into a second tclsh that serves the same searches (this script with -serve), so both
# builds are measured in one run. grep and rg are timed around their whole process,
# start-up included, and the cost of starting a trivial process is printed for reference.
# Files whose name holds "latin1" are searched by rg as Latin-1 (--encoding latin1).

set Runs 5
set Keys [list mendicant the ka {to be} Buddha \u00e9 \u1e43]
set KeyKinds {rare common two-letter with-space capitalised accented dot-below}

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

# Median time of Runs searches for key in the loaded dictionary: {hits ms}.
proc timeSearch {key} {
    set times {}
    for {set i 0} {$i < $::Runs} {incr i} {
        zolfen reset
        set t0 [clock microseconds]
        set hits [zolfen search $key A]
        lappend times [expr {([clock microseconds] - $t0) / 1000.0}]
    }
    return [list $hits [median $times]]
}

# Server mode for the earlier build: one request per line, "dictionary PATH" or
# "search KEY" (a Tcl list), one answer line each.
if {[lindex $argv 0] eq "-serve"} {
    load [lindex $argv 1]
    zolfen hitmax 1000
    fconfigure stdout -buffering line
    fconfigure stdin -encoding utf-8
    fconfigure stdout -encoding utf-8
    while {[gets stdin line] >= 0} {
        lassign $line request argument
        if {$request eq "dictionary"} {
            set t0 [clock microseconds]
            zolfen dictionary $argument
            zolfen reset
            zolfen search zzzzqx A
            puts [expr {([clock microseconds] - $t0) / 1000.0}]
        } else {
            puts [timeSearch $argument]
        }
    }
    exit 0
}

set extension [lindex $argv 0]
set files [lrange $argv 1 end]
set before {}
if {[lindex $files 0] eq "-before"} {
    set before [open |[list [info nameofexecutable] [info script] -serve [lindex $files 1]] r+]
    fconfigure $before -buffering line -encoding utf-8
    set files [lrange $files 2 end]
}
proc ask {request} {
    puts $::before $request
    return [gets $::before]
}
load $extension
zolfen hitmax 1000   ;# the application's default limit

set baseline [median [lmap i {1 2 3 4 5} { lindex [timeProcess true] 0 }]]
puts [format "process start-up (true): %.2f ms" $baseline]
puts ""
puts [format "%-24s %-10s %8s %9s %8s %9s %8s %9s %8s %9s %7s %7s" \
    file key hits zolfen_ms old_hits old_ms grep grep_ms rg rg_ms vs_rg old_vs_rg]

foreach file $files {
    # Mapping (every page mapped in one pass). The encoding is decided later, by the
    # first search whose key or hits depend on it (a search for ka does not; é does).
    set t0 [clock microseconds]
    zolfen dictionary $file
    set loadMs [expr {([clock microseconds] - $t0) / 1000.0}]
    zolfen reset
    set t0 [clock microseconds]
    zolfen search zzzzqx A
    set firstMs [expr {([clock microseconds] - $t0) / 1000.0}]
    set size [file size $file]
    set line [format "%s: %.1f MB, load (map) %.1f ms, first search %.1f ms" \
        [file tail $file] [expr {$size / 1048576.0}] $loadMs $firstMs]
    if {$before ne ""} {
        append line [format ", earlier build: load + first search %.1f ms" [ask [list dictionary $file]]]
    }
    puts $line
    set rgOptions [expr {[string match *latin1* [file tail $file]] ? {--encoding latin1} : {}}]
    lassign [residentMemory] anonBefore
    foreach key $Keys {
        lassign [timeSearch $key] hits zms
        set row [list [string range [file tail $file] 0 23] $key $hits $zms]
        if {$before ne ""} {
            lappend row {*}[ask [list search $key]]
        } else {
            lappend row - -
        }
        foreach tool {grep rg} {
            if {![toolAvailable $tool]} {
                lappend row - -
                continue
            }
            set options [expr {$tool eq "rg" ? $rgOptions : {}}]
            set times {}
            for {set i 0} {$i < $Runs} {incr i} {
                lassign [timeProcess $tool {*}$options -ic $key $file] ms count
                lappend times $ms
            }
            lappend row $count [median $times]
        }
        set rgMs [lindex $row 9]
        set oldMs [lindex $row 5]
        lappend row [expr {$rgMs eq "-" ? "-" : [format %.3f [expr {$zms / $rgMs}]]}]
        lappend row [expr {$rgMs eq "-" || $oldMs eq "-" ? "-" : [format %.3f [expr {$oldMs / $rgMs}]]}]
        puts [format "%-24s %-10s %8s %9.2f %8s %9s %8s %9.2f %8s %9.2f %7s %7s" {*}$row]
    }
    lassign [residentMemory] anonAfter fileAfter
    puts [format "  heap (RssAnon) %s kB before the searches, %s kB after (the last search's hits kept); mapped file pages (RssFile) %s kB" \
        $anonBefore $anonAfter $fileAfter]
}
