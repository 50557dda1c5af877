// Keeping the best (or first) hits of a search and putting them in display order.
#include "engine/hit_collector.h"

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

bool HitCollector::wants(HitRank rank) const {
    if (limit_ <= 0) return false;
    if (kept_ < static_cast<size_t>(limit_)) return true;
    // Full: a hit offered now comes after every hit kept in scan order, so it is better than
    // the worst one only when its group is better than the worst group held.
    return groupOf(rank) < worstGroup();
}

void HitCollector::add(HitRank rank, char *header, size_t headerLength, char *definition,
                       size_t definitionLength, uint32_t source) {
    std::vector<Held> &group = groups_[groupOf(rank)];
    // Room first, so that a failing allocation leaves the strings with no owner but the
    // caller's scratch slots (search_context.cpp), never half in.
    group.reserve(group.size() + 1);
    if (kept_ >= static_cast<size_t>(limit_)) {
        // The worst kept hit: the last of the worst group held.
        std::vector<Held> &worst = groups_[worstGroup()];
        delete[] worst.back().header;
        delete[] worst.back().definition;
        worst.pop_back();
        --kept_;
    }
    group.push_back(Held{header, headerLength, definition, definitionLength, source});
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
            for (; next[g] < groups_[g].size() && groups_[g][next[g]].source == source; ++next[g]) {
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
