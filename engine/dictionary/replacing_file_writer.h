// Writing a file so that a failure never leaves it half written: the new contents go to a
// temporary file beside the target, which then replaces the target by rename. Until the
// rename the old file is untouched; after a failure it is still there (or, when there was
// none, nothing is).
#pragma once

#include <cstddef>
#include <cstdio>
#include <functional>
#include <string>

#include "engine/dictionary/dictionary_file.h"

// A file that must not be overwritten, and what it is ("a dictionary in use").
struct ProtectedFile {
    FileIdentity identity;
    const char *what;
};

/*
 * writeFileReplacing --
 *   Writes path with write(file), which returns false when a write failed (errno then
 *   says why).
 *   - A path that names a directory, or one of the `protectedFiles` (same device and
 *     inode: the file itself, a hard link or a symbolic link to it), is refused; so is a
 *     symbolic link to a file that does not exist (it would be replaced by a file).
 *   - An existing regular file that may not be written is refused. Otherwise the new
 *     file gets its permission bits (and, where allowed, its owner); a symbolic link is
 *     written through, to the file it names, and stays a link.
 *   - A new file is created with the permissions that fopen would give it (0666 less
 *     the umask).
 *   - An existing file that is not regular (a device such as /dev/null, a FIFO) is
 *     written directly, since it cannot be replaced.
 * Results:
 *   True when every byte was written, flushed to disk and the file is in place. Otherwise
 *   false with *why saying why, as the system words it ("no space left on device", "file
 *   too large", "permission denied") or "it is " and the protected file's `what`; a
 *   temporary file is never left behind.
 */
bool writeFileReplacing(const char *path, const ProtectedFile *protectedFiles, size_t protectedCount,
                        const std::function<bool(std::FILE *)> &write, std::string *why);
