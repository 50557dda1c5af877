// writeFileReplacing: a temporary file and a rename.
#include "engine/dictionary/replacing_file_writer.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The system's reason for errno, as Tcl words it: "no space left on device".
std::string reasonOf(int error) {
    std::string reason = std::strerror(error != 0 ? error : EIO);
    if (!reason.empty() && reason[0] >= 'A' && reason[0] <= 'Z') reason[0] = static_cast<char>(reason[0] - 'A' + 'a');
    return reason;
}

// False with *why set from errno.
bool failed(std::string *why) {
    *why = reasonOf(errno);
    return false;
}

// Writes to an already open descriptor through stdio; closes it. True when all went well,
// else false with *why from the first call that failed.
bool writeAndClose(int fd, const std::function<bool(std::FILE *)> &write, bool sync, std::string *why) {
    std::FILE *file = fdopen(fd, "w");
    if (file == nullptr) {
        failed(why);
        close(fd);
        return false;
    }
    errno = 0;
    bool ok = write(file);
    if (!ok) failed(why);
    if (std::fflush(file) != 0 || std::ferror(file)) {
        if (ok) failed(why);
        ok = false;
    }
    if (ok && sync && fsync(fileno(file)) != 0) ok = failed(why);
    if (std::fclose(file) != 0 && ok) ok = failed(why);
    return ok;
}

std::string directoryOf(const std::string &path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

mode_t creationMode() {
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

}  // namespace

bool writeFileReplacing(const char *path, const ProtectedFile *protectedFiles, size_t protectedCount,
                        const std::function<bool(std::FILE *)> &write, std::string *why) {
    struct stat st;
    const bool exists = stat(path, &st) == 0;
    if (exists) {
        const FileIdentity target = FileIdentity::of(st);
        for (size_t i = 0; i < protectedCount; ++i) {
            if (protectedFiles[i].identity.sameFile(target)) {
                *why = std::string("it is ") + protectedFiles[i].what;
                return false;
            }
        }
        if (S_ISDIR(st.st_mode)) {
            *why = reasonOf(EISDIR);
            return false;
        }
        if (!S_ISREG(st.st_mode)) {
            // A device or a FIFO: write to it as it is (without blocking on a FIFO that
            // has no reader).
            int fd = open(path, O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd < 0) return failed(why);
            fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
            return writeAndClose(fd, write, false, why);
        }
        if (access(path, W_OK) != 0) return failed(why);
    } else if (errno != ENOENT) {
        return failed(why);
    } else {
        struct stat link;
        if (lstat(path, &link) == 0 && S_ISLNK(link.st_mode)) {
            // Renaming onto it would replace the link by a file.
            *why = "it is a symbolic link to a file that does not exist";
            return false;
        }
    }

    // The file that will be replaced: through symbolic links, so that they stay links.
    std::string target = path;
    if (exists) {
        char resolved[PATH_MAX];
        if (realpath(path, resolved) == nullptr) return failed(why);
        target = resolved;
    }
    std::string temporary = directoryOf(target) + "/.pellix-export-XXXXXX";
    int fd = mkostemp(&temporary[0], O_CLOEXEC);
    if (fd < 0) return failed(why);
    if (exists) {
        (void)fchown(fd, st.st_uid, st.st_gid);  // only possible for the owner's own group or root
        fchmod(fd, st.st_mode & 07777);
    } else {
        fchmod(fd, creationMode());
    }
    if (!writeAndClose(fd, write, true, why)) {
        unlink(temporary.c_str());
        return false;
    }
    if (rename(temporary.c_str(), target.c_str()) != 0) {
        failed(why);
        unlink(temporary.c_str());
        return false;
    }
    return true;
}
