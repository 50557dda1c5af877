# Pellix main application script (placeholder: a small window titled Pellix).
wm title . Pellix
label .hello -text "Pellix" -padx 40 -pady 20
pack .hello
