// Hit and HitList: the recorded hits of the last search, in display order, one record a
// hit, with what their highlights are made from. The display, the export and pellix-search
// read them by index.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/search/hit_highlights.h"
#include "engine/search/hit_rank.h"
#include "engine/text/text_encoding.h"

// One recorded hit: the trimmed header and definition of a dictionary line (each an owned
// new[] string of its length plus a NUL; the length is kept so that a line holding a NUL
// byte is never cut short), how they are read (the encoding of the dictionary they were
// copied from), the position of that dictionary in the list as it was searched, and the
// rank group the hit was kept in (kRankOther for every hit of a search in file order
// whose header was not ranked), and, once it was first asked for, the hit's header span
// (approximate and phonetic searches: SearchContext::hitSpan works it out by converting the
// header and keeps it here; spanKnown says whether span holds it. The search itself records
// nothing for it: most kept hits are never shown, and converting each one's header as it
// was kept made the later searches up to 1.6 times slower. After a plain search the list's
// highlighter makes the highlights from the key).
struct Hit {
    char *header;
    size_t headerLength;
    char *definition;
    size_t definitionLength;
    TextEncoding encoding;
    uint32_t source;
    HitRank rank;
    HeaderSpan span = HeaderSpan();
    bool spanKnown = false;
};

// Owns its hits and their strings. The hits lie in one vector whose room doubles as it
// fills, so that recording n hits costs O(n). The highlighter says how the hits'
// highlights are made (hit_highlights.h): from the key of the search that found them,
// or from their header spans.
// Invariants: every hit's header and definition are owned by this list and by nothing else;
// highlighter_ is never null.
class HitList {
public:
    HitList() : highlighter_(std::make_shared<const HitHighlighter>(HitHighlighter::forKey(nullptr, 0))) {}
    ~HitList() { clear(); }
    HitList(const HitList &) = delete;
    HitList &operator=(const HitList &) = delete;

    // Takes ownership of hit's two strings and appends it. When the room cannot grow
    // (std::bad_alloc), the list is unchanged and the strings stay the caller's.
    void add(const Hit &hit) { hits_.push_back(hit); }
    // Room for n hits in all, so that a caller that knows the count allocates once.
    void reserve(size_t n) { hits_.reserve(n); }

    size_t size() const { return hits_.size(); }
    bool empty() const { return hits_.empty(); }
    size_t capacity() const { return hits_.capacity(); }
    const Hit &operator[](size_t i) const { return hits_[i]; }
    std::vector<Hit>::const_iterator begin() const { return hits_.begin(); }
    std::vector<Hit>::const_iterator end() const { return hits_.end(); }

    // Keeps span as hit i's header span (i < size()).
    void setSpan(size_t i, HeaderSpan span) {
        hits_[i].span = span;
        hits_[i].spanKnown = true;
    }
    // Forgets every hit's header span (a table of the search was replaced): each is worked
    // out anew when asked for.
    void forgetSpans() {
        for (Hit &hit : hits_) hit.spanKnown = false;
    }

    // Frees every hit and its strings and leaves the list empty (its room is given back).
    // The highlighter stays.
    void clear();

    // How the highlights of the hits are made; shared, so that a display that may see the
    // list replaced halfway keeps the one it began with.
    const HitHighlighter &highlighter() const { return *highlighter_; }
    std::shared_ptr<const HitHighlighter> sharedHighlighter() const { return highlighter_; }
    // Set by the search before it records hits (highlighter not null).
    void setHighlighter(std::shared_ptr<const HitHighlighter> highlighter) { highlighter_ = std::move(highlighter); }

private:
    std::vector<Hit> hits_;
    std::shared_ptr<const HitHighlighter> highlighter_;
};
