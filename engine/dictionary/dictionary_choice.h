// Which dictionaries and which rule tables a search uses, from the program's settings: one
// rule for the program (through `zolfen choose`) and pellix-search.
#pragma once

#include <string>
#include <vector>

// The dictionaries to search, in order, with the titles that head their hits (empty: the
// file name).
struct DictionaryChoice {
    std::vector<std::string> paths;
    std::vector<std::string> titles;
};

/*
 * DictionariesInUse --
 *	The dictionaries of the settings: the entries in use of dictList (the option DictList,
 *	a Tcl list of {path use title}, use 1 to search the file, 0 to keep it unused); when
 *	dictList is empty (a settings file of an older Pellix), or is no well-formed list of
 *	such entries, dictPath (the option DictPath) alone; when that is empty too, the
 *	shipped dictiona.txt of dataDirectory. A list whose entries are all unused gives no
 *	dictionary.
 */
DictionaryChoice DictionariesInUse(const std::string &dictList, const std::string &dictPath,
                                   const std::string &dataDirectory);

// The phonetic table: phonTable (the option PhonTable) when it names a regular file, else
// the shipped peloose.pho of dataDirectory.
std::string PhoneticTableInUse(const std::string &phonTable, const std::string &dataDirectory);

// The approximation table: always the shipped wylieapp.tbl of dataDirectory.
std::string ApproxTableInUse(const std::string &dataDirectory);
