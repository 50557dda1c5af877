// One running Pellix per user and display: the Unix socket through which a second `pellix`
// hands its command line to the first one, and the small protocol spoken over it. No Tcl
// here: the program calls this before Tcl starts (runtime/single_instance.cpp), and the
// running program answers requests from Tcl's event loop (runtime/instance_command.cpp).
//
// The socket lies in $XDG_RUNTIME_DIR/pellix/ (made owner-only, refused when it is not),
// one per X display. The socket file itself is owner-only, and every connection is checked
// with SO_PEERCRED: one from a process of another user is refused, and a client refuses a
// socket that another user's process serves.
//
// Request (client to server), every number in decimal ASCII without sign or leading zeros:
//   "PELLIX-REQUEST 1\n" COUNT "\n" then COUNT fields, each LENGTH "\n" BYTES "\n"
// COUNT is 1 to kMostFields: the client's working directory, then its arguments. A field
// holds at most kLongestField bytes, a request at most kLongestRequest in all.
// Reply (server to client), one line: "OK\n", or "ERROR " MESSAGE "\n".
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>
#include <vector>

namespace instance {

constexpr size_t kMostFields = 64;
constexpr size_t kLongestField = 1u << 20;
constexpr size_t kLongestRequest = 4u << 20;
constexpr size_t kLongestReply = 4096;
extern const char kRequestMagic[];  // "PELLIX-REQUEST 1\n"

/*
 * SocketPath --
 *   The socket of this user's Pellix on `display`: RUNTIME_DIR/pellix/display-NAME, NAME
 *   being the display without its screen number (":0.0" and ":0" are one display), every
 *   character but letters, digits, '.', '-' and '_' written as '_'.
 * Results:
 *   The path, or "" when runtimeDir is unset or not absolute, the display unset, or the
 *   path too long for a socket address.
 */
std::string SocketPath(const char *runtimeDir, const char *display);

/*
 * PrepareSocketFolder --
 *   Makes the folder that holds the socket at `socketPath` (mode 0700) unless it exists,
 *   and checks that it is a real folder (no symbolic link), owned by this user, that no
 *   other user may enter.
 * Results:
 *   True, or false with *error saying why.
 */
bool PrepareSocketFolder(const std::string &socketPath, std::string *error);

// The request that carries `fields` (working directory first, then the arguments).
std::string EncodeRequest(const std::vector<std::string> &fields);

// Reads a request as its bytes arrive. Invariant: once complete or bad it stays so.
class RequestReader {
public:
    enum State { kIncomplete, kComplete, kBad };

    // Takes the next bytes; returns the state after them. Bytes after a complete request
    // make it bad ("bytes after the request").
    State feed(const char *bytes, size_t length);
    // The state when the sender closed its side: an incomplete request is then bad.
    State finish();
    State state() const { return state_; }
    const std::vector<std::string> &fields() const { return fields_; }
    // What was wrong, for a bad request: "not a Pellix request", "bad field count"...
    const std::string &error() const { return error_; }

private:
    State fail(const char *message);
    // Reads a decimal number ended by LF at pending_[pos_...]; kIncomplete when the LF
    // has not come yet.
    State number(size_t most, size_t *value, const char *what);
    State advance();

    enum Step { kMagic, kCount, kLength, kBytes, kDone };
    Step step_ = kMagic;
    State state_ = kIncomplete;
    std::string pending_;
    size_t pos_ = 0;
    size_t count_ = 0;
    size_t length_ = 0;
    size_t total_ = 0;
    std::vector<std::string> fields_;
    std::string error_;
};

std::string EncodeReply(bool ok, const std::string &message);
// Reads a reply line: true with *ok and *message (the error message), false for bytes that
// are no reply.
bool DecodeReply(const std::string &bytes, bool *ok, std::string *message);

// The user id of the process at the other end of a connected Unix socket, or -1.
long PeerUser(int fd);

// The listening socket of the running program.
class Listener {
public:
    enum Outcome { kListening, kOtherInstance, kFailed };

    Listener() = default;
    ~Listener() { close(); }
    Listener(const Listener &) = delete;
    Listener &operator=(const Listener &) = delete;

    /*
     * listen --
     *   Under an exclusive lock on socketPath + ".lock" (two programs started at once do
     *   not both listen): when a process of this user answers at socketPath, returns
     *   kOtherInstance; when nothing does, removes what a crashed program left there (a
     *   socket nobody answers on; anything else there is refused) and listens at it, the
     *   socket file owner-only. kFailed with *error otherwise.
     */
    Outcome listen(const std::string &socketPath, std::string *error);

    /*
     * acceptOne --
     *   Accepts one waiting connection (the listening socket does not block).
     * Results:
     *   The connected socket (non-blocking, close-on-exec), or -1 when none is waiting or it
     *   was refused: a process of another user than `allowedUser` gets the reply "ERROR
     *   refused: ..." and is closed, and *refusal says so.
     */
    int acceptOne(std::string *refusal);

    // Stops listening and removes the socket file, when it is still the one made here.
    void close();

    int fd() const { return fd_; }
    const std::string &path() const { return path_; }
    // Whose connections are served: this process's user.
    uid_t allowedUser = static_cast<uid_t>(-1);

private:
    int fd_ = -1;
    std::string path_;
    dev_t device_ = 0;
    ino_t inode_ = 0;
};

enum class HandOver { kDone, kRefused, kNoInstance, kFailed };

/*
 * HandOverRequest --
 *   Connects to the program listening at socketPath, checks that it is this user's, sends
 *   the request of `fields` and waits up to timeoutMs for its reply.
 * Results:
 *   kDone (reply OK); kRefused with the reply's message in *message (the program ran the
 *   request and it failed); kNoInstance when nobody listens there; kFailed with *message
 *   when the connection, the peer or the reply is wrong.
 */
HandOver HandOverRequest(const std::string &socketPath, const std::vector<std::string> &fields, int timeoutMs,
                         std::string *message);

}  // namespace instance
