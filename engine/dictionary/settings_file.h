// Reading Pellix's settings file without running it.
//
// The program writes the file as a Tcl script of lines `setOpt NAME "VALUE"`, escaping
// backslash, double quote, dollar and square brackets with a backslash. pellix-search has no
// interpreter and must not run a script anyway: it reads such lines, and also NAME {VALUE}
// and a bare word, with Tcl's backslash sequences. A value that would need substitution
// ($var, [command]) cannot be known without running the script; that line is skipped, like
// every other line that is not a plain setOpt. As in the program, a later line wins.
#pragma once

#include <map>
#include <string>
#include <vector>

// Reads one line. True, with name and value, for a plain setOpt line; false otherwise.
bool ParseSetOptLine(const std::string &line, std::string *name, std::string *value);

// The options set in the file at path (an empty map when it cannot be read).
std::map<std::string, std::string> ReadSettingsFile(const std::string &path);

// The settings file of the user running this process, as the program chooses it: ~/.pellix11
// when that exists (a file kept from earlier versions stays in use), else
// $XDG_CONFIG_HOME/pellix/settings, with ~/.config for an XDG_CONFIG_HOME that is unset,
// empty or relative. The home directory is $HOME, else the password database's. Empty when
// no home directory is known.
std::string UserSettingsPath();

// The elements of a Tcl list (as the program writes the dictionary list, DictList): words
// separated by white space, each bare (with backslash sequences), "quoted" (the same) or
// {braced} (as it stands, braces nested). False for a value that is no well-formed list.
bool SplitTclList(const std::string &list, std::vector<std::string> *elements);
