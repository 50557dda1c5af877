// The single-instance socket and its protocol (instance_socket.h).
#include "runtime/platform/instance_socket.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

namespace instance {

// Speaks both ends of a one-request, one-reply exchange over a Unix stream socket. On the sending
// side, HandOverRequest connects to the path, checks the peer's user, writes what EncodeRequest
// built and reads one line back for DecodeReply. On the serving side, a Listener claims the path
// under a lock file and hands out checked connections; a RequestReader parses a connection's bytes
// however they are split, and EncodeReply forms the answer. SocketPath gives both sides the same
// path for the same user folder and display.
const char kRequestMagic[] = "PELLIX-REQUEST 1\n";

namespace {

const char kFolderName[] = "pellix";

// Strictly less, to leave room for the ending zero: with Linux's 108-byte sun_path, 107 characters
// fit and 108 do not.
bool fitsSocketAddress(const std::string &path) { return path.size() < sizeof(sockaddr_un{}.sun_path); }

// The path must have passed fitsSocketAddress, since the copy has no bound of its own. The zeroed
// struct supplies the ending zero.
sockaddr_un addressOf(const std::string &path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.data(), path.size());
    return address;
}

std::string folderOf(const std::string &path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos || slash == 0 ? std::string("/") : path.substr(0, slash);
}

// Writes all of bytes to a socket that may not block, waiting for room up to deadline.
bool writeAll(int fd, const std::string &bytes, std::chrono::steady_clock::time_point deadline) {
    size_t done = 0;
    while (done < bytes.size()) {
        // MSG_NOSIGNAL turns a write to a closed peer into an EPIPE error; without it SIGPIPE
        // would by default end the process.
        const ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n > 0) {
            done += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // Worked out anew on each round, so that many short writes share one deadline instead
            // of each getting the full time.
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
            if (left <= 0) return false;
            // The result of poll is not looked at: after a timeout, a signal or an error, the next
            // send or the deadline check settles what happens.
            pollfd p{fd, POLLOUT, 0};
            ::poll(&p, 1, static_cast<int>(left));
            continue;
        }
        return false;
    }
    return true;
}

}  // namespace

std::string SocketPath(const char *runtimeDir, const char *display) {
    if (runtimeDir == nullptr || runtimeDir[0] != '/' || display == nullptr || display[0] == '\0') return "";
    std::string name(display);
    // The screen number is sought only after the last colon, so dots in a host name stay:
    // "my.host:10.0" becomes "my.host:10", then "my.host_10" below. ":0.0" ends as "_0".
    const size_t colon = name.rfind(':');
    if (colon != std::string::npos) {
        const size_t dot = name.find('.', colon);
        if (dot != std::string::npos) name.erase(dot);
    }
    for (char &c : name) {
        // A '/' becomes '_' too, which keeps the name a single path component inside the folder.
        const bool kept = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                          c == '-' || c == '_';
        if (!kept) c = '_';
    }
    std::string folder(runtimeDir);
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    if (folder != "/") folder += '/';
    const std::string path = folder + kFolderName + "/display-" + name;
    // The lock file's name is longer, but it is no socket address.
    return fitsSocketAddress(path) ? path : "";
}

bool PrepareSocketFolder(const std::string &socketPath, std::string *error) {
    const std::string folder = folderOf(socketPath);
    // Makes only the last folder; its parent must exist. EEXIST is no failure here because the
    // checks below judge whatever is already there.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        *error = "cannot make the folder " + folder + ": " + std::strerror(errno);
        return false;
    }
    struct stat st;
    // lstat, not stat: a symbolic link is seen as the link itself and so fails the S_ISDIR test.
    if (::lstat(folder.c_str(), &st) != 0) {
        *error = "cannot read the folder " + folder + ": " + std::strerror(errno);
        return false;
    }
    if (!S_ISDIR(st.st_mode)) {
        *error = folder + " is not a folder";
        return false;
    }
    // 077 covers all group and other bits: mode 0700 passes, while 0750 leaves 050 and is refused.
    if (st.st_uid != ::geteuid() || (st.st_mode & 077) != 0) {
        *error = "the folder " + folder + " is not this user's alone (owner or permissions): not used";
        return false;
    }
    return true;
}

// Lengths count bytes, so a field may itself hold line ends. The fields "/tmp" and "-x" give the
// magic line, then "2\n4\n/tmp\n2\n-x\n". The limits are not checked here; RequestReader enforces
// them.
std::string EncodeRequest(const std::vector<std::string> &fields) {
    std::string out = kRequestMagic;
    out += std::to_string(fields.size());
    out += '\n';
    for (const std::string &field : fields) {
        out += std::to_string(field.size());
        out += '\n';
        out += field;
        out += '\n';
    }
    return out;
}

// Drops the fields already read as well, so a bad request never shows a partial list.
RequestReader::State RequestReader::fail(const char *message) {
    state_ = kBad;
    error_ = message;
    pending_.clear();
    fields_.clear();
    return state_;
}

// kComplete here means that the number is read, not the request; state_ changes only on failure.
// pos_ moves only on success, so after kIncomplete the same number is read again from its start
// when more bytes have come.
RequestReader::State RequestReader::number(size_t most, size_t *value, const char *what) {
    const size_t newline = pending_.find('\n', pos_);
    // No number of ours has more than 8 digits.
    if (newline == std::string::npos) return pending_.size() - pos_ > 8 ? fail(what) : kIncomplete;
    const size_t digits = newline - pos_;
    // One spelling per number: "0" and "12" pass; an empty line and "012" do not. Eight digits at
    // most also keep the sum below from overflowing.
    if (digits == 0 || digits > 8 || (digits > 1 && pending_[pos_] == '0')) return fail(what);
    size_t n = 0;
    for (size_t i = pos_; i < newline; ++i) {
        const char c = pending_[i];
        if (c < '0' || c > '9') return fail(what);
        n = n * 10 + static_cast<size_t>(c - '0');
    }
    if (n > most) return fail(what);
    *value = n;
    pos_ = newline + 1;
    return kComplete;
}

// Runs through as many steps as the pending bytes allow, so one feed may finish several fields.
// Each step leaves with kIncomplete before it consumes anything, which makes it repeatable on the
// next feed.
RequestReader::State RequestReader::advance() {
    for (;;) {
        switch (step_) {
        case kMagic: {
            const size_t want = sizeof kRequestMagic - 1;
            // Compares only what has arrived: "PEL" waits for more, while "GET" fails at once
            // without waiting for the full length.
            const size_t have = std::min(want, pending_.size() - pos_);
            if (pending_.compare(pos_, have, kRequestMagic, have) != 0) return fail("not a Pellix request");
            if (have < want) return kIncomplete;
            pos_ += want;
            step_ = kCount;
            break;
        }
        case kCount: {
            const State s = number(kMostFields, &count_, "bad field count");
            if (s != kComplete) return s;
            if (count_ == 0) return fail("bad field count");
            step_ = kLength;
            break;
        }
        case kLength: {
            const State s = number(kLongestField, &length_, "bad field length");
            if (s != kComplete) return s;
            // Counts the bytes of the fields, not the number lines. Four fields of 1 MiB reach the
            // limit exactly and pass; a further field of one byte fails as soon as its length is
            // read.
            total_ += length_;
            if (total_ > kLongestRequest) return fail("request too long");
            step_ = kBytes;
            break;
        }
        case kBytes:
            // The one extra byte is the line end, which an empty field needs too.
            if (pending_.size() - pos_ < length_ + 1) return kIncomplete;
            if (pending_[pos_ + length_] != '\n') return fail("field not ended by a line end");
            fields_.push_back(pending_.substr(pos_, length_));
            pos_ += length_ + 1;
            // Drop what is read, so that a long request is not kept twice.
            pending_.erase(0, pos_);
            // Must go with the erase: what was at the old pos_ is now at the front.
            pos_ = 0;
            step_ = fields_.size() == count_ ? kDone : kLength;
            break;
        case kDone:
            // Catches surplus bytes that came in the same chunk as the last field; feed catches
            // those that come later.
            if (pos_ < pending_.size()) return fail("bytes after the request");
            state_ = kComplete;
            return state_;
        }
    }
}

RequestReader::State RequestReader::feed(const char *bytes, size_t length) {
    if (state_ == kBad) return state_;
    // A later byte turns a complete request bad and empties fields(); feeding zero bytes changes
    // nothing.
    if (state_ == kComplete) return length > 0 ? fail("bytes after the request") : state_;
    pending_.append(bytes, length);
    return advance();
}

RequestReader::State RequestReader::finish() {
    // pending_ is also empty between two fields, so step_ is needed to tell that not a single byte
    // came.
    if (state_ == kIncomplete) return fail(pending_.empty() && step_ == kMagic ? "empty request" : "request cut short");
    return state_;
}

std::string EncodeReply(bool ok, const std::string &message) {
    if (ok) return "OK\n";
    std::string line = "ERROR ";
    // Line ends become spaces because DecodeReply takes a reply with exactly one line end, the
    // last byte.
    for (char c : message) line += (c == '\n' || c == '\r') ? ' ' : c;
    // Cut to 4095 bytes, so that with the line end the reply is at most kLongestReply.
    if (line.size() > kLongestReply - 1) line.resize(kLongestReply - 1);
    return line + "\n";
}

bool DecodeReply(const std::string &bytes, bool *ok, std::string *message) {
    if (bytes.empty() || bytes.back() != '\n' || bytes.find('\n') != bytes.size() - 1) return false;
    if (bytes == "OK\n") {
        *ok = true;
        message->clear();
        return true;
    }
    // The text lies between the 6-byte prefix and the line end: "ERROR x\n" has 8 bytes, and 8 - 7
    // leaves the one for "x". On false, *ok and *message are untouched.
    if (bytes.compare(0, 6, "ERROR ") != 0) return false;
    *ok = false;
    *message = bytes.substr(6, bytes.size() - 7);
    return true;
}

// The kernel supplies these credentials; the peer does not send them and so cannot choose them.
long PeerUser(int fd) {
    ucred credentials{};
    socklen_t size = sizeof credentials;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0 || size != sizeof credentials) return -1;
    return static_cast<long>(credentials.uid);
}

Listener::Outcome Listener::listen(const std::string &socketPath, std::string *error) {
    close();
    // -1 stands for "not set": a value assigned before the call is kept.
    if (allowedUser == static_cast<uid_t>(-1)) allowedUser = ::geteuid();
    if (!fitsSocketAddress(socketPath)) {
        *error = "the socket path is too long: " + socketPath;
        return kFailed;
    }
    if (!PrepareSocketFolder(socketPath, error)) return kFailed;
    // The lock file is left in place for good. Were it removed, two programs could each hold a
    // lock on a different file of the same name.
    const std::string lockPath = socketPath + ".lock";
    const int lock = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    // Waits while another starting program holds the lock, which covers everything from the probe
    // to the listening socket.
    if (lock < 0 || ::flock(lock, LOCK_EX) != 0) {
        *error = "cannot lock " + lockPath + ": " + std::strerror(errno);
        if (lock >= 0) ::close(lock);
        return kFailed;
    }
    Outcome outcome = kFailed;
    const sockaddr_un address = addressOf(socketPath);
    // Connecting tells a live listener from a leftover file. ENOENT means nothing is there;
    // ECONNREFUSED means something is there that nobody serves, which may also be an ordinary
    // file, hence the S_ISSOCK test before anything is removed.
    const int probe = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    struct stat st;
    if (probe < 0) {
        *error = std::string("cannot make a socket: ") + std::strerror(errno);
    } else if (::connect(probe, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0) {
        outcome = kOtherInstance;
    } else if (errno != ENOENT && errno != ECONNREFUSED) {
        *error = "cannot reach " + socketPath + ": " + std::strerror(errno);
    } else if (errno == ECONNREFUSED && (::lstat(socketPath.c_str(), &st) != 0 || !S_ISSOCK(st.st_mode))) {
        *error = socketPath + " is there and is no socket: not replaced";
    } else {
        // Nobody answers: a socket a crashed program left, or none at all.
        ::unlink(socketPath.c_str());
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        // Set before bind, so the socket file has mode 0600 (0777 without 0177) from the moment it
        // exists. The mask belongs to the whole process and is put back at once.
        const mode_t mask = ::umask(0177);
        const bool bound = fd >= 0 && ::bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0;
        ::umask(mask);
        if (bound && ::listen(fd, 16) == 0 && ::lstat(socketPath.c_str(), &st) == 0) {
            fd_ = fd;
            path_ = socketPath;
            // Device and inode identify the file made here; close() compares them before it
            // removes anything.
            device_ = st.st_dev;
            inode_ = st.st_ino;
            outcome = kListening;
        } else {
            *error = "cannot listen at " + socketPath + ": " + std::strerror(errno);
            if (fd >= 0) ::close(fd);
        }
    }
    // The lock is given up only now, when a program waiting for it will find the new socket
    // answering.
    if (probe >= 0) ::close(probe);
    ::flock(lock, LOCK_UN);
    ::close(lock);
    return outcome;
}

// -1 covers both "none waiting" and "refused". *refusal is written only in the second case, so the
// caller must clear it beforehand to tell them apart.
int Listener::acceptOne(std::string *refusal) {
    if (fd_ < 0) return -1;
    const int connection = ::accept4(fd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (connection < 0) return -1;
    const long peer = PeerUser(connection);
    if (peer < 0 || static_cast<uid_t>(peer) != allowedUser) {
        *refusal = "refused a connection from user " + std::to_string(peer) + " on " + path_;
        // Sent without reading the request and without waiting, so a refused peer cannot hold up
        // the event loop.
        const std::string reply = EncodeReply(false, "refused: this Pellix serves only its own user");
        ::send(connection, reply.data(), reply.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        ::close(connection);
        return -1;
    }
    return connection;
}

// May be called repeatedly: listen() and the destructor both do so, and without an open socket it
// does nothing.
void Listener::close() {
    if (fd_ < 0) return;
    ::close(fd_);
    fd_ = -1;
    struct stat st;
    // Another program may have taken the place since (after this one was taken for dead).
    if (::lstat(path_.c_str(), &st) == 0 && st.st_dev == device_ && st.st_ino == inode_) ::unlink(path_.c_str());
    path_.clear();
}

HandOver HandOverRequest(const std::string &socketPath, const std::vector<std::string> &fields, int timeoutMs,
                         std::string *message) {
    if (!fitsSocketAddress(socketPath)) return HandOver::kNoInstance;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        *message = std::string("cannot make a socket: ") + std::strerror(errno);
        return HandOver::kFailed;
    }
    const sockaddr_un address = addressOf(socketPath);
    if (::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0) {
        // Kept before ::close, which may overwrite errno.
        const int failure = errno;
        ::close(fd);
        if (failure == ENOENT || failure == ECONNREFUSED) return HandOver::kNoInstance;
        *message = "cannot reach " + socketPath + ": " + std::strerror(failure);
        return HandOver::kFailed;
    }
    // Checked before anything is sent, so the command line does not reach another user's process.
    const long peer = PeerUser(fd);
    if (peer < 0 || static_cast<uid_t>(peer) != ::geteuid()) {
        ::close(fd);
        *message = "the program listening at " + socketPath + " is another user's: not used";
        return HandOver::kFailed;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    // One deadline for sending and reading together; the connect above is not part of it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    std::string reply;
    bool sent = writeAll(fd, EncodeRequest(fields), deadline);
    // Tells the server that the request has ended, while this side can still receive the reply.
    if (sent) ::shutdown(fd, SHUT_WR);
    // Read the reply even when the request could not be sent whole: a refusal comes first.
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        if (left <= 0) break;
        pollfd p{fd, POLLIN, 0};
        const int ready = ::poll(&p, 1, static_cast<int>(left));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) break;
        char buffer[512];
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (n <= 0) break;
        reply.append(buffer, static_cast<size_t>(n));
        // A line end finishes the reply without waiting for the peer to close; the size limit
        // stops a peer that sends without end.
        if (reply.size() > kLongestReply || reply.back() == '\n') break;
    }
    ::close(fd);
    bool ok = false;
    std::string said;
    // A reply cut off by the deadline lacks its line end and so counts as improper, not as
    // missing.
    if (!DecodeReply(reply, &ok, &said)) {
        *message = reply.empty() ? "the running Pellix did not answer" : "the running Pellix gave no proper answer";
        return HandOver::kFailed;
    }
    if (!ok) {
        *message = said;
        return HandOver::kRefused;
    }
    return sent ? HandOver::kDone : HandOver::kFailed;
}

}  // namespace instance
