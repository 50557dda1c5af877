// Reading dictd's files into a dictionary image.
#include "engine/dictionary/dictd_reader.h"

#include <cstdint>
#include <vector>

namespace {

// Gives 0 to 63, or -1 for a byte outside the alphabet, which is how decodeDictdNumber notices a
// damaged number: 'B' is 1, 'a' is 26, '/' is 63.
int digitValue(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

// The result is a view into s and lives only as long as the bytes behind s; text made of blanks
// alone gives an empty view.
std::string_view trimmed(std::string_view s) {
    const char *blanks = " \t\r\n";
    const size_t first = s.find_first_not_of(blanks);
    if (first == std::string_view::npos) return std::string_view();
    return s.substr(first, s.find_last_not_of(blanks) - first + 1);
}

// The lines of text, trimmed, without the leading headword line and without empty lines
// at either end, joined by LF.
std::string definitionOf(std::string_view text, std::string_view headword) {
    std::vector<std::string_view> lines;
    size_t p = 0;
    // With <= a text ending in LF yields one more, empty line, and an empty text yields a single
    // empty line; both are dropped below.
    while (p <= text.size()) {
        size_t lf = text.find('\n', p);
        if (lf == std::string_view::npos) lf = text.size();
        lines.push_back(trimmed(text.substr(p, lf - p)));
        p = lf + 1;
    }
    size_t first = 0, last = lines.size();
    while (first < last && lines[first].empty()) ++first;
    // Only one headword line is taken, compared without its outer blanks, so a definition that
    // repeats the word on the next line keeps that repetition.
    if (first < last && lines[first] == trimmed(headword)) ++first;
    while (first < last && lines[first].empty()) ++first;
    while (last > first && lines[last - 1].empty()) --last;
    std::string out;
    for (size_t i = first; i < last; ++i) {
        if (i > first) out += '\n';
        out.append(lines[i].data(), lines[i].size());
    }
    return out;
}

bool startsWith(std::string_view s, std::string_view prefix) {
    return s.size() >= prefix.size() && s.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace

// The first digit weighs most: "BA" is 1 * 64 + 0 = 64. On failure *value is left untouched.
bool decodeDictdNumber(std::string_view digits, uint64_t *value) {
    if (digits.empty() || digits.size() > 10) return false;  // 10 digits are 60 bits
    uint64_t v = 0;
    for (char c : digits) {
        const int d = digitValue(c);
        if (d < 0) return false;
        v = v * 64 + static_cast<uint64_t>(d);
    }
    *value = v;
    return true;
}

// Reading ends at the first bad line, and entries added before it stay in the image, so the image
// is complete only when null is returned.
const char *readDictd(std::string_view index, std::string_view dict, DictionaryImage *image, std::string *title) {
    title->clear();
    size_t p = 0;
    while (p < index.size()) {
        size_t lf = index.find('\n', p);
        if (lf == std::string_view::npos) lf = index.size();
        std::string_view line = index.substr(p, lf - p);
        p = lf + 1;
        // Left in place, the CR of a CRLF would belong to the last number, and decodeDictdNumber
        // would refuse the line.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (trimmed(line).empty()) continue;
        std::string_view fields[4];
        size_t count = 0, q = 0;
        while (count < 4) {
            const size_t tab = line.find('\t', q);
            fields[count++] = line.substr(q, tab == std::string_view::npos ? std::string_view::npos : tab - q);
            if (tab == std::string_view::npos) break;
            q = tab + 1;
        }
        uint64_t offset = 0, length = 0;
        if (count < 3 || !decodeDictdNumber(fields[1], &offset) || !decodeDictdNumber(fields[2], &length))
            return "the .index file is damaged (a line is not headword, offset, length)";
        // Testing offset first keeps the subtraction from wrapping. With 100 bytes of text, offset
        // 90 and length 20 fail because 10 < 20, while offset 100 with length 0 passes.
        if (offset > dict.size() || dict.size() - offset < length) return "an entry's text lies past the end of the .dict file";
        const std::string_view text = dict.substr(static_cast<size_t>(offset), static_cast<size_t>(length));
        const std::string_view headword = count == 4 && !trimmed(fields[3]).empty() ? fields[3] : fields[0];
        // The describing entries are recognised by the first column, whatever the fourth says, and
        // none of them becomes a searchable entry.
        if (startsWith(fields[0], "00-database-") || startsWith(fields[0], "00database")) {
            if (fields[0] == "00-database-short") *title = definitionOf(text, "00-database-short");
            continue;
        }
        // The false keeps a backslash followed by n as these two characters, since the breaks of
        // this text are real LFs.
        image->addEntry(headword, definitionOf(text, headword), false);
        if (image->text().size() > UINT32_MAX) return "dictionary too large";
    }
    // A title on several lines is shown on one.
    for (char &c : *title)
        if (c == '\n') c = ' ';
    return nullptr;
}
