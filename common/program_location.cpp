// Finding the program's own location and its data directory on Linux.
#include "common/program_location.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#ifndef PELLIX_INSTALLED_DATA_RELATIVE
#define PELLIX_INSTALLED_DATA_RELATIVE "../share/pellix"
#endif

namespace {

const char kMarkerFile[] = "hintro.thl";

// The path with every link and "." / ".." resolved, or empty when it does not exist.
std::string Resolved(const std::string &path) {
    char *real = realpath(path.c_str(), nullptr);
    if (real == nullptr) return std::string();
    std::string result(real);
    std::free(real);
    return result;
}

bool IsDataDirectory(const std::string &dir) {
    struct stat info;
    return stat(dir.c_str(), &info) == 0 && S_ISDIR(info.st_mode) &&
           stat((dir + "/" + kMarkerFile).c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

}  // namespace

std::string DirectoryOf(const std::string &path) {
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string ExecutablePath(const char *argv0) {
    // readlink does not terminate; a path that fills the buffer may be cut: refuse it.
    char buffer[PATH_MAX + 1];
    const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer);
    if (n > 0 && static_cast<size_t>(n) < sizeof buffer) return std::string(buffer, static_cast<size_t>(n));
    if (argv0 != nullptr && std::strchr(argv0, '/') != nullptr) return Resolved(argv0);
    return std::string();
}

std::string DataDirectoryFor(const std::string &programDir, const char *installedRelative) {
    const std::string beside = programDir + "/lib";
    for (const std::string &candidate : {beside, programDir + "/" + installedRelative}) {
        if (!IsDataDirectory(candidate)) continue;
        const std::string real = Resolved(candidate);
        return real.empty() ? candidate : real;
    }
    return beside;
}

std::string ProgramDataDirectory(const char *argv0) {
    const std::string executable = ExecutablePath(argv0);
    if (executable.empty()) return std::string();
    return DataDirectoryFor(DirectoryOf(executable), PELLIX_INSTALLED_DATA_RELATIVE);
}
