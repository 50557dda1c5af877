// The 64-bit content hash.
#include "engine/tables/content_hash.h"

namespace {

// Copied with memcpy because p may have any alignment. The word is in the machine's own byte
// order, so hashes depend on it.
uint64_t load64(const unsigned char *p) {
    uint64_t w;
    std::memcpy(&w, p, sizeof w);
    return w;
}

uint64_t rotl(uint64_t x, int r) { return (x << r) | (x >> (64 - r)); }

}  // namespace

ContentHash::ContentHash(uint64_t seed) {
    lanes_[0] = seed + kPrime1 + kPrime2;
    lanes_[1] = seed + kPrime2;
    lanes_[2] = seed;
    lanes_[3] = seed - kPrime1;
}

void ContentHash::stripe(const unsigned char *p) {
    for (int k = 0; k < 4; ++k) lanes_[k] = round(lanes_[k], load64(p + 8 * k));
}

void ContentHash::add(const void *bytes, size_t n) {
    const unsigned char *p = static_cast<const unsigned char *>(bytes);
    total_ += n;
    // The lanes must see the same 32-byte stripes however the input was split, so a partial stripe
    // is filled first. With 10 bytes pending and n = 50, take is 22, and the remaining 28 become
    // the new partial stripe.
    if (pendingBytes_ > 0) {
        const size_t take = n < kStripe - pendingBytes_ ? n : kStripe - pendingBytes_;
        std::memcpy(pending_ + pendingBytes_, p, take);
        pendingBytes_ += take;
        p += take;
        n -= take;
        if (pendingBytes_ < kStripe) return;
        stripe(pending_);
        pendingBytes_ = 0;
    }
    // The lanes in locals, so that the compiler keeps them in registers.
    uint64_t a = lanes_[0], b = lanes_[1], c = lanes_[2], d = lanes_[3];
    for (; n >= kStripe; p += kStripe, n -= kStripe) {
        a = round(a, load64(p));
        b = round(b, load64(p + 8));
        c = round(c, load64(p + 16));
        d = round(d, load64(p + 24));
    }
    lanes_[0] = a, lanes_[1] = b, lanes_[2] = c, lanes_[3] = d;
    // Nothing is pending at this point and n is below kStripe, so the rest fits at the start of
    // pending_.
    std::memcpy(pending_, p, n);
    pendingBytes_ = n;
}

void ContentHash::takeLanes(const uint64_t lanes[4], size_t bytes) {
    std::memcpy(lanes_, lanes, sizeof lanes_);
    total_ += bytes;
}

uint64_t ContentHash::value() const {
    uint64_t h = rotl(lanes_[0], 1) + rotl(lanes_[1], 7) + rotl(lanes_[2], 12) + rotl(lanes_[3], 18);
    for (int k = 0; k < 4; ++k) h = (h ^ round(0, lanes_[k])) * kPrime1 + kPrime3;
    h += total_;
    size_t i = 0;
    // The tail is mixed into h alone; lanes_ and pending_ stay as they are, so add() can go on
    // afterwards. Thirteen pending bytes make one word and five single bytes.
    for (; i + 8 <= pendingBytes_; i += 8) h = rotl(h ^ round(0, load64(pending_ + i)), 27) * kPrime1 + kPrime3;
    for (; i < pendingBytes_; ++i) h = rotl(h ^ (pending_[i] * kPrime3), 11) * kPrime1;
    // Final mixing: every input bit reaches every output bit.
    h ^= h >> 33;
    h *= kPrime2;
    h ^= h >> 29;
    h *= kPrime3;
    h ^= h >> 32;
    return h;
}
