// Process entry of the program: answers --help, --version and mistakes on the command line
// without starting Tcl/Tk (no display needed), else hands the argument vector (program name
// first) to the runtime.
#include "runtime/application.h"
#include "runtime/command_line.h"

int main(int argc, char *argv[]) {
    const int status = AnswerCommandLine(ParseCommandLine(argc, argv), "pellix");
    if (status >= 0) return status;
    return Et_RunApplication(argc, argv);
}
