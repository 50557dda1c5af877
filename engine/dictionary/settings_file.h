// Reading Pellix's settings file without running it.
//
// The program writes the file as a Tcl script of lines `setOpt NAME "VALUE"`, escaping
// backslash, double quote, dollar and square brackets with a backslash, and reads it back
// piece by piece: a line, with the lines after it while its script is not complete, each
// piece evaluated on its own, so that one bad line costs only itself. This reader (for
// pellix-search, which has no interpreter and must not run a script anyway) splits the
// file into the same pieces
// and the pieces into commands and words with Tcl's own rules (tcl_script_parser.h), and
// takes every plain `setOpt NAME VALUE` whose words need no substitution but backslash
// sequences. A piece is read up to its first other command: the program's evaluation of it
// could stop there, and a value that needs substitution ($var, [command]) cannot be known
// without running the script. As in the program, a later setting wins.
#pragma once

#include <map>
#include <string>
#include <vector>

// The options that the settings file text sets (its bytes as they are on disk).
std::map<std::string, std::string> ReadSettingsText(const std::string &bytes);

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
