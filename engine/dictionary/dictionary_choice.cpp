// The rule that chooses the dictionaries and tables from the settings.
#include "engine/dictionary/dictionary_choice.h"

#include <sys/stat.h>

#include "engine/dictionary/settings_file.h"

namespace {

bool isRegularFile(const std::string &path) {
    struct stat info;
    return !path.empty() && stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// The entries of a DictList value, each {path use title}; false unless every one is such an
// entry with a path and a use of 0 or 1 (the program keeps no other value).
bool readDictionaryList(const std::string &dictList, std::vector<std::vector<std::string>> *entries) {
    std::vector<std::string> items;
    if (!SplitTclList(dictList, &items)) return false;
    for (const std::string &item : items) {
        std::vector<std::string> fields;
        if (!SplitTclList(item, &fields) || fields.size() != 3 || fields[0].empty() ||
            (fields[1] != "0" && fields[1] != "1")) {
            return false;
        }
        entries->push_back(fields);
    }
    return true;
}

}  // namespace

DictionaryChoice DictionariesInUse(const std::string &dictList, const std::string &dictPath,
                                   const std::string &dataDirectory) {
    DictionaryChoice choice;
    std::vector<std::vector<std::string>> entries;
    if (readDictionaryList(dictList, &entries) && !entries.empty()) {
        for (const std::vector<std::string> &entry : entries) {
            if (entry[1] != "1") continue;
            choice.paths.push_back(entry[0]);
            choice.titles.push_back(entry[2]);
        }
        return choice;
    }
    choice.paths.push_back(dictPath.empty() ? dataDirectory + "/dictiona.txt" : dictPath);
    choice.titles.emplace_back();
    return choice;
}

std::string PhoneticTableInUse(const std::string &phonTable, const std::string &dataDirectory) {
    return isRegularFile(phonTable) ? phonTable : dataDirectory + "/peloose.pho";
}

std::string ApproxTableInUse(const std::string &dataDirectory) { return dataDirectory + "/wylieapp.tbl"; }
