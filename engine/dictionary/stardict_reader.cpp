// Reading StarDict's files into a dictionary image.
#include "engine/dictionary/stardict_reader.h"

#include <cstring>
#include <vector>

#include "engine/dictionary/markup_text.h"

namespace {

// Turns the in-memory StarDict files into image entries in two passes. The first walks the whole
// .idx, and the .syn if there is one, checking each offset, size and entry number before any entry
// is added. The second cuts each entry's data into typed fields, joins their readable text and
// adds it under its headword, with the synonyms after all headwords. Words and data are held as
// views into the caller's buffers, so these must stay alive during the call.
struct IdxEntry {
    std::string_view word;
    uint64_t offset;
    uint32_t size;
};

// Goes through unsigned char so that a byte of 0x80 or more is not sign-extended, and byte by byte
// because the numbers follow words of any length and are not aligned. Bytes 00 00 01 02 give 258.
uint32_t bigEndian32(const char *p) {
    const auto *b = reinterpret_cast<const unsigned char *>(p);
    return static_cast<uint32_t>(b[0]) << 24 | static_cast<uint32_t>(b[1]) << 16 | static_cast<uint32_t>(b[2]) << 8 |
           static_cast<uint32_t>(b[3]);
}

// Parses a decimal number without sign; false when there is none or it overflows.
bool parseNumber(std::string_view text, uint64_t *value) {
    while (!text.empty() && (text.back() == ' ' || text.back() == '\r')) text.remove_suffix(1);
    // Nineteen digits are at most 9999999999999999999, which still fits in 64 bits, so the loop
    // needs no overflow test. Leading zeros count towards the limit.
    if (text.empty() || text.size() > 19) return false;
    uint64_t v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + static_cast<uint64_t>(c - '0');
    }
    *value = v;
    return true;
}

// The value of `key=` in the .ifo, and whether it is there.
bool ifoValue(std::string_view ifo, std::string_view key, std::string_view *value) {
    size_t line = 0;
    while (line < ifo.size()) {
        size_t lineEnd = ifo.find('\n', line);
        if (lineEnd == std::string_view::npos) lineEnd = ifo.size();
        std::string_view text = ifo.substr(line, lineEnd - line);
        if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
        // The key must start the line and be followed directly by '=', so "wordcount" does not
        // match a line "synwordcount=5". The first matching line wins; *value is left alone when
        // none matches.
        if (text.size() > key.size() && text.compare(0, key.size(), key) == 0 && text[key.size()] == '=') {
            *value = text.substr(key.size() + 1);
            return true;
        }
        line = lineEnd + 1;
    }
    return false;
}

// The readable text of one field of type `type`.
std::string fieldText(char type, std::string_view data) {
    switch (type) {
    case 'm': case 'l': case 'y': return std::string(data);
    case 't': return "[" + std::string(data) + "]";
    case 'x': case 'h': case 'g': case 'k': case 'w': return readableMarkup(data);
    default: return std::string();  // resources, sounds, pictures: nothing to read
    }
}

void appendField(std::string *definition, char type, std::string_view data) {
    const std::string text = fieldText(type, data);
    // A field without readable text adds no line break either, so skipped types leave no blank
    // lines.
    if (text.empty()) return;
    if (!definition->empty()) *definition += '\n';
    *definition += text;
}

// The readable text of an entry's data; false when a field's size runs past its end.
bool entryText(std::string_view data, std::string_view types, std::string *definition) {
    definition->clear();
    size_t p = 0;
    if (!types.empty()) {
        // With types "tm", the data "abc", NUL, "hello" gives "[abc]", a line break and "hello":
        // the NUL at 3 ends the first field, and the second starts at 4.
        for (size_t t = 0; t < types.size() && p <= data.size(); ++t) {
            const char type = types[t];
            const bool last = t + 1 == types.size();
            const bool sized = type >= 'A' && type <= 'Z';
            // The last field has neither a size nor a closing NUL, even for an upper-case type, so
            // it is taken before the other two forms are tried.
            if (last) {
                appendField(definition, type, data.substr(p));
                return true;
            }
            if (sized) {
                if (data.size() - p < 4) return false;
                const uint32_t n = bigEndian32(data.data() + p);
                // Compared by subtraction, after the test for 4 bytes, so that a huge n cannot
                // wrap the sum. It also keeps 4 + n within 32 bits, as an entry's data is itself
                // no longer than a 32-bit size.
                if (data.size() - p - 4 < n) return false;
                p += 4 + n;
            } else {
                const size_t nul = data.find('\0', p);
                if (nul == std::string_view::npos) return false;
                appendField(definition, type, data.substr(p, nul - p));
                p = nul + 1;
            }
        }
        return true;
    }
    while (p < data.size()) {
        const char type = data[p++];
        if (type >= 'A' && type <= 'Z') {
            if (data.size() - p < 4) return false;
            const uint32_t n = bigEndian32(data.data() + p);
            if (data.size() - p - 4 < n) return false;
            p += 4 + n;
        } else {
            size_t nul = data.find('\0', p);
            if (nul == std::string_view::npos) nul = data.size();  // the last field may lack its NUL
            appendField(definition, type, data.substr(p, nul - p));
            // After a field without its NUL this is one past the end of the data, which ends the
            // loop.
            p = nul + 1;
        }
    }
    return true;
}

}  // namespace

const char *readStarDict(const StarDictFiles &files, DictionaryImage *image, std::string *title) {
    static const char kMagic[] = "StarDict's dict ifo file";
    if (files.ifo.compare(0, sizeof kMagic - 1, kMagic) != 0) return "not a StarDict .ifo file";
    std::string_view value;
    uint64_t wordCount = 0;
    if (!ifoValue(files.ifo, "wordcount", &value) || !parseNumber(value, &wordCount)) return "the .ifo has no wordcount";
    // Only a readable idxfilesize that differs is an error; a missing or malformed one is ignored.
    uint64_t idxFileSize = 0;
    if (ifoValue(files.ifo, "idxfilesize", &value) && parseNumber(value, &idxFileSize) &&
        idxFileSize != files.idx.size())
        return "the .ifo's idxfilesize does not match the .idx file";
    const bool offsets64 = ifoValue(files.ifo, "idxoffsetbits", &value) && value.substr(0, 2) == "64";
    std::string_view types;
    // When this stays empty, entryText takes each field's type from the data instead.
    if (ifoValue(files.ifo, "sametypesequence", &value)) types = value;
    while (!types.empty() && (types.back() == '\r' || types.back() == ' ')) types.remove_suffix(1);
    // Cleared first, so a dictionary without a bookname gets an empty title; the failures above
    // leave *title as it was.
    title->clear();
    if (ifoValue(files.ifo, "bookname", &value)) *title = std::string(value);
    while (!title->empty() && (title->back() == '\r' || title->back() == ' ')) title->pop_back();

    // The .idx: word, NUL, offset (32 or 64 bits), size (32 bits), big-endian.
    std::vector<IdxEntry> entries;
    // The wordcount is checked against what the file holds, not trusted for memory.
    entries.reserve(static_cast<size_t>(wordCount < files.idx.size() / 9 + 1 ? wordCount : files.idx.size() / 9 + 1));
    // An offset of 8 or 4 bytes, then a size of 4 bytes in both forms.
    const size_t numberBytes = offsets64 ? 12 : 8;
    size_t p = 0;
    while (p < files.idx.size()) {
        const size_t nul = files.idx.find('\0', p);
        if (nul == std::string_view::npos || files.idx.size() - nul - 1 < numberBytes)
            return "the .idx file is damaged (an entry runs past its end)";
        const char *n = files.idx.data() + nul + 1;
        IdxEntry e;
        e.word = files.idx.substr(p, nul - p);
        e.offset = offsets64 ? (static_cast<uint64_t>(bigEndian32(n)) << 32 | bigEndian32(n + 4)) : bigEndian32(n);
        e.size = bigEndian32(n + (offsets64 ? 8 : 4));
        // The offset is tested first, since the subtraction would wrap for one past the end. An
        // empty entry exactly at the end passes.
        if (e.offset > files.dict.size() || files.dict.size() - e.offset < e.size)
            return "an entry's data lies past the end of the .dict file";
        entries.push_back(e);
        // With 32-bit offsets, the word "cat" at 0 has its NUL at 3, its numbers at 4 to 11 and
        // the next entry at 12.
        p = nul + 1 + numberBytes;
    }
    if (entries.size() != wordCount) return "the .ifo's wordcount does not match the .idx file";

    // The .syn: word, NUL, entry number (32 bits).
    std::vector<std::pair<std::string_view, uint32_t>> synonyms;
    if (files.hasSyn) {
        p = 0;
        while (p < files.syn.size()) {
            const size_t nul = files.syn.find('\0', p);
            if (nul == std::string_view::npos || files.syn.size() - nul - 1 < 4) return "the .syn file is damaged";
            const uint32_t index = bigEndian32(files.syn.data() + nul + 1);
            // Entry numbers count from 0 in .idx order. This test is what lets kept be indexed
            // without another one below.
            if (index >= entries.size()) return "the .syn file names an entry the .idx does not have";
            synonyms.emplace_back(files.syn.substr(p, nul - p), index);
            p = nul + 5;
        }
    }

    // The definitions are kept only for the synonyms that repeat them.
    std::vector<std::string> kept(synonyms.empty() ? 0 : entries.size());
    std::string definition;
    for (size_t i = 0; i < entries.size(); ++i) {
        const IdxEntry &e = entries[i];
        if (!entryText(files.dict.substr(static_cast<size_t>(e.offset), e.size), types, &definition))
            return "an entry's data is damaged (a field runs past its end)";
        image->addEntry(e.word, definition, false);
        if (!kept.empty()) kept[i] = definition;
        // Tested after each addition, so the image may already hold entries when an error is
        // returned; the caller must not use it then.
        if (image->text().size() > UINT32_MAX) return "dictionary too large";
    }
    for (const auto &synonym : synonyms) {
        image->addEntry(synonym.first, kept[synonym.second], false);
        if (image->text().size() > UINT32_MAX) return "dictionary too large";
    }
    return nullptr;
}
