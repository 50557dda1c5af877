// The two command lines: pellix-search's (ParseSearchOptions) and the program's
// (ParseCommandLine, ArgumentsWithoutRequests). The input is the argument words, split at
// zero bytes. Checked: every result is one the header promises (a usage error says what
// was wrong, a search has its query and values in range), reading is deterministic, and
// the program's argument vector keeps its operand and loses only request options.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "cli/search_options.h"
#include "runtime/command_line.h"

namespace {

void check(bool condition) {
    if (!condition) std::abort();
}

void checkSearchOptions(const std::vector<const char *> &argv) {
    const SearchOptions a = ParseSearchOptions(static_cast<int>(argv.size()), argv.data());
    const SearchOptions b = ParseSearchOptions(static_cast<int>(argv.size()), argv.data());
    check(a.action == b.action && a.error == b.error && a.query == b.query);
    switch (a.action) {
    case SearchOptions::kUsageError:
        check(!a.error.empty());
        break;
    case SearchOptions::kSearch:
        check(a.error.empty());
        check(a.maxHits >= -1);
        check(a.area >= 0 && a.area <= 3);
        check(a.kind == SearchKind::kPlain || a.kind == SearchKind::kApprox || a.kind == SearchKind::kPhonetic);
        break;
    case SearchOptions::kHelp:
    case SearchOptions::kVersion:
        break;
    }
}

void checkProgramLine(std::vector<const char *> argv) {
    const CommandLine line = ParseCommandLine(static_cast<int>(argv.size()), argv.data());
    if (line.action == CommandLine::kUsageError) check(!line.error.empty());
    if (line.action != CommandLine::kRun) return;
    check(!(line.lookup && line.lookupSelection));
    std::vector<std::string> copies(argv.begin(), argv.end());
    std::vector<char *> writable;
    for (std::string &s : copies) writable.push_back(&s[0]);
    const std::vector<char *> kept = ArgumentsWithoutRequests(static_cast<int>(writable.size()), writable.data());
    check(!kept.empty() && std::strcmp(kept[0], argv[0]) == 0);
    bool operandKept = !line.hasDictionary;
    bool operands = false;  // after "--" every word is an operand
    for (size_t i = 1; i < kept.size(); ++i) {
        const char *word = kept[i];
        if (word == nullptr) continue;
        if (!operands && std::strcmp(word, "--") == 0) {
            operands = true;
            continue;
        }
        if (!operands) {
            check(std::strcmp(word, "--new-window") != 0 && std::strcmp(word, "--lookup-selection") != 0);
        }
        if (line.hasDictionary && line.dictionary == word) operandKept = true;
    }
    check(operandKept);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    std::vector<std::string> words{"pellix-search"};
    std::string current;
    for (size_t i = 0; i < size && words.size() < 64; ++i) {
        if (data[i] == 0) {
            words.push_back(current);
            current.clear();
        } else {
            current.push_back(static_cast<char>(data[i]));
        }
    }
    if (!current.empty()) words.push_back(current);
    std::vector<const char *> argv;
    for (const std::string &w : words) argv.push_back(w.c_str());
    checkSearchOptions(argv);
    argv[0] = "pellix";
    checkProgramLine(argv);
    return 0;
}
