// SIGTERM and SIGHUP through a self-pipe into the event loop; SIGXFSZ ignored.
#include "runtime/end_signals.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {

int signalPipe[2] = {-1, -1};
bool ending = false;

// The default, which the application replaces: end at once, successfully.
constexpr const char *kDefaultEndScript = "proc Et_SignalEnd {signal} {exit 0}";

extern "C" void noteSignal(int signal) {
    const int saved = errno;
    const unsigned char number = static_cast<unsigned char>(signal);
    // A full pipe already holds a signal to handle: dropping this one loses nothing.
    (void)!write(signalPipe[1], &number, 1);
    errno = saved;
}

const char *signalName(int signal) {
    switch (signal) {
    case SIGTERM: return "SIGTERM";
    case SIGHUP: return "SIGHUP";
    default: return "SIGNAL";
    }
}

// Reads what the handler wrote and ends the program through Et_SignalEnd (once).
void signalReadable(ClientData data, int) {
    auto *interp = static_cast<Tcl_Interp *>(data);
    unsigned char numbers[16];
    const ssize_t n = read(signalPipe[0], numbers, sizeof numbers);
    if (n <= 0 || ending) return;
    ending = true;
    Tcl_Obj *command = Tcl_NewListObj(0, nullptr);
    Tcl_ListObjAppendElement(nullptr, command, Tcl_NewStringObj("Et_SignalEnd", -1));
    Tcl_ListObjAppendElement(nullptr, command, Tcl_NewStringObj(signalName(numbers[0]), -1));
    Tcl_IncrRefCount(command);
    if (Tcl_EvalObjEx(interp, command, TCL_EVAL_GLOBAL) != TCL_OK) {
        const char *info = Tcl_GetVar(interp, "errorInfo", TCL_GLOBAL_ONLY);
        std::fprintf(stderr, "pellix: while ending on %s: %s\n", signalName(numbers[0]),
                     info != nullptr ? info : Tcl_GetStringResult(interp));
    }
    Tcl_DecrRefCount(command);
    Tcl_Exit(0);
}

}  // namespace

void EndSignalsInstall(Tcl_Interp *interp) {
    std::signal(SIGXFSZ, SIG_IGN);
    if (signalPipe[0] < 0 && pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        std::perror("pellix: pipe");
        return;
    }
    Tcl_Eval(interp, kDefaultEndScript);
    Tcl_CreateFileHandler(signalPipe[0], TCL_READABLE, signalReadable, interp);
    struct sigaction action = {};
    action.sa_handler = noteSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGHUP, &action, nullptr);
}
