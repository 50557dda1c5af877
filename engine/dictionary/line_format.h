// How the lines of a dictionary text are read: which byte separates header from
// definition, where the entries begin, whether it is text at all, and what must be
// converted before it can be searched.
//
// Three line formats are read: Pellix's own `header - definition` (the header ends at the
// first '-'; a line without one is an entry with an empty header), `header|definition`
// and `header<TAB>definition` (the header ends at the first '|' or TAB; a line without it
// is no entry, and `#` lines at the top are comments, the first of them the title).
// The separator is decided once per text, by the separator that comes first on most of
// its first lines.
#pragma once

#include <cstdint>
#include <string>

enum class EntrySeparator : uint8_t { kDash, kPipe, kTab };

// The byte that ends the header in a line of the format.
inline char separatorByte(EntrySeparator separator) {
    return separator == EntrySeparator::kPipe ? '|' : separator == EntrySeparator::kTab ? '\t' : '-';
}

// The byte that stands for a line break inside a definition of a converted text (the two
// characters `\n` of a line file, a line end of a StarDict or dictd definition): a
// control byte that every search folds to a space and that hits turn into LF.
constexpr char kDefinitionBreak = '\v';

// What examineLineText found.
struct LineFormat {
    EntrySeparator separator = EntrySeparator::kDash;
    // Where the first entry line begins: after a UTF-8 byte order mark and, in the pipe
    // and tab formats, the `#` lines at the top.
    uint32_t bodyOffset = 0;
    // Whether a line without the separator is an entry (Pellix's own format only).
    bool lineWithoutSeparatorIsEntry() const { return separator == EntrySeparator::kDash; }
    // The title of a `#` line at the top ("# title: NAME", else the first one's text).
    std::string title;
    // Lines whose header is in Tibetan script, and lines that hold the escape `\n`: such a
    // text is searched through a converted copy (dictionary_image.h).
    uint32_t tibetanHeaderLines = 0;
    uint32_t lineBreakEscapes = 0;
    bool needsConversion() const { return tibetanHeaderLines > 0 || lineBreakEscapes > 0; }
};

/*
 * examineLineText --
 *   Reads the whole text once: decides its separator from its first entry lines, finds
 *   the comment lines at the top and their title, and counts the lines that need
 *   conversion. Refuses what is not a dictionary's text.
 * Results:
 *   Null, with *format filled; or the reason for refusing it:
 *     "unknown dictionary format: not text (NUL bytes in many lines)"
 *     "unknown dictionary format: not text (control characters in many lines)"
 *     "unknown dictionary format: no separator (' - ', '|' or TAB) in most lines"
 */
const char *examineLineText(const char *text, uint32_t size, LineFormat *format);

/*
 * examineLineStart --
 *   What the first lines of the text decide, as examineLineText decides it: the separator,
 *   the comment lines at the top and their title (format->separator, bodyOffset, title).
 *   The rest of examineLineText's verdict comes from reading the whole body: a survey of
 *   it (LineTextSurvey) says whether that verdict can differ from this one.
 * Results:
 *   Null, or the refusal of a text whose first entry lines mostly hold no separator.
 */
const char *examineLineStart(const char *text, uint32_t size, LineFormat *format);

// The fast pass of examineLineText over the body of a text (from its bodyOffset: the
// byte survey of text_byte_survey.h), made piece by piece in any order and on any thread: whether the body holds a good part of control bytes (a
// binary file), a character of the Tibetan block or a backslash. When it holds none,
// examineLineText's verdict is examineLineStart's and nothing needs converting.
class LineTextSurvey {
public:
    // Adds the piece [start, stop) of a body that ends at end (a Tibetan character begun at
    // stop - 1 is read on into the next piece).
    void add(const char *start, const char *stop, const char *end);
    // Whether examineLineText, for a text of size bytes whose whole body was added, reads it
    // line by line: it may be binary or hold lines to convert.
    bool needsLinePass(uint32_t size) const { return mayBeBinary(size) || mayConvert_; }
    bool mayBeBinary(uint32_t size) const { return controlBytes_ * 20 > size; }
    bool mayConvert() const { return mayConvert_; }
    // The control bytes added (control characters other than TAB, CR and LF, and DEL).
    uint64_t controlBytes() const { return controlBytes_; }

private:
    uint64_t controlBytes_ = 0;
    bool mayConvert_ = false;
};

// decideSeparator alone, over at most the first `sampleLines` lines of [text, end) that
// are neither empty nor comments; *withoutSeparator receives how many of them hold none
// of the three separators, *examined how many were looked at.
EntrySeparator decideSeparator(const char *text, const char *end, uint32_t sampleLines, uint32_t *examined,
                               uint32_t *withoutSeparator);
