// HitRank: how well a hit's header matches the key, best first. The hit collector orders
// by it (hit_collector.h); every recorded hit keeps it (hit_list.h).
#pragma once

#include <cstdint>

enum HitRank : uint8_t {
    kRankWhole = 0,      // the whole header is the key
    kRankStart = 1,      // the header begins with the key
    kRankNearWhole = 2,  // the whole header is the key with o and u taken as one
    kRankOther = 3,      // the key lies elsewhere (or the line matched by its definition)
    kRankNear = 4,       // other matches found only with o and u taken as one
};
constexpr int kRankCount = 5;
