# Writers of StarDict and dictd dictionaries for the Tcl tests (the C++ tests have their
# own in tests/engine/dictionary_writers.h).

# Writes bytes to path as they are.
proc writeBinary {path bytes} {
    set f [open $path wb]
    puts -nonewline $f $bytes
    close $f
    return $path
}

# A StarDict dictionary base.ifo, base.idx, base.dict of entries {word definition ...}.
proc writeStarDict {base bookname entries} {
    set idx ""
    set dict ""
    foreach {word definition} $entries {
	set data [encoding convertto utf-8 $definition]
	append idx [encoding convertto utf-8 $word] \0 \
	    [binary format II [string length $dict] [string length $data]]
	append dict $data
    }
    writeBinary $base.idx $idx
    writeBinary $base.dict $dict
    writeBinary $base.ifo [encoding convertto utf-8 "StarDict's dict ifo file\nversion=2.4.2\nbookname=$bookname\nwordcount=[expr {[llength $entries] / 2}]\nidxfilesize=[string length $idx]\nsametypesequence=m\n"]
}

# A number in dictd's base 64.
proc dictdNumber {n} {
    set digits ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/
    set s ""
    while 1 {
	set s [string index $digits [expr {$n % 64}]]$s
	set n [expr {$n / 64}]
	if {$n == 0} { return $s }
    }
}
# A dictd dictionary base.index, base.dict of entries {word text ...} (each text as dictfmt
# writes it: the word on a line, then the definition's lines), 00-database-short first.
proc writeDictd {base short entries} {
    set index ""
    set dict ""
    foreach {word text} [list 00-database-short "00-database-short\n  $short\n" {*}$entries] {
	set bytes [encoding convertto utf-8 $text]
	append index [encoding convertto utf-8 $word] "\t[dictdNumber [string length $dict]]\t[dictdNumber [string length $bytes]]\n"
	append dict $bytes
    }
    writeBinary $base.index $index
    writeBinary $base.dict $dict
}

