// Read-only mapping of a dictionary file with mmap.
#include "engine/dictionary/dictionary_file.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/dictionary/scan_guard.h"

namespace {

// How much of a file's start tells its line ends.
constexpr size_t kLineEndSample = 64 * 1024;

// True when the file's first bytes end lines with CR alone (old Mac text): a CR and no LF
// among them.
bool endsLinesWithCr(int fd, size_t length) {
    char sample[4096];
    bool cr = false;
    for (off_t at = 0; static_cast<size_t>(at) < length && static_cast<size_t>(at) < kLineEndSample;) {
        const ssize_t n = pread(fd, sample, sizeof sample, at);
        if (n <= 0) break;
        if (std::memchr(sample, '\n', static_cast<size_t>(n)) != nullptr) return false;
        cr = cr || std::memchr(sample, '\r', static_cast<size_t>(n)) != nullptr;
        at += n;
    }
    return cr;
}

// Makes every CR of the private mapping [base, base + length) an LF; false when the file
// shrank under the rewriting.
bool crToLf(void *base, size_t length) {
    char *text = static_cast<char *>(base);
    return runGuardedScan(text, length, [&] {
        for (char *p = text; (p = static_cast<char *>(std::memchr(p, '\r', static_cast<size_t>(text + length - p)))) != nullptr;) {
            *p++ = '\n';
        }
    });
}

}  // namespace

const char *mapDictionaryFile(const char *path, const char **text, uint32_t *size,
                              DictionaryMapping *mapping, MmapFunction mmapFn,
                              FileIdentity *identity, bool populate) {
    *text = nullptr;
    if (mmapFn == nullptr) mmapFn = ::mmap;

    // O_NONBLOCK so that naming a FIFO cannot hang the program in open(); it changes
    // nothing for a regular file.
    int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return "no access";
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return "no access";  // directories, devices, FIFOs: nothing to map
    }
    // The engine's size type is 32 bits: a larger file must not wrap to a small size.
    if (st.st_size <= 0 || static_cast<unsigned long long>(st.st_size) > UINT32_MAX) {
        close(fd);
        return "bad size";
    }
    size_t length = static_cast<size_t>(st.st_size);
    (void)posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    // A file whose lines end with CR alone is read as if they ended with LF: its pages are
    // rewritten in a private copy (memory as large as the file; the file is not touched).
    const bool crLines = endsLinesWithCr(fd, length);

    // MAP_POPULATE: every search reads every page, and the kernel maps them in one pass
    // faster than a page fault for every few pages.
    void *base = mmapFn(nullptr, length, crLines ? PROT_READ | PROT_WRITE : PROT_READ,
                        MAP_PRIVATE | (populate ? MAP_POPULATE : 0), fd, 0);
    int mapError = errno;
    close(fd);  // the mapping keeps the file
    if (base == MAP_FAILED) {
        // ENODEV/EACCES/EINVAL: this file cannot be mapped at all (the counterpart of a
        // failed CreateFileMapping); anything else is a failure to place the view.
        if (mapError == ENODEV || mapError == EACCES || mapError == EINVAL) {
            return "cannot create mapping";
        }
        return "cannot map";
    }
    (void)madvise(base, length, MADV_SEQUENTIAL);
    if (crLines) {
        const bool rewritten = crToLf(base, length);
        mprotect(base, length, PROT_READ);
        if (!rewritten) {
            munmap(base, length);
            return "bad size";  // the file shrank while it was read
        }
    }

    // A UTF-8 byte order mark at the start is no part of the first entry.
    const char *start = static_cast<const char *>(base);
    size_t skip = 0;
    if (length >= 3 && std::memcmp(start, "\xEF\xBB\xBF", 3) == 0) skip = 3;
    if (skip == length) {
        munmap(base, length);
        return "bad size";  // nothing but the mark
    }

    if (identity != nullptr) *identity = FileIdentity::of(st);
    mapping->base = base;
    mapping->length = length;
    mapping->populated = populate;
    *text = start + skip;
    *size = static_cast<uint32_t>(length - skip);
    return nullptr;
}

FileIdentity FileIdentity::of(const struct stat &st) {
    FileIdentity id;
    id.device = st.st_dev;
    id.inode = st.st_ino;
    id.size = st.st_size;
    id.mtimeSeconds = st.st_mtim.tv_sec;
    id.mtimeNanoseconds = st.st_mtim.tv_nsec;
    return id;
}

void unmapDictionaryFile(DictionaryMapping *mapping) {
    if (mapping->base != nullptr) munmap(mapping->base, mapping->length);
    mapping->base = nullptr;
    mapping->length = 0;
    mapping->populated = false;
}

#ifndef MADV_POPULATE_READ
#define MADV_POPULATE_READ 22  // Linux 5.14; older kernels refuse it with EINVAL
#endif

void populateMappedRange(const char *start, const char *stop) {
    if (stop <= start) return;
    // madvise wants a page-aligned start.
    const uintptr_t pageMask = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE)) - 1;
    const uintptr_t first = reinterpret_cast<uintptr_t>(start) & ~pageMask;
    (void)madvise(reinterpret_cast<void *>(first), reinterpret_cast<uintptr_t>(stop) - first, MADV_POPULATE_READ);
}
