// Reading dictzip files (`.dict.dz`): gzip files whose deflate stream is flushed at
// fixed chunk boundaries, listed in a header field, so that dictd can read a chunk
// alone. Pellix decompresses the whole file once when it loads it (zlib), which checks
// every member's CRC and length as well.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

/*
 * inflateGzip --
 *   Decompresses the gzip data [data, data + size), every member of it, into *out.
 *   At most maxOutput bytes are accepted: a larger result is refused, not cut.
 * Results:
 *   Null, or why the data cannot be read:
 *     "not gzip data", "truncated compressed data", "corrupt compressed data",
 *     "decompressed data too large"
 */
const char *inflateGzip(const uint8_t *data, size_t size, std::string *out, size_t maxOutput);

/*
 * inflateGzipStart --
 *   The first (at most) wanted bytes of the decompressed gzip data, into *out; for
 *   reading the start of a large file. Whatever cannot be read ends *out where it is.
 */
void inflateGzipStart(const uint8_t *data, size_t size, std::string *out, size_t wanted);
