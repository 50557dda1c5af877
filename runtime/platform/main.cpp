// Process entry of the program: answers --help, --version and mistakes on the command line
// without starting Tcl/Tk (no display needed); hands the command line to the Pellix that runs
// already for this user and display, when there is one; else hands the argument vector
// (program name first, the requests to a running program taken out) to the runtime.
#include <vector>

#include "runtime/application.h"
#include "runtime/command_line.h"
#include "runtime/instance_requests.h"

int main(int argc, char *argv[]) {
    const CommandLine commandLine = ParseCommandLine(argc, argv);
    int status = AnswerCommandLine(commandLine, "pellix");
    if (status >= 0) return status;
    if (HandToRunningInstance(argc, argv, &status)) return status;
    std::vector<char *> kept = ArgumentsWithoutRequests(argc, argv);
    return Et_RunApplication(static_cast<int>(kept.size()) - 1, kept.data(), &commandLine);
}
