// Decompressing a dictzip (gzip) file with zlib.
#include "engine/dictionary/dictzip.h"

#include <zlib.h>

#include <climits>

// Each pass of the loop offers input, inflates into one 64 KiB buffer and appends what came out,
// until the last member ends or a failure is set. The caller's string serves as the running total
// for the size limit.
const char *inflateGzip(const uint8_t *data, size_t size, std::string *out, size_t maxOutput) {
    out->clear();
    // A gzip member has at least a 10-byte header and an 8-byte trailer; the size test also comes
    // first so that the two magic bytes can be read.
    if (size < 18 || data[0] != 0x1F || data[1] != 0x8B) return "not gzip data";
    z_stream stream{};
    // 16 + MAX_WBITS: a gzip wrapper, whose CRC and length zlib checks.
    if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK) return "decompressed data too large";
    const char *failure = nullptr;
    size_t consumed = 0;
    unsigned char buffer[1 << 16];
    while (failure == nullptr) {
        // zlib counts in 32-bit units: the input is handed over in pieces.
        if (stream.avail_in == 0 && consumed < size) {
            const size_t piece = size - consumed > UINT_MAX ? UINT_MAX : size - consumed;
            stream.next_in = const_cast<Bytef *>(data + consumed);
            stream.avail_in = static_cast<uInt>(piece);
            consumed += piece;
        }
        stream.next_out = buffer;
        stream.avail_out = sizeof buffer;
        const int code = inflate(&stream, Z_NO_FLUSH);
        const size_t produced = sizeof buffer - stream.avail_out;
        // Tested before appending, so out->size() never exceeds maxOutput and the subtraction
        // cannot wrap. With a limit of 100000, a first full buffer of 65536 leaves 34464, and a
        // second full one is refused.
        if (produced > maxOutput - out->size()) {
            failure = "decompressed data too large";
            break;
        }
        out->append(reinterpret_cast<const char *>(buffer), produced);
        if (code == Z_STREAM_END) {
            // Another member may follow (gzip allows several); trailing zero padding ends it.
            const size_t rest = stream.avail_in + (size - consumed);
            // What zlib left unread plus what it was never handed: with size 100, all handed over
            // and avail_in 30, next is data + 70.
            const uint8_t *next = data + (size - rest);
            if (rest == 0 || (rest >= 2 && (next[0] != 0x1F || next[1] != 0x8B))) {
                bool padding = true;
                for (size_t i = 0; i < rest; ++i) padding = padding && next[i] == 0;
                if (!padding) failure = "corrupt compressed data";
                break;
            }
            if (rest < 2) {
                failure = next[0] == 0 ? nullptr : "corrupt compressed data";
                break;
            }
            // The reset keeps next_in and avail_in, so the next member is decoded from where this
            // one stopped and its output joins *out.
            if (inflateReset(&stream) != Z_OK) failure = "corrupt compressed data";
            continue;
        }
        // Running out of input alone is no failure, since zlib may still hold output; only a call
        // that makes no progress shows the stream was cut.
        if (code == Z_BUF_ERROR && stream.avail_in == 0 && consumed == size) {
            failure = "truncated compressed data";
        } else if (code != Z_OK && code != Z_BUF_ERROR) {
            failure = code == Z_MEM_ERROR ? "decompressed data too large" : "corrupt compressed data";
        } else if (code == Z_BUF_ERROR && produced == 0 && stream.avail_in == 0 && consumed == size) {
            failure = "truncated compressed data";
        }
    }
    inflateEnd(&stream);
    if (failure != nullptr) out->clear();
    return failure;
}

void inflateGzipStart(const uint8_t *data, size_t size, std::string *out, size_t wanted) {
    out->clear();
    if (size < 18 || data[0] != 0x1F || data[1] != 0x8B) return;
    z_stream stream{};
    if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK) return;
    const size_t piece = size > UINT_MAX ? UINT_MAX : size;
    stream.next_in = const_cast<Bytef *>(data);
    stream.avail_in = static_cast<uInt>(piece);
    unsigned char buffer[1 << 16];
    while (out->size() < wanted) {
        stream.next_out = buffer;
        stream.avail_out = sizeof buffer;
        const int code = inflate(&stream, Z_NO_FLUSH);
        const size_t produced = sizeof buffer - stream.avail_out;
        // The last buffer is cut to fit, so *out never exceeds wanted.
        out->append(reinterpret_cast<const char *>(buffer), produced < wanted - out->size() ? produced : wanted - out->size());
        // Tested after appending, so bytes produced by the call that ends or fails are kept.
        if (code != Z_OK || produced == 0) break;
    }
    inflateEnd(&stream);
}
