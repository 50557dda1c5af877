// Keeping the best (or first) hits of a search and putting them in display order.
#include "engine/search/hit_collector.h"

#include <algorithm>

void HitCollector::begin(HitOrder order, int32_t limit) {
    clear();
    order_ = order;
    limit_ = limit;
    added_ = 0;
}

int HitCollector::worstGroup() const {
    for (int g = kRankCount - 1; g >= 0; --g)
        if (!groups_[g].empty()) return g;
    return -1;
}

bool HitCollector::wants(HitRank rank, uint32_t closeness) const {
    return (order_ == HitOrder::kBest ? closeness : 0) < closenessToBeat(rank);
}

uint32_t HitCollector::closenessToBeat(HitRank rank) const {
    if (limit_ <= 0) return 0;
    if (kept_ < static_cast<size_t>(limit_)) return UINT32_MAX;
    // Full: a hit offered now comes after every hit kept in scan order, so it is better than
    // the worst one only when its group is better than the worst group held, or it is the
    // same group and the hit is closer than the worst hit there.
    if (order_ != HitOrder::kBest) return 0;  // one group in file order
    const int group = groupOf(rank), worst = worstGroup();
    return group < worst ? UINT32_MAX : group == worst ? groups_[worst].front().closeness : 0;
}

void HitCollector::add(HitRank rank, uint32_t closeness, char *header, size_t headerLength, char *definition,
                       size_t definitionLength, uint32_t source) {
    if (order_ != HitOrder::kBest) closeness = 0;
    std::vector<Held> &group = groups_[groupOf(rank)];
    // Room first, so that a failing allocation leaves the strings with no owner but the
    // caller's scratch slots (search_context.cpp), never half in. The room doubles: growing
    // by one (reserve(size + 1) allocates exactly that) made recording n hits cost n^2.
    if (group.size() == group.capacity()) group.reserve(std::max<size_t>(16, 2 * group.capacity()));
    if (kept_ >= static_cast<size_t>(limit_)) {
        std::vector<Held> &worst = groups_[worstGroup()];
        std::pop_heap(worst.begin(), worst.end(), better);
        delete[] worst.back().header;
        delete[] worst.back().definition;
        worst.pop_back();
        --kept_;
    }
    group.push_back(Held{header, headerLength, definition, definitionLength, source, closeness, rank, added_++});
    std::push_heap(group.begin(), group.end(), better);
    ++kept_;
}

bool HitCollector::holdsSource(uint32_t source) const {
    for (const std::vector<Held> &group : groups_)
        for (const Held &h : group)
            if (h.source == source) return true;
    return false;
}

/*
 * publish --
 *	Moves the kept hits into the list: dictionary by dictionary (once each group is
 *	sorted by dictionary, one dictionary's hits are a run in every group), and within a
 *	dictionary group by group, each group's hits best first.
 */

void HitCollector::publish(HitList *hits, const std::vector<TextEncoding> &encodings) {
    // All the room at once: nothing below can then fail half-way.
    hits->reserve(hits->size() + kept_);
    // Each group in display order: dictionary by dictionary, the best hits first.
    for (std::vector<Held> &group : groups_) {
        std::sort(group.begin(), group.end(), [](const Held &a, const Held &b) {
            return a.source != b.source ? a.source < b.source : better(a, b);
        });
    }
    size_t next[kRankCount] = {};
    for (;;) {
        // The dictionary to publish next: the earliest among the groups' next hits.
        bool any = false;
        uint32_t source = 0;
        for (int g = 0; g < kRankCount; ++g) {
            if (next[g] >= groups_[g].size()) continue;
            const uint32_t s = groups_[g][next[g]].source;
            if (!any || s < source) source = s;
            any = true;
        }
        if (!any) break;
        for (int g = 0; g < kRankCount; ++g) {
            for (; next[g] < groups_[g].size() && groups_[g][next[g]].source == source; ++next[g]) {
                Held &h = groups_[g][next[g]];
                hits->add(Hit{h.header, h.headerLength, h.definition, h.definitionLength, encodings[h.source],
                              h.source, h.rank});
                h.header = h.definition = nullptr;
            }
        }
    }
    for (std::vector<Held> &group : groups_) group.clear();
    kept_ = 0;
}

void HitCollector::clear() {
    for (std::vector<Held> &group : groups_) {
        for (Held &h : group) {
            delete[] h.header;
            delete[] h.definition;
        }
        group.clear();
    }
    kept_ = 0;
}
