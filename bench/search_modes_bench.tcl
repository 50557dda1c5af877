# Every mode of pellix-search as a whole process against rg (and grep): printing the hits and
# counting them, in every area, for a common and a rare key, and the approximate and phonetic
# kinds, each paired with rg in rounds (pellix-search, then rg, under the same load of the
# machine). Printed: hits, the medians of wall time and of peak memory, and the ratio
# pellix-search / rg as the median of the rounds' ratios (below 1: pellix-search is faster).
#   print  pellix-search -a AREA KEY        against rg -i KEY (lines printed, no colour), in
#          the default order (best: the program's) and, for the common key, in file order
#   count  pellix-search -c -a AREA KEY     against rg -ic KEY
#   approx / phonetic  pellix-search -c -k KIND QUERY and the same printing, each in a fresh
#          process, against rg -ic QUERY's plain form (what a table search must beat): with
#          --no-cache (every header converted, as before the cache folder), the first run
#          (an empty cache folder: it converts every header and writes the folder's files;
#          each run gets a new folder through sh and mktemp, which add about 1.5 ms) and
#          the later runs (the folder's files read back)
# Last, `pellix-search -a anywhere KEY | head -1`: the time until the pipe ends the process,
# in file order (the first hits are printed as they are found) and in best order (which
# prints a whole-header hit as soon as it is found, and knows any other first hit only
# once the dictionary is scanned), for the and for mendicant (no whole header).
#
#   tclsh search_modes_bench.tcl PROCESS-TIME PELLIX-SEARCH LIBDIR FILE...
#
# With PELLIX_BENCH_ONLY=tables only the approximate and phonetic kinds are measured.
#
# Targets: printing <= 1.2x rg -i with peak memory <= rg's; the table kinds <= 1.0x rg -ic;
# | head -1 on 1 GB within 50 ms.

set Rounds 5
set RunsPerRound 1
set Areas {anywhere start header definition}

lassign $argv timer search libdir
set files [lrange $argv 3 end]

# {wall-ms cpu-ms status peak-KB first-line} of a command.
proc measure {runs args} {
    # The first line of the output is any text: split at single spaces, not read as a list.
    set fields [split [exec $::timer $runs {*}$args] " "]
    lassign $fields wall cpu status rss
    set first [join [lrange $fields 4 end] " "]
    return [list $wall $cpu $status $rss $first]
}

proc median {values} {
    set sorted [lsort -real $values]
    return [lindex $sorted [expr {[llength $sorted] / 2}]]
}

# No settings file may choose another dictionary or table: an empty HOME.
set env(HOME) [file join [expr {[info exists env(TMPDIR)] ? $env(TMPDIR) : "/tmp"}] pellix-bench-home-[pid]]
file mkdir $env(HOME)
if {[auto_execok rg] eq ""} {
    puts "rg is not installed: skipped"
    exit 0
}

# Pairs ours (a list of arguments to pellix-search) with theirs (a command); hits: the
# first line of our count, or the number of lines printed.
# runner: words put before the pellix-search command (none: it runs by itself).
proc pair {label ours theirs {countLines 0} {runner {}}} {
    set ourWalls {}; set theirWalls {}; set ratios {}; set ourRss {}; set theirRss {}
    for {set round 0} {$round < $::Rounds} {incr round} {
        lassign [measure $::RunsPerRound {*}$runner $::search {*}$ours] wall cpu status rss first
        lappend ourWalls $wall; lappend ourRss $rss
        lassign [measure $::RunsPerRound {*}$theirs] theirWall cpu theirStatus theirPeak
        lappend theirWalls $theirWall; lappend theirRss $theirPeak
        lappend ratios [expr {$wall / $theirWall}]
    }
    if {$countLines} {
        set hits [exec sh -c {"$@" | wc -l} sh $::search {*}$ours]
    } else {
        set hits [lindex [split $first " "] 0]
    }
    set ratio [median $ratios]
    puts [format "  %-38s %9s | %8.1f %8.0f | %8.1f %8.0f | %6.2fx %5.2fx" $label $hits \
        [median $ourWalls] [expr {[median $ourRss] / 1024.0}] [median $theirWalls] \
        [expr {[median $theirRss] / 1024.0}] $ratio [expr {double([median $ourRss]) / [median $theirRss]}]]
    return $ratio
}

foreach file $files {
    puts "[file tail $file] ([format %.1f [expr {[file size $file] / 1e6}]] MB)"
    puts [format "  %-38s %9s | %8s %8s | %8s %8s | %7s %6s" "" hits "ours ms" "ours MB" "rg ms" "rg MB" \
        "x rg" "x mem"]
    set onlyTables [expr {[info exists env(PELLIX_BENCH_ONLY)] && $env(PELLIX_BENCH_ONLY) eq "tables"}]
    foreach key [expr {$onlyTables ? {} : {the mendicant}}] {
        foreach area $::Areas {
            pair "print -a $area $key" [list -d $file -a $area --color=never -- $key] \
                [list rg -i --color=never -- $key $file] 1
        }
        if {$key eq "the"} {
            foreach area $::Areas {
                pair "print --order=file -a $area $key" [list -d $file --order=file -a $area --color=never -- $key] \
                    [list rg -i --color=never -- $key $file] 1
            }
        }
        foreach area $::Areas {
            pair "count -a $area $key" [list -c -d $file -a $area -- $key] [list rg -ic -- $key $file]
        }
    }
    # Each run of a first search gets a cache folder of its own, made empty.
    set firstFolders [file join $env(HOME) first-caches]
    file mkdir $firstFolders
    set first [list sh -c {d=$(mktemp -d "$0"); XDG_CACHE_HOME=$d exec "$@"} [file join $firstFolders run-XXXXXX]]
    foreach {kind query plain} {approx {bla ma} {bla ma} phonetic lama lama approx sangs sangs phonetic tashi tashi} {
        set table [file join $libdir [expr {$kind eq "approx" ? "wylieapp.tbl" : "peloose.pho"}]]
        foreach {what runner option} [list "no cache" {} --no-cache "first" $first {} "cached" {} {}] {
            pair "count -k $kind $query, $what" [list -c {*}$option -d $file -k $kind --table $table -- $query] \
                [list rg -ic -- $plain $file] 0 $runner
            pair "print -k $kind $query, $what" [list -d $file {*}$option -k $kind --table $table --color=never -- $query] \
                [list rg -i --color=never -- $plain $file] 1 $runner
            file delete -force {*}[glob -nocomplain -directory $firstFolders *]
        }
    }
    file delete -force [file join $env(HOME) .cache]
    # the: many whole headers "the" (best order prints them as it finds them); mendicant:
    # no whole header, so that best order knows its first hit only at the end of the scan.
    foreach key [expr {$onlyTables ? {} : {the mendicant}}] {
        foreach order {file best} {
            set heads {}
            for {set round 0} {$round < $::Rounds} {incr round} {
                lassign [measure 1 sh -c {"$@" | head -1} sh $::search -d $file --order=$order -a anywhere -- $key] wall
                lappend heads $wall
            }
            puts [format "  %-38s %9s | %8.1f ms (median of %d)" "print --order=$order $key | head -1" 1 \
                [median $heads] $::Rounds]
        }
    }
}
puts "(medians of $Rounds paired rounds of $RunsPerRound run each after a warm-up; x rg: pellix-search / rg)"
file delete -force $env(HOME)
