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
    for (int32_t i = size - 1; i >= 0; --i) {
        Entry *e = buckets[i];
        while (e != nullptr) {
            Entry *next = e->next;
            delete[] e->key;
            delete e;
            e = next;
        }
    }
    delete[] buckets;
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
StringHashTable::Entry *StringHashTable::find(int32_t hash, const char *text, int32_t n) const {
    for (Entry *e = buckets[bucketOf(hash)]; e != nullptr; e = e->next) {
        if (e->keyLength != n) continue;
        int32_t i = 0;
        while (i < n && e->key[i] == text[i]) ++i;
        if (i == n) return e;
    }
    return nullptr;
}

const char *StringHashTable::lookupHashed(int32_t hash, const char *text, int32_t n) const {
    const Entry *e = find(hash, text, lengthOf(text, n));
    return e != nullptr ? e->value : nullptr;
}

const char *StringHashTable::lookup(const char *text, int32_t n) const {
    n = lengthOf(text, n);
    return lookupHashed(hashBytes(text, n), text, n);
}

void StringHashTable::insertHashed(const char *value, int32_t hash, const char *text, int32_t n) {
    // The key is the bytes up to the first NUL (if any) within n, as for the hash, so
    // no two entries can hold equal keys.
    n = lengthOf(text, n);
    int32_t keyLength = 0;
    while (keyLength < n && text[keyLength] != '\0') ++keyLength;
    if (Entry *e = find(hash, text, keyLength)) {
        e->value = value;
        return;
    }
    char *key = new char[keyLength + 1];
    std::memcpy(key, text, keyLength);
    key[keyLength] = '\0';
    Entry *&head = buckets[bucketOf(hash)];
    head = new Entry{head, key, keyLength, value};
}

void StringHashTable::insert(const char *value, const char *text, int32_t n) {
    n = lengthOf(text, n);
    insertHashed(value, hashBytes(text, n), text, n);
}
