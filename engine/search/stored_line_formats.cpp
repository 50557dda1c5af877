// The line formats kept beside the header indexes.
#include "engine/search/stored_line_formats.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "engine/dictionary/scan_guard.h"
#include "engine/tables/content_hash.h"

namespace {

// Turns a line format into a fixed record followed by its title, and accepts such bytes back only
// when every check passes. remember derives a key from the text, encodes the format and renames a
// finished temporary file over the target. recall reads that file, derives the key again with the
// same arguments and lets decode compare the two. Failures are silent: recall returns false and
// remember returns without replacing the stored file.
const char kMagic[8] = {'P', 'L', 'X', 'L', 'F', 'M', 'T', '1'};
// Stored in native order: a machine of the opposite order reads 0x0102030405060708 here, and
// decode refuses the record.
const uint64_t kByteOrder = 0x0807060504030201ull;
// The slot of a key that names no table.
const int kNoTable = -1;
// A title longer than this is no memo's (a title is one line of a file's top).
const uint64_t kMostTitleBytes = 1 << 16;

// Copied to and from the file as raw memory, so field order and sizes are the file format. hash
// must stay last, since hashOf covers exactly the bytes before it.
struct Record {
    char magic[8];
    uint64_t byteOrder;
    HeaderIndexKey key;
    uint64_t separator;
    uint64_t bodyOffset;
    uint64_t titleBytes;
    uint64_t hash;  // of the record before it and the title after it
};

uint64_t hashOf(const Record &r, const char *title, size_t titleBytes) {
    ContentHash h(5);
    h.add(&r, offsetof(Record, hash));
    h.add(title, titleBytes);
    return h.value();
}

}  // namespace

std::string StoredLineFormats::encode(const HeaderIndexKey &key, const LineFormat &format) {
    Record r = Record();
    std::memcpy(r.magic, kMagic, sizeof kMagic);
    r.byteOrder = kByteOrder;
    r.key = key;
    r.separator = static_cast<uint64_t>(format.separator);
    r.bodyOffset = format.bodyOffset;
    r.titleBytes = format.title.size();
    // Must follow the other assignments, because the hash covers them.
    r.hash = hashOf(r, format.title.data(), format.title.size());
    std::string bytes(reinterpret_cast<const char *>(&r), sizeof r);
    return bytes + format.title;
}

bool StoredLineFormats::decode(const std::string &bytes, const HeaderIndexKey &key, LineFormat *format) {
    Record r;
    if (bytes.size() < sizeof r) return false;
    std::memcpy(&r, bytes.data(), sizeof r);
    // The order matters: titleBytes is bounded before it enters the sum, and the size must match
    // exactly (a 5-byte title needs sizeof r + 5) before hashOf reads the title. On failure
    // *format is untouched.
    if (std::memcmp(r.magic, kMagic, sizeof kMagic) != 0 || r.byteOrder != kByteOrder || r.key != key ||
        r.titleBytes > kMostTitleBytes || bytes.size() != sizeof r + r.titleBytes ||
        r.separator > static_cast<uint64_t>(EntrySeparator::kTab) || r.bodyOffset > key.textSize ||
        r.hash != hashOf(r, bytes.data() + sizeof r, r.titleBytes))
        return false;
    *format = LineFormat();
    format->separator = static_cast<EntrySeparator>(r.separator);
    format->bodyOffset = static_cast<uint32_t>(r.bodyOffset);
    format->title.assign(bytes.data() + sizeof r, r.titleBytes);
    return true;
}

bool StoredLineFormats::recall(const std::string &path, const FileIdentity &identity, const char *text, uint32_t size,
                               LineFormat *format) const {
    if (!store_.enabled() || HeaderIndexStore::codeIdentity() == 0) return false;
    // O_NONBLOCK keeps a FIFO at this path from stalling the open; fstat then examines the very
    // file that was opened.
    const int fd = open(store_.formatPath(path).c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) return false;
    struct stat st;
    std::string bytes;
    const bool plausible = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid() &&
                           (st.st_mode & (S_IWGRP | S_IWOTH)) == 0 &&
                           st.st_size <= static_cast<off_t>(sizeof(Record) + kMostTitleBytes);
    if (plausible) {
        bytes.resize(static_cast<size_t>(st.st_size));
        // A short read leaves bytes empty, which decode rejects by size.
        if (pread(fd, &bytes[0], bytes.size(), 0) != static_cast<ssize_t>(bytes.size())) bytes.clear();
    }
    close(fd);
    return plausible && decode(bytes, HeaderIndexStore::keyFor(identity, text, size, kNoTable, 0), format);
}

void StoredLineFormats::remember(const std::string &path, const FileIdentity &identity, const char *text,
                                 uint32_t size, const LineFormat &format) const {
    if (!store_.enabled() || HeaderIndexStore::codeIdentity() == 0 || format.needsConversion()) return;
    HeaderIndexKey key;
    // Deriving the key reads the mapped text, so a fault there ends in writing nothing.
    if (!runGuardedScan(text, size, [&] { key = HeaderIndexStore::keyFor(identity, text, size, kNoTable, 0); })) return;
    if (!store_.makeDirectory()) return;
    const std::string bytes = encode(key, format);
    const std::string target = store_.formatPath(path);
    std::vector<char> name(target.begin(), target.end());
    const char suffix[] = ".tmp-XXXXXX";
    // sizeof includes the NUL that mkostemp needs; it fills in the X's in place, so name is then
    // the real file.
    name.insert(name.end(), suffix, suffix + sizeof suffix);
    const int fd = mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) return;
    bool ok = fchmod(fd, S_IRUSR | S_IWUSR) == 0;
    for (size_t done = 0; ok && done < bytes.size();) {
        const ssize_t w = write(fd, bytes.data() + done, bytes.size() - done);
        if (w < 0 && errno == EINTR) continue;
        ok = w > 0;
        if (ok) done += static_cast<size_t>(w);
    }
    // close comes first so that it runs even after a failed write.
    ok = close(fd) == 0 && ok;
    if (ok && rename(name.data(), target.c_str()) == 0) {
        store_.cleanUp(target);
    } else {
        unlink(name.data());
    }
}
