#include "engine/tables/string_hash_table.h"

#include <cstring>

namespace {

constexpr int32_t kMaxBuckets = int32_t{1} << 30;

int32_t lengthOf(const char *text, int32_t n) {
    return n < 0 ? static_cast<int32_t>(std::strlen(text)) : n;
}

}  // namespace

StringHashTable::StringHashTable(int32_t requestedSize) : size(1), buckets(nullptr) {
    while (size < requestedSize && size < kMaxBuckets) size *= 2;
    buckets = new Entry *[size]();
}

StringHashTable::~StringHashTable() {
    // Through the list of all entries: a table of few entries does not walk its buckets.
    for (Entry *e = newest; e != nullptr;) {
        Entry *older = e->older;
        delete[] e->key;
        delete e;
        e = older;
    }
    delete[] buckets;
}

uint32_t StringHashTable::spreadHash(const char *text, int32_t n) {
    // FNV-1a over every byte, then a final mix so that the low bits depend on all of
    // them: keys that share a long ending (or a long beginning) land in different buckets.
    uint32_t h = 2166136261u;
    for (int32_t i = 0; i < n; ++i) h = (h ^ static_cast<unsigned char>(text[i])) * 16777619u;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    return h;
}

int32_t StringHashTable::longestChain() const {
    int32_t longest = 0;
    for (int32_t i = 0; i < size; ++i) {
        int32_t n = 0;
        for (const Entry *e = buckets[i]; e != nullptr; e = e->next) ++n;
        if (n > longest) longest = n;
    }
    return longest;
}

int32_t StringHashTable::hashBytes(const char *text, int32_t n) {
    int32_t h = 0;
    for (int32_t i = 0; i < n && text[i] != '\0'; ++i) h = foldByte(h, text[i]);
    return h;
}

/*
 * find --
 *   The entry whose key is exactly the n bytes at text, in the bucket of hash, or
 *   null. The key never holds a NUL, so the byte loop stops at a NUL of text (a text
 *   shorter than n matches nothing) and never reads text past its n-th byte.
 */
StringHashTable::Entry *StringHashTable::find(uint32_t spread, const char *text, int32_t n) const {
    for (Entry *e = buckets[bucketOf(spread)]; e != nullptr; e = e->next) {
        if (e->spread != spread || e->keyLength != n) continue;
        int32_t i = 0;
        while (i < n && e->key[i] == text[i]) ++i;
        if (i == n) return e;
    }
    return nullptr;
}

const char *StringHashTable::lookupHashed(int32_t, const char *text, int32_t n) const { return lookup(text, n); }

const char *StringHashTable::lookup(const char *text, int32_t n) const {
    n = lengthOf(text, n);
    // A text shorter than n (a NUL before its n-th byte) matches no key.
    for (int32_t i = 0; i < n; ++i)
        if (text[i] == '\0') return nullptr;
    const Entry *e = find(spreadHash(text, n), text, n);
    return e != nullptr ? e->value : nullptr;
}

void StringHashTable::insertHashed(const char *value, int32_t, const char *text, int32_t n) {
    // The key is the bytes up to the first NUL (if any) within n, as for the hash, so
    // no two entries can hold equal keys.
    n = lengthOf(text, n);
    int32_t keyLength = 0;
    while (keyLength < n && text[keyLength] != '\0') ++keyLength;
    const uint32_t spread = spreadHash(text, keyLength);
    if (Entry *e = find(spread, text, keyLength)) {
        e->value = value;
        return;
    }
    char *key = new char[keyLength + 1];
    std::memcpy(key, text, keyLength);
    key[keyLength] = '\0';
    Entry *&head = buckets[bucketOf(spread)];
    head = new Entry{head, newest, key, keyLength, spread, value};
    newest = head;
    ++entryCount;
    if (entryCount > kMaxAverageChain * static_cast<int64_t>(size) && size < kMaxBuckets) grow();
}

void StringHashTable::grow() {
    // Twice the buckets; each chain keeps its order (entries are appended at the tails),
    // so equal chains walk as before.
    const int32_t newSize = size * 2;
    Entry **bigger = new Entry *[newSize]();
    Entry **tails = new Entry *[newSize]();
    for (int32_t i = 0; i < size; ++i) {
        for (Entry *e = buckets[i]; e != nullptr;) {
            Entry *next = e->next;
            const uint32_t b = e->spread & static_cast<uint32_t>(newSize - 1);
            e->next = nullptr;
            if (tails[b] == nullptr) bigger[b] = e; else tails[b]->next = e;
            tails[b] = e;
            e = next;
        }
    }
    delete[] tails;
    delete[] buckets;
    buckets = bigger;
    size = newSize;
}

void StringHashTable::insert(const char *value, const char *text, int32_t n) {
    n = lengthOf(text, n);
    insertHashed(value, hashBytes(text, n), text, n);
}
