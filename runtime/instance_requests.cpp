// Handing the command line to the running Pellix, and serving such requests from Tcl's
// event loop (instance_requests.h).
#include "runtime/instance_requests.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "runtime/platform/instance_socket.h"

namespace {

// How long a second `pellix` waits for the running one (which may be loading a large
// dictionary or showing a dialog), and how long a connection may take to send its request.
constexpr int kHandOverTimeoutMs = 30000;
// Armed once when a connection is accepted and not restarted by arriving data, so it bounds the
// whole request: a sender trickling one byte a second is cut off after 5 seconds.
constexpr int kRequestTimeoutMs = 5000;

// Owned through this raw pointer, and null while nothing is being listened on. startServing and
// stopServing are the places that replace or free it.
instance::Listener *theListener = nullptr;
// The interpreter that carries out requests. stopServing leaves it set, so connections already
// accepted and a queued own request can still be answered after listening ends.
Tcl_Interp *serving = nullptr;

// Returns an empty string when the folder cannot be read. The buffer doubles from 4096 bytes while
// getcwd reports ERANGE; the last size tried is 2 MiB, since the limit is checked before doubling.
std::string workingFolder() {
    std::vector<char> buffer(4096);
    while (getcwd(buffer.data(), buffer.size()) == nullptr) {
        if (errno != ERANGE || buffer.size() > (1u << 20)) return "";
        buffer.resize(buffer.size() * 2);
    }
    return buffer.data();
}

// Converts from the system encoding to Tcl's UTF-8, because command line bytes arrive in the
// former. The object comes back with no references, ready for a container to take.
Tcl_Obj *systemText(const std::string &bytes) {
    Tcl_DString converted;
    Tcl_ExternalToUtfDString(nullptr, bytes.data(), static_cast<int>(bytes.size()), &converted);
    Tcl_Obj *obj = Tcl_NewStringObj(Tcl_DStringValue(&converted), Tcl_DStringLength(&converted));
    Tcl_DStringFree(&converted);
    return obj;
}

// The request dict of a command line read from fields (folder, then the arguments).
Tcl_Obj *requestDict(const CommandLine &c, const std::string &folder, bool withDictionary) {
    // "window" and "selection" are always present, while "lookup" and "dictionary" appear only
    // when given, so the receiving script has to test for those two.
    Tcl_Obj *dict = Tcl_NewDictObj();
    Tcl_DictObjPut(nullptr, dict, Tcl_NewStringObj("window", -1), Tcl_NewBooleanObj(c.newWindow));
    Tcl_DictObjPut(nullptr, dict, Tcl_NewStringObj("selection", -1), Tcl_NewBooleanObj(c.lookupSelection));
    if (c.lookup) Tcl_DictObjPut(nullptr, dict, Tcl_NewStringObj("lookup", -1), systemText(c.lookupText));
    if (withDictionary && c.hasDictionary) {
        std::string path = c.dictionary;
        // A relative path is resolved against the sender's folder, as this process may run
        // elsewhere: "x.dic" sent from /home/a becomes /home/a/x.dic.
        if (path.empty() || path[0] != '/') path = folder + "/" + path;
        Tcl_DictObjPut(nullptr, dict, Tcl_NewStringObj("dictionary", -1), systemText(path));
    }
    return dict;
}

// Runs Et_InstanceRequest on the dict; true, or false with the message.
bool carryOut(Tcl_Interp *interp, Tcl_Obj *dict, std::string *message) {
    Tcl_Obj *words[2] = {Tcl_NewStringObj("Et_InstanceRequest", -1), dict};
    // The dict arrives with no references, so this pair of increments and the decrements at the
    // end make this function its owner; callers must not use it afterwards.
    Tcl_IncrRefCount(words[0]);
    Tcl_IncrRefCount(words[1]);
    // The script may delete the interpreter; preserving it keeps the result readable until the
    // release below.
    Tcl_Preserve(interp);
    bool ok;
    if (!Tcl_FindCommand(interp, "Et_InstanceRequest", nullptr, TCL_GLOBAL_ONLY)) {
        ok = false;
        *message = "this Pellix takes no requests";
    } else {
        ok = Tcl_EvalObjv(interp, 2, words, TCL_EVAL_GLOBAL) == TCL_OK;
        // Copied before the reset, which would discard the text. On success the message is left
        // untouched.
        if (!ok) *message = Tcl_GetStringResult(interp);
        Tcl_ResetResult(interp);
    }
    Tcl_Release(interp);
    Tcl_DecrRefCount(words[0]);
    Tcl_DecrRefCount(words[1]);
    return ok;
}

// One connection of a sender, from its first byte to the reply.
struct Connection {
    int fd;
    instance::RequestReader reader;
    Tcl_TimerToken timer;
};

// Frees the connection, so callers must not touch it afterwards. The handler goes before the
// close, otherwise Tcl would keep watching a descriptor number that the system can hand out again.
void endConnection(Connection *c, const std::string &reply) {
    Tcl_DeleteFileHandler(c->fd);
    if (c->timer) Tcl_DeleteTimerHandler(c->timer);
    // The reply is sent at best effort: a sender that has gone must not kill this process with
    // SIGPIPE, and a full socket must not block the event loop.
    if (!reply.empty()) ::send(c->fd, reply.data(), reply.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    ::close(c->fd);
    delete c;
}

void connectionTimedOut(ClientData data) {
    auto *c = static_cast<Connection *>(data);
    // This timer has already fired, so its token is spent and endConnection should skip it.
    c->timer = nullptr;
    endConnection(c, instance::EncodeReply(false, "bad request: not sent in time"));
}

// The request is whole: carry it out (the connection stays quiet meanwhile), reply, close.
void answer(Connection *c) {
    // Both handlers must go before the script runs. The script may enter the event loop, for
    // instance in a dialog, and a handler firing there could free the connection while its fields
    // are in use.
    Tcl_DeleteFileHandler(c->fd);
    if (c->timer) Tcl_DeleteTimerHandler(c->timer);
    c->timer = nullptr;
    const std::vector<std::string> &fields = c->reader.fields();
    std::vector<const char *> argv;
    argv.push_back("pellix");
    // Field 0 is the sender's folder, so "pellix" takes the program name's place: fields {/tmp,
    // word} parse as {pellix, word}. The pointers refer into the reader and stay valid until
    // endConnection.
    for (size_t i = 1; i < fields.size(); ++i) argv.push_back(fields[i].c_str());
    const CommandLine commandLine = ParseCommandLine(static_cast<int>(argv.size()), argv.data());
    std::string message;
    bool ok = false;
    if (commandLine.action == CommandLine::kUsageError) {
        message = "bad request: " + commandLine.error;
    } else if (commandLine.action != CommandLine::kRun) {
        message = "bad request: --help and --version are answered by the command itself";
    } else if (serving != nullptr) {
        ok = carryOut(serving, requestDict(commandLine, fields[0], true), &message);
    } else {
        message = "this Pellix takes no requests";
    }
    endConnection(c, instance::EncodeReply(ok, message));
}

// Drains the socket, then returns to the event loop if more may come, which relies on the
// descriptor being non-blocking. Even a request that looks whole is answered only once the sender
// has finished sending; bad input ends the reading at once.
void connectionReadable(ClientData data, int) {
    auto *c = static_cast<Connection *>(data);
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::recv(c->fd, buffer, sizeof buffer, 0);
        if (n > 0) {
            if (c->reader.feed(buffer, static_cast<size_t>(n)) == instance::RequestReader::kBad) break;
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;  // more to come
        c->reader.finish();                                              // the sender is done
        break;
    }
    if (c->reader.state() == instance::RequestReader::kComplete) {
        answer(c);
    } else {
        endConnection(c, instance::EncodeReply(false, "bad request: " + c->reader.error()));
    }
}

// Accepts until none is waiting. A negative descriptor with a refusal text means one connection
// was turned away, so the loop goes on; without a text the queue is empty.
void listenerReadable(ClientData, int) {
    if (theListener == nullptr) return;
    for (;;) {
        std::string refusal;
        const int fd = theListener->acceptOne(&refusal);
        if (fd < 0) {
            if (refusal.empty()) return;
            std::fprintf(stderr, "pellix: %s\n", refusal.c_str());
            continue;
        }
        auto *c = new Connection{fd, instance::RequestReader(), nullptr};
        c->timer = Tcl_CreateTimerHandler(kRequestTimeoutMs, connectionTimedOut, c);
        Tcl_CreateFileHandler(fd, TCL_READABLE, connectionReadable, c);
    }
}

// Takes ownership of the listener and drops a previous one, whose handler must go before its
// descriptor is closed.
void startServing(Tcl_Interp *interp, std::unique_ptr<instance::Listener> listener) {
    if (theListener != nullptr) {
        Tcl_DeleteFileHandler(theListener->fd());
        delete theListener;
    }
    theListener = listener.release();
    serving = interp;
    Tcl_CreateFileHandler(theListener->fd(), TCL_READABLE, listenerReadable, nullptr);
}

// May be called repeatedly, so an explicit close followed by the exit handler does no harm.
void stopServing() {
    if (theListener == nullptr) return;
    Tcl_DeleteFileHandler(theListener->fd());
    delete theListener;  // removes the socket file
    theListener = nullptr;
}

// The listener taken before Tcl started, until the main script has run.
std::unique_ptr<instance::Listener> pendingListener;
// A copy, because the idle callback runs after ServeInstanceRequests has returned and the caller's
// object may be gone.
CommandLine pendingOwnRequest;

void ownRequestWhenIdle(ClientData) {
    std::string message;
    if (serving == nullptr) return;
    // The dictionary is left out, so the empty folder is not used.
    if (!carryOut(serving, requestDict(pendingOwnRequest, "", false), &message)) {
        std::fprintf(stderr, "pellix: %s\n", message.c_str());
    }
}

void removeSocketAtExit(ClientData) { stopServing(); }

}  // namespace

// True means the process is finished and *status holds its exit code; false means it should start
// normally, with *status untouched.
bool HandToRunningInstance(int argc, char *argv[], int *status) {
    const std::string path = instance::SocketPath(std::getenv("XDG_RUNTIME_DIR"), std::getenv("DISPLAY"));
    if (path.empty()) return false;
    std::vector<std::string> fields;
    // The folder comes first because answer() reads it from field 0.
    fields.push_back(workingFolder());
    for (int i = 1; i < argc; ++i) fields.push_back(argv[i]);
    // Twice: a program that ends between our look and our hand-over leaves the place free.
    for (int attempt = 0; attempt < 2; ++attempt) {
        auto listener = std::make_unique<instance::Listener>();
        std::string error;
        const instance::Listener::Outcome outcome = listener->listen(path, &error);
        if (outcome == instance::Listener::kListening) {
            // Kept open but not yet watched; ServeInstanceRequests attaches it to the event loop.
            pendingListener = std::move(listener);
            return false;
        }
        if (outcome == instance::Listener::kFailed) {
            std::fprintf(stderr, "pellix: %s; running without handing over to other Pellix commands\n", error.c_str());
            return false;
        }
        std::string message;
        switch (instance::HandOverRequest(path, fields, kHandOverTimeoutMs, &message)) {
        case instance::HandOver::kDone:
            *status = 0;
            return true;
        case instance::HandOver::kRefused:
            std::fprintf(stderr, "pellix: the running Pellix says: %s\n", message.c_str());
            *status = 1;
            return true;
        case instance::HandOver::kFailed:
            std::fprintf(stderr, "pellix: %s\n", message.c_str());
            *status = 1;
            return true;
        case instance::HandOver::kNoInstance:
            // Leaves only the switch, so the loop tries to take the place itself. After a second
            // miss the program runs without a listener.
            break;
        }
    }
    return false;
}

void ServeInstanceRequests(Tcl_Interp *interp, const CommandLine *own) {
    serving = interp;
    if (own != nullptr && (own->lookup || own->lookupSelection)) {
        pendingOwnRequest = *own;
        // Deferred until the event loop is idle, so that pending startup events are handled first.
        Tcl_DoWhenIdle(ownRequestWhenIdle, nullptr);
    }
    // Without the command no request could be carried out, so the place is given up and later
    // commands do not hand over to this process.
    if (!Tcl_FindCommand(interp, "Et_InstanceRequest", nullptr, TCL_GLOBAL_ONLY)) {
        pendingListener.reset();  // removes the socket
        return;
    }
    if (pendingListener) {
        startServing(interp, std::move(pendingListener));
        Tcl_CreateExitHandler(removeSocketAtExit, nullptr);
    }
}

int InstanceObjCmd(ClientData, Tcl_Interp *interp, int objc, Tcl_Obj *const objv[]) {
    static const char *const kSubcommands[] = {"listen", "path", "close", nullptr};
    int which = 0;
    // The table order matches the case numbers below. Tcl also accepts unique abbreviations, and
    // leaves its own message for an unknown word.
    if (objc < 2 || Tcl_GetIndexFromObj(interp, objv[1], kSubcommands, "subcommand", 0, &which) != TCL_OK) {
        if (objc < 2) Tcl_WrongNumArgs(interp, 1, objv, "listen PATH | path | close");
        return TCL_ERROR;
    }
    switch (which) {
    case 0: {
        if (objc != 3) {
            Tcl_WrongNumArgs(interp, 2, objv, "PATH");
            return TCL_ERROR;
        }
        auto listener = std::make_unique<instance::Listener>();
        std::string error;
        switch (listener->listen(Tcl_GetString(objv[2]), &error)) {
        case instance::Listener::kListening:
            startServing(interp, std::move(listener));
            return TCL_OK;
        case instance::Listener::kOtherInstance:
            // Replaces the listener's text; on kFailed that text is reported as it stands.
            error = std::string("another program serves ") + Tcl_GetString(objv[2]);
            break;
        case instance::Listener::kFailed:
            break;
        }
        Tcl_SetObjResult(interp, Tcl_NewStringObj(error.c_str(), -1));
        return TCL_ERROR;
    }
    case 1:
        if (objc != 2) {
            Tcl_WrongNumArgs(interp, 2, objv, nullptr);
            return TCL_ERROR;
        }
        // Gives an empty string when not listening.
        Tcl_SetObjResult(interp, Tcl_NewStringObj(theListener ? theListener->path().c_str() : "", -1));
        return TCL_OK;
    default:
        if (objc != 2) {
            Tcl_WrongNumArgs(interp, 2, objv, nullptr);
            return TCL_ERROR;
        }
        stopServing();
        return TCL_OK;
    }
}
