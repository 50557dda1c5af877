// Deciding the line format of a dictionary text and refusing what is not text.
#include "engine/dictionary/line_format.h"

#include <cstring>

#include "engine/dictionary/text_byte_survey.h"

namespace {

// The line [start, lineEnd) as it is read: LF found from start, or the end.
const char *lineEndFrom(const char *start, const char *end) {
    const char *lf = static_cast<const char *>(std::memchr(start, '\n', static_cast<size_t>(end - start)));
    return lf ? lf : end;
}

bool isBlank(const char *start, const char *stop) {
    for (const char *p = start; p < stop; ++p)
        if (*p != ' ' && *p != '\t' && *p != '\r') return false;
    return true;
}

const char *findByte(const char *start, const char *stop, char c) {
    return static_cast<const char *>(std::memchr(start, c, static_cast<size_t>(stop - start)));
}

// Where a UTF-8 byte order mark ends (text when there is none).
const char *afterByteOrderMark(const char *text, const char *end) {
    if (end - text >= 3 && std::memcmp(text, "\xEF\xBB\xBF", 3) == 0) return text + 3;
    return text;
}

// The separator that comes first on the line [start, stop), or false for none: " - " for
// Pellix's own format, or any '-' on a line without '|' and TAB.
bool firstSeparatorOf(const char *start, const char *stop, EntrySeparator *found) {
    const char *pipe = findByte(start, stop, '|');
    const char *tab = findByte(start, stop, '\t');
    const char *dash = nullptr;
    for (const char *p = findByte(start, stop, '-'); p != nullptr; p = findByte(p + 1, stop, '-')) {
        const bool spaceBefore = p == start || p[-1] == ' ';
        const bool spaceAfter = p + 1 == stop || p[1] == ' ' || p[1] == '\r';
        if (spaceBefore && spaceAfter) {
            dash = p;
            break;
        }
    }
    if (dash == nullptr && pipe == nullptr && tab == nullptr) dash = findByte(start, stop, '-');
    const char *first = nullptr;
    for (const char *candidate : {dash, pipe, tab})
        if (candidate != nullptr && (first == nullptr || candidate < first)) first = candidate;
    if (first == nullptr) return false;
    *found = first == dash ? EntrySeparator::kDash : first == pipe ? EntrySeparator::kPipe : EntrySeparator::kTab;
    return true;
}

// The bytes that no text holds: control characters other than TAB, CR and LF, and DEL.
// Written without branches so that the loop is vectorised.
// The number of such bytes in [start, stop).
// The size from which a text is refused for the share of its bytes that are control
// characters, whatever its number of lines.
constexpr uint32_t kShortestBinary = 512;

uint64_t controlCharacters(const char *start, const char *stop) {
    uint64_t bad = 0;
    for (const char *p = start; p < stop; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        bad += (static_cast<unsigned>(c < 0x20) & static_cast<unsigned>(c != '\t') & static_cast<unsigned>(c != '\r')) |
               static_cast<unsigned>(c == 0x7F);
    }
    return bad;
}

// Whether [start, stop) holds a character of the Tibetan block (U+0F00 to U+0FFF: UTF-8
// E0 BC to E0 BF).
// Whether [start, stop) is written in Tibetan script: characters of the Tibetan block
// (U+0F00 to U+0FFF: UTF-8 E0 BC..BF xx) and white space only, at least one of them.
bool isTibetanScript(const char *start, const char *stop) {
    bool tibetan = false;
    for (const char *p = start; p < stop;) {
        const unsigned char c = static_cast<unsigned char>(*p);
        if (c == ' ' || c == '\t' || c == '\r') {
            ++p;
        } else if (c == 0xE0 && stop - p >= 3 && static_cast<unsigned char>(p[1]) >= 0xBC &&
                   static_cast<unsigned char>(p[1]) <= 0xBF && (static_cast<unsigned char>(p[2]) & 0xC0) == 0x80) {
            tibetan = true;
            p += 3;
        } else {
            return false;
        }
    }
    return tibetan;
}

// The refusal of a text whose sampled lines mostly hold no separator, or null.
const char *separatorRefusal(uint32_t examined, uint32_t withoutSeparator) {
    if (examined > 0 && withoutSeparator * 2 > examined)
        return "unknown dictionary format: no separator (' - ', '|' or TAB) in most lines";
    return nullptr;
}

bool holdsLineBreakEscape(const char *start, const char *stop) {
    for (const char *p = findByte(start, stop, '\\'); p != nullptr && p + 1 < stop; p = findByte(p + 1, stop, '\\'))
        if (p[1] == 'n') return true;
    return false;
}

std::string trimmed(const char *start, const char *stop) {
    while (start < stop && (*start == ' ' || *start == '\t')) ++start;
    while (stop > start && (stop[-1] == ' ' || stop[-1] == '\t' || stop[-1] == '\r')) --stop;
    return std::string(start, stop);
}

// The title a comment line [start, stop) gives ("# title: NAME" or "#title=NAME"), or
// empty when it is not such a line.
std::string namedTitle(const char *start, const char *stop) {
    const std::string comment = trimmed(start + 1, stop);
    if (comment.size() < 6) return std::string();
    for (size_t i = 0; i < 5; ++i)
        if ((comment[i] | 0x20) != "title"[i]) return std::string();
    size_t i = 5;
    while (i < comment.size() && comment[i] == ' ') ++i;
    if (i == comment.size() || (comment[i] != ':' && comment[i] != '=')) return std::string();
    return trimmed(comment.data() + i + 1, comment.data() + comment.size());
}

}  // namespace

EntrySeparator decideSeparator(const char *text, const char *end, uint32_t sampleLines, uint32_t *examined,
                               uint32_t *withoutSeparator) {
    uint32_t votes[3] = {0, 0, 0};
    *examined = 0;
    *withoutSeparator = 0;
    bool atTop = true;
    for (const char *line = afterByteOrderMark(text, end); line < end && *examined < sampleLines;) {
        const char *lineEnd = lineEndFrom(line, end);
        const bool comment = atTop && *line == '#';
        if (!comment && !isBlank(line, lineEnd)) {
            atTop = false;
            ++*examined;
            EntrySeparator found;
            if (firstSeparatorOf(line, lineEnd, &found)) {
                ++votes[static_cast<int>(found)];
            } else {
                ++*withoutSeparator;
            }
        }
        line = lineEnd + 1;
    }
    const uint32_t dash = votes[0], pipe = votes[1], tab = votes[2];
    if (pipe > dash && pipe >= tab) return EntrySeparator::kPipe;
    if (tab > dash && tab > pipe) return EntrySeparator::kTab;
    return EntrySeparator::kDash;
}

namespace {

// examineLineStart with the sample of the separator's decision: how many entry lines were
// looked at and how many of them hold no separator.
void examineStart(const char *text, uint32_t size, LineFormat *format, uint32_t *examined, uint32_t *withoutSeparator) {
    *format = LineFormat();
    const char *end = text + size;
    format->separator = decideSeparator(text, end, 2000, examined, withoutSeparator);

    // The comments at the top, in the formats that have them.
    const char *body = text;
    if (!format->lineWithoutSeparatorIsEntry()) {
        body = afterByteOrderMark(text, end);
        std::string firstComment;
        while (body < end && *body == '#') {
            const char *lineEnd = lineEndFrom(body, end);
            const std::string named = namedTitle(body, lineEnd);
            if (!named.empty() && format->title.empty()) format->title = named;
            if (firstComment.empty()) firstComment = trimmed(body + 1, lineEnd);
            body = lineEnd < end ? lineEnd + 1 : end;
        }
        if (format->title.empty()) format->title = firstComment;
    }
    format->bodyOffset = static_cast<uint32_t>(body - text);
}

}  // namespace

const char *examineLineStart(const char *text, uint32_t size, LineFormat *format) {
    uint32_t examined = 0, withoutSeparator = 0;
    examineStart(text, size, format, &examined, &withoutSeparator);
    return separatorRefusal(examined, withoutSeparator);
}

void LineTextSurvey::add(const char *start, const char *stop, const char *end) {
    if (stop <= start) return;
    const TextByteSurvey piece = surveyTextBytesHere(start, stop, end);
    controlBytes_ += piece.controlBytes;
    mayConvert_ = mayConvert_ || piece.tibetanBlock || piece.backslash;
}

const char *examineLineText(const char *text, uint32_t size, LineFormat *format) {
    uint32_t examined = 0, withoutSeparator = 0;
    examineStart(text, size, format, &examined, &withoutSeparator);
    const char *body = text + format->bodyOffset;
    const char *end = text + size;

    // One fast pass over the whole text tells whether the line by line pass is needed at
    // all: for the control characters only when they make a good part of its bytes (a
    // binary file), for the headers and escapes only when some Tibetan script or a
    // backslash is there.
    const TextByteSurvey survey = surveyTextBytes(body, end);
    const bool mayBeBinary = survey.controlBytes * 20 > size;
    const bool mayConvert = survey.tibetanBlock || survey.backslash;
    if (!mayBeBinary && !mayConvert) return separatorRefusal(examined, withoutSeparator);

    const char separator = separatorByte(format->separator);
    uint32_t lines = 0, controlLines = 0, nulLines = 0, lineFeeds = 0;
    for (const char *line = body; line < end;) {
        const char *lineEnd = lineEndFrom(line, end);
        ++lines;
        if (lineEnd < end && *lineEnd == '\n') ++lineFeeds;
        if (mayBeBinary && controlCharacters(line, lineEnd) > 0) {
            ++controlLines;
            if (findByte(line, lineEnd, '\0') != nullptr) ++nulLines;
        }
        if (mayConvert) {
            const char *split = findByte(line, lineEnd, separator);
            if (split != nullptr) {
                if (isTibetanScript(line, split)) ++format->tibetanHeaderLines;
                if (holdsLineBreakEscape(split + 1, lineEnd)) ++format->lineBreakEscapes;
            } else if (format->lineWithoutSeparatorIsEntry() && holdsLineBreakEscape(line, lineEnd)) {
                ++format->lineBreakEscapes;
            }
        }
        line = lineEnd + 1;
    }
    // A few stray control characters are tolerated: a binary file has them in many of its
    // lines, and they make a good part of its bytes.
    if (controlLines > 3 && controlLines * 10 > lines) {
        return nulLines * 2 > controlLines ? "unknown dictionary format: not text (NUL bytes in many lines)"
                                           : "unknown dictionary format: not text (control characters in many lines)";
    }
    // A piece of binary data has few LF bytes, so it may come in fewer lines than the rule
    // above needs; a fifth of its bytes being control characters other than the line ends
    // (the survey counts LF among them) tells it apart from text. Below 512 bytes a few
    // control characters may well be that share of a text, so small files keep the line
    // rule alone.
    const uint64_t controlInLines = survey.controlBytes - lineFeeds;
    if (size - format->bodyOffset >= kShortestBinary && controlInLines * 5 > size - format->bodyOffset) {
        return "unknown dictionary format: not text (mostly control characters)";
    }
    return separatorRefusal(examined, withoutSeparator);
}
