// The converted-header cache of one dictionary and rule table.
#include "engine/tables/converted_headers.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstring>

void ConvertedHeaders::clear() {
    // Must come before mapped_ is reset, since isMapped() and the range to unmap are read from it.
    if (isMapped()) munmap(mapped_.base, mapped_.length);
    mapped_ = Mapped();
    stored_ = false;
    text_.reset();
    textSize_ = 0;
    textUsed_ = 0;
    // Swapping with an empty vector gives the storage back; the vector's own clear() would keep
    // the capacity, which bytes() counts.
    std::vector<uint32_t>().swap(lineStarts_);
    std::vector<uint32_t>().swap(blocks_);
    state_ = State::kEmpty;
    generation_ = 0;
    budget_ = 0;
    lastLineEnd_ = 0;
}

void ConvertedHeaders::begin(uint64_t generation, size_t budget, size_t dictionarySize) {
    clear();
    state_ = State::kBuilding;
    generation_ = generation;
    budget_ = budget;
    // A first guess that a typical dictionary (headers an eighth of the text, lines of a
    // hundred bytes or so) fills without growing much.
    resizeText(std::min(budget, dictionarySize / 8) + kFormRoom);
    // The share is in bytes and reserve() takes entries: with budget to spare, a dictionary of
    // 1,600,000 bytes gets 100,000 bytes, or 25,000 line starts.
    lineStarts_.reserve(std::min(budget, dictionarySize / 16) / sizeof(uint32_t));
}

void ConvertedHeaders::adoptMapping(uint64_t generation, void *base, size_t length, const char *text,
                                    size_t textBytes, const uint32_t *starts, size_t lines, const uint32_t *blocks,
                                    size_t blockCount, uint32_t lastLineEnd, const uint32_t counts[256]) {
    // Comes first because it unmaps any earlier mapping and resets the fields set below.
    clear();
    mapped_ = Mapped{base, length, text, textBytes, starts, lines, blocks, blockCount};
    lastLineEnd_ = lastLineEnd;
    std::memcpy(byteCounts_, counts, sizeof byteCounts_);
    generation_ = generation;
    state_ = State::kComplete;
}

size_t ConvertedHeaders::bytes() const {
    if (isMapped()) return mapped_.length;
    return textSize_ + lineStarts_.capacity() * sizeof(uint32_t) + blocks_.capacity() * sizeof(uint32_t);
}

// The size must be at least textUsed_. The text moves, so pointers got earlier from text(), form()
// or formSpace() are no longer valid.
void ConvertedHeaders::resizeText(size_t size) {
    std::unique_ptr<char[]> text(new char[size]);
    if (textUsed_ > 0) std::memcpy(text.get(), text_.get(), textUsed_);
    text_ = std::move(text);
    textSize_ = size;
}

// Counts contents, not capacity as bytes() does, so that doubling the arrays does not by itself
// make a build pass its budget.
size_t ConvertedHeaders::usedBytes() const {
    return textUsed_ + (lineStarts_.size() + blocks_.size()) * sizeof(uint32_t);
}

char *ConvertedHeaders::formSpace() {
    // Grown by doubling; the room beyond the forms goes when the build is finished.
    if (textSize_ - textUsed_ < kFormRoom) resizeText(std::max(textSize_ * 2, textUsed_ + kFormRoom));
    return text_.get() + textUsed_;
}

bool ConvertedHeaders::commitForm(uint32_t lineStart, uint32_t lineEnd, int32_t length) {
    const size_t n = static_cast<size_t>(length);
    const bool startsBlock = lineStarts_.size() % kBlockLines == 0;
    // A form of 20 bytes costs 25 with its NUL and line start, or 29 when it also starts a block.
    const size_t more = n + 1 + sizeof(uint32_t) + (startsBlock ? sizeof(uint32_t) : 0);
    // Tested before any change, so a refused form stays in the unused room, where the next one
    // overwrites it.
    if (usedBytes() + more > budget_) return false;
    if (startsBlock) blocks_.push_back(static_cast<uint32_t>(textUsed_));
    lineStarts_.push_back(lineStart);
    lastLineEnd_ = lineEnd;
    textUsed_ += n + 1;
    return true;
}

bool ConvertedHeaders::add(uint32_t lineStart, uint32_t lineEnd, const char *form, int32_t length) {
    // A form longer than formSpace()'s room (a very long header) gets room of its own.
    const size_t need = static_cast<size_t>(length) + 1;
    // Keeps a very long form that cannot fit from growing the text first. Shorter forms are left
    // to the exact test in commitForm().
    if (need > kFormRoom && usedBytes() + need > budget_) return false;
    if (textSize_ - textUsed_ < need) resizeText(std::max(textSize_ * 2, textUsed_ + need + kFormRoom));
    char *space = formSpace();
    std::memcpy(space, form, static_cast<size_t>(length));
    space[length] = '\0';
    return commitForm(lineStart, lineEnd, length);
}

bool ConvertedHeaders::addLines(const char *forms, size_t bytes, const uint32_t *starts, const int32_t *lengths,
                                size_t count, uint32_t lastLineEnd) {
    const size_t lines = lineStarts_.size();
    const size_t newBlocks = (lines + count + kBlockLines - 1) / kBlockLines - (lines + kBlockLines - 1) / kBlockLines;
    if (usedBytes() + bytes + (count + newBlocks) * sizeof(uint32_t) > budget_) return false;
    if (textSize_ - textUsed_ < bytes + kFormRoom) resizeText(std::max(textSize_ * 2, textUsed_ + bytes + kFormRoom));
    std::memcpy(text_.get() + textUsed_, forms, bytes);
    size_t at = textUsed_;
    for (size_t k = 0; k < count; ++k) {
        if ((lines + k) % kBlockLines == 0) blocks_.push_back(static_cast<uint32_t>(at));
        // The lengths leave out the NULs, hence the 1. Together they must add up to bytes, or
        // later block starts would not match the text.
        at += static_cast<size_t>(lengths[k]) + 1;
    }
    lineStarts_.insert(lineStarts_.end(), starts, starts + count);
    // With no lines added the old end stays, so resumeOffset() does not move.
    if (count > 0) lastLineEnd_ = lastLineEnd;
    textUsed_ += bytes;
    return true;
}

void ConvertedHeaders::finish() {
    // The arrays grew by doubling: when what they hold beyond their contents would pass the
    // budget, it goes.
    if (bytes() > budget_) {
        resizeText(textUsed_);
        lineStarts_.shrink_to_fit();
        blocks_.shrink_to_fit();
    }
    state_ = State::kComplete;
    countBytes();
}

bool ConvertedHeaders::trim() {
    const size_t before = bytes();
    // A build still needs its spare room, and a mapping has no arrays to shrink.
    if (state_ != State::kComplete || isMapped()) return false;
    resizeText(textUsed_);
    lineStarts_.shrink_to_fit();
    blocks_.shrink_to_fit();
    return bytes() < before;
}

void ConvertedHeaders::refuse() {
    // Saved because clear() zeroes it; the refusal holds for this table only, and generation()
    // must still tell which one.
    const uint64_t generation = generation_;
    clear();
    state_ = State::kRefused;
    generation_ = generation;
}

void ConvertedHeaders::leaveToSearch() {
    const uint64_t generation = generation_;
    clear();
    state_ = State::kLeftToSearch;
    generation_ = generation;
}

// A sample of the text is enough to tell common bytes from rare ones: every 16th stretch
// of 1024 bytes.
void ConvertedHeaders::countBytes() {
    std::fill(std::begin(byteCounts_), std::end(byteCounts_), 0u);
    const size_t stretch = 1024;
    // A text of 20,000 bytes is sampled at 0 and at 16,384, so 2,048 bytes are counted; min() cuts
    // a stretch that would pass the end.
    for (size_t at = 0; at < textUsed_; at += 16 * stretch) {
        const size_t n = std::min(stretch, textUsed_ - at);
        for (size_t i = 0; i < n; ++i) ++byteCounts_[static_cast<unsigned char>(text_[at + i])];
    }
}

size_t ConvertedHeaders::firstLineFrom(uint32_t offset) const {
    const uint32_t *first = starts(), *last = starts() + lineCount();
    return static_cast<size_t>(std::lower_bound(first, last, offset) - first);
}

const char *ConvertedHeaders::form(size_t k) const {
    if (k >= lineCount()) return textEnd();
    const char *p = text() + blockStarts()[k / kBlockLines];
    for (size_t j = k / kBlockLines * kBlockLines; j < k; ++j)
        p = static_cast<const char *>(std::memchr(p, '\0', static_cast<size_t>(textEnd() - p))) + 1;
    return p;
}

void ConvertedHeaders::locate(const char *p, size_t *line, const char **formStart) const {
    const uint32_t offset = static_cast<uint32_t>(p - text());
    // The hint only ever moves forward, so *line must not lie after the line that holds p. Callers
    // that go through occurrences in rising order can pass the last result back in.
    const size_t nextBlock = *line / kBlockLines + 1;
    const uint32_t *blocks = blockStarts();
    const size_t blockTotal = blockCount();
    if (nextBlock < blockTotal && offset >= blocks[nextBlock]) {
        // Beyond the hint's block: start at the block that holds p.
        const size_t b = static_cast<size_t>(std::upper_bound(blocks, blocks + blockTotal, offset) - blocks) - 1;
        *line = b * kBlockLines;
        *formStart = text() + blocks[b];
    }
    // The first NUL at or after p ends the form that holds p, so a p on the NUL itself belongs to
    // the form before it. p must lie before textEnd(); the text's last byte is a NUL, which ends
    // the loop.
    for (;;) {
        const char *nul = static_cast<const char *>(std::memchr(*formStart, '\0', static_cast<size_t>(textEnd() - *formStart)));
        if (nul >= p) return;
        *formStart = nul + 1;
        ++*line;
    }
}
