// The real dictionaries that tests may read, when the folder that holds them is there
// (PELLIX_SHARED_DATA, set by the test build); tests that need them skip without.
#pragma once

#include <dirent.h>

#include <algorithm>
#include <string>
#include <vector>

// The paths of the folder's *.txt files, sorted; none when the folder is missing.
inline std::vector<std::string> realDictionaries() {
    std::vector<std::string> paths;
    DIR *dir = opendir(PELLIX_SHARED_DATA);
    if (dir == nullptr) return paths;
    while (const dirent *entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".txt") == 0)
            paths.push_back(std::string(PELLIX_SHARED_DATA) + "/" + name);
    }
    closedir(dir);
    std::sort(paths.begin(), paths.end());
    return paths;
}
