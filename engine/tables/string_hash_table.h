// StringHashTable: a fixed-size chained hash table from byte-string keys to value
// pointers, the storage of every rule map of the association tables.
//
// Every probe carries an explicit length, so a prefix of a longer text (a syllable's
// consonant run inside a dictionary line, the first n characters of the user's input)
// is looked up where it lies, without a copy. The hash is simple enough that a scanner
// can compute it while it reads and hand the finished value to lookupHashed().
//
// Entries are placed by a hash of their own over every key byte (spreadHash), not by the
// scanner's hash, in which each byte doubles the sum so that only a key's last bytes
// decide its bucket: keys sharing an ending would all share one chain. The bucket count
// asked for is kept while chains stay short on average; a table filled beyond
// kMaxAverageChain entries per bucket doubles its buckets.
#pragma once

#include <cstdint>

class StringHashTable {
public:
    // Makes a table with the smallest power of two not below requestedSize buckets
    // (at least 1, at most 2^30). All buckets start empty.
    explicit StringHashTable(int32_t requestedSize);
    // Releases every entry and its key copy; values are not touched (they belong to
    // the owner of the table).
    ~StringHashTable();

    StringHashTable(const StringHashTable &) = delete;
    StringHashTable &operator=(const StringHashTable &) = delete;

    // The hash of the first n bytes of text: h = 2*h + b for each byte b read as a
    // signed 8-bit value, in 32-bit two's complement arithmetic that wraps. Hashing
    // stops early at a NUL, so a probe of length n hashes min(n, strlen(text)) bytes.
    // A scanner folds bytes with foldByte() and gets the same value.
    static int32_t hashBytes(const char *text, int32_t n);

    // One step of hashBytes: the hash h extended by byte c (signed byte, 32-bit wrap).
    static int32_t foldByte(int32_t h, char c) {
        return static_cast<int32_t>(static_cast<uint32_t>(h) * 2u +
                                    static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(c))));
    }

    // The value of the entry whose key is exactly the n bytes at text; null when there
    // is none. A negative n means strlen(text). The caller passes hash ==
    // hashBytes(text, n), which the table does not need (it places entries by
    // spreadHash). Never reads text past its n-th byte or past a NUL before it.
    const char *lookupHashed(int32_t hash, const char *text, int32_t n) const;
    // lookupHashed with the hash computed here.
    const char *lookup(const char *text, int32_t n) const;

    // Insert or replace: an entry with the same key gets the new value pointer and
    // keeps its place; otherwise a new entry with a copy of the n key bytes goes to the
    // head of its chain. A negative n means strlen(text). Neither reports a replacement;
    // a caller that needs to know asks lookup() first.
    void insertHashed(const char *value, int32_t hash, const char *text, int32_t n);
    void insert(const char *value, const char *text, int32_t n);

    int32_t bucketCount() const { return size; }
    int32_t entries() const { return static_cast<int32_t>(entryCount); }
    // The number of entries in the longest chain (how well the keys spread).
    int32_t longestChain() const;

    // Entries per bucket on average beyond which the table doubles its buckets.
    static constexpr int32_t kMaxAverageChain = 8;

    // Calls f(key, keyLength, value) for every entry, the newest first (without walking
    // the empty buckets).
    template <typename F>
    void forEachEntry(F f) const {
        for (const Entry *e = newest; e != nullptr; e = e->older) f(e->key, e->keyLength, e->value);
    }

    // Calls f(value) for every entry, the newest first (used by owners to release their
    // values).
    template <typename F>
    void forEachValue(F f) const {
        for (const Entry *e = newest; e != nullptr; e = e->older) f(e->value);
    }

private:
    // Invariant: key holds keyLength bytes, none of them NUL, followed by a NUL;
    // spread == spreadHash(key, keyLength); the entry lies in bucket spread & (size - 1).
    struct Entry {
        Entry *next;   // in the bucket's chain
        Entry *older;  // in the list of all entries, newest first
        char *key;
        int32_t keyLength;
        uint32_t spread;
        const char *value;
    };

    // The placing hash of n bytes (all of them count).
    static uint32_t spreadHash(const char *text, int32_t n);
    Entry *find(uint32_t spread, const char *text, int32_t n) const;
    uint32_t bucketOf(uint32_t spread) const { return spread & static_cast<uint32_t>(size - 1); }
    // Doubles the buckets and moves every entry to its bucket there.
    void grow();

    int32_t size;       // number of buckets, a power of two, at least 1
    Entry **buckets;    // size chain heads
    Entry *newest = nullptr;  // every entry, through older
    int64_t entryCount = 0;
};
