// NotedHitLines: where the lines of the hits of the dictionary being scanned lie, by rank
// group, while a search in best order without a hit limit scans it; the hits are read again
// from the mapping and handed out in display order once the dictionary is done
// (search_context.h, handingOutInOrder).
//
// A group's line starts come in the order they were noted (file order), so each is kept as
// its distance from the one before in two bytes (a larger step, or one back, takes six):
// two bytes a plain hit, in blocks of 64 kB that are never moved, so that noting millions
// of hits costs no copying and no more room than they need. A table search also notes
// where each line ends (its conversion may run on past LFs) and, where a group is ordered
// by spelling, each hit's closeness.
//
// Invariant: every group's three lists are empty or equally long (ends and closenesses
// are empty when not noted); nothing here reads a mapping, so noting may run inside a
// guarded scan (scan_guard.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/search/hit_rank.h"

class NotedHitLines {
private:
    static constexpr size_t kBlockSlots = 32768;  // 64 kB of two-byte slots
    static constexpr uint16_t kFar = 0xFFFF;      // escape: the start follows in full
    struct Group {
        std::vector<std::unique_ptr<uint16_t[]>> blocks;
        size_t lastFilled = kBlockSlots;  // slots used in the last block
        std::vector<size_t> filled;       // slots used in each block but the last
        size_t count = 0;
        uint32_t previous = 0;            // the start noted last
        std::vector<uint32_t> ends;
        std::vector<uint32_t> closenesses;
    };

public:
    // Notes a hit of the group whose line starts at offset start; end and closeness are
    // kept when withEnd / withCloseness (the same for every hit of a scan).
    void note(int group, uint32_t start, uint32_t end, bool withEnd, uint32_t closeness, bool withCloseness);

    size_t size(int group) const { return groups_[group].count; }
    bool empty() const;
    // Whether the group's closenesses were noted: its hits are then shown closest first.
    bool byCloseness(int group) const { return !groups_[group].closenesses.empty(); }

    // Reads a group's notes in the order noted; allocates nothing, so it may run inside a
    // guarded scan.
    class Cursor {
    public:
        Cursor(const NotedHitLines &notes, int group) : g_(&notes.groups_[group]) {}
        // The next hit's line start and end (UINT32_MAX when no end was noted); false
        // after the last one.
        bool next(uint32_t *start, uint32_t *end) {
            while (slot_ == stop_) {
                if (block_ == g_->blocks.size()) return false;
                slot_ = g_->blocks[block_].get();
                stop_ = slot_ + (block_ < g_->filled.size() ? g_->filled[block_] : g_->lastFilled);
                ++block_;
            }
            if (*slot_ == kFar) {
                start_ = static_cast<uint32_t>(slot_[1]) << 16 | slot_[2];
                slot_ += 3;
            } else {
                start_ += *slot_++;
            }
            *start = start_;
            *end = g_->ends.empty() ? UINT32_MAX : g_->ends[hit_];
            ++hit_;
            return true;
        }

    private:
        const Group *g_;
        size_t block_ = 0;
        const uint16_t *slot_ = nullptr;
        const uint16_t *stop_ = nullptr;
        uint32_t start_ = 0;
        size_t hit_ = 0;
    };

    // The noted hits of a group ordered by closeness (byCloseness), closest first and the
    // equally close ones in the order noted: *starts and *ends (empty when no end was
    // noted) receive their line offsets.
    void sortedByCloseness(int group, std::vector<uint32_t> *starts, std::vector<uint32_t> *ends) const;

    // Forgets every note and frees the room.
    void clear();

private:
    // Room for n more slots in the group's last block (a new block when they do not fit).
    uint16_t *room(Group &g, size_t n);
    Group groups_[kRankCount];
};
