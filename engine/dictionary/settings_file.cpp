// Reading the settings file as the program's interpreter reads it, without running it.
#include "engine/dictionary/settings_file.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/dictionary/tcl_script_parser.h"

using tcl_script::Units;

namespace {

// The name of the program's option command, as Tcl resolves a command name: "setOpt", or
// the same in the global namespace ("::setOpt", any run of two or more colons before it).
bool namesSetOpt(const Units &word) {
    static const Units kName = u"setOpt";
    if (word == kName) return true;
    size_t colons = 0;
    while (colons < word.size() && word[colons] == ':') ++colons;
    return colons >= 2 && word.compare(colons, Units::npos, kName) == 0;
}

}  // namespace

std::map<std::string, std::string> ReadSettingsText(const std::string &bytes) {
    std::map<std::string, std::string> options;
    const Units text = tcl_script::DecodeFile(bytes);
    for (const tcl_script::Chunk &chunk : tcl_script::SplitChunks(text)) {
        if (!chunk.complete) continue;  // the program reports this line and goes on
        tcl_script::ScriptReader reader(text, chunk.begin, chunk.end);
        tcl_script::Command command;
        // The program evaluates the piece as a script: it stops at the first command that
        // fails, and only a plain setOpt is known not to.
        while (reader.next(&command) == tcl_script::ParseResult::kCommand) {
            if (command.words.empty()) continue;
            bool plain = command.words.size() == 3;
            for (const tcl_script::Word &word : command.words) plain = plain && word.plain;
            if (!plain || !namesSetOpt(command.words[0].value)) break;
            options[tcl_script::Encode(command.words[1].value)] = tcl_script::Encode(command.words[2].value);
        }
    }
    return options;
}

std::map<std::string, std::string> ReadSettingsFile(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return ReadSettingsText(bytes);
}

std::string UserSettingsPath() {
    const char *home = std::getenv("HOME");
    std::string dir;
    if (home != nullptr && *home != '\0') {
        dir = home;
    } else if (const struct passwd *entry = getpwuid(getuid())) {
        if (entry->pw_dir != nullptr) dir = entry->pw_dir;
    }
    if (dir.empty()) return std::string();
    if (dir.back() != '/') dir += '/';
    const std::string classic = dir + ".pellix11";
    struct stat info;
    if (lstat(classic.c_str(), &info) == 0) return classic;
    const char *config = std::getenv("XDG_CONFIG_HOME");
    std::string base = config != nullptr && config[0] == '/' ? std::string(config) : dir + ".config";
    if (base.back() != '/') base += '/';
    return base + "pellix/settings";
}

bool SplitTclList(const std::string &list, std::vector<std::string> *elements) {
    elements->clear();
    std::vector<Units> units;
    bool literal = true;
    if (!tcl_script::SplitList(tcl_script::DecodeValue(list), &units, &literal)) return false;
    for (const Units &element : units) elements->push_back(tcl_script::Encode(element));
    return true;
}
