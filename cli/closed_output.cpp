// Telling that the reader of the output has gone.
#include "cli/closed_output.h"

#include <poll.h>
#include <sys/stat.h>

bool outputCanClose(int fd) {
    struct stat st;
    return fstat(fd, &st) == 0 && (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode));
}

bool outputClosed(int fd) {
    if (!outputCanClose(fd)) return false;
    struct pollfd p = {fd, POLLOUT, 0};
    // A pipe without readers polls as an error, a socket whose peer is gone as a hang-up.
    return poll(&p, 1, 0) == 1 && (p.revents & (POLLERR | POLLHUP)) != 0;
}
