// Writing a file so that a failure never leaves it half written: the new contents go to a
// temporary file beside the target, which then replaces the target by rename. Until the
// rename the old file is untouched; after a failure it is still there (or, when there was
// none, nothing is).
#pragma once

#include <cstddef>
#include <cstdio>
#include <functional>

#include "engine/dictionary/dictionary_file.h"

/*
 * writeFileReplacing --
 *   Writes path with write(file), which returns false when a write failed.
 *   - A path that names a directory, or one of the `protectedFiles` (same device and
 *     inode: the file itself, a hard link or a symbolic link to it), is refused.
 *   - An existing regular file that may not be written is refused. Otherwise the new
 *     file gets its permission bits (and, where allowed, its owner); a symbolic link is
 *     written through, to the file it names, and stays a link.
 *   - A new file is created with the permissions that fopen would give it (0666 less
 *     the umask).
 *   - An existing file that is not regular (a device such as /dev/null, a FIFO) is
 *     written directly, since it cannot be replaced.
 * Results:
 *   True when every byte was written, flushed to disk and the file is in place.
 */
bool writeFileReplacing(const char *path, const FileIdentity *protectedFiles, size_t protectedCount,
                        const std::function<bool(std::FILE *)> &write);
