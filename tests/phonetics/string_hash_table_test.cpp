#include "engine/tables/string_hash_table.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

TEST(StringHashTable, HashesWithSignedBytesAndWorkedValues) {
    struct Case {
        const char *text;
        int32_t n;
        int32_t hash;
    } cases[] = {
        {"abc", -1, 683}, {"ka", -1, 311},  {"\xE0", -1, -32}, {"", -1, 0},
        {"abc", 0, 0},    {"abc", 2, 292},  {"ab", 4, 292},    {"kang", 2, 311},
    };
    for (const Case &c : cases) {
        const int32_t n = c.n < 0 ? static_cast<int32_t>(std::string(c.text).size()) : c.n;
        EXPECT_EQ(StringHashTable::hashBytes(c.text, n), c.hash) << c.text << " n=" << c.n;
    }
}

TEST(StringHashTable, BucketIsTheLowBitsOfTheHash) {
    // The worked buckets: abc (683) lies in bucket 683 of 1024, 43 of 64 and 11 of 16, ka
    // (311) in bucket 55 of 64. A probe handed another hash with the same low bits finds
    // the entry; one with other low bits looks in another bucket and does not.
    struct Case {
        const char *key;
        int32_t size, bucket;
    } cases[] = {{"abc", 1024, 683}, {"abc", 64, 43}, {"abc", 16, 11}, {"ka", 64, 55}};
    for (const Case &c : cases) {
        StringHashTable table(c.size);
        const char *value = "v";
        table.insert(value, c.key, -1);
        EXPECT_EQ(table.lookupHashed(c.bucket, c.key, -1), value) << c.key << " in " << c.size;
        EXPECT_EQ(table.lookupHashed(c.bucket + 5 * c.size, c.key, -1), value) << c.key << " in " << c.size;
        EXPECT_EQ(table.lookupHashed(c.bucket + 1, c.key, -1), nullptr) << c.key << " in " << c.size;
    }
}

TEST(StringHashTable, HashWrapsAtThirtyTwoBits) {
    // Every step doubles the hash, so bytes 32 places back have left it entirely.
    const std::string tail = "bsgrubs pa'i mdo bka' 'gyur gsung rab";
    ASSERT_GE(tail.size(), 32u);
    const std::string longer = "\xFF\x7Fzzzz" + tail;
    const int32_t n = static_cast<int32_t>(longer.size());
    EXPECT_EQ(StringHashTable::hashBytes(longer.c_str(), n),
              StringHashTable::hashBytes(tail.c_str(), static_cast<int32_t>(tail.size())));
}

TEST(StringHashTable, BucketCountIsNextPowerOfTwo) {
    const std::pair<int32_t, int32_t> sizes[] = {{-5, 1}, {0, 1}, {1, 1}, {2, 2}, {3, 4},
                                                 {16, 16}, {60, 64}, {900, 1024}};
    for (const auto &s : sizes) EXPECT_EQ(StringHashTable(s.first).bucketCount(), s.second) << s.first;
}

TEST(StringHashTable, ProbesMatchExactLength) {
    StringHashTable table(64);
    const char *ka = "value of ka";
    const char *kang = "value of kang";
    const char *ab = "value of ab";
    table.insert(ka, "ka", -1);
    table.insert(kang, "kang", -1);
    table.insert(ab, "ab", -1);
    EXPECT_EQ(table.lookup("kang", 2), ka);
    EXPECT_EQ(table.lookup("kang", 4), kang);
    EXPECT_EQ(table.lookup("kang", -1), kang);
    EXPECT_EQ(table.lookup("kang", 3), nullptr);
    EXPECT_EQ(table.lookup("ab", 4), nullptr);  // the text is shorter than the probe
    EXPECT_EQ(table.lookup("ab", 2), ab);
    EXPECT_EQ(table.lookup("abx", 2), ab);  // a prefix of a longer text, in place
    EXPECT_EQ(table.lookup("k", -1), nullptr);
}

TEST(StringHashTable, EmptyKeyFoundOnlyByEmptyProbe) {
    StringHashTable table(16);
    const char *empty = "empty";
    EXPECT_EQ(table.lookup("", 0), nullptr);
    table.insert(empty, "", -1);
    EXPECT_EQ(StringHashTable::hashBytes("", 0), 0);
    EXPECT_EQ(table.lookup("", -1), empty);
    EXPECT_EQ(table.lookup("xyz", 0), empty);
    EXPECT_EQ(table.lookup("a", 1), nullptr);
}

TEST(StringHashTable, InsertReplacesInPlaceAndNewKeysGoToChainHead) {
    StringHashTable table(1);  // one chain: the walk shows its order
    const char *a1 = "a1", *a2 = "a2", *b = "b", *c = "c";
    auto order = [&table] {
        std::vector<std::string> values;
        table.forEachValue([&values](const char *v) { values.push_back(v); });
        return values;
    };
    table.insert(a1, "a", -1);
    table.insert(b, "b", -1);
    EXPECT_EQ(order(), (std::vector<std::string>{"b", "a1"}));
    table.insert(a2, "a", -1);  // replaced, keeps its place, no second entry
    EXPECT_EQ(order(), (std::vector<std::string>{"b", "a2"}));
    table.insert(c, "cx", 1);   // only the first byte is the key
    EXPECT_EQ(order(), (std::vector<std::string>{"c", "b", "a2"}));
    EXPECT_EQ(table.lookup("c", -1), c);
    EXPECT_EQ(table.lookup("cx", -1), nullptr);
}

TEST(StringHashTable, HighBytesUseSignedBuckets) {
    StringHashTable table(1024);
    const char *value = "high";
    table.insert(value, "\xE0", -1);
    EXPECT_EQ(table.lookupHashed(-32, "\xE0", 1), value);
    // An unsigned reading (0xE0 = 224) would point at another bucket.
    EXPECT_EQ(table.lookupHashed(224, "\xE0", 1), nullptr);
    table.insertHashed(value, StringHashTable::hashBytes("g\xC3\xB6", 3), "g\xC3\xB6", 3);
    EXPECT_EQ(table.lookup("g\xC3\xB6", -1), value);
}

}  // namespace
