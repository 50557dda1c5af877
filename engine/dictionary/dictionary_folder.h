// The dictionaries folders: every dictionary in $XDG_DATA_HOME/pellix/dictionaries/
// (~/.local/share/pellix/dictionaries/ when XDG_DATA_HOME is unset or not absolute) and
// in the installed share/pellix/dictionaries/ is offered to the user; dropping a file
// there is enough. In a folder (and its subfolders, two levels down) a dictionary is a
// StarDict NAME.ifo, a dictd NAME.index or any other regular file that is not one of
// their other files (.idx, .idx.gz, .syn, .dict, .dict.dz) nor hidden.
#pragma once

#include <string>
#include <vector>

// The folders, the user's first: dataDirectory is where the program's data lies (the
// installed share/pellix, or lib/ of a build tree).
std::vector<std::string> dictionaryFolders(const std::string &dataDirectory);

// The dictionaries in folder, sorted by path; none when it does not exist.
std::vector<std::string> dictionariesInFolder(const std::string &folder);

// The dictionaries of every folder, in folder order, each path once.
std::vector<std::string> offeredDictionaries(const std::string &dataDirectory);

// What a dictionary file says of itself, read from its first bytes only (its .ifo, the
// start of a line file, dictd's 00-database-short entry).
struct DictionaryDescription {
    std::string format;  // "Pellix", "pipe", "tab", "StarDict" or "dictd"
    std::string title;   // its own title, empty for none
};

// Describes the dictionary at path; false (with *message) when it cannot be read.
bool describeDictionary(const std::string &path, DictionaryDescription *description, std::string *message);
