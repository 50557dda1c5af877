# Writes the %input section of a phonetic table file from its short source list.
#
#   tclsh tools/tables/make_input.tcl SOURCE TABLE      rewrite TABLE's %input section
#   tclsh tools/tables/make_input.tcl -print SOURCE     print the generated section
#
# The program compares input keys byte for byte, so a phonetic table lists every key in
# each way a user may type it.  The source lists each rule once, in small letters; this
# script derives the rest:
#   - every key in small letters, Capitalised and in CAPITALS (rinpoche, Rinpoche,
#     RINPOCHE), accented letters included (ö, Ö); a key without letters is written once;
#   - the rows of a list: a line "@NAME spelling=SYMBOLS ..." names a list (of vowels or
#     consonants), and a rule whose key holds <NAME> stands for one rule per spelling in
#     the list, with <NAME> in its value replaced by that spelling's symbols (b<V>=B <V>
#     gives ba=B A, bö=B O, ...); a key may name several lists.  A row whose key would be
#     longer than the 4 bytes that the program probes is left out.
# Comment lines ("#") are copied; lines beginning with "##" speak about the source only.  Accented letters are UTF-8, which is what the program's
# entry field hands the engine; no Latin-1 form is written, since none can arrive.
# A rule key written out (not from a vowel list) longer than 4 bytes is an error.
#
# Source lines: "## note", "# comment", "@NAME spelling=SYMBOLS ...", "key=SYMBOLS".

proc keyBytes {key} { string length [encoding convertto utf-8 $key] }

proc caseForms {key} {
    set forms [list $key [string toupper [string index $key 0]][string range $key 1 end] \
        [string toupper $key]]
    set out {}
    foreach f $forms { if {$f ni $out} { lappend out $f } }
    return $out
}

# The rows of a rule whose key holds list names: one row per spelling of the first list
# named, each expanded again for the next name (b<V> gives ba, bä, ...; <C>an<P> gives
# every consonant with an and every plain vowel).  A list named twice is two choices of
# their own, taken in the same order in the key and in the value (<P>g<P>=<P> G <P>
# gives aga, age, ..., uga=U G A, ...).  Rows longer than 4 bytes are left out.
proc expandRows {lists key value where} {
    if {![regexp -indices {<([A-Za-z]+)>} $key at nameAt]} {
        if {[keyBytes $key] > 4} { return {} }
        return [list $key [string trim [regsub -all {\s+} $value " "]]]
    }
    set name [string range $key {*}$nameAt]
    if {![dict exists $lists $name]} { error "$where: no list \"$name\"" }
    set valueAt [string first <$name> $value]
    set rows {}
    foreach {spelling symbols} [dict get $lists $name] {
        set k [string replace $key {*}$at $spelling]
        # A row already too long stays too long: no need to expand it further.
        if {[keyBytes [regsub -all {<[A-Za-z]+>} $k ""]] > 4} continue
        set v $value
        if {$valueAt >= 0} {
            set v [string replace $value $valueAt [expr {$valueAt + [string length $name] + 1}] $symbols]
        }
        lappend rows {*}[expandRows $lists $k $v $where]
    }
    return $rows
}

# The generated section (without the %input line) as a list of lines.
proc generateInput {sourceFile} {
    set f [open $sourceFile r]
    fconfigure $f -encoding utf-8
    set lines [split [string trimright [read $f] \n] \n]
    close $f
    set vowels [dict create]
    set out [list "# Generated from tools/tables/[file tail $sourceFile] by tools/tables/make_input.tcl:" \
        "# change the source and run the script, not this section."]
    set seen [dict create]
    set n 0
    foreach line $lines {
        incr n
        if {[string range $line 0 1] eq "##"} continue
        if {[string index $line 0] eq "#"} {
            lappend out $line
            continue
        }
        if {[string trim $line] eq ""} continue
        if {[string index $line 0] eq "@"} {
            set words [split [regsub -all {\s+} [string trim $line] " "] " "]
            set name [string range [lindex $words 0] 1 end]
            set rows {}
            foreach pair [lrange $words 1 end] {
                if {![regexp {^([^=]+)=(.+)$} $pair -> spelling symbols]} {
                    error "$sourceFile:$n: bad vowel spelling \"$pair\""
                }
                lappend rows $spelling [string map {_ " "} $symbols]
            }
            dict set vowels $name $rows
            continue
        }
        if {![regexp {^([^=\s]+)=([^#]*)} $line -> key value]} {
            error "$sourceFile:$n: not a rule: \"$line\""
        }
        set value [string trim $value]
        if {[regexp {<[A-Za-z]+>} $key]} {
            set expansions [expandRows $vowels $key $value $sourceFile:$n]
        } else {
            if {[keyBytes $key] > 4} { error "$sourceFile:$n: key \"$key\" is longer than 4 bytes" }
            set expansions [list $key $value]
        }
        foreach {k v} $expansions {
            foreach form [caseForms $k] {
                if {[dict exists $seen $form]} {
                    if {[dict get $seen $form] ne $v} {
                        error "$sourceFile:$n: key \"$form\" given twice with different values"
                    }
                    continue
                }
                dict set seen $form $v
                lappend out "$form=$v"
            }
        }
    }
    return $out
}

# Replaces everything after the table's %input line by the generated section.
proc writeTable {sourceFile table} {
    set f [open $table r]
    fconfigure $f -encoding utf-8
    set text [read $f]
    close $f
    set at [string first "\n%input\n" $text]
    if {$at < 0} { error "$table has no %input section" }
    set head [string range $text 0 [expr {$at + 7}]]
    # Generated first, so that an error in the source leaves the table as it was.
    set section [join [generateInput $sourceFile] \n]
    set f [open $table w]
    fconfigure $f -encoding utf-8 -translation lf
    puts -nonewline $f $head
    puts $f $section
    close $f
}

if {[info exists argv0] && [file tail $argv0] eq [file tail [info script]]} {
    if {[lindex $argv 0] eq "-print"} {
        fconfigure stdout -encoding utf-8 -translation lf
        puts [join [generateInput [lindex $argv 1]] \n]
    } elseif {[llength $argv] == 2} {
        writeTable {*}$argv
    } else {
        puts stderr "usage: make_input.tcl SOURCE TABLE | -print SOURCE"
        exit 2
    }
}
