# Writes the published-systems query set (bench/phonetic_queries.txt) from the real
# dictionaries.
#
#   tclsh bench/make_phonetic_queries.tcl OUTPUT DICTIONARY...
#
# The learner set (make_queries.tcl) spells headers by ear and with learner slips.  This
# set spells them as the published phonetics systems write them, by their stated rules:
#   thl        THL Simplified Phonetic Transcription (Germano and Tournadre), strict: one
#              letter for the plain and the aspirated consonant (k for ka and kha, ch for ca
#              and cha, t, p, ts), g d b as written, the umlauted vowels e ö ü, é for an e
#              that ends the last syllable, a final g as k and b as p, the n heard after an
#              open syllable before an a-chung prefix or ld, lj (m before b, p), ba and bo as wa and wo after
#              the first syllable, every written sound written;
#   thl-loose  the same rules as books and web pages apply them: aspiration written in
#              the first syllable, a silent final g left out, a consonant written twice
#              written once, the superscript r heard on the syllable before, the linking
#              nasal before an m prefix, each at times;
#   kvp        the Padmakara / Khyentse Vision Project style: aspiration written (kh th
#              ph), ch for ca and cha, ts for tsa and tsha, al kept as al (gyaltsen), zh
#              also written sh or shy, a final g also written g, a final b also b, the
#              linking nasal written by some writers and not by others.
# Every spelling comes in an accented form (ö ü é) and an ASCII one (o u e), spaced (one
# syllable a word) and run together.  Each query is tagged with its system, form and
# joining and with the phenomena of written Tibetan it holds (the names make_queries.tcl
# uses: link-nasal-in, link-nasal-out, genitive, wa-wo, silent-final, doubled-once,
# carried-r, umlaut, final-e, shy, al-kept).  It is written twice, for the loose and for the
# precise table.  None of it reads the rule tables.
#
# The headers are drawn anew (a seed of their own) among the plain Tibetan headers of one
# to seven syllables that the learner set's phonetic queries do not ask for, weighted by how many of the
# dictionaries hold them, in fixed numbers per syllable count; every fourth header drawn is
# held out.

source [file join [file dirname [info script]] wylie_syllables.tcl]

set Seed 20270104
# Headers drawn per syllable count (5 stands for five to seven).
set PerSyllables {1 150 2 350 3 180 4 140 5 80}

proc chance {p} { expr {rand() < $p} }
proc pick {list} { lindex $list [expr {int(rand() * [llength $list])}] }

# ---- The sound of a syllable, as the published systems agree on it -------------------------

# The onset as the systems write it.  aspirated: whether kh th ph tsh are written with
# their h (else as k t p ts).
proc onsetOf {pre root sub vowel aspirated} {
    set h [expr {$aspirated ? "h" : ""}]
    set plain [dict create k k kh k$h g g ng ng c ch ch ch j j ny ny t t th t$h d d n n \
        p p ph p$h b b m m ts ts tsh ts dz dz w w zh zh z z ' "" y y r r l l sh sh s s h h "" ""]
    set r [dict get $plain $root]
    switch -- $sub {
        y - yw {
            switch -- $root {
                k { return ky }
                kh { return k${h}y }
                p - ph { return ch }
                b { return [expr {$pre eq "d" ? "y" : "j"}] }
                m { return ny }
                default { return ${r}y }
            }
        }
        r - rw {
            switch -- $root {
                k - kh - t - th - p - ph { return tr }
                g - d { return dr }
                b { return [expr {$pre eq "d" ? "r" : "dr"}] }
                s - m - n - z { return $r }
                default { return ${r}r }
            }
        }
        l { return [expr {$root eq "z" ? "d" : "l"}] }
    }
    if {$root eq "h" && "l" in $pre} { return lh }
    if {$pre eq "d" && $root eq "b"} { return [expr {$vowel eq "u" ? "" : "w"}] }
    return $r
}

# What the final part does: {umlaut coda open}; open is 1 when the syllable ends in its
# vowel (nothing or an a-chung after it), the only place a linking nasal is heard.
proc finalOf {final} {
    switch -regexp -- $final {
        {^'?$} { return {0 "" 1} }
        {^'is?$} { return {1 "" 0} }
        {^'o$} { return {0 o 0} }
        {^'u$} { return {0 u 0} }
        {^'am$} { return {0 am 0} }
        {^'ang$} { return {0 ang 0} }
        {^'?s$} - {^d$} { return {1 "" 0} }
        {^nd?$} { return {1 n 0} }
        {^ld?$} { return {1 l 0} }
        {^gs?$} { return {0 k 0} }
        {^ngs?$} { return {0 ng 0} }
        {^bs?$} { return {0 p 0} }
        {^ms?$} { return {0 m 0} }
        {^rd?$} { return {0 r 0} }
    }
    return {}
}

# Whether a syllable begins with what gives the open syllable before it a linking nasal:
# "a" an a-chung prefix, "m" an m prefix, "l" ld or lj; "" none.
proc nasalisingPrefix {pre root} {
    if {$root eq "" || $root eq "'"} { return "" }
    switch -- [lindex $pre 0] {
        ' { return a }
        m { return m }
        l { if {$root in {d j}} { return l } }
    }
    return ""
}

# The syllables of a header as records (dicts) of their parts and sounds; {} when one is
# not plain Tibetan.
proc analyse {header} {
    set syls [split $header " "]
    set out {}
    set i 0
    foreach syl $syls {
        set parts [parseSyllable $syl]
        if {$parts eq ""} { return {} }
        lassign $parts pre root sub vowel final
        set f [finalOf $final]
        if {$f eq ""} { return {} }
        lassign $f umlaut coda open
        if {$vowel in {i e}} { set umlaut 0 }
        lappend out [dict create syl $syl pre $pre root $root sub $sub vowel $vowel final $final \
            umlaut $umlaut coda $coda open $open position $i]
        incr i
    }
    return $out
}

# ---- The writers ---------------------------------------------------------------------------

# The words (one a syllable) of a header written by one system, with the phenomena they
# hold.  choices: a dict of the writer's habits for this header.
proc writeHeader {syllables system choices} {
    set n [llength $syllables]
    set words {}
    set tags {}
    for {set i 0} {$i < $n} {incr i} {
        set s [lindex $syllables $i]
        dict with s {}
        set next [expr {$i + 1 < $n ? [lindex $syllables $i+1] : ""}]
        set aspirated [expr {$system eq "kvp" || ($system eq "thl-loose" && $i == 0
                             && [dict get $choices firstAspirated])}]
        set onset [onsetOf $pre $root $sub $vowel $aspirated]
        # ba, bo (and with r, s or an a-chung part after them) after the first syllable.
        if {$i > 0 && $root eq "b" && $pre eq "" && $sub eq "" && $vowel in {a o}
                && ($open || $final in {r s 'i 'o 'am 'ang})} {
            set onset w
            if {$final in {r s}} { lappend tags wa-wo }
        }
        if {$root eq "zh" && $sub eq "" && $system eq "kvp"} {
            set onset [dict get $choices zh]
            if {$onset eq "shy"} { lappend tags shy }
        }
        # The vowel.
        set v $vowel
        if {$umlaut} {
            if {$vowel eq "a" && $coda eq "l" && $system eq "kvp" && [dict get $choices alKept]} {
                lappend tags al-kept
            } else {
                set v [dict get {a e o ö u ü} $vowel]
                lappend tags umlaut
                if {[string match "'i*" $final]} { lappend tags genitive }
            }
        }
        # The final consonant.
        set c $coda
        if {$c eq "k" && $next ne ""} {
            if {$system eq "thl-loose" && [dict get $choices dropFinalG]} {
                set c ""
                lappend tags silent-final
            } elseif {$system eq "kvp" && [dict get $choices finalG]} {
                set c g
            }
        }
        if {$c eq "p" && $system eq "kvp" && [dict get $choices finalB]} { set c b }
        if {$next ne ""} {
            set nextOnset [onsetOf [dict get $next pre] [dict get $next root] [dict get $next sub] \
                [dict get $next vowel] 0]
            # A consonant heard twice written once.
            if {$c ne "" && $system eq "thl-loose" && [dict get $choices once]
                    && ($nextOnset eq $c || ($c eq "p" && $nextOnset eq "b")
                        || ($c eq "k" && $nextOnset eq "g"))} {
                set c ""
                lappend tags doubled-once
            }
            # The linking nasal.
            set kind [nasalisingPrefix [dict get $next pre] [dict get $next root]]
            if {$open && $c eq "" && $kind ne ""} {
                set written [switch -- $system {
                    thl { expr {$kind in {a l}} }
                    thl-loose { expr {$kind eq "m" ? [dict get $choices nasalBeforeM] : 1} }
                    kvp { dict get $choices nasal }
                }]
                if {$written} {
                    # The m of an m prefix is what is heard (gyamtso); before an a-chung
                    # the nasal takes the place of the onset (m before b, p).
                    set c [expr {$kind eq "m" || [string match {[bp]*} $nextOnset] ? "m" : "n"}]
                    lappend tags link-nasal-in
                } else {
                    lappend tags link-nasal-out
                }
            }
            # A superscript r heard at the end of an open syllable (rdo rje: dorjé).
            if {$coda eq "" && $c eq "" && "r" in [dict get $next pre] && $system ne "thl"
                    && [dict get $choices carriedR]} {
                set c r
                lappend tags carried-r
            }
        }
        if {$i == $n - 1 && $v eq "e" && $c eq ""} {
            set v é
            lappend tags final-e
        }
        lappend words $onset$v$c
    }
    return [list $words [lsort -unique $tags]]
}

# A writer's habits for one header, drawn once.
proc habits {} {
    dict create firstAspirated [chance 0.5] dropFinalG [chance 0.5] once [chance 0.5] \
        nasalBeforeM [chance 0.5] carriedR [chance 0.4] zh [pick {zh zh sh shy}] alKept [chance 0.7] \
        finalG [chance 0.3] finalB [chance 0.3] nasal [chance 0.5]
}

proc ascii {text} { string map {ö o ü u é e} $text }

# The queries of one header: {text tags} each, distinct texts.
proc headerQueries {header} {
    set syllables [analyse $header]
    if {$syllables eq ""} { return {} }
    set out {}
    set seen [dict create]
    foreach system {thl thl-loose kvp} {
        lassign [writeHeader $syllables $system [habits]] words tags
        foreach form {accented ascii} {
            set w [expr {$form eq "ascii" ? [lmap x $words { ascii $x }] : $words}]
            set joinings [expr {[llength $w] == 1 ? {together} : {spaced together}}]
            # The strict system in both joinings; the others in one of them.
            if {$system ne "thl" && [llength $joinings] > 1} { set joinings [list [pick $joinings]] }
            foreach how $joinings {
                set text [join $w [expr {$how eq "spaced" ? " " : ""}]]
                if {[dict exists $seen $text]} continue
                dict set seen $text 1
                # The accents are a form only where the spelling has one.
                set formTag [expr {$text eq [ascii $text] ? "plain" : $form}]
                lappend out [list $text [concat $system $formTag $how $tags]]
            }
        }
    }
    return $out
}

# ---- Drawing the headers ---------------------------------------------------------------------

proc readHeaders {path} {
    set f [open $path rb]
    set text [read $f]
    close $f
    set headers {}
    foreach line [split $text \n] {
        set dash [string first " - " $line]
        if {$dash > 0} { lappend headers [string trim [string range $line 0 $dash-1]] }
    }
    return $headers
}

lassign $argv output
set inDicts [dict create]
foreach path [lrange $argv 1 end] {
    foreach h [lsort -unique [readHeaders $path]] { dict incr inDicts $h }
}
# The headers of the learner set's phonetic queries are left to it.
set learner [dict create]
set f [open [file join [file dirname [info script]] learner_queries.txt] r]
fconfigure $f -encoding utf-8
while {[gets $f line] >= 0} {
    if {[string index $line 0] eq "#" || [lindex $line 1] ni {loose precise}} continue
    dict set learner [lindex $line 2] 1
}
close $f

set byCount [dict create]
foreach h [lsort [dict keys $inDicts]] {
    if {[dict exists $learner $h] || ![regexp {^[a-z'.]+( [a-z'.]+){0,6}$} $h]} continue
    if {[analyse $h] eq ""} continue
    set n [expr {min(5, [llength [split $h " "]])}]
    dict lappend byCount $n $h
}

expr {srand($Seed)}
set chosen {}
foreach {n count} $PerSyllables {
    set pool [dict get $byCount $n]
    set weights [lmap h $pool { dict get $inDicts $h }]
    set total [tcl::mathop::+ {*}$weights]
    set taken [dict create]
    while {[dict size $taken] < min($count, [llength $pool])} {
        set r [expr {rand() * $total}]
        set i 0
        foreach w $weights {
            set r [expr {$r - $w}]
            if {$r < 0} break
            incr i
        }
        dict set taken [lindex $pool [expr {min($i, [llength $pool] - 1)}]] 1
    }
    lappend chosen {*}[dict keys $taken]
}
# Long and short headers interleaved, so that the held-out quarter has its share of each.
expr {srand($Seed + 1)}
set chosen [lmap x [lsort -index 0 -real [lmap h $chosen { list [expr {rand()}] $h }]] { lindex $x 1 }]

set out [open $output w]
fconfigure $out -encoding utf-8
puts $out "# Published-systems query set, written by bench/make_phonetic_queries.tcl (seed $Seed) from"
puts $out "# the headers of the real dictionaries.  One query a line, as a Tcl list:"
puts $out "#   part kind {wanted header} {input} {system, form, joining and phenomena}"
puts $out "# part: tune or held (held out); kind: loose or precise (the table that reads it)."
set k 0
foreach h $chosen {
    set part [expr {$k % 4 == 3 ? "held" : "tune"}]
    incr k
    foreach q [headerQueries $h] {
        lassign $q text tags
        foreach kind {loose precise} { puts $out [list $part $kind $h $text $tags] }
    }
}
close $out
