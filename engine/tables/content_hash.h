// ContentHash: a 64-bit hash of a run of bytes, for telling whether stored data still
// belongs to what it was made from (a table file's bytes, a header index's contents). It is
// no protection against someone who wants a collision; it catches changed, cut and damaged
// data. Four independent lanes of a multiply-rotate round take 32 bytes at a time, so that
// hashing runs at about the speed of reading memory.
//
// The hash of a text does not depend on how it was handed in: add(a) then add(b) gives
// the hash of a followed by b.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

class ContentHash {
public:
    explicit ContentHash(uint64_t seed = 0);

    // Adds bytes[0, n).
    void add(const void *bytes, size_t n);
    // Adds one 64-bit value (its 8 bytes, as stored on this machine).
    void addValue(uint64_t value) { add(&value, sizeof value); }
    // The hash of everything added so far (more may be added after).
    uint64_t value() const;

    // The hash of bytes[0, n) alone.
    static uint64_t of(const void *bytes, size_t n, uint64_t seed = 0) {
        ContentHash h(seed);
        h.add(bytes, n);
        return h.value();
    }

    // One round of a lane over the 8-byte word w (exposed for loops that hash and look at
    // the same words at once: HeaderIndexFile's reader).
    static uint64_t round(uint64_t lane, uint64_t w) {
        lane += w * kPrime2;
        lane = (lane << 31) | (lane >> 33);
        return lane * kPrime1;
    }
    static constexpr size_t kStripe = 32;  // bytes the four lanes take at a time
    // Adds whole stripes whose lanes a caller computed itself with round(): lanes[4] are
    // the lanes after taking `bytes` bytes (a multiple of kStripe) from the current state,
    // which must hold no partial stripe.
    void takeLanes(const uint64_t lanes[4], size_t bytes);
    // The current lanes (no partial stripe may be pending).
    void lanes(uint64_t out[4]) const { std::memcpy(out, lanes_, sizeof lanes_); }
    bool stripeAligned() const { return pendingBytes_ == 0; }

private:
    static constexpr uint64_t kPrime1 = 0x9E3779B185EBCA87ull;
    static constexpr uint64_t kPrime2 = 0xC2B2AE3D27D4EB4Full;
    static constexpr uint64_t kPrime3 = 0x165667B19E3779F9ull;
    uint64_t lanes_[4];
    uint64_t total_ = 0;         // bytes added
    unsigned char pending_[kStripe];
    size_t pendingBytes_ = 0;    // bytes of a partial stripe, waiting for the rest
    void stripe(const unsigned char *p);
};
