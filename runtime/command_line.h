// The program's command line:
//   pellix [--new-window] [--lookup TEXT | --lookup-selection] [--] [DICTIONARY]
//   pellix --help | --version
//
// Checked before Tcl or Tk start, so that --help, --version and a mistake are answered
// without a display. A DICTIONARY operand is left in argv, where the main script takes it
// as the dictionary of this run. The other options are requests to the running program
// (runtime/instance_requests.h): a second `pellix` hands them to the first one.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

struct CommandLine {
    enum Action { kRun, kHelp, kVersion, kUsageError };
    Action action = kRun;
    std::string error;  // kUsageError: what was wrong, e.g. "unknown option '-x'"

    bool newWindow = false;        // --new-window: open another search view
    bool lookup = false;           // --lookup TEXT: search TEXT
    std::string lookupText;
    bool lookupSelection = false;  // --lookup-selection: search the selected text
    bool hasDictionary = false;    // a DICTIONARY operand
    std::string dictionary;
};

// Reads argv[1..argc-1]: --help (or -h), --version, --new-window, --lookup TEXT (or
// --lookup=TEXT), --lookup-selection, "--" (what follows is an operand even if it begins
// with "-"), and at most one operand. --lookup and --lookup-selection exclude each other. A
// mistake anywhere wins over --help and --version; otherwise the first of these two decides.
CommandLine ParseCommandLine(int argc, const char *const argv[]);

// The usage text (to out), and the version lines: "pellix VERSION" and the Tcl/Tk built in.
void PrintUsage(std::FILE *out, const char *program);
void PrintVersion(std::FILE *out);

// Handles everything but kRun: prints the usage, the version or the mistake and the usage
// (on standard error), and returns the exit status (0, or 2 for a mistake). -1 for kRun.
int AnswerCommandLine(const CommandLine &commandLine, const char *program);

// argv without the request options (--new-window, --lookup TEXT, --lookup-selection), for
// the main script, which reads only a DICTIONARY (after "--" when there was one).
std::vector<char *> ArgumentsWithoutRequests(int argc, char *argv[]);
