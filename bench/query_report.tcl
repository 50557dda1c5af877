# Recall, hits per query and rank of the wanted entry for the learner query set.
#
#   tclsh bench/query_report.tcl EXTENSION LIBDIR QUERIES [options] DICTIONARY...
#
# options:
#   -tables loose,precise,approx   the tables to measure (default all three)
#   -area E                        the search area (default E, the program's default)
#   -vowels together|strict        whether approximate searches also find, after the
#                                  others, the entries that match only with o and u as
#                                  one vowel (default together, as the program does)
#   -misses FILE                   write every miss of the tune part (dictionary, table,
#                                  part, header, input, error kinds, hits) to FILE
#   -heldmisses                    with -misses, the misses of the held part too (not
#                                  while the tables are being tuned: the held part is
#                                  there to show how the tables do on what they were
#                                  not tuned on)
#   -skip KIND,...                 leave out the queries with one of these error kinds
#   -exact                         add, for the approximation table, the rows "exact":
#                                  every wanted header typed as it is written, the hits
#                                  a user gets who types a word correctly (precision)
#
# QUERIES is bench/learner_queries.txt (written by make_queries.tcl): one Tcl list a line,
# {part kind header input errors}.  The loose queries go through peloose.pho, the precise
# ones through pelhasa.pho, the approximate ones through wylieapp.tbl.  For every
# dictionary, table and part (tune: what the tables were tuned on; held: held out) only the
# queries whose wanted header the dictionary holds are counted:
#   found    the wanted header is among the hits (hit limit raised: all hits recorded)
#   median, mean, max   hits per query
#   first5   share of the queries whose wanted entry is among the first five hits, in the
#            order the hits are recorded (file order)
#   best5    the same with the hits in best order (zolfen order best: whole header first,
#            then headers that begin with the key, then the rest, each group closest
#            spelling first), as the program shows them
#   best5f   best5 among the queries found (a query whose entry is not found at all can
#            never be among the first five)
# Then, summed over the dictionaries, recall per error kind of the tune part.
# The report goes to standard output; the searches' trace lines are sent to /dev/null.

proc median {values} {
    set sorted [lsort -integer $values]
    set n [llength $sorted]
    if {$n == 0} { return 0 }
    if {$n % 2} { return [lindex $sorted [expr {$n / 2}]] }
    return [expr {([lindex $sorted [expr {$n / 2 - 1}]] + [lindex $sorted [expr {$n / 2}]]) / 2.0}]
}

proc mean {values} {
    if {[llength $values] == 0} { return 0 }
    return [expr {double([tcl::mathop::+ {*}$values]) / [llength $values]}]
}

# The headers of the recorded hits in their order, read back through the export.
proc hitHeaders {scratch} {
    zolfen export txt $scratch
    set f [open $scratch rb]
    set lines [split [string trimright [read $f] \n] \n]
    close $f
    return [lmap line $lines { lindex [split $line \t] 0 }]
}

lassign $argv extension libdir queryFile
set rest [lrange $argv 3 end]
set tables {loose precise approx}
set area E
set missFile ""
set skipKinds {}
set heldMisses 0
set exactRows 0
set vowels together
while {[string index [lindex $rest 0] 0] eq "-"} {
    set rest [lassign $rest option value]
    switch -- $option {
        -tables { set tables [split $value ,] }
        -area { set area $value }
        -vowels { set vowels $value }
        -misses { set missFile $value }
        -skip { set skipKinds [split $value ,] }
        -heldmisses { set heldMisses 1; set rest [linsert $rest 0 $value] }
        -exact { set exactRows 1; set rest [linsert $rest 0 $value] }
        default { error "unknown option $option" }
    }
}
set dictionaries $rest

set f [open $queryFile r]
fconfigure $f -encoding utf-8
set Queries {}
while {[gets $f line] >= 0} {
    if {[string index $line 0] eq "#" || [string trim $line] eq ""} continue
    lappend Queries $line
}
close $f

# Trace lines of the searches go to standard output from C: keep them out of the report.
load $extension
# Appending: opened for writing, a standard output that is a file would be cut to nothing.
set out [open /dev/stdout a]
close stdout
open /dev/null w   ;# becomes the new standard output (lowest free descriptor)

zolfen hitmax 10000000
zolfen vowels $vowels
set scratch [file join [expr {[info exists env(TMPDIR)] ? $env(TMPDIR) : "/tmp"}] \
    pellix-queries-[pid].txt]
set misses {}
set Groups [dict create]
array set kindTotal {}
array set kindFound {}

puts $out [format "%-16s %-8s %-5s %7s %6s %7s %7s %7s %6s %7s %7s %7s" \
    dictionary table part queries found recall median mean max first5 best5 best5f]
foreach path $dictionaries {
    zolfen dictionary $path
    set fd [open $path rb]
    set headers [dict create]
    foreach line [split [read $fd] \n] {
        set dash [string first " - " $line]
        if {$dash > 0} { dict set headers [string trim [string range $line 0 $dash-1]] 1 }
    }
    close $fd
    set name [file rootname [file tail $path]]
    foreach table $tables {
        switch -- $table {
            loose { zolfen phonetics [file join $libdir peloose.pho]; set command phonsearch }
            precise { zolfen phonetics [file join $libdir pelhasa.pho]; set command phonsearch }
            approx { zolfen approx [file join $libdir wylieapp.tbl]; set command approxsearch }
        }
        # The rows of this table: its queries of each part and, for the approximation
        # table with -exact, the wanted headers typed as they are written.
        set rows {}
        foreach part {tune held} {
            set queries {}
            set exact {}
            foreach q $Queries {
                lassign $q qpart kind header input errors
                if {$qpart ne $part || $kind ne $table} continue
                if {![dict exists $headers $header]} continue
                set skip 0
                foreach e $errors { if {$e in $skipKinds} { set skip 1 } }
                if {$skip} continue
                lappend queries [list $header $input $errors]
                dict set exact $header [list $header $header {}]
            }
            lappend rows $table $part $queries
            if {$exactRows && $table eq "approx"} { lappend rows exact $part [dict values $exact] }
        }
        foreach {rowName part queries} $rows {
            set counts {}
            set found 0
            set top5 0
            set best5 0
            foreach q $queries {
                lassign $q header input errors
                zolfen order file
                zolfen reset
                set n [zolfen $command $input $area]
                if {$n < 0} { set n 0 }
                lappend counts $n
                set rank -1
                if {$n > 0} {
                    set rank [lsearch -exact [hitHeaders $scratch] $header]
                }
                set ok [expr {$rank >= 0}]
                if {$ok} { incr found }
                if {$ok && $rank < 5} { incr top5 }
                if {$ok} {
                    zolfen order best
                    zolfen reset
                    zolfen $command $input $area
                    if {[lsearch -exact [lrange [hitHeaders $scratch] 0 4] $header] >= 0} { incr best5 }
                }
                if {$rowName ne $table} continue
                # Summed over the dictionaries: per error kind (the phenomena of the
                # grown set among them) and per syllable count, both parts.
                set syllables [llength [split $header " "]]
                set sylGroup [expr {$syllables >= 5 ? "5+" : $syllables}]
                set best5ok [expr {$ok && [lsearch -exact [lrange [hitHeaders $scratch] 0 4] $header] >= 0}]
                foreach g [concat [lmap e [lsort -unique $errors] { list kind $e }] [list [list syllables $sylGroup]] \
                        [list [list part $part]]] {
                    set key [list $table {*}$g]
                    dict lappend Groups $key [list $ok $best5ok $n]
                }
                if {$part eq "tune"} {
                    foreach e [lsort -unique [concat $errors [expr {$errors eq "" ? "none" : ""}]]] {
                        incr kindTotal($table,$e)
                        incr kindFound($table,$e) $ok
                    }
                }
                if {!$ok && ($part eq "tune" || $heldMisses)} {
                    lappend misses [list $name $table $part $header $input $errors $n]
                }
            }
            set total [llength $counts]
            if {$total == 0} continue
            puts $out [format "%-16s %-8s %-5s %7d %6d %6.1f%% %7s %7.1f %6d %6.1f%% %6.1f%% %6.1f%%" \
                $name $rowName $part $total $found [expr {100.0 * $found / $total}] \
                [median $counts] [mean $counts] [tcl::mathfunc::max {*}$counts] \
                [expr {100.0 * $top5 / $total}] [expr {100.0 * $best5 / $total}] \
                [expr {$found ? 100.0 * $best5 / $found : 0.0}]]
            flush $out
        }
    }
}
file delete $scratch

# One row of the summaries: queries, recall, share among the first five in best order,
# median and mean hits per query.
proc groupRow {label results} {
    set total [llength $results]
    set found 0
    set best 0
    set counts {}
    foreach r $results {
        lassign $r ok best5 n
        incr found $ok
        incr best $best5
        lappend counts $n
    }
    return [format "%-28s %7d %6.1f%% %6.1f%% %7s %7.1f" $label $total [expr {100.0 * $found / $total}] \
        [expr {100.0 * $best / $total}] [median $counts] [mean $counts]]
}
foreach {what title} {kind "per error kind and phenomenon" syllables "per syllable count" part "per part"} {
    puts $out "\nAll dictionaries, $title (both parts; first5 in best order):"
    puts $out [format "%-28s %7s %7s %7s %7s %7s" "table $what" queries recall first5 median mean]
    foreach key [lsort [dict keys $Groups]] {
        lassign $key table w g
        if {$w ne $what} continue
        puts $out [groupRow "$table $g" [dict get $Groups $key]]
    }
}

puts $out "\nRecall by error kind (tune part, all dictionaries):"
foreach table $tables {
    set line [format "%-8s" $table]
    foreach key [lsort [array names kindTotal $table,*]] {
        set e [lindex [split $key ,] 1]
        append line [format " %s %d/%d" $e $kindFound($key) $kindTotal($key)]
    }
    puts $out $line
}
if {$missFile ne ""} {
    set m [open $missFile w]
    fconfigure $m -encoding utf-8
    foreach miss $misses { puts $m $miss }
    close $m
}
close $out
