// Keeping the best (or first) hits of a search and putting them in display order.
#include "engine/hit_collector.h"

#include <algorithm>

void HitCollector::begin(HitOrder order, int32_t limit) {
    clear();
    order_ = order;
    limit_ = limit;
}

int HitCollector::worstGroup() const {
    for (int g = kRankCount - 1; g >= 0; --g)
        if (!groups_[g].empty()) return g;
    return -1;
}

size_t HitCollector::worstIn(int group) const {
    const std::vector<Held> &held = groups_[group];
    size_t worst = held.size() - 1;
    for (size_t i = held.size() - 1; i-- > 0;)
        if (held[i].closeness > held[worst].closeness) worst = i;
    return worst;
}

bool HitCollector::wants(HitRank rank, uint32_t closeness) const {
    if (limit_ <= 0) return false;
    if (kept_ < static_cast<size_t>(limit_)) return true;
    // Full: a hit offered now comes after every hit kept in scan order, so it is better than
    // the worst one only when its group is better than the worst group held, or it is the
    // same group and the hit is closer than the farthest one there.
    const int group = groupOf(rank), worst = worstGroup();
    if (order_ != HitOrder::kBest) closeness = 0;
    return group < worst || (group == worst && closeness < largestCloseness_[worst]);
}

void HitCollector::add(HitRank rank, uint32_t closeness, char *header, size_t headerLength, char *definition,
                       size_t definitionLength, uint32_t source) {
    const int g = groupOf(rank);
    if (order_ != HitOrder::kBest) closeness = 0;
    std::vector<Held> &group = groups_[g];
    // Room first, so that a failing allocation leaves the strings with no owner but the
    // caller's scratch slots (search_context.cpp), never half in.
    group.reserve(group.size() + 1);
    if (kept_ >= static_cast<size_t>(limit_)) {
        const int w = worstGroup();
        std::vector<Held> &worst = groups_[w];
        const size_t drop = worstIn(w);
        delete[] worst[drop].header;
        delete[] worst[drop].definition;
        worst.erase(worst.begin() + static_cast<std::ptrdiff_t>(drop));
        --kept_;
        uint32_t largest = 0;
        for (const Held &h : worst) largest = std::max(largest, h.closeness);
        largestCloseness_[w] = largest;
    }
    group.push_back(Held{header, headerLength, definition, definitionLength, source, closeness});
    largestCloseness_[g] = std::max(largestCloseness_[g], closeness);
    ++kept_;
}

/*
 * publish --
 *	Links the kept hits into the lists: dictionary by dictionary (each group holds its
 *	hits in scan order, so one dictionary's hits are a run in every group), and within a
 *	dictionary group by group.
 */
bool HitCollector::holdsSource(uint32_t source) const {
    for (const std::vector<Held> &group : groups_)
        for (const Held &h : group)
            if (h.source == source) return true;
    return false;
}

void HitCollector::publish(TextList *headers, TextList *definitions, const std::vector<TextEncoding> &encodings) {
    TextNode *lastHeader = nullptr;
    TextNode *lastDefinition = nullptr;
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
            // This dictionary's run of the group, closest first, in file order among equals.
            size_t runEnd = next[g];
            while (runEnd < groups_[g].size() && groups_[g][runEnd].source == source) ++runEnd;
            std::stable_sort(groups_[g].begin() + static_cast<std::ptrdiff_t>(next[g]),
                             groups_[g].begin() + static_cast<std::ptrdiff_t>(runEnd),
                             [](const Held &a, const Held &b) { return a.closeness < b.closeness; });
            for (; next[g] < runEnd; ++next[g]) {
                Held &h = groups_[g][next[g]];
                const TextEncoding encoding = encodings[h.source];
                lastHeader = headers->appendAfter(lastHeader, h.header, h.headerLength, encoding, h.source);
                lastDefinition =
                    definitions->appendAfter(lastDefinition, h.definition, h.definitionLength, encoding, h.source);
                h.header = h.definition = nullptr;
            }
        }
    }
    for (std::vector<Held> &group : groups_) group.clear();
    std::fill(largestCloseness_, largestCloseness_ + kRankCount, 0u);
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
    std::fill(largestCloseness_, largestCloseness_ + kRankCount, 0u);
    kept_ = 0;
}
