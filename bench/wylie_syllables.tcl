# The Wylie syllable split into its letters, for the query generators (make_queries.tcl,
# make_phonetic_queries.tcl): a plain Tibetan syllable as prefix and superscript letters,
# root, subscript, vowel and final part.  Sourced; defines procedures only.

# The letters of a consonant run, longest first (tsh before ts, ...).
proc runLetters {run} {
    set out {}
    while {$run ne ""} {
        if {![regexp {^(tsh|ts|dz|kh|ng|ch|ny|th|ph|zh|sh|\.|.)} $run letter]} break
        lappend out $letter
        set run [string range $run [string length $letter] end]
    }
    return $out
}

# Splits a syllable into prefix-and-superscript letters, root, subscript, vowel, final
# part.  Returns {} for what is not a plain Tibetan syllable.
proc parseSyllable {syl} {
    if {![regexp {^([^aeiou]*)([aeiou])(.*)$} $syl -> run vowel final]} { return {} }
    set letters [runLetters $run]
    # g.y: the dot says that g is the prefix and y the root (gy is g with subscript y).
    set dot [lsearch -exact $letters .]
    if {$dot >= 0} {
        if {$dot != [llength $letters] - 2} { return {} }
        return [list [lrange $letters 0 $dot-1] [lindex $letters end] "" $vowel $final]
    }
    set sub ""
    set n [llength $letters]
    if {$n >= 2} {
        set last [lindex $letters end]
        set before [lindex $letters end-1]
        set ok 0
        switch -- $last {
            y { set ok [expr {$before in {k kh g p ph b m h}}] }
            r { set ok [expr {$before in {k kh g t th d p ph b m s h n z sh}}] }
            l { set ok [expr {$before in {k g b r s z}}] }
            w { set ok 1 }
        }
        if {$ok} {
            set sub $last
            set letters [lrange $letters 0 end-1]
            # A w subscript may follow another subscript (phyw, grw).
            if {$sub eq "w" && [llength $letters] >= 2 && [lindex $letters end] in {y r}
                    && [lindex $letters end-1] in {k kh g p ph b m t th d s h}} {
                set sub [lindex $letters end]w
                set letters [lrange $letters 0 end-1]
            }
        }
    }
    set root [lindex $letters end]
    set pre [lrange $letters 0 end-1]
    if {[llength $pre] > 2} { return {} }
    foreach p $pre { if {$p ni {g d b m ' r l s}} { return {} } }
    if {$root ni {"" k kh g ng c ch j ny t th d n p ph b m ts tsh dz w zh z ' y r l sh s h}} {
        return {}
    }
    return [list $pre $root $sub $vowel $final]
}

