// A header index file: a complete ConvertedHeaders (converted_headers.h) written to disk,
// so that a later process searches the converted headers of a dictionary at once instead
// of converting every header again.
//
// The file says exactly what it was made from (HeaderIndexKey: the dictionary file's
// identity and a hash of sampled pages of its text, the hash of the table file's bytes,
// the kind of table and the code that converted) and is used only for that. It is read
// as a read-only mapping that the cache adopts. Nothing in it is trusted: a file that is
// cut, damaged, of another format or another machine's byte order, or made for anything
// else, is refused, and the caller converts as without one.
//
// Layout (native byte order, checked): a header (magic, version, key, the sizes of the
// parts, the byte counts, a hash of the parts and a hash of the header itself), then at
// 64-byte boundaries the line starts (uint32 each), the block starts (uint32 each) and the
// text of the forms, each followed by its NUL. The reader checks every part against the
// others: the line starts rise and lie within the dictionary's text, the text holds
// exactly one NUL per line and ends with one, and every block start is the start of its
// line's form, so that reading the adopted cache stays within the mapping whatever the
// file held.
//
// Writing goes to a new owner-only file beside the final one (name + ".tmp-XXXXXX"),
// renamed over it once whole: a reader sees the old file or the new one, never a part.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/tables/converted_headers.h"

// What a header index was made from; it is used only when every field matches.
struct HeaderIndexKey {
    uint64_t device = 0;
    uint64_t inode = 0;
    int64_t fileSize = 0;
    int64_t mtimeSeconds = 0;
    int64_t mtimeNanoseconds = 0;
    uint64_t textSize = 0;      // bytes of the dictionary's text as searched
    uint64_t textSample = 0;    // a hash of sampled pages of that text
    uint64_t tableHash = 0;     // AssocTable::contentHash of the table
    uint64_t slot = 0;          // the kind of table (LoadedDictionary's slot)
    uint64_t codeIdentity = 0;  // the code that converted (the program's build)

    bool operator==(const HeaderIndexKey &o) const {
        return device == o.device && inode == o.inode && fileSize == o.fileSize && mtimeSeconds == o.mtimeSeconds &&
               mtimeNanoseconds == o.mtimeNanoseconds && textSize == o.textSize && textSample == o.textSample &&
               tableHash == o.tableHash && slot == o.slot && codeIdentity == o.codeIdentity;
    }
    bool operator!=(const HeaderIndexKey &o) const { return !(*this == o); }
};

/*
 * writeHeaderIndex --
 *   Writes the complete cache as the header index for key at path (through a temporary
 *   file beside it, owner-only, renamed over path when whole), with `extra` (a value of
 *   the caller's: readHeaderIndex gives it back).
 * Results:
 *   Null, or why the file could not be written (no temporary file is left behind).
 */
const char *writeHeaderIndex(const std::string &path, const HeaderIndexKey &key, uint64_t extra,
                             const ConvertedHeaders &cache);

/*
 * readHeaderIndex --
 *   Maps the file at path read-only and checks it (checkHeaderIndex) for key. The file
 *   must be a regular file of the process's user that no one else may write.
 * Results:
 *   True when it is the index for key: *cache then adopts the mapping, complete, for
 *   generation, and *extra holds the value it was written with. False otherwise (missing,
 *   refused): nothing changes.
 */
bool readHeaderIndex(const std::string &path, const HeaderIndexKey &key, uint64_t generation, ConvertedHeaders *cache,
                     uint64_t *extra);

// Where the parts of a checked header index lie in its bytes.
struct HeaderIndexParts {
    const char *text = nullptr;
    size_t textBytes = 0;
    const uint32_t *starts = nullptr;
    size_t lines = 0;
    const uint32_t *blocks = nullptr;
    size_t blockCount = 0;
    uint32_t lastLineEnd = 0;
    uint64_t extra = 0;
    const uint32_t *byteCounts = nullptr;  // 256 of them
};

/*
 * checkHeaderIndex --
 *   Checks the size bytes at data (8-byte aligned) as a header index for key: format,
 *   key, the hashes, and the parts against each other (see above).
 * Results:
 *   True with *parts set (pointing into data) when every check passes.
 */
bool checkHeaderIndex(const void *data, size_t size, const HeaderIndexKey &key, HeaderIndexParts *parts);

// Where a header index's header says its parts lie (not checked: for tests and the
// fuzzer, which change the parts). False when data is too short for a header.
struct HeaderIndexLayout {
    uint64_t lines, blockCount, textBytes, lastLineEnd;
    uint64_t startsOffset, blocksOffset, textOffset;
};
bool headerIndexLayout(const void *data, size_t size, HeaderIndexLayout *layout);
// The offset of the header's lastLineEnd field (for the same).
size_t headerIndexLastLineEndOffset();

/*
 * resealHeaderIndex --
 *   Writes into the size bytes at data the hashes that make its header and parts agree,
 *   when its header gives the parts' places within size (for tests and the fuzzer, which
 *   damage the parts and check that the structure checks refuse what the hashes no longer
 *   would).
 */
void resealHeaderIndex(void *data, size_t size);
