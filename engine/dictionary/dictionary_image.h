// A dictionary text built in memory, in Pellix's line form, for what cannot be searched
// as it lies on disk: the entries of a StarDict or dictd dictionary, and line files whose
// headers are in Tibetan script or whose definitions hold the escape `\n`.
//
// Every entry is one line: header, separator byte, definition, LF. A header in Tibetan
// script is written as its Wylie (the engine's own conversion, trailing tsheg and shad
// left out), so that plain, approximate and phonetic input find it; a header that does not
// convert stays as written. A line break inside a definition becomes kDefinitionBreak
// (line_format.h), which searches fold to a space and hits show as a break.
//
// Invariant: text() holds only whole lines, each with exactly one separator byte before
// its definition, and no header holds the separator, LF or CR.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/dictionary/line_format.h"

class DictionaryImage {
public:
    explicit DictionaryImage(EntrySeparator separator) : separator_(separator) {}

    // Appends one entry. In the definition, LF (and the two characters `\n` when
    // escapesAreBreaks) become breaks; without escapes (StarDict, dictd) CR is dropped.
    void addEntry(std::string_view header, std::string_view definition, bool escapesAreBreaks);
    // Appends a line of Pellix's own format that has no separator (an entry with an empty
    // header), with its escapes turned into breaks.
    void addLineWithoutSeparator(std::string_view line);

    EntrySeparator separator() const { return separator_; }
    const std::string &text() const { return text_; }
    uint32_t entries() const { return entries_; }
    // Hands the text over (the image is empty afterwards).
    std::string release() { return std::move(text_); }

private:
    void appendDefinition(std::string_view definition, bool escapesAreBreaks);

    EntrySeparator separator_;
    std::string text_;
    uint32_t entries_ = 0;
};

// The Wylie of a header in Tibetan script (white space at both ends and a trailing run
// of tshegs and shads ignored), or the header itself when it holds no Tibetan script or
// does not convert.
std::string searchableHeader(std::string_view header);

/*
 * convertLineText --
 *   The image of a line text whose format examineLineText found (format.needsConversion):
 *   every entry line from format.bodyOffset on, its header converted and its escapes
 *   turned into breaks; lines that are no entries are left out.
 */
DictionaryImage convertLineText(const char *text, uint32_t size, const LineFormat &format);
