// Noting where the hits' lines lie, about one byte a hit.
#include "engine/search/noted_hit_lines.h"

#include <algorithm>
#include <cstring>
#include <numeric>

uint32_t NotedHitLines::farLineStartFrom(const char *text, uint32_t size, uint32_t from) {
    const void *lf = std::memchr(text + from - 1, '\n', size - (from - 1));
    return lf == nullptr ? size : static_cast<uint32_t>(static_cast<const char *>(lf) - text) + 1;
}

uint8_t *NotedHitLines::room(Group &g, size_t n) {
    if (g.blocks.empty() || kBlockSlots - g.lastFilled < n) {
        // Everything that can fail comes before anything changes.
        std::unique_ptr<uint8_t[]> block(new uint8_t[kBlockSlots]);
        if (!g.blocks.empty()) g.filled.reserve(g.filled.size() + 1);
        g.blocks.reserve(g.blocks.size() + 1);
        if (!g.blocks.empty()) g.filled.push_back(g.lastFilled);
        g.blocks.push_back(std::move(block));
        g.lastFilled = 0;
    }
    uint8_t *slots = g.blocks.back().get() + g.lastFilled;
    g.lastFilled += n;
    return slots;
}

void NotedHitLines::note(int group, const char *text, uint32_t size, uint32_t start, uint32_t end, bool withEnd,
                         uint32_t closeness, bool withCloseness) {
    Group &g = groups_[group];
    // The text is read first (inside a guarded scan nothing may be half changed at a
    // fault): a step of one byte finds the start again only when it is the first line
    // start from the rounded place on.
    const uint32_t rounded = start >> kUnitShift << kUnitShift;
    const bool step = rounded >= g.previous && ((rounded - g.previous) >> kUnitShift) < kFar &&
                      lineStartFrom(text, size, rounded) == start;
    // The room of the parallel lists next: a failing allocation notes nothing.
    if (withEnd && g.ends.size() == g.ends.capacity()) g.ends.reserve(std::max<size_t>(1024, 2 * g.ends.capacity()));
    if (withCloseness && g.closenesses.size() == g.closenesses.capacity())
        g.closenesses.reserve(std::max<size_t>(1024, 2 * g.closenesses.capacity()));
    uint8_t *slots = room(g, step ? 1 : 5);
    if (step) {
        slots[0] = static_cast<uint8_t>((rounded - g.previous) >> kUnitShift);
    } else {
        slots[0] = kFar;
        for (int k = 0; k < 4; ++k) slots[1 + k] = static_cast<uint8_t>(start >> (8 * k));
    }
    g.previous = rounded;
    ++g.count;
    if (withEnd) g.ends.push_back(end);
    if (withCloseness) g.closenesses.push_back(closeness);
}

bool NotedHitLines::empty() const {
    for (const Group &g : groups_)
        if (g.count > 0) return false;
    return true;
}

void NotedHitLines::orderByCloseness(int group, std::vector<uint32_t> *starts, std::vector<uint32_t> *ends) const {
    const Group &g = groups_[group];
    // A stable sort keeps the order noted among equals.
    std::vector<size_t> order(starts->size());
    std::iota(order.begin(), order.end(), size_t(0));
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return g.closenesses[a] < g.closenesses[b]; });
    std::vector<uint32_t> sorted(starts->size());
    for (size_t k = 0; k < order.size(); ++k) sorted[k] = (*starts)[order[k]];
    starts->swap(sorted);
    ends->clear();
    if (!g.ends.empty()) {
        ends->resize(order.size());
        for (size_t k = 0; k < order.size(); ++k) (*ends)[k] = g.ends[order[k]];
    }
}

void NotedHitLines::clear() {
    for (Group &g : groups_) g = Group();
}
