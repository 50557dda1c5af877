// HitList: the record of each hit, the room that grows geometrically, and a search's hits
// read back from it in display order.
#include "engine/search/hit_list.h"

#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "engine_test_support.h"

namespace {

char *copy(const std::string &s) {
    char *c = new char[s.size() + 1];
    std::memcpy(c, s.c_str(), s.size() + 1);
    return c;
}

}  // namespace

// Each hit keeps what it was given, byte for byte (a NUL inside a definition included),
// and a cleared list is empty and holds no room.
TEST(HitList, KeepsEachHitsRecordAndClears) {
    HitList hits;
    EXPECT_TRUE(hits.empty());
    const std::string nul("a\0b", 3);
    hits.add(Hit{copy("ka"), 2, copy(nul), 3, TextEncoding::kLatin1, 0, kRankWhole, HeaderSpan()});
    hits.add(Hit{copy("kha"), 3, copy("two"), 3, TextEncoding::kUtf8, 2, kRankNear, HeaderSpan{1, 2}});
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(std::string(hits[0].header, hits[0].headerLength), "ka");
    EXPECT_EQ(std::string(hits[0].definition, hits[0].definitionLength), nul);
    EXPECT_EQ(hits[0].encoding, TextEncoding::kLatin1);
    EXPECT_EQ(hits[0].rank, kRankWhole);
    EXPECT_EQ(hits[1].source, 2u);
    EXPECT_EQ(hits[1].encoding, TextEncoding::kUtf8);
    EXPECT_EQ(hits[1].rank, kRankNear);
    EXPECT_TRUE(hits[0].span == HeaderSpan());
    EXPECT_TRUE((hits[1].span == HeaderSpan{1, 2}));
    hits.setSpan(0, HeaderSpan{0, 2});
    EXPECT_TRUE((hits[0].span == HeaderSpan{0, 2}));
    hits.clear();
    EXPECT_TRUE(hits.empty());
    EXPECT_EQ(hits.capacity(), 0u);
}

// A quarter of a million hits added one by one: every one is there, in order, and the room
// was allocated anew only a logarithmic number of times (growing by one hit at a time
// made recording n hits cost n^2).
TEST(HitList, RoomGrowsGeometricallyOverAQuarterMillionHits) {
    constexpr size_t kHits = 250000;
    HitList hits;
    size_t growths = 0;
    size_t room = hits.capacity();
    for (size_t i = 0; i < kHits; ++i) {
        const std::string name = std::to_string(i);
        hits.add(Hit{copy(name), name.size(), copy("d"), 1, TextEncoding::kUtf8, 0, kRankOther, HeaderSpan()});
        if (hits.capacity() != room) {
            // Each new room is at least half again the old one.
            EXPECT_GE(hits.capacity(), room + room / 2) << "after " << i << " hits";
            room = hits.capacity();
            ++growths;
        }
    }
    EXPECT_LE(growths, 40u);
    ASSERT_EQ(hits.size(), kHits);
    size_t i = 0;
    for (const Hit &h : hits) {
        if (h.header != std::to_string(i)) {
            ADD_FAILURE() << "hit " << i << " is " << h.header;
            break;
        }
        ++i;
    }
    EXPECT_EQ(i, kHits);
}

// A search of a quarter of a million matching lines records every one in the context's
// list, in file order, each with its dictionary's encoding; the next search replaces them.
TEST(HitList, ASearchRecordsAQuarterMillionHits) {
    constexpr int32_t kLines = 250000;
    std::string bytes;
    for (int32_t i = 0; i < kLines; ++i) bytes += "ka " + std::to_string(i) + " - a\n";
    LoadedContext d(bytes);
    d.context.setHitLimit(kLines);
    ASSERT_EQ(d.context.searchText("a", kAreaAnywhere), kLines);
    const HitList &hits = d.context.hits();
    ASSERT_EQ(hits.size(), static_cast<size_t>(kLines));
    for (int32_t i = 0; i < kLines; ++i) {
        const Hit &h = hits[static_cast<size_t>(i)];
        if (std::string(h.header, h.headerLength) != "ka " + std::to_string(i) || h.source != 0 ||
            std::string(h.definition, h.definitionLength) != "a") {
            ADD_FAILURE() << "hit " << i << " is " << h.header << " - " << h.definition;
            break;
        }
    }
    EXPECT_EQ(hits[0].encoding, d.context.dictionaries()[0]->matchingEncoding());
    EXPECT_EQ(d.context.searchText("ka 7", kAreaStart), 11111);  // 7, 70-79, 700-799, 7000-7999, 70000-79999
    EXPECT_EQ(d.context.hits().size(), 11111u);
}
