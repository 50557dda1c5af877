// The program's command-line options.
#include "runtime/command_line.h"

#include <cstring>
#include <tcl.h>
#include <tk.h>

#ifndef PELLIX_VERSION
// Stands in only when the build does not define PELLIX_VERSION. PrintVersion prints it with %s, so
// a definition from the build must be a string literal, quotes included.
#define PELLIX_VERSION "unknown"
#endif

// Makes one pass from left to right. A request for help or the version is held in a local and
// copied to action only at the end, while a mistake returns at once. After kUsageError the other
// fields may be partly filled, so check action before reading them.
CommandLine ParseCommandLine(int argc, const char *const argv[]) {
    CommandLine result;
    CommandLine::Action asked = CommandLine::kRun;
    int operands = 0;
    bool optionsEnded = false;
    for (int i = 1; i < argc; i++) {
        const char *arg = argv[i];
        if (!optionsEnded && std::strcmp(arg, "--") == 0) {
            optionsEnded = true;
        } else if (!optionsEnded && (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0)) {
            if (asked == CommandLine::kRun) asked = CommandLine::kHelp;
        } else if (!optionsEnded && std::strcmp(arg, "--version") == 0) {
            if (asked == CommandLine::kRun) asked = CommandLine::kVersion;
        } else if (!optionsEnded && std::strcmp(arg, "--new-window") == 0) {
            result.newWindow = true;
        } else if (!optionsEnded && std::strcmp(arg, "--lookup-selection") == 0) {
            result.lookupSelection = true;
        } else if (!optionsEnded && (std::strcmp(arg, "--lookup") == 0 || std::strncmp(arg, "--lookup=", 9) == 0)) {
            // Both accepted spellings have at least 8 characters, so arg[8] is either "=" or the
            // terminating zero. "--lookup=" gives an empty text with lookup still set, and a
            // repeated option replaces the earlier text.
            if (arg[8] == '=') {
                result.lookupText = arg + 9;
            } else if (i + 1 < argc) {
                // The next argument is taken whatever it looks like: "--lookup --help" searches
                // for "--help", and "--lookup --" does not end the options.
                result.lookupText = argv[++i];
            } else {
                result.action = CommandLine::kUsageError;
                result.error = "option --lookup needs a text";
                return result;
            }
            result.lookup = true;
        } else if (!optionsEnded && arg[0] == '-' && arg[1] != '\0') {
            // A lone "-" is not an option and falls through to the operands, as does an empty
            // argument.
            result.action = CommandLine::kUsageError;
            result.error = std::string("unknown option '") + arg + "'";
            return result;
        } else if (++operands > 1) {
            result.action = CommandLine::kUsageError;
            result.error = std::string("more than one dictionary given ('") + arg + "')";
            return result;
        } else {
            result.hasDictionary = true;
            result.dictionary = arg;
        }
    }
    // Tested after the loop because the two options may come in either order; it also overrides a
    // --help or --version seen on the way.
    if (result.lookup && result.lookupSelection) {
        result.action = CommandLine::kUsageError;
        result.error = "--lookup and --lookup-selection exclude each other";
        return result;
    }
    result.action = asked;
    return result;
}

// Recognises the same spellings as ParseCommandLine, so a new request option must be added to
// both. The result holds argv's own pointers, not copies. For example, "pellix --lookup ka -- -x"
// becomes "pellix", "--", "-x", null.
std::vector<char *> ArgumentsWithoutRequests(int argc, char *argv[]) {
    std::vector<char *> kept;
    bool optionsEnded = false;
    for (int i = 0; i < argc; i++) {
        const char *arg = argv[i];
        if (i > 0 && !optionsEnded) {
            if (std::strcmp(arg, "--") == 0) {
                optionsEnded = true;
            } else if (std::strcmp(arg, "--new-window") == 0 || std::strcmp(arg, "--lookup-selection") == 0 ||
                       std::strncmp(arg, "--lookup=", 9) == 0) {
                continue;
            } else if (std::strcmp(arg, "--lookup") == 0) {
                // Skips the option's text as well. If --lookup comes last, i reaches argc and the
                // loop ends without reading past it.
                ++i;
                continue;
            }
        }
        kept.push_back(argv[i]);
    }
    // Ends the list as argv ends; the argument count is therefore size() - 1.
    kept.push_back(nullptr);
    return kept;
}

void PrintUsage(std::FILE *out, const char *program) {
    std::fprintf(out,
                 "Usage: %s [OPTION]... [DICTIONARY]\n"
                 "Search a Tibetan-English dictionary in a window.\n"
                 "\n"
                 "  DICTIONARY          open this dictionary file for this run only (the one\n"
                 "                      chosen with Options > Setup Dictionary stays the default)\n"
                 "  --lookup TEXT       search TEXT (Tibetan script or Wylie) and show the view\n"
                 "  --lookup-selection  search the text selected in any program (the primary\n"
                 "                      selection, else the clipboard)\n"
                 "  --new-window        open another search view\n"
                 "  --help              show this help and exit\n"
                 "  --version           show the version and exit\n"
                 "\n"
                 "One Pellix runs per user and display: when it runs already, these requests go\n"
                 "to it and this command ends. Settings are kept in ~/.config/pellix/settings\n"
                 "(~/.pellix11 while that file exists). For searches in a terminal, see\n"
                 "pellix-search.\n",
                 program);
}

void PrintVersion(std::FILE *out) {
    std::fprintf(out, "pellix %s\nTcl %s and Tk %s built in\n", PELLIX_VERSION, TCL_PATCH_LEVEL,
                 TK_PATCH_LEVEL);
}

int AnswerCommandLine(const CommandLine &commandLine, const char *program) {
    switch (commandLine.action) {
    case CommandLine::kRun:
        return -1;
    case CommandLine::kHelp:
        PrintUsage(stdout, program);
        // Output may still be buffered, so a failed write can first show up here; it then gives
        // status 2 instead of success.
        return std::fflush(stdout) == 0 ? 0 : 2;
    case CommandLine::kVersion:
        PrintVersion(stdout);
        return std::fflush(stdout) == 0 ? 0 : 2;
    case CommandLine::kUsageError:
        break;
    }
    std::fprintf(stderr, "%s: %s\nUsage: %s [--help | --version | [OPTION]... [DICTIONARY]]\n", program,
                 commandLine.error.c_str(), program);
    return 2;
}
