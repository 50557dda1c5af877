// The hit collector against a model: the hits kept under a limit and the order they are
// shown in, for both orders, many random sequences of offered hits of random ranks and
// closeness.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "engine/search/hit_collector.h"

namespace {

struct Offer {
    HitRank rank;
    uint32_t closeness;
    uint32_t source;
    int sequence;  // scan order
};

char *copy(const std::string &s) {
    char *c = new char[s.size() + 1];
    std::memcpy(c, s.c_str(), s.size() + 1);
    return c;
}

// What the collector shows for the offers (in scan order): the headers it publishes.
std::vector<std::string> collected(HitOrder order, int32_t limit, const std::vector<Offer> &offers) {
    HitCollector collector;
    collector.begin(order, limit);
    for (const Offer &o : offers) {
        const uint32_t toBeat = collector.closenessToBeat(o.rank);
        EXPECT_EQ(collector.wants(o.rank), toBeat > 0);
        if (order == HitOrder::kBest) {
            EXPECT_EQ(collector.wants(o.rank, o.closeness), o.closeness < toBeat);
        }
        if (!collector.wants(o.rank, o.closeness)) continue;
        const std::string name = std::to_string(o.sequence);
        collector.add(o.rank, o.closeness, copy(name), name.size(), copy("d"), 1, o.source);
        EXPECT_TRUE(collector.holdsSource(o.source));
    }
    // Every hit is marked with the encoding of its dictionary: here the odd ones are UTF-8.
    std::vector<TextEncoding> encodings;
    for (const Offer &o : offers) {
        while (encodings.size() <= o.source)
            encodings.push_back(encodings.size() % 2 ? TextEncoding::kUtf8 : TextEncoding::kLatin1);
    }
    HitList hits;
    collector.publish(&hits, encodings);
    std::vector<std::string> out;
    for (const Hit &h : hits) {
        // The header names the offer: the hit keeps its dictionary, rank and definition.
        const Offer &o = offers.at(std::stoul(h.header));
        EXPECT_EQ(h.source, o.source);
        EXPECT_EQ(h.rank, o.rank);
        EXPECT_EQ(h.encoding, encodings[h.source]);
        EXPECT_EQ(std::string(h.definition, h.definitionLength), "d");
        out.push_back(h.header);
    }
    EXPECT_EQ(collector.size(), 0u);
    return out;
}

// The model: the best `limit` hits by (group, closeness, source, scan order), shown by
// (source, group, closeness, scan order); in file order there is one group and closeness
// does not count.
std::vector<std::string> expected(HitOrder order, int32_t limit, std::vector<Offer> offers) {
    const bool best = order == HitOrder::kBest;
    auto group = [&](const Offer &o) { return best ? static_cast<int>(o.rank) : 0; };
    auto closeness = [&](const Offer &o) { return best ? o.closeness : 0u; };
    std::stable_sort(offers.begin(), offers.end(), [&](const Offer &a, const Offer &b) {
        return std::make_tuple(group(a), closeness(a), a.source, a.sequence) <
               std::make_tuple(group(b), closeness(b), b.source, b.sequence);
    });
    if (limit < 0) limit = 0;
    if (offers.size() > static_cast<size_t>(limit)) offers.resize(static_cast<size_t>(limit));
    std::stable_sort(offers.begin(), offers.end(), [&](const Offer &a, const Offer &b) {
        return std::make_tuple(a.source, group(a), closeness(a), a.sequence) <
               std::make_tuple(b.source, group(b), closeness(b), b.sequence);
    });
    std::vector<std::string> out;
    for (const Offer &o : offers) out.push_back(std::to_string(o.sequence));
    return out;
}

TEST(HitCollector, KeepsTheBestHitsAndShowsThemByDictionaryRankAndCloseness) {
    std::mt19937 random(20261215);
    for (int round = 0; round < 2000; ++round) {
        std::vector<Offer> offers;
        const int n = static_cast<int>(random() % 30);
        uint32_t source = 0;
        for (int i = 0; i < n; ++i) {
            if (random() % 4 == 0) source += 1 + random() % 2;  // dictionaries in list order, some without hits
            // Closeness 0 for a whole group now and then, as a plain search gives.
            const uint32_t closeness = round % 3 == 0 ? 0u : static_cast<uint32_t>(random() % 4);
            offers.push_back(Offer{static_cast<HitRank>(random() % kRankCount), closeness, source, i});
        }
        const int32_t limit = static_cast<int32_t>(random() % 12) - 1;
        for (HitOrder order : {HitOrder::kFile, HitOrder::kBest}) {
            ASSERT_EQ(collected(order, limit, offers), expected(order, limit, offers))
                << "round " << round << " limit " << limit << (order == HitOrder::kBest ? " best" : " file");
        }
    }
}

TEST(HitCollector, ClearAndBeginFreeWhatIsHeld) {
    HitCollector collector;
    collector.begin(HitOrder::kBest, 2);
    ASSERT_TRUE(collector.wants(kRankOther));
    collector.add(kRankOther, 3, copy("a"), 1, copy("x"), 1, 0);
    collector.add(kRankOther, 3, copy("b"), 1, copy("x"), 1, 0);
    EXPECT_TRUE(collector.holdsSource(0));
    EXPECT_FALSE(collector.holdsSource(1));
    EXPECT_FALSE(collector.wants(kRankOther, 3));  // full of equals: a later one is worse
    EXPECT_TRUE(collector.wants(kRankOther, 2));   // closer than the farthest held
    EXPECT_TRUE(collector.wants(kRankStart, 9));
    EXPECT_EQ(collector.closenessToBeat(kRankOther), 3u);
    EXPECT_EQ(collector.closenessToBeat(kRankStart), UINT32_MAX);
    EXPECT_EQ(collector.closenessToBeat(kRankNear), 0u);
    collector.add(kRankStart, 9, copy("c"), 1, copy("x"), 1, 1);
    EXPECT_EQ(collector.size(), 2u);
    EXPECT_TRUE(collector.holdsSource(1));
    collector.begin(HitOrder::kFile, 1);  // the sanitizer build sees any string left behind
    EXPECT_EQ(collector.size(), 0u);
    EXPECT_TRUE(collector.wants(kRankOther));
}

}  // namespace

// A quarter of a million hits, as "a" anywhere in a large dictionary gives: every one is
// kept and published in file order (growing the store one hit at a time made this take
// minutes).
TEST(HitCollector, RecordsAQuarterMillionHits) {
    constexpr int32_t kHits = 250000;
    HitCollector collector;
    collector.begin(HitOrder::kFile, kHits);
    for (int32_t i = 0; i < kHits; ++i) {
        ASSERT_TRUE(collector.wants(kRankOther));
        const std::string name = std::to_string(i);
        collector.add(kRankOther, 0, copy(name), name.size(), copy("d"), 1, 0);
    }
    EXPECT_EQ(collector.size(), static_cast<size_t>(kHits));
    EXPECT_FALSE(collector.wants(kRankOther));
    HitList hits;
    collector.publish(&hits, {TextEncoding::kUtf8});
    int32_t i = 0;
    for (const Hit &h : hits) {
        if (h.header != std::to_string(i)) {
            ADD_FAILURE() << "hit " << i << " is " << h.header;
            break;
        }
        ++i;
    }
    EXPECT_EQ(i, kHits);
    EXPECT_EQ(hits.size(), static_cast<size_t>(kHits));
}
