// CanonicalHeaders: the lines of one mapping whose header holds a "+", each with the
// standard Wylie spelling of its header when that differs from it only by "+" signs left
// out ("b+ha", "ku ru ku l+le", "ga t+yA'i bya": "bha", "ku ru ku lle", "ga tyA'i bya").
// Pasted Tibetan script is searched as the standard spelling, so the plain search compares
// these headers through it as well; and a key typed with such a "+" is searched in its
// standard spelling, these lines also as written (canonical_header_match.h).
//
// Only a "+" that the standard spelling leaves out is taken: a header whose standard form
// differs in any other way (a vowel read elsewhere, "bak" / "bka", "mnga" / "mang") is
// another reading of the same letters, and is matched as written only.
//
// Built once per mapping, on the first plain search at the start of entries or in headers
// (a pass over the text for "+", converting only the headers that hold one); it goes with
// the mapping. On the real dictionaries it holds 14 lines, all in one dictionary.
//
// Invariant: lines are in file order; for each, lineStart <= dash < lineEnd within the
// mapping it was built from, and canonical is empty or the trimmed header with its "+"
// signs left out.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct CanonicalHeaderLine {
    uint32_t lineStart;  // the line's first byte
    uint32_t dash;       // the '-' that ends its header
    uint32_t lineEnd;    // its LF, or the end of the text
    bool blankFirst;     // the line begins with a blank (no match at its very start)
    std::string canonical;  // the trimmed header in the standard spelling, or empty
};

class CanonicalHeaders {
public:
    bool built() const { return built_; }
    const std::vector<CanonicalHeaderLine> &lines() const { return lines_; }
    // Replaces the contents; built() afterwards.
    void set(std::vector<CanonicalHeaderLine> lines) {
        lines_ = std::move(lines);
        built_ = true;
    }
    void clear() {
        lines_.clear();
        lines_.shrink_to_fit();
        built_ = false;
    }

private:
    bool built_ = false;
    std::vector<CanonicalHeaderLine> lines_;
};
