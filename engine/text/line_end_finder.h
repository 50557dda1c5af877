// LineEndFinder: the line ends (LF bytes) of a text, found 64 bytes at a time.
//
// The table searches convert a line's header and then need the LF that ends the line,
// somewhere in its definition. A memchr call for each line costs more than the bytes it
// reads when lines are a hundred bytes long; the finder instead keeps a 64-bit mask of the
// LFs of one aligned 64-byte block and answers from it, loading the next block only when
// the mask is used up. Positions asked for must not decrease by more than the block they
// lie in (a request before the block loads that block again).
//
// Invariant: when blockStart_ is set, bits_ holds a bit for every LF of
// [blockStart_, blockStart_ + 64) that lies inside [text_, end_). Blocks are aligned to 64
// bytes, so a load never crosses a page; bytes outside [text_, end_) are never read (the
// block at either end of the text is read a byte at a time).
#pragma once

#include <cstdint>

class LineEndFinder {
public:
    LineEndFinder(const char *text, const char *end) : text_(text), end_(end) {}

    /*
     * next --
     *   The first LF at or after from (text <= from), or end when there is none.
     */
    const char *next(const char *from) {
        if (from >= end_) return end_;
        if (blockStart_ == nullptr || from < blockStart_ || from - blockStart_ >= 64) load(blockOf(from));
        uint64_t bits = bits_ & (~uint64_t{0} << (from - blockStart_));
        while (bits == 0) {
            if (end_ - blockStart_ <= 64) return end_;
            load(blockStart_ + 64);
            bits = bits_;
        }
        return blockStart_ + __builtin_ctzll(bits);
    }

private:
    static const char *blockOf(const char *p) {
        return reinterpret_cast<const char *>(reinterpret_cast<uintptr_t>(p) & ~uintptr_t{63});
    }
    // Sets blockStart_ and bits_ for the block at block (64-aligned).
    void load(const char *block);

    const char *text_;
    const char *end_;
    const char *blockStart_ = nullptr;
    uint64_t bits_ = 0;
};
