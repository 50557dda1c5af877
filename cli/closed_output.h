// Whether the reader of the output has gone: a pipe (or socket) whose other end is closed,
// as when `pellix-search ... | head -1` has its line. A search that writes nothing for a
// while (best order, the hits waiting for the end of the scan) asks between two chunks of
// its scan, so that it ends at once instead of at its next write.
#pragma once

// True when fd is a pipe or socket whose reading end is closed (poll reports an error or a
// hang-up without blocking); false for any other file, terminal or device, and for an
// open pipe.
bool outputClosed(int fd);

// Whether fd is a pipe or a socket (only these can lose their reader).
bool outputCanClose(int fd);
