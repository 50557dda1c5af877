# file_dialogs.tcl --
#
#	What the file dialogs that choose dictionaries (Setup Dictionary, Add
#	in the Dictionaries dialog) are given: a filter for the formats Pellix
#	reads beside "All files", a starting folder (the last one a dictionary
#	was chosen from in this run, else the dictionaries folder when it
#	exists, else the one the caller proposes), and a size that fits the
#	lists at the scaling in force: Tk's Motif file dialog, which the
#	program's strict Motif mode uses, makes its lists 12 characters wide
#	and 5 lines high.
#
#	Sourced by pellix.tcl; it runs nothing when sourced.  State lives in
#	the namespace ::pellix::files.

namespace eval ::pellix::files {
    # The folder the last dictionary was chosen from, "" before the first.
    variable lastFolder ""
    # The file types of the dictionary dialogs: the suffixes of the formats
    # Pellix reads, then everything.
    variable dictionaryTypes {
	{Dictionaries {.txt .ifo .index}}
	{{All files} *}
    }
    # The size of the dialog's folder and file lists, in characters and lines.
    variable listWidth 30
    variable listHeight 14
}

# ::pellix::files::startFolder --
#	The folder a dictionary dialog starts in: the last one used, else the
#	dictionaries folder when it exists, else proposed.

proc ::pellix::files::startFolder {proposed} {
    variable lastFolder
    if {$lastFolder ne "" && [file isdirectory $lastFolder]} {
	return $lastFolder
    }
    set folder [::pellix::folders::dictionaries]
    if {[file isdirectory $folder]} {
	return $folder
    }
    return $proposed
}

# ::pellix::files::chooseDictionaries --
#
#	Runs tk_getOpenFile for dictionaries with the filter, the starting
#	folder (startFolder of proposed, made safe by fileDialogDir) and the
#	size of this file; args are further options of tk_getOpenFile.
#
# Results:
#	What tk_getOpenFile returns: a path, a list of them with -multiple,
#	or an empty string for Cancel.
#
# Side effects:
#	Remembers the folder of the choice as the last one used.

proc ::pellix::files::chooseDictionaries {proposed args} {
    variable lastFolder
    variable dictionaryTypes
    after idle ::pellix::files::fit
    set chosen [tk_getOpenFile {*}$args -filetypes $dictionaryTypes \
	-initialdir [fileDialogDir [startFolder $proposed]]]
    if {[llength $chosen] && [lindex $chosen 0] ne ""} {
	set first [expr {"-multiple" in $args ? [lindex $chosen 0] : $chosen}]
	set lastFolder [file dirname $first]
    }
    return $chosen
}

# ::pellix::files::fit --
#	Gives the lists of Tk's file dialog, once it exists, the size of
#	listWidth characters by listHeight lines, which scale with the font,
#	and its indicators and scroll bars their scaled size.

proc ::pellix::files::fit {} {
    variable listWidth
    variable listHeight
    foreach list {.__tk_filedialog.top.f2.a.l .__tk_filedialog.top.f2.b.l} {
	if {[winfo exists $list]} {
	    $list configure -width $listWidth -height $listHeight
	}
    }
    # Its file type buttons and scroll bars, at the scaled size.
    if {[winfo exists .__tk_filedialog]} {
	::pellix::scale::restyle .__tk_filedialog
    }
}
