// HitCollector: which of a search's accepted lines are recorded, and in what order they are
// shown.
//
// Two orders (`zolfen order`):
//   file  the hits in the order of the dictionary list and, within a dictionary, of its
//         lines; the hit limit keeps the first ones.
//   best  within each dictionary, first the entries whose whole header is the key, then
//         those whose header begins with it, then (approximate searches) those whose whole
//         header is the key with o and u taken as one, then the rest, then the other near
//         matches (found only with o and u as one). Within a group, the hits with the
//         smaller closeness come first (a table search gives the spelling distance from
//         the input to the header: spelling_distance.h; a plain search gives 0 to all),
//         and hits of equal closeness in file order. The hit limit keeps the best hits
//         over all dictionaries: every whole-header hit of every dictionary before any
//         begins-with hit, and so on; within one group, the closer hits, then those of
//         dictionaries earlier in the list and earlier lines win.
// Either way each dictionary's hits stay together, dictionaries in list order, so that the
// display can head them with the dictionary's name.
//
// During a scan the collector holds the kept hits as owned strings; publish() moves them
// into the context's hit list (hit_list.h), each marked with the encoding of its dictionary (which
// need not be decided before the scan ends: loaded_dictionary.h). Nothing here reads a dictionary mapping, so it may run
// inside a guarded scan (scan_guard.h): every method leaves the heap consistent.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/text/text_encoding.h"
#include "engine/search/hit_list.h"
#include "engine/search/hit_rank.h"

enum class HitOrder : uint8_t { kFile, kBest };

class HitCollector {
public:
    HitCollector() = default;
    ~HitCollector() { clear(); }
    HitCollector(const HitCollector &) = delete;
    HitCollector &operator=(const HitCollector &) = delete;

    // Frees what is held and starts collecting at most `limit` hits (none when limit <= 0).
    void begin(HitOrder order, int32_t limit);

    // True when a hit of this rank and closeness, offered now, would be kept: below the
    // limit, or (best order) better than the worst hit kept. Lets the caller copy a line
    // only when needed.
    bool wants(HitRank rank, uint32_t closeness = 0) const;

    // The closeness a hit of this rank must stay below to be kept (best order; in file order
    // closeness does not count): UINT32_MAX while there is room or the rank's group is
    // better than the worst one held, 0 when no such hit would be kept.
    uint32_t closenessToBeat(HitRank rank) const;

    // Keeps a hit (taking ownership of both new[] strings), dropping the worst kept hit when
    // the limit is reached. Call only after wants(rank, closeness) said yes (closeness below
    // closenessToBeat(rank)).
    // `source` is the position of the hit's dictionary in the list.
    void add(HitRank rank, uint32_t closeness, char *header, size_t headerLength, char *definition,
             size_t definitionLength, uint32_t source);

    // True when a hit of dictionary `source` is kept.
    bool holdsSource(uint32_t source) const;

    // Moves the kept hits, in display order, to the end of the (empty) list, each marked
    // with encodings[its source] (every source held must be in range) and its rank group;
    // the collector is empty afterwards.
    void publish(HitList *hits, const std::vector<TextEncoding> &encodings);

    // Frees every hit held.
    void clear();

    size_t size() const { return kept_; }

private:
    struct Held {
        char *header;
        size_t headerLength;
        char *definition;
        size_t definitionLength;
        uint32_t source;
        uint32_t closeness;  // 0 in file order
        HitRank rank;
        uint64_t sequence;   // scan order: counts up with every hit added
    };
    // Whether a is a better hit than b of the same group: closer, or as close and earlier.
    static bool better(const Held &a, const Held &b) {
        return a.closeness != b.closeness ? a.closeness < b.closeness : a.sequence < b.sequence;
    }
    // The group a hit goes to: its rank in best order, one group in file order.
    int groupOf(HitRank rank) const { return order_ == HitOrder::kBest ? rank : 0; }
    // The last (worst) group that holds a hit, or -1.
    int worstGroup() const;

    HitOrder order_ = HitOrder::kFile;
    int32_t limit_ = 0;
    size_t kept_ = 0;
    uint64_t added_ = 0;  // hits added since begin(): the next hit's sequence
    // Per group, a heap (std::push_heap with `better`) whose front is its worst hit, so that
    // a full collector finds and drops it in logarithmic time.
    std::vector<Held> groups_[kRankCount];
};
