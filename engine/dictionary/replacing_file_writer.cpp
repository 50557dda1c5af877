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

// Writes to an already open descriptor through stdio; closes it. True when all went well.
bool writeAndClose(int fd, const std::function<bool(std::FILE *)> &write, bool sync) {
    std::FILE *file = fdopen(fd, "w");
    if (file == nullptr) {
        close(fd);
        return false;
    }
    bool ok = write(file);
    if (std::fflush(file) != 0 || std::ferror(file)) ok = false;
    if (ok && sync && fsync(fileno(file)) != 0) ok = false;
    if (std::fclose(file) != 0) ok = false;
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

bool writeFileReplacing(const char *path, const FileIdentity *protectedFiles, size_t protectedCount,
                        const std::function<bool(std::FILE *)> &write) {
    struct stat st;
    const bool exists = stat(path, &st) == 0;
    if (exists) {
        const FileIdentity target = FileIdentity::of(st);
        for (size_t i = 0; i < protectedCount; ++i)
            if (protectedFiles[i].sameFile(target)) return false;
        if (S_ISDIR(st.st_mode)) return false;
        if (!S_ISREG(st.st_mode)) {
            // A device or a FIFO: write to it as it is (without blocking on a FIFO that
            // has no reader).
            int fd = open(path, O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd < 0) return false;
            fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
            return writeAndClose(fd, write, false);
        }
        if (access(path, W_OK) != 0) return false;
    } else if (errno != ENOENT) {
        return false;
    }

    // The file that will be replaced: through symbolic links, so that they stay links.
    std::string target = path;
    if (exists) {
        char resolved[PATH_MAX];
        if (realpath(path, resolved) == nullptr) return false;
        target = resolved;
    }
    std::string temporary = directoryOf(target) + "/.pellix-export-XXXXXX";
    int fd = mkostemp(&temporary[0], O_CLOEXEC);
    if (fd < 0) return false;
    if (exists) {
        (void)fchown(fd, st.st_uid, st.st_gid);  // only possible for the owner's own group or root
        fchmod(fd, st.st_mode & 07777);
    } else {
        fchmod(fd, creationMode());
    }
    if (!writeAndClose(fd, write, true) || rename(temporary.c_str(), target.c_str()) != 0) {
        unlink(temporary.c_str());
        return false;
    }
    return true;
}
