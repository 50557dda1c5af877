// One Pellix per user and display: the socket's place, its folder, the request protocol,
// the listener against a second program, a stale socket, a foreign user, and malformed
// requests answered with a clear error by the running program's event loop.
#include "runtime/instance_requests.h"
#include "runtime/platform/instance_socket.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <tcl.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

// A private folder standing for $XDG_RUNTIME_DIR, removed at the end.
class RuntimeFolder {
public:
    // mkdtemp writes the final name over the X's, so it gets the string's own buffer and path_ is
    // copied afterwards. Failure is reported with ADD_FAILURE because ASSERT returns from the
    // function, which a constructor does not allow.
    RuntimeFolder() {
        std::string pattern = ::testing::TempDir() + "pellix-instance-XXXXXX";
        if (mkdtemp(&pattern[0]) == nullptr) ADD_FAILURE() << "mkdtemp failed";
        path_ = pattern;
    }
    // The tests leave sockets, subfolders and a symbolic link behind, so the removal has to be
    // recursive.
    ~RuntimeFolder() { std::system(("rm -rf '" + path_ + "'").c_str()); }
    const std::string &path() const { return path_; }
    // The display is made up but the same for a whole test, so repeated calls give one path:
    // <folder>/pellix/display-_66.
    std::string socket() const { return instance::SocketPath(path_.c_str(), ":66"); }

private:
    std::string path_;
};

// Connects to path, sends bytes, closes the sending side and returns all the reply.
std::string rawExchange(const std::string &path, const std::string &bytes) {
    // Plain socket calls stand in for HandOverRequest here, so that a test can send bytes that are
    // no request and see the reply undecoded.
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The address was zeroed and the copy stops one byte early, so the path in it ends with a zero
    // byte.
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    if (connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
        close(fd);
        // This text equals none of the expected replies, so a failed connection shows up as a
        // failed comparison in the caller.
        return "no connection";
    }
    // The other side may answer and close before it has read everything; without MSG_NOSIGNAL that
    // could end the whole test program with SIGPIPE.
    send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    // Half closing tells the server that nothing more comes, which is how it can tell a request
    // cut short from a slow one. The receiving half stays open for the reply.
    shutdown(fd, SHUT_WR);
    // The reply has no length in front: it is gathered until the server closes the connection, or
    // until recv fails, which returns what came so far.
    std::string reply;
    char buffer[256];
    ssize_t n;
    while ((n = recv(fd, buffer, sizeof buffer, 0)) > 0) reply.append(buffer, static_cast<size_t>(n));
    close(fd);
    return reply;
}

}  // namespace

// Colons and slashes in the display become "_", and the screen number after the dot is dropped, so
// ":0" and ":0.0" lead to the same socket. An empty path means that there is no place for one: no
// folder, a relative folder or no display.
TEST(InstanceSocket, PathPerUserFolderAndDisplay) {
    EXPECT_EQ(instance::SocketPath("/run/user/1000", ":0"), "/run/user/1000/pellix/display-_0");
    EXPECT_EQ(instance::SocketPath("/run/user/1000/", ":0.0"), "/run/user/1000/pellix/display-_0");
    EXPECT_EQ(instance::SocketPath("/r", "localhost:10.1"), "/r/pellix/display-localhost_10");
    EXPECT_EQ(instance::SocketPath("/r", "host/x:1"), "/r/pellix/display-host_x_1");
    EXPECT_EQ(instance::SocketPath(nullptr, ":0"), "");
    EXPECT_EQ(instance::SocketPath("relative", ":0"), "");
    EXPECT_EQ(instance::SocketPath("/r", ""), "");
    EXPECT_EQ(instance::SocketPath("/r", nullptr), "");
    // The slash and 120 letters already exceed the 108 bytes that a socket address holds on Linux.
    // The result is empty rather than a shortened path, which would name another file.
    EXPECT_EQ(instance::SocketPath(("/" + std::string(120, 'x')).c_str(), ":0"), "");  // no socket address
}

// PrepareSocketFolder makes the folder around the socket, not the socket itself. An existing
// folder is accepted or refused as found; its mode is not corrected.
TEST(InstanceSocket, FolderOwnerOnly) {
    RuntimeFolder runtime;
    const std::string socket = runtime.socket();
    std::string error;
    ASSERT_TRUE(instance::PrepareSocketFolder(socket, &error)) << error;
    struct stat st;
    ASSERT_EQ(stat((runtime.path() + "/pellix").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    // Opened to others: refused, and left as it is.
    chmod((runtime.path() + "/pellix").c_str(), 0755);
    EXPECT_FALSE(instance::PrepareSocketFolder(socket, &error));
    EXPECT_NE(error.find("not this user's alone"), std::string::npos) << error;
    // A symbolic link in its place: refused.
    rmdir((runtime.path() + "/pellix").c_str());
    // The link's target belongs to this user and has mode 0700, so it would pass the other checks.
    // Only a look at the link itself, without following it, can refuse it.
    mkdir((runtime.path() + "/elsewhere").c_str(), 0700);
    ASSERT_EQ(symlink("elsewhere", (runtime.path() + "/pellix").c_str()), 0);
    EXPECT_FALSE(instance::PrepareSocketFolder(socket, &error));
    EXPECT_NE(error.find("is not a folder"), std::string::npos) << error;
}

// A field travels as its length, a line end, its bytes and another line end: "a\0b" becomes
// "3\na\0b\n". Because the length decides where it ends, fields may be empty or hold line ends and
// zero bytes.
TEST(InstanceSocket, RequestsRoundTripWholeOrByteByByte) {
    const std::vector<std::string> fields = {"/home/me", "--lookup", "བླ་མ\nline two", "", std::string("a\0b", 3)};
    const std::string bytes = instance::EncodeRequest(fields);
    instance::RequestReader whole;
    EXPECT_EQ(whole.feed(bytes.data(), bytes.size()), instance::RequestReader::kComplete);
    EXPECT_EQ(whole.fields(), fields);
    instance::RequestReader piecewise;
    // Stops before the last byte: every shorter piece must still count as incomplete. The reader
    // thus has to keep its place between calls, even in the middle of a number or of a multi-byte
    // letter.
    for (size_t i = 0; i + 1 < bytes.size(); ++i) {
        ASSERT_EQ(piecewise.feed(&bytes[i], 1), instance::RequestReader::kIncomplete) << i;
    }
    EXPECT_EQ(piecewise.feed(&bytes.back(), 1), instance::RequestReader::kComplete);
    // The end of input matters only to an unfinished request; a complete one stays complete.
    EXPECT_EQ(piecewise.finish(), instance::RequestReader::kComplete);
    EXPECT_EQ(piecewise.fields(), fields);
}

TEST(InstanceSocket, MalformedRequestsAreBadWithAReason) {
    const std::string magic = instance::kRequestMagic;
    // The numbers are read strictly: "01" is refused, and "123456789" is a bad count even before
    // its line end, or the error would be "request cut short". 1048577 is one byte more than 1
    // MiB. With length 3, the "d" of "abcd" stands where the line end belongs.
    struct {
        std::string bytes;
        const char *error;
    } cases[] = {
        {"GET / HTTP/1.0\r\n\r\n", "not a Pellix request"},
        {"PELLIX-REQUEST 2\n1\n0\n\n", "not a Pellix request"},
        {magic + "0\n", "bad field count"},
        {magic + "65\n", "bad field count"},
        {magic + "-1\n", "bad field count"},
        {magic + "01\n", "bad field count"},
        {magic + "x\n", "bad field count"},
        {magic + "123456789", "bad field count"},
        {magic + "1\n99999999\n", "bad field length"},
        {magic + "1\n1048577\n", "bad field length"},
        {magic + "1\n3\nabcd\n", "field not ended by a line end"},
        {magic + "1\n1\na\nmore", "bytes after the request"},
        {magic + "2\n1\na\n", "request cut short"},
        {magic.substr(0, 5), "request cut short"},
        {"", "empty request"},
    };
    for (const auto &c : cases) {
        instance::RequestReader reader;
        // What feed returns is not checked, since a request cut short is merely incomplete until
        // finish says that no more comes. An error that feed has already found must survive
        // finish.
        reader.feed(c.bytes.data(), c.bytes.size());
        EXPECT_EQ(reader.finish(), instance::RequestReader::kBad) << c.bytes;
        EXPECT_EQ(reader.error(), c.error) << c.bytes;
        // No part of a bad request may be used: in the row with count 2 the field "a" had arrived
        // whole, yet it is not handed out.
        EXPECT_TRUE(reader.fields().empty());
    }
    // Five fields of 1 MiB: more than a request may hold in all.
    std::string big = magic + "5\n";
    // Each field is exactly 1048576 bytes, a length allowed for one field, so only the sum of
    // 5242880 bytes can be what is refused.
    for (int i = 0; i < 5; ++i) big += "1048576\n" + std::string(1048576, 'x') + "\n";
    instance::RequestReader reader;
    EXPECT_EQ(reader.feed(big.data(), big.size()), instance::RequestReader::kBad);
    EXPECT_EQ(reader.error(), "request too long");
}

TEST(InstanceSocket, RepliesAreOneLine) {
    bool ok = false;
    std::string message;
    ASSERT_TRUE(instance::DecodeReply(instance::EncodeReply(true, ""), &ok, &message));
    EXPECT_TRUE(ok);
    // A line end marks the end of a reply, so one inside the message is turned into a space.
    ASSERT_TRUE(instance::DecodeReply(instance::EncodeReply(false, "no such\nfile"), &ok, &message));
    EXPECT_FALSE(ok);
    EXPECT_EQ(message, "no such file");
    // A reply without its line end, with a second line or with an unknown first word is not taken
    // for an answer, so a connection that broke off cannot pass for success.
    for (const char *bad : {"", "OK", "OK\nOK\n", "FINE\n", "ERROR"}) {
        EXPECT_FALSE(instance::DecodeReply(bad, &ok, &message)) << bad;
    }
}

// The program that listens, and a second one that finds it there and hands its request over.
TEST(InstanceSocket, SecondProgramHandsItsRequestOver) {
    RuntimeFolder runtime;
    const std::string path = runtime.socket();
    instance::Listener first;
    std::string error;
    // Nobody prepared the folder before: listen makes it as well as the socket.
    ASSERT_EQ(first.listen(path, &error), instance::Listener::kListening) << error;
    struct stat st;
    ASSERT_EQ(lstat(path.c_str(), &st), 0);
    EXPECT_TRUE(S_ISSOCK(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    instance::Listener second;
    // No thread accepts yet, but the system completes a connection to a listening socket on its
    // own, so the second listener learns that the place is taken without an answer from the first.
    EXPECT_EQ(second.listen(path, &error), instance::Listener::kOtherInstance);

    // The second one's look at the place was a connection too (closed at once, empty):
    // the server takes connections until one brings a whole request.
    std::vector<std::string> received;
    // HandOverRequest below waits for the reply, so the serving side needs its own thread. It
    // writes received, which is read only after join and therefore needs no lock.
    std::thread server([&] {
        for (;;) {
            int fd = -1;
            std::string refusal;
            while ((fd = first.acceptOne(&refusal)) < 0) usleep(1000);
            instance::RequestReader reader;
            char buffer[1024];
            // A whole request ends the loop without waiting for the sender to close. Zero from
            // recv is the sender's end and goes to finish; a negative result is taken as nothing
            // there yet and tried again after a millisecond.
            while (reader.state() == instance::RequestReader::kIncomplete) {
                const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
                if (n > 0) reader.feed(buffer, static_cast<size_t>(n));
                else if (n == 0) reader.finish();
                else usleep(1000);
            }
            if (reader.state() == instance::RequestReader::kBad) {
                EXPECT_EQ(reader.error(), "empty request");
                close(fd);
                continue;
            }
            received = reader.fields();
            // The server refuses on purpose, so that the test can follow the message back to the
            // client as well as the request to the server.
            const std::string reply = instance::EncodeReply(false, "no such dictionary");
            send(fd, reply.data(), reply.size(), MSG_NOSIGNAL);
            close(fd);
            return;
        }
    });
    std::string message;
    const instance::HandOver outcome =
        instance::HandOverRequest(path, {"/home/me", "--lookup", "bla ma"}, 5000, &message);
    server.join();
    EXPECT_EQ(outcome, instance::HandOver::kRefused);
    EXPECT_EQ(message, "no such dictionary");
    EXPECT_EQ(received, (std::vector<std::string>{"/home/me", "--lookup", "bla ma"}));

    // Once the first one has gone, the place is free and nobody answers.
    first.close();
    // Closing the listener also removes its file, so the next hand-over finds no path at all; a
    // file with nobody behind it is the next test's case.
    EXPECT_NE(lstat(path.c_str(), &st), 0);
    EXPECT_EQ(instance::HandOverRequest(path, {"/"}, 1000, &message), instance::HandOver::kNoInstance);
}

// A program that crashed left its socket file behind: the next one takes the place.
TEST(InstanceSocket, StaleSocketOfACrashedProgramIsReplaced) {
    RuntimeFolder runtime;
    const std::string path = runtime.socket();
    std::string error;
    // The folder has to be there first, because bind makes the socket's file but not the folders
    // above it.
    ASSERT_TRUE(instance::PrepareSocketFolder(path, &error)) << error;
    const int dead = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    ASSERT_EQ(bind(dead, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
    close(dead);  // the file stays, nobody listens
    std::string message;
    EXPECT_EQ(instance::HandOverRequest(path, {"/"}, 1000, &message), instance::HandOver::kNoInstance);
    instance::Listener next;
    // bind fails on a path that exists, so listening here proves that the dead socket's file was
    // taken away first.
    ASSERT_EQ(next.listen(path, &error), instance::Listener::kListening) << error;
    // This close removes the socket file and leaves the path free for the ordinary file made next.
    // The same Listener can be told to listen again afterwards.
    next.close();

    // Something else than a socket in the place is left alone.
    FILE *file = std::fopen(path.c_str(), "w");
    ASSERT_NE(file, nullptr);
    std::fclose(file);
    EXPECT_EQ(next.listen(path, &error), instance::Listener::kFailed);
    EXPECT_NE(error.find("is no socket"), std::string::npos) << error;
    struct stat st;
    EXPECT_EQ(stat(path.c_str(), &st), 0);
}

// A connection from a process of another user is refused with a reply that says so.
TEST(InstanceSocket, ForeignUserIsRefused) {
    RuntimeFolder runtime;
    const std::string path = runtime.socket();
    instance::Listener listener;
    std::string error;
    ASSERT_EQ(listener.listen(path, &error), instance::Listener::kListening) << error;

    // The listener taken for another user's: this process is the foreigner.
    listener.allowedUser = geteuid() + 1;
    std::atomic<bool> done{false};
    std::string refusal;
    std::thread server([&] {
        // The thread may go on calling acceptOne after the refusal until done is set. The check of
        // refusal after join needs those idle calls to leave the text as it is.
        while (!done) {
            if (listener.acceptOne(&refusal) >= 0) ADD_FAILURE() << "accepted a foreign connection";
            usleep(1000);
        }
    });
    std::string message;
    EXPECT_EQ(instance::HandOverRequest(path, {"/", "--lookup", "x"}, 5000, &message), instance::HandOver::kRefused);
    EXPECT_EQ(message, "refused: this Pellix serves only its own user");
    done = true;
    server.join();
    EXPECT_NE(refusal.find("refused a connection from user " + std::to_string(geteuid())), std::string::npos) << refusal;

    // A real process of another user, where the machine lets us make one: it may reach the
    // socket (opened to everyone for this test), yet it is refused.
    if (geteuid() != 0) GTEST_SKIP() << "another user's process needs root";
    // Back to the real user, which is root here. The next connection is then refused for the
    // child's own user and not because of the changed number.
    listener.allowedUser = geteuid();
    // mkdtemp and listen left all three closed to others. Each must be opened, or the child could
    // not connect and would see "no connection" instead of the refusal.
    chmod(runtime.path().c_str(), 0755);
    chmod((runtime.path() + "/pellix").c_str(), 0755);
    chmod(path.c_str(), 0777);
    const pid_t child = fork();
    if (child == 0) {
        // The group changes first, since after setuid the process no longer has the right to
        // change it. Exit code 3 means that the switch failed, 4 that the reply was wrong.
        if (setgid(65534) != 0 || setuid(65534) != 0) _exit(3);
        const std::string reply = rawExchange(path, instance::EncodeRequest({"/", "--lookup", "x"}));
        // _exit ends the child at once. A normal exit or return would run the rest of the tests or
        // the cleanup in the copy, including the removal of the folder that the parent still uses.
        _exit(reply == "ERROR refused: this Pellix serves only its own user\n" ? 0 : 4);
    }
    // The loop stops at the first text in refusal, so the one from the first half must go. The
    // rounds are limited so that a child that never connects makes the test fail instead of hang.
    refusal.clear();
    for (int i = 0; i < 5000 && refusal.empty(); ++i) {
        EXPECT_LT(listener.acceptOne(&refusal), 0);
        usleep(1000);
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_NE(refusal.find("refused a connection from user 65534"), std::string::npos) << refusal;
}

namespace {

// The running program's side: Et_Instance serving from Tcl's event loop, Et_InstanceRequest
// a procedure that records the requests (and fails for one dictionary).
class ServingInterp : public ::testing::Test {
protected:
    // The order counts: Tcl wants Tcl_FindExecutable before the first interpreter, and the
    // procedure is defined before listening starts, so that no request can find it missing.
    void SetUp() override {
        Tcl_FindExecutable("runtime_unit_tests");
        interp_ = Tcl_CreateInterp();
        Tcl_CreateObjCommand(interp_, "Et_Instance", InstanceObjCmd, nullptr, nullptr);
        // A request reaches the procedure as a dict whose dictionary key is there only when one
        // was given, hence the "dict exists" before the "dict get". The error comes before
        // lappend, so a failed request is not recorded.
        ASSERT_EQ(Tcl_Eval(interp_,
                           "set requests {}\n"
                           "proc Et_InstanceRequest {request} {\n"
                           "    if {[dict exists $request dictionary] && [string match */missing.txt [dict get $request dictionary]]} {\n"
                           "        error \"no such dictionary\"\n"
                           "    }\n"
                           "    lappend ::requests $request\n"
                           "}"),
                  TCL_OK);
        path_ = runtime_.socket();
        // The braces keep the path one word for Tcl, even with spaces in it.
        const std::string listen = "Et_Instance listen {" + path_ + "}";
        ASSERT_EQ(Tcl_Eval(interp_, listen.c_str()), TCL_OK) << Tcl_GetStringResult(interp_);
    }
    void TearDown() override {
        // Closing comes first, while the interpreter that has the command and serves the socket
        // still exists.
        Tcl_Eval(interp_, "Et_Instance close");
        Tcl_DeleteInterp(interp_);
    }

    // Sends bytes from another thread while the event loop here serves; the reply.
    std::string exchange(const std::string &bytes) {
        // The client waits for a reply that only this thread's event loop can produce, so the two
        // must run side by side. The interpreter stays with the thread that made it, as Tcl
        // requires; the client touches just the socket, reply and done.
        std::string reply;
        // done is atomic because both threads use it, while reply is read only after join. The
        // loop asks Tcl not to wait, so it notices done soon after the client ends, and it sleeps
        // a millisecond when there was no event.
        std::atomic<bool> done{false};
        std::thread client([&] {
            reply = rawExchange(path_, bytes);
            done = true;
        });
        while (!done) Tcl_DoOneEvent(TCL_ALL_EVENTS | TCL_DONT_WAIT) || usleep(1000);
        client.join();
        return reply;
    }

    std::string requests() {
        Tcl_Eval(interp_, "set requests");
        return Tcl_GetStringResult(interp_);
    }

    RuntimeFolder runtime_;
    std::string path_;
    Tcl_Interp *interp_ = nullptr;
};

}  // namespace

// The first field is the sender's working folder, the others its command line without the program
// name. The folder makes "dict.txt" into /home/me/dict.txt, since the running program may have
// been started elsewhere. A folder alone is a valid request too.
TEST_F(ServingInterp, RequestsAreCarriedOutAndAnswered) {
    EXPECT_EQ(exchange(instance::EncodeRequest({"/home/me", "--lookup", "bla ma"})), "OK\n");
    EXPECT_EQ(exchange(instance::EncodeRequest({"/home/me", "--new-window", "dict.txt"})), "OK\n");
    EXPECT_EQ(exchange(instance::EncodeRequest({"/home/me", "--lookup-selection"})), "OK\n");
    EXPECT_EQ(exchange(instance::EncodeRequest({"/home/me"})), "OK\n");
    EXPECT_EQ(requests(),
              "{window 0 selection 0 lookup {bla ma}} {window 1 selection 0 dictionary /home/me/dict.txt} "
              "{window 0 selection 1} {window 0 selection 0}");
    // The error raised by the procedure comes back to the sender as the text of the reply.
    EXPECT_EQ(exchange(instance::EncodeRequest({"/home/me", "missing.txt"})), "ERROR no such dictionary\n");
    Tcl_Eval(interp_, "Et_Instance path");
    EXPECT_EQ(std::string(Tcl_GetStringResult(interp_)), path_);
}

// Two stages can refuse: first the reader, for bytes that form no request, then the command line
// parser, for a whole request with wrong words. Both answer with "bad request:" and the reason.
TEST_F(ServingInterp, MalformedRequestsGetAClearErrorAndServingGoesOn) {
    const std::string magic = instance::kRequestMagic;
    EXPECT_EQ(exchange("hello\n"), "ERROR bad request: not a Pellix request\n");
    EXPECT_EQ(exchange(""), "ERROR bad request: empty request\n");
    EXPECT_EQ(exchange(magic + "3\n1\na\n"), "ERROR bad request: request cut short\n");
    EXPECT_EQ(exchange(magic + "1\n99999999\n"), "ERROR bad request: bad field length\n");
    EXPECT_EQ(exchange(instance::EncodeRequest({"/", "--bogus"})), "ERROR bad request: unknown option '--bogus'\n");
    EXPECT_EQ(exchange(instance::EncodeRequest({"/", "--lookup"})), "ERROR bad request: option --lookup needs a text\n");
    EXPECT_EQ(exchange(instance::EncodeRequest({"/", "--help"})),
              "ERROR bad request: --help and --version are answered by the command itself\n");
    // None of the requests above reached the procedure. The valid one that follows shows that a
    // refusal ends its own connection and not the listening.
    EXPECT_EQ(requests(), "");
    EXPECT_EQ(exchange(instance::EncodeRequest({"/", "--lookup=chos"})), "OK\n");
    EXPECT_EQ(requests(), "{window 0 selection 0 lookup chos}");
}

TEST_F(ServingInterp, WithoutTheProcedureARequestIsRefused) {
    // Renaming to an empty name deletes a Tcl command. The socket still listens, so the sender
    // gets an answer, without "bad request" because the request itself was well formed.
    Tcl_Eval(interp_, "rename Et_InstanceRequest {}");
    EXPECT_EQ(exchange(instance::EncodeRequest({"/"})), "ERROR this Pellix takes no requests\n");
}
