// NotedHitLines: where the lines of the hits of the dictionary being scanned lie, by rank
// group, while a search in best order without a hit limit scans it; the hits are read again
// from the mapping and handed out in display order once the dictionary is done
// (search_context.h, handingOutInOrder).
//
// A group's line starts come in the order they were noted (file order), so each is kept as
// the step, in units of 8 bytes, from the one before rounded down to 8, in one byte: the
// line start is then the first one from that rounded place on, found again in the text (a
// step of 255 units or more, one back, or another line start between the rounded place and
// the line's own takes five bytes, the start in full). About one byte a plain hit, in
// blocks of 64 kB that are never moved, so that noting millions of hits costs no copying
// and little room. A table search also notes where each line ends (its conversion may run
// on past LFs) and, where a group is ordered by spelling, each hit's closeness.
//
// Invariant: every group's three lists are empty or equally long (ends and closenesses
// are empty when not noted). Noting and reading read the text only before they change
// anything, so they may run inside a guarded scan (scan_guard.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/search/hit_rank.h"

class NotedHitLines {
private:
    static constexpr size_t kBlockSlots = 65536;  // 64 kB of one-byte slots
    static constexpr uint8_t kFar = 0xFF;          // escape: the start follows in four bytes
    static constexpr int kUnitShift = 3;           // steps in units of 8 bytes
    struct Group {
        std::vector<std::unique_ptr<uint8_t[]>> blocks;
        size_t lastFilled = kBlockSlots;  // slots used in the last block
        std::vector<size_t> filled;       // slots used in each block but the last
        size_t count = 0;
        uint32_t previous = 0;            // the start noted last, rounded down to a unit
        std::vector<uint32_t> ends;
        std::vector<uint32_t> closenesses;
    };
    // The first line start at or after offset from in text (of size bytes), or size. A
    // noted start lies within a unit of from: eight bytes are looked at at once.
    static uint32_t lineStartFrom(const char *text, uint32_t size, uint32_t from) {
        if (from == 0) return 0;
        const uint32_t p = from - 1;
        if (size - p >= 8) {
            uint64_t word;
            std::memcpy(&word, text + p, 8);
            // The lowest byte that is LF (the carries can only mark bytes above it).
            const uint64_t x = word ^ 0x0A0A0A0A0A0A0A0AULL;
            const uint64_t lf = (x - 0x0101010101010101ULL) & ~x & 0x8080808080808080ULL;
            if (lf != 0) return p + static_cast<uint32_t>(__builtin_ctzll(lf) >> 3) + 1;
        }
        return farLineStartFrom(text, size, from);
    }
    static uint32_t farLineStartFrom(const char *text, uint32_t size, uint32_t from);

public:
    // Notes a hit of the group whose line starts at offset start of text (size bytes: the
    // dictionary being scanned); end and closeness are kept when withEnd / withCloseness
    // (the same for every hit of a scan).
    void note(int group, const char *text, uint32_t size, uint32_t start, uint32_t end, bool withEnd,
              uint32_t closeness, bool withCloseness);

    size_t size(int group) const { return groups_[group].count; }
    bool empty() const;
    // Whether the group's closenesses were noted: its hits are then shown closest first.
    bool byCloseness(int group) const { return !groups_[group].closenesses.empty(); }

    // Reads a group's notes in the order noted; allocates nothing, so it may run inside a
    // guarded scan.
    class Cursor {
    public:
        // Over the notes of the group, made while text (size bytes) was scanned.
        Cursor(const NotedHitLines &notes, int group, const char *text, uint32_t size)
            : g_(&notes.groups_[group]), text_(text), size_(size) {}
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
                *start = static_cast<uint32_t>(slot_[1]) | static_cast<uint32_t>(slot_[2]) << 8 |
                         static_cast<uint32_t>(slot_[3]) << 16 | static_cast<uint32_t>(slot_[4]) << 24;
                slot_ += 5;
                rounded_ = *start >> kUnitShift << kUnitShift;
            } else {
                rounded_ += static_cast<uint32_t>(*slot_++) << kUnitShift;
                *start = lineStartFrom(text_, size_, rounded_);
            }
            *end = g_->ends.empty() ? UINT32_MAX : g_->ends[hit_];
            ++hit_;
            return true;
        }

    private:
        const Group *g_;
        const char *text_;
        uint32_t size_;
        size_t block_ = 0;
        const uint8_t *slot_ = nullptr;
        const uint8_t *stop_ = nullptr;
        uint32_t rounded_ = 0;
        size_t hit_ = 0;
    };

    // Puts the starts of a group's hits, read with a cursor in the order noted, in display
    // order by closeness (byCloseness): closest first, the equally close ones in the order
    // noted; *ends receives their line ends in the same order (empty when none were noted).
    // Reads no text.
    void orderByCloseness(int group, std::vector<uint32_t> *starts, std::vector<uint32_t> *ends) const;

    // Forgets every note and frees the room.
    void clear();

private:
    // Room for n more slots in the group's last block (a new block when they do not fit).
    uint8_t *room(Group &g, size_t n);
    Group groups_[kRankCount];
};
