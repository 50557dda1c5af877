# Recall and precision of the shipped rule tables on real dictionaries.
#
#   tclsh precision.tcl EXTENSION LIBDIR DICTIONARY...
#
# Fifty words as students write them (and, for the precise table, as its conventions
# spell them; for the approximation table, Wylie with silent letters left out), each with
# the entry header it should find.  For every dictionary, table and area it prints how many
# targets the dictionary holds, how many of them the search found, and the median and the
# largest number of hits per query: a search that finds its word among half the dictionary
# is of no use, so both figures matter.  Misses are listed by name.

# target header, loose input, precise input, approximate input ("" when not asked)
set Queries {
    {{bkra shis bde legs}      {tashi delek}     {trashi delek}     {kra shis de legs}}
    {{rin po che}              rinpoche          rinpochhe          {rin po che}}
    {{rdo rje}                 dorje             dorje              {do je}}
    {{sangs rgyas}             sangye            sangy\u00e4             {sang gyas}}
    {{spyan ras gzigs}         chenrezig         ch\u00e4nr\u00e4sik          {pyan ras zigs}}
    {{sgrol ma}                drolma            dr\u00f6lma             {grol ma}}
    {{mkha' 'gro}              khandro           khandro            {kha gro}}
    {{sprul sku}               tulku             tr\u00fclku             {prul ku}}
    {{dgon pa}                 gompa             g\u00f6npa              {gon pa}}
    {{bla ma}                  lama              lama               {la ma}}
    {{rdzogs chen}             dzogchen          dzokchhen               {dzog chen}}
    {{snying rje}              nyingje           nyingje            {nying je}}
    {{bka' brgyud}             kagyu             kagy\u00fc              {ka gyud}}
    {{sngon 'gro}              ngondro           ng\u00f6ndro            {ngon gro}}
    {{sems can}                semchen           semch\u00e4n            {sem can}}
    {{dbang phyug}             wangchuk          wangchhuk          {bang phyug}}
    {{dge 'dun}                gendun            gend\u00fcn             {ge dun}}
    {{rgyal po}                gyalpo            gy\u00e4lpo             {gyal po}}
    {{byang chub sems dpa'}    {changchub sempa} {jangchhup sempa}  {byang chub sem pa}}
    {{rig pa}                  rigpa             rikpa              {}}
    {{bar do}                  bardo             bardo              {}}
    {{blo sbyong}              lojong            lojong             {lo byong}}
    {{zhi gnas}                shine             shin\u00e4              {zhi nas}}
    {{lhag mthong}             lhakthong         lhakthong          {lhag thong}}
    {{chos sku}                choku             chh\u00f6ku             {chos ku}}
    {{yi dam}                  yidam             yidam              {}}
    {{tshogs}                  tsok              tshok              {tshog}}
    {{gtor ma}                 torma             torma              {tor ma}}
    {{mkhan po}                khenpo            kh\u00e4npo             {khan po}}
    {{gtum mo}                 tummo             tummo              {tum mo}}
    {{rnying ma}               nyingma           nyingma            {nying ma}}
    {{tsong kha pa}            tsongkhapa        tsongkhapa         {}}
    {{lha sa}                  lhasa             lhasa              {}}
    {{bsam yas}                samye             samy\u00e4              {sam yas}}
    {{bka' 'gyur}              kangyur           kan-gyur           {ka gyur}}
    {{bstan 'gyur}             tengyur           t\u00e4n-gyur           {tan gyur}}
    {{chos nyid}               chonyi            chh\u00f6nyi            {chos nyid}}
    {{rten 'brel}              tendrel           tendrel            {ten brel}}
    {{shes rab}                sherab            sherap             {}}
    {{brtse ba}                tsewa             tsewa              {tse ba}}
    {{snying po}               nyingpo           nyingpo            {nying po}}
    {{ye shes}                 yeshe             yeshe              {}}
    {{kun gzhi}                kunzhi            k\u00fcnshi        {kun zhi}}
    {{rnam rtog}               namtok            namtok             {nam tog}}
    {{rgya mtsho}              gyatso            gyatsho            {gya tsho}}
    {{rang byung}              rangjung          rangjung           {}}
    {{smon lam}                monlam            m\u00f6nlam             {mon lam}}
    {{mchod rten}              chorten           chh\u00f6ten            {chod ten}}
    {{dkon mchog}              konchok           k\u00f6nchhok           {kon chog}}
    {{kun tu bzang po}         kuntuzangpo       k\u00fcntusangpo   {kun tu zang po}}
}

proc median {values} {
    set sorted [lsort -integer $values]
    set n [llength $sorted]
    if {$n == 0} { return 0 }
    if {$n % 2} { return [lindex $sorted [expr {$n / 2}]] }
    return [expr {([lindex $sorted [expr {$n / 2 - 1}]] + [lindex $sorted [expr {$n / 2}]]) / 2.0}]
}

# The headers of the recorded hits, read back through the export.
proc hitHeaders {scratch} {
    zolfen export txt $scratch
    set f [open $scratch rb]
    set lines [split [string trimright [read $f] \n] \n]
    close $f
    return [lmap line $lines { lindex [split $line \t] 0 }]
}

# One series: every query of one column through one search command and area.
proc runSeries {dictHeaders column command area scratch} {
    set present 0
    set found 0
    set counts {}
    set misses {}
    foreach q $::Queries {
        set target [lindex $q 0]
        # Accented letters are written as \u escapes so that the script reads the same in
        # every locale; zolfen receives them as UTF-8, as from the program's entry field.
        set input [subst -nocommands -novariables [lindex $q $column]]
        if {$input eq ""} continue
        zolfen reset
        set n [zolfen $command $input $area]
        if {$n < 0} { set n 0 }
        lappend counts $n
        if {![dict exists $dictHeaders $target]} continue
        incr present
        if {$n > 0 && $target in [hitHeaders $scratch]} {
            incr found
        } else {
            lappend misses $input
        }
    }
    return [list [llength $counts] $present $found [median $counts] \
        [tcl::mathfunc::max 0 {*}$counts] $misses]
}

# Keys of one section of a table file, as the loaders split them (approximation table: the
# key ends at a blank, "=", tab or line end; phonetic tables: at "=", tab or line end).
proc tableKeys {file section separators} {
    set f [open $file rb]
    set lines [split [read $f] \n]
    close $f
    set current left
    set keys [dict create]
    foreach line $lines {
        if {[string index $line 0] eq "#"} continue
        if {[string index $line 0] eq "%"} {
            set current [string range $line 1 end]
            continue
        }
        if {[string match $section* $current]} {
            regexp "^\[^$separators\]*" $line key
            dict set keys $key 1
        }
    }
    return $keys
}

# Coverage: the syllables of every header split as the program splits them (a consonant run
# up to the first vowel, the vowel, a final part up to a blank or punctuation, 10 characters
# at most), and those whose run has no rule in the approximation table or whose vowel and final
# part have no rule in the loose phonetic table. Such syllables drop out of the search.
proc coverage {headers approxLeft phonRight} {
    set syllables 0
    set noRun {}
    set noFinal {}
    foreach header [dict keys $headers] {
        set i 0
        set n [string length $header]
        while {1} {
            while {$i < $n && [string index $header $i] in {" " ,}} { incr i }
            if {$i >= $n || [string index $header $i] in {- "\}"}} break
            set window [string range $header $i [expr {$i + 9}]]
            regexp {^[^aeiouAEIOU]*} $window run
            set j [string length $run]
            if {$j == [string length $window]} {
                set final ""
                set vowel ""
                set taken $j
            } else {
                set vowel [string index $window $j]
                regexp {^[!-~]*} [string range $window $j+1 end] final
                regexp {^[^-!?|{}()<>/;:,\[\]]*} $final final
                set taken [expr {$j + 1 + [string length $final]}]
            }
            incr syllables
            if {![dict exists $approxLeft $run]} { dict incr noRun $run }
            if {$vowel ne "" && ![dict exists $phonRight $vowel$final]
                    && ![dict exists $phonRight ?$final]} { dict incr noFinal $final }
            incr i $taken
        }
    }
    return [list $syllables $noRun $noFinal]
}

proc total {counts} {
    set sum 0
    foreach {key count} $counts { incr sum $count }
    return $sum
}

proc commonest {counts} {
    set pairs [lrange [lsort -stride 2 -index 1 -integer -decreasing $counts] 0 9]
    return [join [lmap {key count} $pairs { format "'%s' %d" $key $count }] ", "]
}

lassign $argv extension libdir
set Coverage {}
set ApproxLeft [tableKeys [file join $libdir wylieapp.tbl] left " =\t\r"]
set PhonRight [tableKeys [file join $libdir peloose.pho] right "=\t\r"]
set dictionaries [lrange $argv 2 end]
load $extension
zolfen hitmax 10000000
zolfen approx [file join $libdir wylieapp.tbl]
set scratch [file join [expr {[info exists env(TMPDIR)] ? $env(TMPDIR) : "/tmp"}] \
    pellix-precision-[pid].txt]

puts stderr [format "%-20s %-14s %-4s %7s %7s %6s %7s %8s  %s" \
    dictionary series area queries present found median largest misses]
foreach path $dictionaries {
    zolfen dictionary $path
    # Which targets the dictionary holds at all, so that absent words are not misses.
    set f [open $path rb]
    set headers [dict create]
    foreach line [split [read $f] \n] {
        set dash [string first - $line]
        if {$dash > 0} { dict set headers [string trim [string range $line 0 $dash-1]] 1 }
    }
    close $f
    set name [file rootname [file tail $path]]
    lassign [coverage $headers $ApproxLeft $PhonRight] syllables noRun noFinal
    lappend Coverage [format "%-20s %d syllables; consonant run without rule: %d (%s);\
        final part without rule: %d (%s)" $name $syllables [total $noRun] [commonest $noRun] \
        [total $noFinal] [commonest $noFinal]]
    foreach {label table column command} {
        loose   peloose.pho 1 phonsearch
        precise pelhasa.pho 2 phonsearch
        approx  {}          3 approxsearch
    } {
        if {$table ne ""} { zolfen phonetics [file join $libdir $table] }
        foreach area {S A} {
            lassign [runSeries $headers $column $command $area $scratch] \
                queries present found med largest misses
            puts stderr [format "%-20s %-14s %-4s %7d %7d %6d %7s %8d  %s" $name $label $area \
                $queries $present $found $med $largest \
                [expr {[llength $misses] ? [join $misses ,] : "-"}]]
        }
    }
}
file delete $scratch
puts stderr ""
puts stderr "Coverage: header syllables whose consonant run (approximation table) or vowel and\
    final part (loose table) has no rule, and so drop out of the search:"
puts stderr [join $Coverage \n]
