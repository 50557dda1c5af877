# entry_actions.tcl --
#
#	Following and copying what the results show: the references {...} in
#	definitions are links (with their Tibetan script) that search on a
#	click; a double-click on a Wylie or Tibetan word of a definition
#	searches it; the context menu of a hit searches or copies it; and Ctrl-C
#	copies the selection with the Tibetan script of its headers as text
#	(the results show it as images, which a text widget does not copy).
#	Every search is simple text in the entry header, in the view clicked.
#
#	Sourced by pellix.tcl; it runs nothing when sourced.  buildView calls
#	entryActionsBind for each results pane, and searchNow and
#	redisplayHits call entryLinksMark after each display.

# entryActionsBind --
#	The bindings of the results pane t of view.

proc entryActionsBind {view t} {
    $t tag configure EntryLink -underline 1 -foreground [::pellix::theme::highlight [getOpt HighColor]]
    $t tag bind EntryLink <Enter> [list $t configure -cursor hand2]
    $t tag bind EntryLink <Leave> [list $t configure -cursor xterm]
    $t tag bind EntryLink <ButtonRelease-1> [list entryLinkClicked $view $t %x %y]
    bind $t <Double-Button-1> [list entryWordClicked $view $t %x %y]
    bind $t <Button-3> [list entryMenuPost $view $t %x %y %X %Y]
    bind $t <<Copy>> [list entryCopy $t]
    bind $t <Control-Key-c> [list entryCopy $t]
    bind $t <Control-Key-C> [list entryCopy $t]
}

# entryLinksMark --
#
#	Draws the references {...} in the definitions of the results pane t as
#	links: the text between the braces under the tag EntryLink, followed by
#	its Tibetan script (when the results show it).  A reference is a run of
#	Wylie between braces on one line; a trailing shad ("/") belongs to it
#	but not to what it searches.
#
# Results:
#	The number of links.

proc entryLinksMark {t} {
    set counts {}
    set found [$t search -all -regexp -count counts -- {\{[^\{\}\n]+\}} 1.0 end]
    set script [expr {[getOpt TibetanScript] && [llength $::TibetanFamilies]}]
    set size [tibetanPixels [getOpt TibetanFontSize]]
    set n 0
    # From the last one on, so that the images inserted leave the others' places.
    foreach start [lreverse $found] count [lreverse $counts] {
	set tags [$t tag names $start]
	if {"Definition" ni $tags && "DefHigh" ni $tags} {
	    continue
	}
	set stop [$t index "$start + $count chars"]
	set inner [$t get "$start + 1 char" "$stop - 1 char"]
	set target [string trim $inner " /"]
	if {$target eq ""} {
	    continue
	}
	$t tag add EntryLink "$start + 1 char" "$stop - 1 char"
	$t tag add "link:$target" "$start + 1 char" "$stop - 1 char"
	if {$script && ![catch {zolfen totibetan $target} tibetan]
		&& ![catch {zolfen tibetanimage $tibetan -font [getOpt TibetanFont] \
		    -size $size -color [$t cget -foreground]} image]} {
	    $t image create $stop -image $image -align center -padx 2
	}
	incr n
    }
    return $n
}

# entryLinkClicked --
#	A click on a link: searches its reference (unless the click ended a
#	selection).

proc entryLinkClicked {view t x y} {
    if {[llength [$t tag ranges sel]]} {
	return
    }
    foreach tag [$t tag names @$x,$y] {
	if {[string match link:* $tag]} {
	    set target [string range $tag 5 end]
	    after idle [list lookUpInView $view $target]
	    return $target
	}
    }
}

# entryWordClicked --
#	A double-click in the results: on a definition's word, searches it.
#	Elsewhere Tk's own double-click (select a word) applies.

proc entryWordClicked {view t x y} {
    set index [$t index @$x,$y]
    set tags [$t tag names $index]
    if {"Definition" ni $tags && "DefHigh" ni $tags} {
	return
    }
    set line [$t get "$index linestart" "$index lineend"]
    set col [lindex [split $index .] 1]
    set word ""
    foreach pattern {{[\u0f40-\u0fbc][\u0f00-\u0f0c\u0f18-\u0fbc]*} {[A-Za-z'][A-Za-z'+~^]*}} {
	foreach pair [regexp -all -indices -inline $pattern $line] {
	    lassign $pair from to
	    if {$col >= $from && $col <= $to} {
		set word [string trimright [string range $line $from $to] "\u0f0b"]
	    }
	}
    }
    if {$word eq ""} {
	return
    }
    after idle [list lookUpInView $view $word]
    return -code break
}

# entryHitAt --
#	The hit of the results pane t at index: {header definition} (header
#	without its Tibetan image), or an empty list outside the hits.

proc entryHitAt {t index} {
    set line [lindex [split [$t index $index] .] 0]
    set tags [$t tag names $line.0]
    if {"Definition" in $tags || "DefHigh" in $tags} {
	incr line -1
	set tags [$t tag names $line.0]
    }
    if {"WylieEntry" ni $tags && "WylieHigh" ni $tags} {
	return {}
    }
    set header [string trim [$t get $line.0 "$line.0 lineend"]]
    set next [expr {$line + 1}]
    set definition [string trim [$t get $next.0 "$next.0 lineend"]]
    if {$header eq "" || [string match {\[*\]} $header]} {
	return {}
    }
    return [list $header $definition]
}

# entryMenuPost --
#	The context menu of the hit under the pointer: Search this word, Copy
#	entry, Copy header, Copy Tibetan.

proc entryMenuPost {view t x y rootX rootY} {
    set hit [entryHitAt $t @$x,$y]
    if {![llength $hit]} {
	return
    }
    lassign $hit header definition
    set m $t.entryMenu
    destroy $m
    menu $m -tearoff 0
    $m add command -label "Search this word" -command [list lookUpInView $view $header]
    $m add command -label "Copy entry" -command [list entryToClipboard $t "$header - $definition"]
    $m add command -label "Copy header" -command [list entryToClipboard $t $header]
    set tibetan ""
    catch {set tibetan [zolfen totibetan $header]}
    $m add command -label "Copy Tibetan" -command [list entryToClipboard $t $tibetan] \
	-state [expr {$tibetan eq "" ? "disabled" : "normal"}]
    tk_popup $m $rootX $rootY
    return $m
}

# entryToClipboard --
#	Puts text on the clipboard (owned by t's window).

proc entryToClipboard {t text} {
    clipboard clear -displayof $t
    clipboard append -displayof $t -- $text
}

# entryCopy --
#
#	Ctrl-C in the results: copies the selected text, each header image in
#	it given as the header's Tibetan script (after a space).
#
# Results:
#	The text copied; empty when nothing is selected.

proc entryCopy {t} {
    if {![llength [$t tag ranges sel]]} {
	return
    }
    set out ""
    foreach {key value index} [$t dump -text -image sel.first sel.last] {
	if {$key eq "text"} {
	    append out $value
	} elseif {$key eq "image"} {
	    set header [string trim [$t get "$index linestart" "$index lineend"]]
	    set tags [$t tag names "$index linestart"]
	    if {("WylieEntry" in $tags || "WylieHigh" in $tags)
		    && ![catch {zolfen totibetan $header} tibetan]} {
		append out " $tibetan"
	    } elseif {[set target [entryLinkBefore $t $index]] ne ""
		    && ![catch {zolfen totibetan $target} tibetan]} {
		append out " $tibetan"
	    }
	}
    }
    entryToClipboard $t $out
    return $out
}

# entryLinkBefore --
#	The reference of the link right before the image at index, or "".

proc entryLinkBefore {t index} {
    foreach tag [$t tag names "$index - 2 chars"] {
	if {[string match link:* $tag]} {
	    return [string range $tag 5 end]
	}
    }
    return ""
}
