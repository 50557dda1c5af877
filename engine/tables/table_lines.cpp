/*
 * Yields lines from memory or a stdio stream through one call, hashing exactly the bytes it hands
 * out.
 */
#include "engine/tables/table_lines.h"

#include <sys/types.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>

// Still null when the text came from memory, which free accepts.
TableLines::~TableLines() { std::free(buffer_); }

bool TableLines::next(std::string &line) {
    line.clear();
    if (file_ == nullptr) {
        if (offset_ >= size_) return false;
        const char *start = data_ + offset_;
        const void *lf = std::memchr(start, '\n', size_ - offset_);
        // The LF is counted: "ab\ncd" gives 3, then 2 for the unterminated rest.
        const size_t n =
            lf != nullptr ? static_cast<size_t>(static_cast<const char *>(lf) - start) + 1 : size_ - offset_;
        line.assign(start, n);
        hash_.add(start, n);
        offset_ += n;
        return true;
    }
    // getline reads the whole line, NUL bytes included, into a buffer it grows.
    errno = 0;
    const ssize_t n = getline(&buffer_, &bufferSize_, file_);
    // getline returns -1 both at the end and on failure; errno, cleared beforehand, singles out
    // exhausted memory.
    if (n < 0) {
        if (errno == ENOMEM) throw std::bad_alloc();
        return false;
    }
    line.assign(buffer_, static_cast<size_t>(n));
    hash_.add(buffer_, static_cast<size_t>(n));
    return true;
}
