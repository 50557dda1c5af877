# Helpers shared by the GUI tests: sending keys to a widget and reading the
# tagged text of a text widget.
#
# Source it after harness.tcl:
#     source [file join $env(PELLIX_TESTLIB) guitest.tcl]

# Other test programs may share the display and take the keyboard focus at
# any moment, and Tk drops key events while its application lacks the focus.
# So each key is sent right after the focus has been seen here, with
# "-when now": no event (such as a FocusOut) is handled in between.
proc pellixTakeFocus {w} {
    for {set try 0} {$try < 500} {incr try} {
        if {[focus] eq $w} return
        focus -force $w
        update
    }
    error "cannot get the keyboard focus for $w"
}

# Sends the key event (an event pattern and its options, e.g.
# {<KeyPress> -keysym a} or <Return>) to w once it has the focus.
proc pellixSendKey {w event} {
    pellixTakeFocus $w
    event generate $w {*}$event -when now
}

# The texts of the ranges of tag in the text widget t, one per range.
proc pellixTaggedTexts {t tag} {
    set out {}
    foreach {a b} [$t tag ranges $tag] {
        lappend out [$t get $a $b]
    }
    return $out
}
