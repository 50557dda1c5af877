// Read-only mapping of a whole dictionary file. The engine searches the mapped bytes in
// place and never copies, parses ahead or indexes them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <sys/stat.h>
#include <sys/types.h>
#include <ctime>

// What keeps a mapped dictionary alive: the start and length of the mmap'ed view.
// Invariant: base is null exactly when nothing is mapped.
struct DictionaryMapping {
    void *base = nullptr;
    size_t length = 0;
    bool populated = false;  // its pages were mapped in when it was made
};

// What identifies the contents of a file on disk: the same device, inode, size and
// modification time (with nanoseconds) mean the file was not changed or replaced.
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    time_t mtimeSeconds = 0;
    long mtimeNanoseconds = 0;

    static FileIdentity of(const struct stat &st);
    bool operator==(const FileIdentity &other) const {
        return device == other.device && inode == other.inode && size == other.size &&
               mtimeSeconds == other.mtimeSeconds && mtimeNanoseconds == other.mtimeNanoseconds;
    }
    bool operator!=(const FileIdentity &other) const { return !(*this == other); }
    // The same file (device and inode), whatever its contents.
    bool sameFile(const FileIdentity &other) const { return device == other.device && inode == other.inode; }
};

// The mmap call, replaceable so that tests can make the mapping step fail.
using MmapFunction = void *(*)(void *, size_t, int, int, int, off_t);

// Maps the file at `path` read-only (MAP_PRIVATE/PROT_READ, advised for sequential
// reading; populated at once unless populate is false). On success fills *text, *size, *mapping and (when given) *identity, taken from
// the opened file, and returns null. The text leaves out a UTF-8 byte order mark at the
// start; a file whose lines end with CR alone (no LF in its first 64 KB) has every CR
// turned into LF in a private copy of its pages. Otherwise leaves
// *text null and returns one of:
//   "no access"             cannot be opened for reading, or not a regular file
//   "bad size"              empty, or larger than the engine's 32-bit size type
//   "cannot create mapping" the file system refuses to map this file at all
//   "cannot map"            the view cannot be mapped (address space, memory)
// The file descriptor is always closed again before returning.
const char *mapDictionaryFile(const char *path, const char **text, uint32_t *size,
                              DictionaryMapping *mapping, MmapFunction mmapFn = nullptr,
                              FileIdentity *identity = nullptr, bool populate = true);

// Maps in the pages of [start, stop), part of a mapping made without populating, in one
// call (MADV_POPULATE_READ), so that two threads can each map in the part they scan.
// Nothing happens where the kernel cannot do it (before Linux 5.14); a page beyond the
// file's end is not mapped in and raises no signal here (the scan that reads it does).
void populateMappedRange(const char *start, const char *stop);

// Releases a mapping made by mapDictionaryFile; a no-op when nothing is mapped.
void unmapDictionaryFile(DictionaryMapping *mapping);
