# Two reports of query_report.tcl side by side, as the Markdown tables of bench/queries.md.
#
#   tclsh bench/query_compare.tcl BEFORE AFTER [TABLE...]
#
# BEFORE and AFTER are the outputs of query_report.tcl for the same query set (with other
# tables or another build).  For each of its summaries (per part, per syllable count, per
# error kind and phenomenon) a table with one row per table and group: the queries, and
# before and after the recall, the share of queries with the entry among the first five
# in best order, and the median and mean hits per query.  TABLE... (loose, precise,
# approx) chooses the tables; all by default.

# The summaries of a report: dict {what {"table group" {queries recall first5 median mean}}}.
proc readSummaries {path} {
    set f [open $path r]
    fconfigure $f -encoding utf-8
    set out [dict create]
    set what ""
    while {[gets $f line] >= 0} {
        if {[regexp {^All dictionaries, per (\S+)} $line -> word]} {
            set what [dict get {part part syllable syllables error kind} $word]
            continue
        }
        if {$what eq "" || [string match "table *" $line]} continue
        if {[string trim $line] eq "" || [string match "Recall*" $line]} { set what ""; continue }
        set fields [regexp -all -inline {\S+} $line]
        if {[llength $fields] != 7} continue
        lassign $fields table group queries recall first5 median mean
        dict set out $what "$table $group" [list $queries $recall $first5 $median $mean]
    }
    close $f
    return $out
}

lassign $argv beforePath afterPath
set tables [lrange $argv 2 end]
set before [readSummaries $beforePath]
set after [readSummaries $afterPath]
foreach {what title} {part "Per part" syllables "Per syllable count" kind "Per error kind and phenomenon"} {
    if {![dict exists $after $what]} continue
    puts "#### $title\n"
    puts "| table | group | queries | recall before | recall after | first5 before | first5 after | median hits before/after | mean hits before/after |"
    puts "|---|---|---:|---:|---:|---:|---:|---:|---:|"
    foreach key [lsort [dict keys [dict get $after $what]]] {
        lassign $key table group
        if {[llength $tables] > 0 && $table ni $tables} continue
        lassign [dict get $after $what $key] queries recall first5 median mean
        set old [expr {[dict exists $before $what $key] ? [dict get $before $what $key] : {- - - - -}}]
        lassign $old q0 recall0 first50 median0 mean0
        puts "| $table | $group | $queries | $recall0 | $recall | $first50 | $first5 | $median0 / $median | $mean0 / $mean |"
    }
    puts ""
}
