// ConvertedHeaders: the converted headers of one dictionary under one rule table, kept so
// that later approximate or phonetic searches scan converted text instead of converting
// every header again.
//
// It is built ahead of the searches, in idle time after loading (prepareConvertedHeaders),
// or else by the first table search over the dictionary while it searches (each line's
// converted header, as the search converts it anyway). A build may pause and go on later:
// the lines kept so far are always the first examined lines, in order, and the next line
// to examine begins at resumeOffset(). Later searches with the same table
// look for their key in `text` with a vector finder and map each occurrence back to its
// line. The lines are those the search examines, in order: a header token without a vowel
// can carry the conversion past line ends, and the lines it passes are not examined by
// themselves (header_line_scan.h), so they have no entry here either.
//
// Layout: `text` holds the converted header of every examined line followed by a NUL (a
// byte that no converted form holds, so a key never matches across two lines);
// `lineStarts[k]` is where examined line k starts in the dictionary; line k ends where line
// k + 1 starts, less one (the LF), and the last one at `lastLineEnd`. `blocks[b]` is where
// the form of line b * kBlockLines starts in `text`, so that an occurrence finds its line
// without counting from the start.
//
// Memory: a cache holds at most its budget (the dictionary's size, less what the
// dictionary's other cache holds); a build that would pass it is refused, and the searches
// then convert as they go.
//
// A complete cache may also be a read-only mapping of a header index file written by an
// earlier process (header_index_file.h): its parts then lie in the mapping, which goes
// when the cache is cleared; it is read as a built one is, and never added to.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class ConvertedHeaders {
public:
    ConvertedHeaders() = default;
    ~ConvertedHeaders() { clear(); }
    ConvertedHeaders(const ConvertedHeaders &) = delete;
    ConvertedHeaders &operator=(const ConvertedHeaders &) = delete;

    enum class State : uint8_t {
        kEmpty,     // nothing built
        kBuilding,  // lines are being added; those kept so far can be searched
        kComplete,  // every examined line is in
        kRefused,   // a build passed its budget: the searches convert as they go
        kLeftToSearch,  // a build ahead did not fit beside the other cache: the next
                        // search builds it, dropping the other if need be
    };
    static constexpr size_t kBlockLines = 16;

    State state() const { return state_; }
    // Which table the cache belongs to (SearchContext's count of table loads).
    uint64_t generation() const { return generation_; }

    // Frees everything (unmaps an adopted mapping); kEmpty.
    void clear();
    /*
     * adoptMapping --
     *   Makes the read-only mapping [base, base + length) the cache of generation, complete:
     *   text[0, textBytes) holds the forms each followed by its NUL, starts[0, lines) the
     *   line starts, blocks[0, blockCount) the blocks, as a build makes them (the caller
     *   has checked that they agree: header_index_file.h). Takes over the mapping, which
     *   clear() unmaps. kComplete.
     */
    void adoptMapping(uint64_t generation, void *base, size_t length, const char *text, size_t textBytes,
                      const uint32_t *starts, size_t lines, const uint32_t *blocks, size_t blockCount,
                      uint32_t lastLineEnd, const uint32_t counts[256]);
    // Whether the cache was read from a header index file or written to one (or a write
    // was tried): a complete cache is written once.
    bool stored() const { return stored_; }
    void markStored() { stored_ = true; }
    // Whether the cache is an adopted mapping, and its range.
    bool isMapped() const { return mapped_.base != nullptr; }
    const void *mappedBase() const { return mapped_.base; }
    size_t mappedLength() const { return mapped_.length; }
    // Starts a build for the table of `generation` within `budget` bytes; kBuilding.
    void begin(uint64_t generation, size_t budget, size_t dictionarySize);
    // Allows a build more room (after another cache was dropped to make it).
    void raiseBudget(size_t budget) { budget_ = budget; }
    /*
     * add --
     *   Appends the next examined line: its start and end (its LF, or the end of the text)
     *   in the dictionary and its converted header (form[0, length), no NUL in it).
     * Results:
     *   False when that would pass the budget; nothing is added then.
     */
    bool add(uint32_t lineStart, uint32_t lineEnd, const char *form, int32_t length);
    // The same in two steps, so that a header can be converted where it is kept:
    // formSpace() gives room for kFormRoom bytes at the end of the text (the form and its
    // NUL), commitForm() appends the form written there (its NUL written too).
    static constexpr size_t kFormRoom = 1024;
    char *formSpace();
    bool commitForm(uint32_t lineStart, uint32_t lineEnd, int32_t length);
    /*
     * addLines --
     *   Appends count examined lines at once: their starts, the lengths of their forms, and
     *   the forms themselves, each followed by its NUL, in forms[0, bytes) (as in text);
     *   the last of them ends at lastLineEnd.
     * Results:
     *   False when that would pass the budget; nothing is added then.
     */
    bool addLines(const char *forms, size_t bytes, const uint32_t *starts, const int32_t *lengths, size_t count,
                  uint32_t lastLineEnd);
    // Where the next line to examine begins while building: after the last line kept, or
    // at 0 before the first.
    uint32_t resumeOffset() const { return lineStarts_.empty() ? 0 : lastLineEnd_ + 1; }
    // The build reached the end of the dictionary (the last line kept is the last one).
    // kComplete.
    void finish();
    // Gives back the room a complete cache holds beyond its contents (its arrays grew by
    // doubling). Returns true when that freed something.
    bool trim();
    // Counts the bytes of the text kept so far for byteCounts() (finish() does it).
    void countBytes();
    // Gives up a build: frees everything; kRefused for this generation.
    void refuse();
    // Gives up a build ahead: frees everything; kLeftToSearch for this generation.
    void leaveToSearch();

    // Bytes held (allocated, used or not). A complete cache holds at most its budget; one
    // being built may hold more for a while, as its arrays grow.
    size_t bytes() const;

    // ---- Reading a cache: complete, or the lines kept so far while building --------------

    size_t lineCount() const { return isMapped() ? mapped_.lines : lineStarts_.size(); }
    const char *text() const { return isMapped() ? mapped_.text : text_.get(); }
    const char *textEnd() const { return text() + textBytes(); }
    size_t textBytes() const { return isMapped() ? mapped_.textBytes : textUsed_; }
    uint32_t lineStart(size_t k) const { return starts()[k]; }
    // Where line k ends in the dictionary: its LF, or the end of the text.
    uint32_t lineEnd(size_t k) const { return k + 1 < lineCount() ? starts()[k + 1] - 1 : lastLineEnd_; }
    // The parts as they are laid out (for writing them to a file): the line starts, the
    // blocks, and where the last line ends.
    const uint32_t *starts() const { return isMapped() ? mapped_.starts : lineStarts_.data(); }
    const uint32_t *blockStarts() const { return isMapped() ? mapped_.blocks : blocks_.data(); }
    size_t blockCount() const { return isMapped() ? mapped_.blockCount : blocks_.size(); }
    uint32_t lastLineEnd() const { return lastLineEnd_; }
    // The first examined line that starts at or after offset (lineCount() when none).
    size_t firstLineFrom(uint32_t offset) const;
    // Where the form of line k starts in text (textEnd() for k == lineCount()).
    const char *form(size_t k) const;
    /*
     * locate --
     *   The line whose form holds p (a byte of text): *line and *formStart are a line at or
     *   before it and its form's start on entry, the line and its form's start on return.
     *   Counts forms from the hint when p lies in the hint's block, else starts at p's
     *   block.
     */
    void locate(const char *p, size_t *line, const char **formStart) const;
    // How often each byte value occurs in text (sampled), for choosing anchors.
    const uint32_t *byteCounts() const { return byteCounts_; }

private:
    // Bytes of the contents, which the budget bounds.
    size_t usedBytes() const;

    State state_ = State::kEmpty;
    bool stored_ = false;
    uint64_t generation_ = 0;
    size_t budget_ = 0;
    // textSize_ bytes, left uninitialised (so that its pages are touched only as the forms
    // fill them): the first textUsed_ are the forms, the rest room.
    void resizeText(size_t size);
    std::unique_ptr<char[]> text_;
    size_t textSize_ = 0;
    size_t textUsed_ = 0;
    std::vector<uint32_t> lineStarts_;
    std::vector<uint32_t> blocks_;
    uint32_t lastLineEnd_ = 0;
    uint32_t byteCounts_[256] = {};
    // An adopted mapping (base null: none) and where its parts lie.
    struct Mapped {
        void *base = nullptr;
        size_t length = 0;
        const char *text = nullptr;
        size_t textBytes = 0;
        const uint32_t *starts = nullptr;
        size_t lines = 0;
        const uint32_t *blocks = nullptr;
        size_t blockCount = 0;
    } mapped_;
};
