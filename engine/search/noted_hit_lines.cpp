// Noting where the hits' lines lie, two bytes a hit.
#include "engine/search/noted_hit_lines.h"

#include <algorithm>
#include <numeric>

uint16_t *NotedHitLines::room(Group &g, size_t n) {
    if (g.blocks.empty() || kBlockSlots - g.lastFilled < n) {
        // Everything that can fail comes before anything changes.
        std::unique_ptr<uint16_t[]> block(new uint16_t[kBlockSlots]);
        if (!g.blocks.empty()) g.filled.reserve(g.filled.size() + 1);
        g.blocks.reserve(g.blocks.size() + 1);
        if (!g.blocks.empty()) g.filled.push_back(g.lastFilled);
        g.blocks.push_back(std::move(block));
        g.lastFilled = 0;
    }
    uint16_t *slots = g.blocks.back().get() + g.lastFilled;
    g.lastFilled += n;
    return slots;
}

void NotedHitLines::note(int group, uint32_t start, uint32_t end, bool withEnd, uint32_t closeness,
                         bool withCloseness) {
    Group &g = groups_[group];
    // The room of the parallel lists first: a failing allocation notes nothing.
    if (withEnd && g.ends.size() == g.ends.capacity()) g.ends.reserve(std::max<size_t>(1024, 2 * g.ends.capacity()));
    if (withCloseness && g.closenesses.size() == g.closenesses.capacity())
        g.closenesses.reserve(std::max<size_t>(1024, 2 * g.closenesses.capacity()));
    const bool step = start >= g.previous && start - g.previous < kFar;
    uint16_t *slots = room(g, step ? 1 : 3);
    if (step) {
        slots[0] = static_cast<uint16_t>(start - g.previous);
    } else {
        slots[0] = kFar;
        slots[1] = static_cast<uint16_t>(start >> 16);
        slots[2] = static_cast<uint16_t>(start & 0xFFFF);
    }
    g.previous = start;
    ++g.count;
    if (withEnd) g.ends.push_back(end);
    if (withCloseness) g.closenesses.push_back(closeness);
}

bool NotedHitLines::empty() const {
    for (const Group &g : groups_)
        if (g.count > 0) return false;
    return true;
}

void NotedHitLines::sortedByCloseness(int group, std::vector<uint32_t> *starts, std::vector<uint32_t> *ends) const {
    const Group &g = groups_[group];
    std::vector<uint32_t> noted;
    noted.reserve(g.count);
    Cursor cursor(*this, group);
    for (uint32_t start, end; cursor.next(&start, &end);) noted.push_back(start);
    // A stable sort keeps the order noted among equals.
    std::vector<size_t> order(g.count);
    std::iota(order.begin(), order.end(), size_t(0));
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return g.closenesses[a] < g.closenesses[b]; });
    starts->resize(g.count);
    for (size_t k = 0; k < order.size(); ++k) (*starts)[k] = noted[order[k]];
    ends->clear();
    if (!g.ends.empty()) {
        ends->resize(g.count);
        for (size_t k = 0; k < order.size(); ++k) (*ends)[k] = g.ends[order[k]];
    }
}

void NotedHitLines::clear() {
    for (Group &g : groups_) g = Group();
}
