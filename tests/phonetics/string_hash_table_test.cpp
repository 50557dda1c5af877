#include "engine/tables/string_hash_table.h"

#include <cstring>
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

TEST(StringHashTable, EntriesAreFoundByTheirBytesWhateverTheScannerHash) {
    // The scanner hands lookupHashed its hash of the probe; the table places entries by a
    // hash of its own over every key byte, so the entry is found by its bytes.
    struct Case {
        const char *key;
        int32_t size;
    } cases[] = {{"abc", 1024}, {"abc", 64}, {"abc", 16}, {"ka", 64}, {"\xE0", 1024}};
    for (const Case &c : cases) {
        StringHashTable table(c.size);
        const char *value = "v";
        table.insert(value, c.key, -1);
        const int32_t hash = StringHashTable::hashBytes(c.key, static_cast<int32_t>(std::strlen(c.key)));
        EXPECT_EQ(table.lookupHashed(hash, c.key, -1), value) << c.key << " in " << c.size;
        EXPECT_EQ(table.lookup(c.key, -1), value) << c.key << " in " << c.size;
        EXPECT_EQ(table.lookup("abd", -1), nullptr) << c.key << " in " << c.size;
    }
}

TEST(StringHashTable, KeysSharingAnEndingSpreadOverTheBuckets) {
    // The scanner's hash doubles for each byte, so keys that share their last 32 bytes
    // share it too: placed by it, 4 000 such keys would all land in one chain (and
    // loading them would compare each new key with every older one).
    const std::string ending(40, 'a');
    StringHashTable table(1024);
    std::vector<std::string> keys;
    for (int i = 0; i < 4000; ++i) keys.push_back(std::to_string(i) + ending);
    for (const std::string &k : keys) table.insert(k.c_str(), k.c_str(), -1);
    EXPECT_EQ(table.bucketCount(), 1024);  // the size asked for is kept
    EXPECT_EQ(table.entries(), 4000);
    EXPECT_LE(table.longestChain(), 24);
    for (const std::string &k : keys) EXPECT_EQ(table.lookup(k.c_str(), -1), k.c_str());
}

TEST(StringHashTable, AFullTableDoublesItsBuckets) {
    // 16 buckets (the input map's size) for 10 000 keys would make chains of 625 on
    // average; the table grows instead, and every key stays found.
    StringHashTable table(16);
    std::vector<std::string> keys;
    for (int i = 0; i < 10000; ++i) keys.push_back("k" + std::to_string(i));
    for (size_t i = 0; i < keys.size(); ++i) {
        table.insert(keys[i].c_str(), keys[i].c_str(), -1);
        EXPECT_LE(table.entries(), StringHashTable::kMaxAverageChain * table.bucketCount());
    }
    EXPECT_GE(table.bucketCount(), 10000 / StringHashTable::kMaxAverageChain);
    EXPECT_EQ(table.entries(), 10000);
    for (const std::string &k : keys) EXPECT_EQ(table.lookup(k.c_str(), -1), k.c_str());
    // A small table keeps the size asked for.
    StringHashTable small(16);
    for (int i = 0; i < 100; ++i) small.insert("v", keys[static_cast<size_t>(i)].c_str(), -1);
    EXPECT_EQ(small.bucketCount(), 16);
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

TEST(StringHashTable, HighBytesAreKeyBytesLikeAnyOther) {
    StringHashTable table(1024);
    const char *value = "high";
    table.insert(value, "\xE0", -1);
    EXPECT_EQ(table.lookupHashed(-32, "\xE0", 1), value);
    EXPECT_EQ(table.lookup("\xE1", 1), nullptr);
    table.insertHashed(value, StringHashTable::hashBytes("g\xC3\xB6", 3), "g\xC3\xB6", 3);
    EXPECT_EQ(table.lookup("g\xC3\xB6", -1), value);
}

}  // namespace
