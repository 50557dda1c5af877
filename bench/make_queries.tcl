# Writes the learner query set (bench/learner_queries.txt) from the real dictionaries.
#
#   tclsh bench/make_queries.tcl OUTPUT DICTIONARY...
#
# The set is written from the dictionary side: headers are drawn at random (seeded, so the
# same dictionaries give the same file), weighted toward common words, and for each one
# the script writes how a learner types it: by ear (loose), in Lhasa-style conventions
# (precise) and as sloppy Wylie (approximate), several variants each.  The spellings come
# from a rendering of the Wylie syllable as it is heard and from a list of learner errors
# (aspiration dropped or added, c/ch, sh/zh, ts/tsh, silent letters dropped, syllables
# written as they sound, umlaut spellings, vowels, run-together syllables, commas,
# hyphens, capitals).  None of it looks at the rule tables.  A sloppy-Wylie error is
# drawn among the kinds that apply to the header, with weights fitted so that each kind
# gets its share of the errors (KindShare), and made in a syllable it applies to.
#
# Only the queries and their wanted headers are written; the dictionaries stay where they
# are.  A quarter of the headers (every fourth one drawn) is marked "held": the tables are
# tuned on the others and the held-out part is reported on its own.

set Seed 20261215
set HeaderCount 300

# ---- Wylie syllables -------------------------------------------------------------------

source [file join [file dirname [info script]] wylie_syllables.tcl]

# ---- The syllable as heard ------------------------------------------------------------
#
# heard SYLLABLE POSITION STYLE: the sound of a syllable as a list
# {initial vowel umlaut coda open}, where umlaut is 1 when the final part changes the
# vowel and open is 1 when the syllable ends in its vowel (nothing or an a-chung after it):
# only an open syllable takes the n heard before a following a-chung.
# POSITION is 0 for the first syllable of the header.  STYLE "ear" writes the sounds as an
# English speaker hears them (aspiration kept where the letter has it, retroflex tr/dr),
# "lhasa" in Lhasa-style conventions (c = ch, ch = chh, aspiration written with h).

proc initialSound {pre root sub vowel position style} {
    set prefixed [expr {[llength $pre] > 0}]
    set ear [expr {$style eq "ear"}]
    set chh [expr {$ear ? "ch" : "chh"}]
    set rootSound [dict get {
        k k kh kh g g ng ng c ch ch CHH j j ny ny t t th th d d n n p p ph ph b b m m
        ts ts tsh tsh dz dz w w zh zh z z ' "" y y r r l l sh sh s s h h "" ""
    } $root]
    if {$rootSound eq "CHH"} { set rootSound $chh }
    switch -- $sub {
        y {
            switch -- $root {
                p { return ch }
                ph { return $chh }
                b { if {$pre eq "d"} { return y }; return j }
                m { return ny }
                default { return ${rootSound}y }
            }
        }
        r - rw {
            switch -- $root {
                k - t - p { return tr }
                kh - th - ph { return [expr {$ear ? "tr" : "thr"}] }
                g - d - b { if {$pre eq "d" && $root eq "b"} { return r }; return dr }
                s { return s }
                m { return m }
                n { return n }
                z { return z }
                default { return ${rootSound}r }
            }
        }
        l { if {$root eq "z"} { return d }; return l }
        yw { return ${rootSound}y }
    }
    if {$root eq "h" && [lindex $pre end] eq "l"} { return lh }
    if {$pre eq "d" && $root eq "b"} {
        if {$vowel eq "u"} { return "" }
        return w
    }
    if {$pre eq "g" && $root eq "y"} { return y }
    return $rootSound
}

proc heard {syl position style} {
    set parts [parseSyllable $syl]
    if {$parts eq ""} { return {} }
    lassign $parts pre root sub vowel final
    set initial [initialSound $pre $root $sub $vowel $position $style]
    if {$root eq "b" && $pre eq "" && $sub eq "" && $position > 0 && $vowel in {a o}
            && $final in {"" '}} {
        set initial w
    }
    set umlaut 0
    set coda ""
    switch -regexp -matchvar m -- $final {
        {^$} - {^'$} { }
        {^'i$} - {^'is$} { set umlaut 1 }
        {^'o$} { set coda o }
        {^'u$} { set coda u }
        {^'am$} { set coda am }
        {^'ang$} { set coda ang }
        {^'?s$} - {^d$} { set umlaut 1 }
        {^n(d)?$} { set umlaut 1; set coda n }
        {^l(d)?$} { set umlaut 1; set coda l }
        {^gs?$} { set coda k }
        {^ngs?$} { set coda ng }
        {^bs?$} { set coda p }
        {^ms?$} { set coda m }
        {^r(d)?$} { set coda r }
        default { return {} }
    }
    if {$vowel in {i e}} { set umlaut 0 }
    set open [expr {$final in {"" '}}]
    return [list $initial $vowel $umlaut $coda $open]
}

# ---- Random choices ---------------------------------------------------------------------

proc chance {p} { expr {rand() < $p} }
proc pick {list} { lindex $list [expr {int(rand() * [llength $list])}] }

# The umlaut as one writer spells it; each query keeps one way for all its syllables.
proc umlautSpelling {style} {
    if {$style eq "ear"} {
        return [list a [pick {e e e ae a}] o [pick {o o \u00f6 oe}] u [pick {u u \u00fc ue}]]
    }
    return [list a [pick {\u00e4 \u00e4 e ae}] o [pick {\u00f6 \u00f6 oe}] u [pick {\u00fc \u00fc ue}]]
}

# Writes one header as a learner of the given style types it.  Returns {} when a syllable
# is not plain Tibetan.
proc spellPhonetic {header style} {
    set syls [split $header " "]
    set sounds {}
    set i 0
    foreach syl $syls {
        set s [heard $syl $i $style]
        if {$s eq ""} { return {} }
        lappend sounds $s
        incr i
    }
    set umlauts [umlautSpelling $style]
    # Error kinds of this query (each may or may not apply).
    set dropAspiration [expr {$style eq "ear" && [chance 0.35]}]
    set chForCh [expr {$style eq "ear" ? 0 : [chance 0.15]}]
    set devoice [expr {$style eq "ear" && [chance 0.2]}]
    set nasalCarry [chance 0.5]
    set nasalAssimilate [chance 0.5]
    set finalKtoG [chance 0.15]
    set finalE [expr {[chance 0.15] ? [pick {\u00e9 ay}] : "e"}]
    set alKeepsA [chance 0.5]
    set zhAsSh [expr {$style eq "ear" && [chance 0.3]}]
    set tsForDz [expr {$style eq "ear" && [chance 0.2]}]
    set retroflexPlain [expr {$style eq "ear" && [chance 0.3]}]
    set words {}
    set tags {}
    set n [llength $sounds]
    for {set i 0} {$i < $n} {incr i} {
        lassign [lindex $sounds $i] initial vowel umlaut coda open
        set heardInitial $initial
        set nextInitial [expr {$i + 1 < $n ? [lindex $sounds $i+1 0] : ""}]
        set nextSyl [lindex $syls $i+1]
        if {$dropAspiration} { regsub {^(k|t|p|ts)h$} $initial {\1} initial }
        if {$dropAspiration && $initial eq "thr"} { set initial tr }
        if {$chForCh && $initial eq "chh"} { set initial ch }
        if {$devoice && $i == 0 && [string index $initial 0] in {g d b j}} {
            set initial [string map {g k d t b p j ch} [string index $initial 0]][string range $initial 1 end]
        }
        if {$zhAsSh && $initial eq "zh"} { set initial sh }
        if {$tsForDz && $initial eq "dz"} { set initial ts }
        if {$retroflexPlain} {
            if {$initial in {tr thr}} { set initial t }
            if {$initial eq "dr"} { set initial d }
        }
        if {$initial ne $heardInitial} { lappend tags initial }
        set v $vowel
        if {$umlaut} {
            if {$vowel eq "a" && $coda eq "l" && $alKeepsA} {
                set v a
            } else {
                set v [dict get $umlauts $vowel]
                if {$v ne $vowel} { lappend tags umlaut }
            }
        }
        if {$coda eq "k" && $finalKtoG} { set coda g }
        # The n heard before a syllable that begins with the a-chung prefix, after an open
        # syllable only: a silent d or s closes it (nges 'byung is ngejung, not ngenjung).
        if {$nasalCarry && $open && $coda eq "" && [string index $nextSyl 0] eq "'"
                && [string length $nextSyl] > 2} {
            set coda [expr {[string match {[bp]*} $nextInitial] ? "m" : "n"}]
            lappend tags nasal
        }
        if {$nasalAssimilate && $coda eq "n" && [string match {[pbm]*} $nextInitial]} {
            set coda m
            lappend tags nasal
        }
        if {$i == $n - 1 && $v eq "e" && $coda eq ""} {
            set v $finalE
            if {$v ne "e"} { lappend tags final-e }
        }
        lappend words $initial$v$coda
    }
    lassign [joinSyllables $words] text joinTags
    return [list $text [lsort -unique [concat $tags $joinTags]]]
}

# Joins syllables as people write them: run together, in pairs, one by one, with
# hyphens; sometimes a comma between pairs; capitals at times.
proc joinSyllables {words} {
    set n [llength $words]
    set how [pick {together together pairs pairs spaced hyphens}]
    if {$n == 1} { set how together }
    switch -- $how {
        together { set groups [list [join $words ""]] }
        spaced { set groups $words }
        hyphens { set groups [list [join $words -]] }
        pairs {
            set groups {}
            for {set i 0} {$i < $n} {incr i 2} {
                lappend groups [join [lrange $words $i $i+1] ""]
            }
        }
    }
    set tags {}
    if {$how ne "together" || $n == 1} { lappend tags $how }
    if {$how eq "together" && $n > 1} { lappend tags together }
    set sep " "
    if {[llength $groups] > 1 && [chance 0.15]} { set sep ", "; lappend tags comma }
    switch -- [pick {lower lower lower lower capital capital upper}] {
        capital { set groups [lmap g $groups { string totitle $g }]; lappend tags capital }
        upper {
            if {[chance 0.3]} {
                set groups [lmap g $groups { string toupper $g }]
                lappend tags capital
            }
        }
    }
    return [list [join $groups $sep] $tags]
}

# ---- Sloppy Wylie ------------------------------------------------------------------------

# One error a Wylie learner makes in a syllable, or "" when it does not apply.  The
# answers are kept: the drawing asks the same questions many times.
proc wylieError {kind syl position} {
    global WylieErrorMemo
    set key [list $kind $syl $position]
    if {![info exists WylieErrorMemo($key)]} {
        set WylieErrorMemo($key) [makeWylieError $kind $syl $position]
    }
    return $WylieErrorMemo($key)
}

proc makeWylieError {kind syl position} {
    set parts [parseSyllable $syl]
    if {$parts eq ""} { return "" }
    lassign $parts pre root sub vowel final
    set run [string range $syl 0 [string first $vowel $syl]-1]
    set rest [string range $syl [string length $run] end]
    switch -- $kind {
        silent {
            # Prefix or superscript left out (rgyal = gyal), or a final a-chung (dga' = dga);
            # a second suffix left out is a final-s error.  The l of lh is no silent letter:
            # it is heard, as a voiceless l (lha).
            set silentPre $pre
            if {$root eq "h" && [lindex $pre end] eq "l"} { set silentPre [lrange $pre 0 end-1] }
            if {[llength $silentPre] > 0} {
                return [join [list {*}[lrange $pre 1 end] $root $sub] ""]$rest
            }
            if {[regexp {^(.*[^'])'$} $syl -> stem]} { return $stem }
            return ""
        }
        c-ch {
            if {[string match *ch* $run]} { return [string map {ch c} $run]$rest }
            if {[regexp {c} $run]} { return [string map {c ch} $run]$rest }
            return ""
        }
        sh-zh {
            # The sh of tsh is no sh: tsh is a letter of its own.
            if {[string match *zh* $run]} { return [string map {zh sh} $run]$rest }
            if {[regexp {(^|[^t])sh} $run]} { return [regsub {(^|[^t])sh} $run {\1zh}]$rest }
            return ""
        }
        ts-tsh {
            if {[string match *tsh* $run]} { return [string map {tsh ts} $run]$rest }
            if {[string match *ts* $run]} { return [string map {ts tsh} $run]$rest }
            return ""
        }
        aspiration {
            if {[regexp {(k|t|p)h} $run]} { return [regsub {(k|t|p)h} $run {\1}]$rest }
            if {[regexp {^[^kt]*[kt]} $run] && ![string match *s* $run]} {
                return [regsub {([kt])} $run {\1h}]$rest
            }
            return ""
        }
        final-s {
            if {[regexp {^(.*[aeiou][^s']*)s$} $syl -> stem] && $final ne "s"} { return $stem }
            if {$final eq "s"} { return [string range $syl 0 end-1] }
            return ""
        }
        sound {
            # The syllable written as it sounds, in plain letters.
            set s [heard $syl $position ear]
            if {$s eq ""} { return "" }
            lassign $s initial v umlaut coda
            if {$umlaut && $v eq "a" && $coda ne "l"} { set v e }
            set out $initial$v$coda
            if {$out eq $syl} { return "" }
            return $out
        }
        vowel {
            # The vowel heard: a before the finals that change it (d, n, s, 'i; not ng)
            # written e (rgyas = gyes), o and u swapped.
            if {$vowel eq "a" && [regexp {^(d|n|nd|s|'i|'is|'s)$} $final]} {
                return ${run}e$final
            }
            if {$vowel eq "o"} { return ${run}u$final }
            if {$vowel eq "u"} { return ${run}o$final }
            return ""
        }
    }
    return ""
}

# The share of the errors drawn that each kind is meant to have: silent letters,
# aspiration and syllables written as they sound two parts in eleven, the others one.
set KindShare {silent 2 c-ch 1 sh-zh 1 ts-tsh 1 aspiration 2 final-s 1 sound 2 vowel 1}

# The syllables of syls (indices) to which an error of kind applies.  touched lists
# the syllables that already hold an error: a syllable written as it sounds is written
# anew, so it neither takes a second error nor is made over one (that would undo it).
proc applyingSyllables {kind syls {touched {}}} {
    set at {}
    for {set i 0} {$i < [llength $syls]} {incr i} {
        if {[dict exists $touched $i]
                && ($kind eq "sound" || "sound" in [dict get $touched $i])} continue
        if {[wylieError $kind [lindex $syls $i] $i] ne ""} { lappend at $i }
    }
    return $at
}

# The kinds that apply to some syllable of syls.
proc applyingKinds {syls {touched {}}} {
    global KindShare
    set kinds {}
    foreach kind [dict keys $KindShare] {
        if {[applyingSyllables $kind $syls $touched] ne ""} { lappend kinds $kind }
    }
    return $kinds
}

# The sloppy-Wylie random numbers come from an interpreter of their own, so that the
# loose and precise queries, drawn from the main one, do not depend on how many numbers
# the Wylie errors take.  WylieStream names the interpreter in use.
interp create wylieDraw
set WylieStream wylieDraw
proc wylieRand {} { $::WylieStream eval {expr {rand()}} }
proc wyliePick {list} { lindex $list [expr {int([wylieRand] * [llength $list])}] }

# Draw weights for the error kinds.  A query draws its kinds among those that apply to
# its header, so a kind that applies to most syllables (a syllable written as it sounds,
# a vowel) would take the share of the kinds that apply to few (c/ch, ts/tsh); the
# weights are fitted to the headers drawn so that each kind gets its share of KindShare
# among the errors of the queries.  The fit writes the queries of every header in trial
# rounds, on a stream of random numbers of its own that starts anew each round (so the
# rounds differ only by the weights), and moves each weight toward its share.  Where a
# kind applies to too few headers for its share, its weight stops at Cap times its share
# and the kind gets what those headers allow.
proc fitKindWeights {headers seed} {
    global KindShare WylieStream
    set Cap 25.0
    set total [tcl::mathop::+ {*}[dict values $KindShare]]
    set weights $KindShare
    interp create fitDraw
    set stream $WylieStream
    set WylieStream fitDraw
    for {set round 0} {$round < 25} {incr round} {
        fitDraw eval [list expr "srand($seed)"]
        set count [dict map {k v} $KindShare { expr {0} }]
        foreach h $headers {
            for {set j 0} {$j < 3} {incr j} {
                foreach e [lindex [spellWylie $h $weights] 1] {
                    if {[dict exists $count $e]} { dict incr count $e }
                }
            }
        }
        set drawn [tcl::mathop::+ {*}[dict values $count]]
        dict for {k share} $KindShare {
            set got [expr {double([dict get $count $k]) / $drawn}]
            set want [expr {double($share) / $total}]
            if {$got <= 0} continue
            set w [expr {[dict get $weights $k] * sqrt($want / $got)}]
            dict set weights $k [expr {min($w, $Cap * $share)}]
        }
    }
    set WylieStream $stream
    interp delete fitDraw
    return $weights
}

# Draws one of kinds by weight.
proc drawKind {kinds weights} {
    set sum 0.0
    foreach k $kinds { set sum [expr {$sum + [dict get $weights $k]}] }
    set r [expr {[wylieRand] * $sum}]
    foreach k $kinds {
        set r [expr {$r - [dict get $weights $k]}]
        if {$r < 0} { return $k }
    }
    return [lindex $kinds end]
}

# Writes one header as sloppy Wylie: one or two errors of different kinds, each drawn
# among the kinds that apply to the header (by the fitted weights) and made in one of the
# syllables it applies to; then the separators and a capital.
proc spellWylie {header weights} {
    set syls [split $header " "]
    set n [llength $syls]
    set errors {}
    set touched {}
    set want [expr {[wylieRand] < 0.5 ? 1 : 2}]
    while {[llength $errors] < $want} {
        set kinds [lmap k [applyingKinds $syls $touched] { if {$k in $errors} continue; set k }]
        if {$kinds eq ""} break
        set kind [drawKind $kinds $weights]
        set i [wyliePick [applyingSyllables $kind $syls $touched]]
        lset syls $i [wylieError $kind [lindex $syls $i] $i]
        dict lappend touched $i $kind
        lappend errors $kind
    }
    # Two errors may cancel (c for ch, then ch for c): that is no misspelling.
    if {[join $syls " "] eq $header} { return {} }
    # How the syllables are separated and capitalised.
    set sep " "
    if {$n > 1} {
        switch -- [wyliePick {space space space space space hyphen comma}] {
            hyphen { set sep - ; lappend errors hyphen }
            comma { set sep ", " ; lappend errors comma }
        }
    }
    set text [join $syls $sep]
    if {[wylieRand] < 0.25} {
        set text [string toupper [string index $text 0]][string range $text 1 end]
        if {[string index $text 0] ne [string index $header 0]} { lappend errors capital }
    }
    return [list $text $errors]
}

# ---- The grown set: how people write Tibetan (phenomena) ---------------------------------
#
# A second part of the set, drawn with a seed of its own from headers of up to seven
# syllables, so the first part stays as it was.  Each query writes a header by ear (loose),
# in the THL or Padmakara/KVP style (precise) or as Wylie (approx), with one phenomenon of
# written Tibetan from the phonology notes (tibetan-phonology.md), tagged with its name:
#   link-nasal-in, link-nasal-out  the n (m before b, p) heard after an open syllable before an
#                   a-chung prefix, an m prefix or ld/lj: written, or not (gendün / gedün,
#                   gyamtso / gyatso, ganden / gaden)
#   genitive        an attached 'i written e, é, ai or a'i (lamé, lamai); o'i ö or oi; u'i ü or ui
#   wa-wo           ba, bo (also bar, bas, bor, bos) after another syllable as wa, wo, war, wé
#   silent-final    a final g or gs not written (ngawang, tsepamé, momo)
#   doubled-once    a final and the same onset written once (kora, tumo, lopön)
#   carried-r       a superscript r written on the syllable before, spaced (dor jé, chor ten)
#   e-spelling      a final e written ee, ey, ay or é (dorjee, trinley)
#   shy             zh written shy (shyiné)
#   ng-g            ng before a g written n + g, run together (seng ge: senge)
#   thl, kvp        (precise) the THL style (aspiration written in the first syllable only,
#                   ö ü é) or the KVP style (ch for c and ch, ö ü é)
#   run-together    (approx) Wylie syllables without spaces (sangsrgyas)
#   voicing         (approx) a root letter with the wrong voicing (b/p, d/t, g/k)
#   final-s         (approx) a final s after a left out (gzhung na)
# plus how the syllables are joined (together, spaced).  None of it reads the rule tables.

set PhenomenaSeed 20270103
set PhenomenaHeaderCount 400

# The sounds of a header's syllables (heard), with the Wylie syllables; {} when one is not
# plain Tibetan.
proc headerSounds {syls style} {
    set sounds {}
    set i 0
    foreach syl $syls {
        set s [heard $syl $i $style]
        if {$s eq ""} { return {} }
        lappend sounds $s
        incr i
    }
    return $sounds
}

# Whether the Wylie syllable begins with what makes the syllable before it take a linking
# nasal: an a-chung prefix, an m prefix, or ld/lj.
proc nasalises {syl} {
    set parts [parseSyllable $syl]
    if {$parts eq ""} { return 0 }
    lassign $parts pre root sub
    if {[lindex $pre 0] in {' m} && $root ne ""} { return 1 }
    if {$pre eq "l" && $root in {d j}} { return 1 }
    return 0
}

proc superscriptR {syl} {
    set parts [parseSyllable $syl]
    if {$parts eq ""} { return 0 }
    return [expr {"r" in [lindex $parts 0]}]
}

# The words of a header written in style (ear, thl, kvp) with one phenomenon (or none).
# Returns {} when the phenomenon does not apply to the header.
proc writePhenomenon {header style phen} {
    set syls [split $header " "]
    set sounds [headerSounds $syls [expr {$style eq "ear" ? "ear" : "lhasa"}]]
    if {$sounds eq ""} { return {} }
    set n [llength $sounds]
    if {$style eq "ear"} {
        set umlauts [list a e o [pick {o \u00f6 oe}] u [pick {u \u00fc ue}]]
    } else {
        set umlauts [list a e o \u00f6 u \u00fc]
    }
    set applied 0
    set words {}
    for {set i 0} {$i < $n} {incr i} {
        lassign [lindex $sounds $i] initial vowel umlaut coda open
        set syl [lindex $syls $i]
        set next [lindex $syls $i+1]
        set nextInitial [expr {$i + 1 < $n ? [lindex $sounds $i+1 0] : ""}]
        lassign [parseSyllable $syl] pre root sub v0 final
        if {$style eq "thl"} {
            if {$initial eq "chh"} { set initial ch }
            if {$i > 0} { regsub {^(k|t|p|ts)h} $initial {\1} initial }
        }
        if {$style eq "kvp" && $initial eq "chh"} { set initial ch }
        if {$style ne "ear" && $initial eq "thr"} { set initial tr }
        set v $vowel
        if {$umlaut} { set v [dict get $umlauts $vowel] }
        # The phenomena.
        switch -- $phen {
            wa-wo {
                if {$i > 0 && $root eq "b" && $pre eq "" && $sub eq "" && $v0 in {a o}
                        && $final in {r s}} {
                    set initial w
                    set applied 1
                }
            }
            genitive {
                if {$final eq "'i" && $v0 in {a o u}} {
                    switch -- $v0 {
                        a { set v [pick {e \u00e9 ai a'i}] }
                        o { set v [pick {\u00f6 oi}] }
                        u { set v [pick {\u00fc ui}] }
                    }
                    set applied 1
                }
            }
            silent-final {
                if {$coda eq "k" && [regexp {^gs?$} $final]} { set coda ""; set applied 1 }
            }
            doubled-once {
                # The same sound at the end of one syllable and the start of the next
                # (r r, m m, l l, n n, p before p or b, k before k or g).
                if {$coda ne "" && $nextInitial ne "" && ($nextInitial eq $coda
                        || ($coda eq "p" && $nextInitial in {p b})
                        || ($coda eq "k" && $nextInitial in {k g}))} {
                    set coda ""
                    set applied 1
                }
            }
            carried-r {
                if {$next ne "" && [superscriptR $next] && $coda eq ""} { set coda r; set applied 1 }
            }
            e-spelling {
                if {$i == $n - 1 && $v eq "e" && $coda eq ""} { set v [pick {ee ey ay \u00e9}]; set applied 1 }
            }
            shy {
                if {$initial eq "zh" || ($style eq "ear" && $root eq "zh")} { set initial shy; set applied 1 }
            }
            ng-g {
                # ng before a g written as n and g (seng ge: senge, not sengge).
                if {$coda eq "ng" && $nextInitial eq "g"} { set coda n; set applied 1 }
            }
        }
        # The linking nasal: written (in), or not (out, the only phenomenon that leaves
        # something out that the by-ear writer of the first part wrote half the time).
        if {$open && $coda eq "" && $next ne "" && [nasalises $next]} {
            if {$phen eq "link-nasal-in"} {
                set coda [expr {[string match {[bpm]*} $nextInitial] ? "m" : "n"}]
                set applied 1
            } elseif {$phen eq "link-nasal-out"} {
                set applied 1
            } elseif {$style ne "ear" && [chance 0.5]} {
                set coda [expr {[string match {[bpm]*} $nextInitial] ? "m" : "n"}]
            }
        }
        if {$style ne "ear" && $i == $n - 1 && $v eq "e" && $coda eq "" && $phen ne "e-spelling"} { set v \u00e9 }
        lappend words $initial$v$coda
    }
    if {$phen ni {"" thl kvp} && !$applied} { return {} }
    return $words
}

# Wylie with one phenomenon of approximate input, or {} when it does not apply.
proc writeWyliePhenomenon {header phen} {
    set syls [split $header " "]
    switch -- $phen {
        run-together {
            if {[llength $syls] < 2} { return {} }
            return [join $syls ""]
        }
        voicing {
            set at {}
            for {set i 0} {$i < [llength $syls]} {incr i} {
                set parts [parseSyllable [lindex $syls $i]]
                if {$parts eq ""} { return {} }
                if {[lindex $parts 1] in {g k d t b p}} { lappend at $i }
            }
            if {$at eq ""} { return {} }
            set i [pick $at]
            set syl [lindex $syls $i]
            lassign [parseSyllable $syl] pre root
            set run [string range $syl 0 [string first [lindex [parseSyllable $syl] 3] $syl]-1]
            # The root is the last letter of the run before any subscript.
            set swapped [string map {g k k g d t t d b p p b} $root]
            set idx [string last $root $run]
            if {[string range $run $idx $idx+1] in {kh th ph}} { return {} }
            lset syls $i [string replace $run $idx $idx $swapped][string range $syl [string length $run] end]
            return [join $syls " "]
        }
        final-s {
            set at {}
            for {set i 0} {$i < [llength $syls]} {incr i} {
                if {[regexp {a(ng)?s$} [lindex $syls $i]]} { lappend at $i }
            }
            if {$at eq ""} { return {} }
            set i [pick $at]
            lset syls $i [string range [lindex $syls $i] 0 end-1]
            return [join $syls " "]
        }
    }
    return {}
}

# The phenomenon queries of one header: {kind text tags} each.
proc phenomenonQueries {header} {
    set out {}
    foreach phen {link-nasal-in link-nasal-out genitive wa-wo silent-final doubled-once carried-r
                  e-spelling shy ng-g} {
        set words [writePhenomenon $header ear $phen]
        if {$words eq ""} continue
        set how [expr {$phen eq "carried-r" || [llength $words] == 1 ? "spaced"
                       : $phen eq "ng-g" ? "together" : [pick {together spaced}]}]
        set text [join $words [expr {$how eq "together" ? "" : " "}]]
        lappend out [list loose $text [list $phen $how]]
    }
    foreach style {thl kvp} {
        set phen [pick {"" "" link-nasal-in link-nasal-out silent-final genitive}]
        set words [writePhenomenon $header $style $phen]
        if {$words eq ""} { set phen ""; set words [writePhenomenon $header $style ""] }
        if {$words eq ""} continue
        set how [expr {[llength $words] == 1 ? "spaced" : [pick {together spaced spaced}]}]
        set text [join $words [expr {$how eq "together" ? "" : " "}]]
        lappend out [list precise $text [concat $style $phen $how]]
    }
    foreach phen {run-together voicing final-s} {
        set text [writeWyliePhenomenon $header $phen]
        if {$text ne "" && $text ne $header} { lappend out [list approx $text [list $phen]] }
    }
    return $out
}

# ---- Drawing the headers ------------------------------------------------------------------

proc readDictionary {path} {
    set f [open $path rb]
    set text [read $f]
    close $f
    set headers {}
    set defs {}
    foreach line [split $text \n] {
        set dash [string first " - " $line]
        if {$dash <= 0} continue
        lappend headers [string trim [string range $line 0 $dash-1]]
        lappend defs [string range $line $dash+3 end]
    }
    return [list $headers $defs]
}

lassign $argv output
set dictionaries [lrange $argv 1 end]
set inDicts [dict create]
set defCount [dict create]
foreach path $dictionaries {
    lassign [readDictionary $path] headers defs
    foreach h [lsort -unique $headers] { dict incr inDicts $h }
    # Wylie words quoted in definitions, single and in pairs.
    foreach d $defs {
        set words [regexp -all -inline {[a-z']+} $d]
        set prev ""
        foreach w $words {
            dict incr defCount $w
            if {$prev ne ""} { dict incr defCount "$prev $w" }
            set prev $w
        }
    }
}

# Plain Tibetan headers of one to four syllables, every syllable readable; for the grown
# set, of up to seven.
set candidates {}
set weights {}
set total 0.0
set longCandidates {}
set longWeights {}
set longTotal 0.0
foreach h [lsort [dict keys $inDicts]] {
    if {[regexp {^[a-z'.]+( [a-z'.]+){1,6}$} $h]} {
        set ok 1
        foreach s [split $h " "] { if {[parseSyllable $s] eq ""} { set ok 0; break } }
        if {$ok} {
            set w [expr {double([dict get $inDicts $h]) ** 2}]
            lappend longCandidates $h
            lappend longWeights $w
            set longTotal [expr {$longTotal + $w}]
        }
    }
    if {![regexp {^[a-z'.]+( [a-z'.]+){0,3}$} $h]} continue
    set syls [split $h " "]
    set ok 1
    foreach s $syls { if {[parseSyllable $s] eq ""} { set ok 0; break } }
    if {!$ok} continue
    set n [llength $syls]
    set sylWeight [lindex {0 1.0 1.0 0.4 0.2} $n]
    set c [expr {[dict exists $defCount $h] ? [dict get $defCount $h] : 0}]
    set w [expr {$sylWeight * [dict get $inDicts $h] ** 2 * (1 + min(3.0, log10(1 + $c)))}]
    lappend candidates $h
    lappend weights $w
    set total [expr {$total + $w}]
}

expr {srand($Seed)}
set chosen {}
set seen [dict create]
while {[llength $chosen] < $HeaderCount} {
    set r [expr {rand() * $total}]
    set i 0
    foreach w $weights {
        set r [expr {$r - $w}]
        if {$r < 0} break
        incr i
    }
    set h [lindex $candidates $i]
    if {[dict exists $seen $h]} continue
    dict set seen $h 1
    lappend chosen $h
}

wylieDraw eval [list expr "srand($Seed)"]
set KindWeights [fitKindWeights $chosen $Seed]

set out [open $output w]
fconfigure $out -encoding utf-8
puts $out "# Learner query set, written by bench/make_queries.tcl (seed $Seed) from the headers of"
puts $out "# the real dictionaries.  One query a line, as a Tcl list:"
puts $out "#   part kind {wanted header} {input} {error kinds}"
puts $out "# part: tune (the tables may be tuned on it) or held (held out, reported apart);"
puts $out "# kind: loose (by ear), precise (Lhasa-style), approx (sloppy Wylie)."
set k 0
foreach h $chosen {
    set part [expr {$k % 4 == 3 ? "held" : "tune"}]
    incr k
    foreach {kind count} {loose 3 precise 2 approx 3} {
        set made {}
        for {set j 0} {$j < $count * 4 && [llength $made] < $count} {incr j} {
            if {$kind eq "approx"} {
                lassign [spellWylie $h $KindWeights] text errors
            } else {
                lassign [spellPhonetic $h [expr {$kind eq "loose" ? "ear" : "lhasa"}]] \
                    text errors
            }
            if {$text eq "" || $text in $made} continue
            lappend made $text
            puts $out [list $part $kind $h $text $errors]
        }
    }
}

# The grown set: headers of two to seven syllables drawn anew (a stream of their own), a
# quarter held out; every header of five syllables or more drawn is kept, so that long
# headers are measured.
puts $out "# Grown set (seed $PhenomenaSeed): the phenomena of written Tibetan, tagged by name."
expr {srand($PhenomenaSeed)}
set grown {}
set tries 0
while {[llength $grown] < $PhenomenaHeaderCount && $tries < 100 * $PhenomenaHeaderCount} {
    incr tries
    set r [expr {rand() * $longTotal}]
    set i 0
    foreach w $longWeights {
        set r [expr {$r - $w}]
        if {$r < 0} break
        incr i
    }
    set h [lindex $longCandidates $i]
    if {[dict exists $seen $h]} continue
    dict set seen $h 1
    lappend grown $h
}
set k 0
foreach h $grown {
    set part [expr {$k % 4 == 3 ? "held" : "tune"}]
    incr k
    foreach q [phenomenonQueries $h] {
        lassign $q kind text tags
        puts $out [list $part $kind $h $text $tags]
    }
}
# ---- The third part: Wylie as learners type it (habits) ---------------------------------
#
# Headers of one to four syllables drawn anew (a seed of its own, none of the headers of
# the parts before), a quarter held out, each written as approximate Wylie with one habit
# of people who type Wylie, tagged with its name and with "habit" (the part as a whole):
#   wrong-prefix    a prefix written as another prefix letter (bkon for dkon, gnas as dnas):
#                   the prefixes are silent, and learners mix them up
#   bare-root       every prefix and superscript of a syllable left out at once (grub for
#                   bsgrubs' bsgrub)
#   apostrophe      an a-chung left out or added: a final one (dga for dga', pa' for pa), a
#                   prefix one ('gro written gro)
#   quote-mark      the apostrophe typed as a typographic quote or a backtick (phones and word
#                   processors turn ' into ’)
#   v-for-w         w written v (zhva for zhwa)
#   title-case      every syllable capitalised (Sangs Rgyas), or all in capitals
#   joined-pairs    the space between two syllables of a longer header left out (byangchub
#                   sems dpa')
#   dot-separated   the syllables separated by dots, as the tsheg looks (bla.ma)
#   shad            a shad typed after the word as Wylie texts write it (/ or |)
#   no-inherent-a   the vowel a after a consonant not typed, as those used to a Tibetan
#                   keyboard (where every letter holds its a) type it: sngs rgys, bl m; a
#                   fourth query of every other header, after its three (it draws no random
#                   numbers, so the queries before it stay as they were)
#   long-vowel      a Sanskrit long vowel A I U written as the short one (shri for shrI, ta
#                   tha ga ta for ta thA ga ta): 80 headers with a long vowel drawn apart (a
#                   seed of their own, uniformly: there are few), after the others
# None of it reads the rule tables.
set HabitSeed 20270301
set LongVowelSeed 20270302
set LongVowelHeaderCount 80
set HabitHeaderCount 300
set Habits {wrong-prefix bare-root apostrophe quote-mark v-for-w title-case joined-pairs dot-separated shad}

# One habit in header, or {} when it does not apply.
proc writeHabit {header habit} {
    set syls [split $header " "]
    set n [llength $syls]
    switch -- $habit {
        wrong-prefix {
            set at {}
            for {set i 0} {$i < $n} {incr i} {
                set parts [parseSyllable [lindex $syls $i]]
                set pre [lindex $parts 0]
                if {[llength $pre] > 0 && [lindex $pre 0] in {g d b m '}} { lappend at $i }
            }
            if {$at eq ""} { return {} }
            set i [pick $at]
            set syl [lindex $syls $i]
            set first [string index $syl 0]
            # Another prefix letter, not the letter that follows (ddreg is no slip of the ear).
            set other [pick [lmap p {g d b m '} { if {$p eq $first || $p eq [string index $syl 1]} continue; set p }]]
            lset syls $i $other[string range $syl 1 end]
            return [join $syls " "]
        }
        bare-root {
            set at {}
            for {set i 0} {$i < $n} {incr i} {
                set parts [parseSyllable [lindex $syls $i]]
                set pre [lindex $parts 0]
                # The l of lh is heard; a lone prefix is the silent kind of part one.
                if {[lindex $parts 1] eq "h"} continue
                if {[llength $pre] >= 2} { lappend at $i }
            }
            if {$at eq ""} { return {} }
            set i [pick $at]
            set syl [lindex $syls $i]
            lassign [parseSyllable $syl] pre root sub vowel final
            lset syls $i $root$sub$vowel$final
            return [join $syls " "]
        }
        apostrophe {
            set ways {}
            for {set i 0} {$i < $n} {incr i} {
                set syl [lindex $syls $i]
                if {[regexp {^[^']+'$} $syl]} { lappend ways [list $i [string range $syl 0 end-1]] }
                if {[regexp {[aeiou]$} $syl]} { lappend ways [list $i $syl'] }
                if {[regexp {^'[^aeiou']} $syl]} { lappend ways [list $i [string range $syl 1 end]] }
            }
            if {$ways eq ""} { return {} }
            lassign [pick $ways] i text
            lset syls $i $text
            return [join $syls " "]
        }
        quote-mark {
            if {![string match *'* $header]} { return {} }
            return [string map [list ' [pick [list \u2019 \u2019 `]]] $header]
        }
        v-for-w {
            if {![string match *w* $header]} { return {} }
            return [string map {w v} $header]
        }
        title-case {
            if {[chance 0.3]} { return [string toupper $header] }
            set out {}
            foreach syl $syls {
                set k [expr {[string index $syl 0] eq "'" ? 1 : 0}]
                lappend out [string range $syl 0 $k-1][string toupper [string index $syl $k]][string range $syl $k+1 end]
            }
            set text [join $out " "]
            if {$text eq $header} { return {} }
            return $text
        }
        joined-pairs {
            if {$n < 3} { return {} }
            set i [expr {int(rand() * ($n - 1))}]
            return [join [lreplace $syls $i $i+1 [lindex $syls $i][lindex $syls $i+1]] " "]
        }
        dot-separated {
            if {$n < 2} { return {} }
            return [join $syls .]
        }
        shad {
            return $header[pick {/ / | " /"}]
        }
        no-inherent-a {
            # Every a that follows a consonant of the syllable (the letter a itself, a
            # syllable that begins with its vowel, is a letter of the keyboard and stays).
            set out [lmap syl $syls { regsub -all {([^aeiou])a} $syl {\1} }]
            if {"" in $out} { return {} }
            return [join $out " "]
        }
    }
    return {}
}

puts $out "# Third part (seed $HabitSeed): Wylie as learners type it, one habit a query, tagged by name."
expr {srand($HabitSeed)}
set habitHeaders {}
set tries 0
while {[llength $habitHeaders] < $HabitHeaderCount && $tries < 100 * $HabitHeaderCount} {
    incr tries
    set r [expr {rand() * $total}]
    set i 0
    foreach w $weights {
        set r [expr {$r - $w}]
        if {$r < 0} break
        incr i
    }
    set h [lindex $candidates $i]
    if {[dict exists $seen $h]} continue
    dict set seen $h 1
    lappend habitHeaders $h
}
set k 0
foreach h $habitHeaders {
    set part [expr {$k % 4 == 3 ? "held" : "tune"}]
    incr k
    # Three habits of those that apply, each once.
    set made {}
    foreach habit [lsort -command {apply {{a b} { expr {rand() < 0.5 ? -1 : 1} }}} $Habits] {
        if {[llength $made] >= 3} break
        set text [writeHabit $h $habit]
        if {$text eq "" || $text eq $h || $text in $made} continue
        lappend made $text
        puts $out [list $part approx $h $text [list $habit habit]]
    }
    if {$k % 4 in {0 2}} {
        set text [writeHabit $h no-inherent-a]
        if {$text ne "" && $text ne $h && $text ni $made} {
            puts $out [list $part approx $h $text [list no-inherent-a habit]]
        }
    }
}
# Headers with a long vowel and no other capital, every syllable a Tibetan or Sanskrit one.
set longVowelHeaders {}
foreach h [lsort [dict keys $inDicts]] {
    if {![regexp {^[a-zAIU'.]+( [a-zAIU'.]+){0,5}$} $h] || ![regexp {[AIU]} $h]} continue
    if {[dict exists $seen $h]} continue
    lappend longVowelHeaders $h
}
expr {srand($LongVowelSeed)}
set k 0
while {$k < $LongVowelHeaderCount && [llength $longVowelHeaders] > 0} {
    set i [expr {int(rand() * [llength $longVowelHeaders])}]
    set h [lindex $longVowelHeaders $i]
    set longVowelHeaders [lreplace $longVowelHeaders $i $i]
    set part [expr {$k % 4 == 3 ? "held" : "tune"}]
    incr k
    puts $out [list $part approx $h [string map {A a I i U u} $h] {long-vowel habit}]
}

close $out
