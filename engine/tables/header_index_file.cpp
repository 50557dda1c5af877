// Writing and reading header index files.
#include "engine/tables/header_index_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "engine/tables/content_hash.h"

namespace {

const char kMagic[8] = {'P', 'L', 'X', 'H', 'D', 'R', 'I', 'X'};
const uint64_t kByteOrder = 0x0807060504030201ull;
// Counts up with every change of the layout or of what the parts mean.
const uint64_t kFormatVersion = 1;
const size_t kAlign = 64;

struct IndexHeader {
    char magic[8];
    uint64_t byteOrder;
    uint64_t formatVersion;
    uint64_t headerBytes;
    HeaderIndexKey key;
    uint64_t extra;
    uint64_t lines;
    uint64_t blockCount;
    uint64_t textBytes;
    uint64_t lastLineEnd;
    uint64_t startsOffset;
    uint64_t blocksOffset;
    uint64_t textOffset;
    uint64_t fileBytes;
    uint32_t byteCounts[256];
    uint64_t bodyHash;    // hashOfParts
    uint64_t headerHash;  // of every byte before it
};
static_assert(sizeof(HeaderIndexKey) == 10 * 8, "the key is stored as it is laid out");
static_assert(sizeof(IndexHeader) % 8 == 0, "no padding at the header's end");

uint64_t alignUp(uint64_t n) { return (n + kAlign - 1) / kAlign * kAlign; }

uint64_t headerHashOf(const IndexHeader &h) { return ContentHash::of(&h, offsetof(IndexHeader, headerHash)); }

// The layout for parts of these sizes; false when the sizes cannot be laid out.
bool layOut(uint64_t lines, uint64_t textBytes, IndexHeader *h) {
    if (lines > UINT32_MAX || textBytes > UINT32_MAX) return false;
    h->lines = lines;
    h->blockCount = (lines + ConvertedHeaders::kBlockLines - 1) / ConvertedHeaders::kBlockLines;
    h->textBytes = textBytes;
    h->startsOffset = alignUp(sizeof(IndexHeader));
    h->blocksOffset = alignUp(h->startsOffset + lines * 4);
    h->textOffset = alignUp(h->blocksOffset + h->blockCount * 4);
    h->fileBytes = h->textOffset + textBytes;
    return true;
}

// The hash that ties the parts together: of the line starts, the block starts and the
// text, each hashed alone (the text's hash is also made by checkText, on the way).
uint64_t hashOfParts(uint64_t startsHash, uint64_t blocksHash, uint64_t textHash) {
    ContentHash h(kFormatVersion);
    h.addValue(startsHash);
    h.addValue(blocksHash);
    h.addValue(textHash);
    return h.value();
}

uint64_t load64(const char *p) {
    uint64_t w;
    std::memcpy(&w, p, sizeof w);
    return w;
}

/*
 * checkTextBody --
 *   Hashes the text (as ContentHash::of would) and checks it on the way: exactly `lines`
 *   NULs, the last byte one of them, and each block start blocks[b] (b >= 1) the byte after
 *   NUL number b * kBlockLines (blocks[0] is checked by the caller). One pass, at about the
 *   speed of reading memory: the NULs of each 8-byte word are counted at once, and looked
 *   at one by one only in the word where a block begins.
 * Results:
 *   False when a check fails; *hash is the text's hash otherwise.
 */
__attribute__((always_inline)) inline bool checkTextBody(const char *text, size_t n, size_t lines,
                                                         const uint32_t *blocks, size_t blockCount, uint64_t *hash) {
    const uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full;
    ContentHash h;
    uint64_t lanes[4];
    h.lanes(lanes);
    size_t nuls = 0;
    size_t nextBlock = 1;
    size_t nextBlockLine = ConvertedHeaders::kBlockLines;
    bool ok = true;
    // The NULs of the word w at `at`: counted; where the form of a block's first line
    // begins in it, that place is checked against the block's start.
    auto nulsOf = [&](uint64_t w, size_t at) {
        uint64_t z = ~(((w & kLow7) + kLow7) | w | kLow7);  // the high bit of each zero byte
        const size_t count = static_cast<size_t>(__builtin_popcountll(z));
        if (nuls + count < nextBlockLine || nextBlockLine >= lines) {
            nuls += count;
            return;
        }
        while (z != 0) {
            const size_t byte = static_cast<size_t>(__builtin_ctzll(z)) >> 3;
            z &= z - 1;
            if (++nuls == nextBlockLine && nuls < lines) {
                ok = ok && blocks[nextBlock] == at + byte + 1;
                ++nextBlock;
                nextBlockLine += ConvertedHeaders::kBlockLines;
            }
        }
    };
    size_t i = 0;
    for (; i + ContentHash::kStripe <= n; i += ContentHash::kStripe) {
        for (int k = 0; k < 4; ++k) {
            const uint64_t w = load64(text + i + 8 * k);
            lanes[k] = ContentHash::round(lanes[k], w);
            nulsOf(w, i + 8 * k);
        }
    }
    h.takeLanes(lanes, i);
    h.add(text + i, n - i);
    for (; i < n; ++i) {
        if (text[i] != '\0') continue;
        if (++nuls == nextBlockLine && nuls < lines) {
            ok = ok && blocks[nextBlock] == i + 1;
            ++nextBlock;
            nextBlockLine += ConvertedHeaders::kBlockLines;
        }
    }
    *hash = h.value();
    return ok && nuls == lines && (n == 0 || text[n - 1] == '\0') && nextBlock == (blockCount > 0 ? blockCount : 1);
}

#if defined(__x86_64__)
__attribute__((target("popcnt"))) bool checkTextPopcnt(const char *text, size_t n, size_t lines, const uint32_t *blocks,
                                                        size_t blockCount, uint64_t *hash) {
    return checkTextBody(text, n, lines, blocks, blockCount, hash);
}
#endif

bool checkText(const char *text, size_t n, size_t lines, const uint32_t *blocks, size_t blockCount, uint64_t *hash) {
#if defined(__x86_64__)
    static const bool popcnt = __builtin_cpu_supports("popcnt");
    if (popcnt) return checkTextPopcnt(text, n, lines, blocks, blockCount, hash);
#endif
    return checkTextBody(text, n, lines, blocks, blockCount, hash);
}

// Whether the line starts rise, the last at or before lastLineEnd, which lies within the
// dictionary's text.
bool checkStarts(const uint32_t *starts, size_t lines, uint64_t lastLineEnd, uint64_t textSize) {
    if (lastLineEnd > textSize) return false;
    bool rising = true;
    for (size_t k = 1; k < lines; ++k) rising &= starts[k - 1] < starts[k];
    return rising && (lines == 0 || starts[lines - 1] <= lastLineEnd);
}

// Checks the header alone: format, key, its own hash and a layout that fits size bytes.
bool checkHeader(const IndexHeader &h, size_t size, const HeaderIndexKey *key) {
    if (std::memcmp(h.magic, kMagic, sizeof kMagic) != 0 || h.byteOrder != kByteOrder ||
        h.formatVersion != kFormatVersion || h.headerBytes != sizeof(IndexHeader) || h.headerHash != headerHashOf(h))
        return false;
    if (key != nullptr && h.key != *key) return false;
    IndexHeader expected = h;
    if (!layOut(h.lines, h.textBytes, &expected)) return false;
    return expected.blockCount == h.blockCount && expected.startsOffset == h.startsOffset &&
           expected.blocksOffset == h.blocksOffset && expected.textOffset == h.textOffset &&
           expected.fileBytes == h.fileBytes && h.fileBytes == size && (h.lines == 0) == (h.textBytes == 0);
}

bool writeAll(int fd, const void *data, size_t n) {
    const char *p = static_cast<const char *>(data);
    while (n > 0) {
        const ssize_t w = write(fd, p, n);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return false;
        p += w;
        n -= static_cast<size_t>(w);
    }
    return true;
}

}  // namespace

const char *writeHeaderIndex(const std::string &path, const HeaderIndexKey &key, uint64_t extra,
                             const ConvertedHeaders &cache) {
    if (cache.state() != ConvertedHeaders::State::kComplete) return "the converted headers are not complete";
    IndexHeader h = IndexHeader();  // every byte zero
    std::memcpy(h.magic, kMagic, sizeof kMagic);
    h.byteOrder = kByteOrder;
    h.formatVersion = kFormatVersion;
    h.headerBytes = sizeof h;
    h.key = key;
    h.extra = extra;
    if (!layOut(cache.lineCount(), cache.textBytes(), &h)) return "too large";
    h.lastLineEnd = cache.lastLineEnd();
    std::memcpy(h.byteCounts, cache.byteCounts(), sizeof h.byteCounts);
    const size_t startsBytes = cache.lineCount() * 4, blocksBytes = cache.blockCount() * 4;
    if (cache.blockCount() != h.blockCount) return "the converted headers are inconsistent";
    h.bodyHash = hashOfParts(ContentHash::of(cache.starts(), startsBytes), ContentHash::of(cache.blockStarts(), blocksBytes),
                             ContentHash::of(cache.text(), cache.textBytes()));
    h.headerHash = headerHashOf(h);

    std::vector<char> name(path.begin(), path.end());
    const char suffix[] = ".tmp-XXXXXX";
    name.insert(name.end(), suffix, suffix + sizeof suffix);  // with its NUL
    const int fd = mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) return "cannot create the file";
    const char zeros[kAlign] = {};
    bool ok = fchmod(fd, S_IRUSR | S_IWUSR) == 0 && writeAll(fd, &h, sizeof h) &&
              writeAll(fd, zeros, h.startsOffset - sizeof h) && writeAll(fd, cache.starts(), startsBytes) &&
              writeAll(fd, zeros, h.blocksOffset - h.startsOffset - startsBytes) &&
              writeAll(fd, cache.blockStarts(), blocksBytes) &&
              writeAll(fd, zeros, h.textOffset - h.blocksOffset - blocksBytes) &&
              writeAll(fd, cache.text(), cache.textBytes());
    ok = close(fd) == 0 && ok;
    if (ok && rename(name.data(), path.c_str()) == 0) return nullptr;
    unlink(name.data());
    return "cannot write the file";
}

bool checkHeaderIndex(const void *data, size_t size, const HeaderIndexKey &key, HeaderIndexParts *parts) {
    if (size < sizeof(IndexHeader) || reinterpret_cast<uintptr_t>(data) % 8 != 0) return false;
    const char *bytes = static_cast<const char *>(data);
    IndexHeader h;
    std::memcpy(&h, bytes, sizeof h);
    if (!checkHeader(h, size, &key)) return false;
    const uint32_t *starts = reinterpret_cast<const uint32_t *>(bytes + h.startsOffset);
    const uint32_t *blocks = reinterpret_cast<const uint32_t *>(bytes + h.blocksOffset);
    const char *text = bytes + h.textOffset;
    if (h.blockCount > 0 && blocks[0] != 0) return false;
    // The padding between the parts is zero, as written: every byte of a file read is one
    // the writer made.
    const uint64_t gaps[3][2] = {{sizeof h, h.startsOffset},
                                 {h.startsOffset + h.lines * 4, h.blocksOffset},
                                 {h.blocksOffset + h.blockCount * 4, h.textOffset}};
    for (const auto &gap : gaps)
        for (uint64_t at = gap[0]; at < gap[1]; ++at)
            if (bytes[at] != 0) return false;
    if (!checkStarts(starts, h.lines, h.lastLineEnd, key.textSize)) return false;
    uint64_t textHash = 0;
    if (!checkText(text, h.textBytes, h.lines, blocks, h.blockCount, &textHash)) return false;
    if (hashOfParts(ContentHash::of(starts, h.lines * 4), ContentHash::of(blocks, h.blockCount * 4), textHash) != h.bodyHash)
        return false;
    parts->text = text;
    parts->textBytes = h.textBytes;
    parts->starts = starts;
    parts->lines = h.lines;
    parts->blocks = blocks;
    parts->blockCount = h.blockCount;
    parts->lastLineEnd = static_cast<uint32_t>(h.lastLineEnd);
    parts->extra = h.extra;
    parts->byteCounts = reinterpret_cast<const uint32_t *>(bytes + offsetof(IndexHeader, byteCounts));
    return true;
}

bool readHeaderIndex(const std::string &path, const HeaderIndexKey &key, uint64_t generation, ConvertedHeaders *cache,
                     uint64_t *extra) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) return false;
    struct stat st;
    IndexHeader h;
    // The header first, from the file: a file of another kind is never mapped.
    const bool plausible = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid() &&
                           (st.st_mode & (S_IWGRP | S_IWOTH)) == 0 && st.st_size >= static_cast<off_t>(sizeof h) &&
                           pread(fd, &h, sizeof h, 0) == static_cast<ssize_t>(sizeof h) &&
                           checkHeader(h, static_cast<size_t>(st.st_size), &key);
    if (!plausible) {
        close(fd);
        return false;
    }
    const size_t size = static_cast<size_t>(st.st_size);
    void *base = mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
    close(fd);
    if (base == MAP_FAILED) return false;
    HeaderIndexParts parts;
    if (!checkHeaderIndex(base, size, key, &parts)) {
        munmap(base, size);
        return false;
    }
    cache->adoptMapping(generation, base, size, parts.text, parts.textBytes, parts.starts, parts.lines, parts.blocks,
                        parts.blockCount, parts.lastLineEnd, parts.byteCounts);
    *extra = parts.extra;
    return true;
}

void resealHeaderIndex(void *data, size_t size) {
    if (size < sizeof(IndexHeader) || reinterpret_cast<uintptr_t>(data) % 8 != 0) return;
    char *bytes = static_cast<char *>(data);
    IndexHeader h;
    std::memcpy(&h, bytes, sizeof h);
    IndexHeader laid = h;
    if (!layOut(h.lines, h.textBytes, &laid) || laid.fileBytes != size || laid.startsOffset != h.startsOffset ||
        laid.blocksOffset != h.blocksOffset || laid.textOffset != h.textOffset || laid.blockCount != h.blockCount)
        return;
    h.bodyHash = hashOfParts(ContentHash::of(bytes + h.startsOffset, h.lines * 4),
                             ContentHash::of(bytes + h.blocksOffset, h.blockCount * 4),
                             ContentHash::of(bytes + h.textOffset, h.textBytes));
    h.headerHash = headerHashOf(h);
    std::memcpy(bytes, &h, sizeof h);
}

bool headerIndexLayout(const void *data, size_t size, HeaderIndexLayout *layout) {
    if (size < sizeof(IndexHeader)) return false;
    IndexHeader h;
    std::memcpy(&h, data, sizeof h);
    *layout = HeaderIndexLayout{h.lines, h.blockCount, h.textBytes, h.lastLineEnd,
                                h.startsOffset, h.blocksOffset, h.textOffset};
    return true;
}

size_t headerIndexLastLineEndOffset() { return offsetof(IndexHeader, lastLineEnd); }
