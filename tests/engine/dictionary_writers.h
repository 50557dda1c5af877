// Writers of the dictionary formats Pellix reads, for tests and benchmarks: the same
// entries as a line file (Pellix's own, pipe, tab), a StarDict dictionary (.ifo, .idx,
// .syn, .dict or .dict.dz) or a dictd dictionary (.index, .dict or .dict.dz), and dictzip
// compression. They write what the formats' own tools write, from a list of entries.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace dictionary_writers {

struct Entry {
    std::string header;
    std::string definition;  // LF for a line break
};

inline void writeBytes(const std::string &path, const std::string &bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// A line file: header, separator, definition (line breaks as the escape `\n`), LF.
inline std::string lineText(const std::vector<Entry> &entries, const std::string &separator,
                            const std::string &comments = "") {
    std::string text = comments;
    for (const Entry &e : entries) {
        text += e.header + separator;
        for (char c : e.definition) text += c == '\n' ? std::string("\\n") : std::string(1, c);
        text += '\n';
    }
    return text;
}

// dictzip: gzip with the RA extra field listing the compressed size of each chunk, every
// chunk deflated on its own (a full flush between them).
inline std::string dictzip(const std::string &data, size_t chunkLength = 58315) {
    std::vector<std::string> chunks;
    z_stream z{};
    deflateInit2(&z, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY);
    for (size_t at = 0; at < data.size() || chunks.empty(); at += chunkLength) {
        const size_t n = data.size() - at < chunkLength ? data.size() - at : chunkLength;
        const bool last = at + n >= data.size();
        std::string out(deflateBound(&z, n) + 64, '\0');
        z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.data() + at));
        z.avail_in = static_cast<uInt>(n);
        z.next_out = reinterpret_cast<Bytef *>(&out[0]);
        z.avail_out = static_cast<uInt>(out.size());
        deflate(&z, last ? Z_FINISH : Z_FULL_FLUSH);
        out.resize(out.size() - z.avail_out);
        chunks.push_back(out);
        if (last) break;
    }
    deflateEnd(&z);
    auto le16 = [](std::string *s, uint32_t v) {
        *s += static_cast<char>(v & 0xFF);
        *s += static_cast<char>((v >> 8) & 0xFF);
    };
    std::string extra = "RA";
    le16(&extra, static_cast<uint32_t>(6 + 2 * chunks.size()));
    le16(&extra, 1);
    le16(&extra, static_cast<uint32_t>(chunkLength));
    le16(&extra, static_cast<uint32_t>(chunks.size()));
    for (const std::string &c : chunks) le16(&extra, static_cast<uint32_t>(c.size()));
    std::string gz = {'\x1f', '\x8b', 8, 4 /* FEXTRA */, 0, 0, 0, 0, 2, 3};
    le16(&gz, static_cast<uint32_t>(extra.size()));
    gz += extra;
    for (const std::string &c : chunks) gz += c;
    const uint32_t crc = static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef *>(data.data()), static_cast<uInt>(data.size())));
    for (uint32_t v : {crc, static_cast<uint32_t>(data.size())})
        for (int i = 0; i < 4; ++i) gz += static_cast<char>((v >> (8 * i)) & 0xFF);
    return gz;
}

inline void appendBigEndian(std::string *s, uint64_t v, int bytes) {
    for (int i = bytes - 1; i >= 0; --i) *s += static_cast<char>((v >> (8 * i)) & 0xFF);
}

// Writes base.ifo, base.idx, base.dict (or base.dict.dz) and, with synonyms ({word, entry
// number}), base.syn. The type sequence is `types` ("m": plain text; "h": the
// definition as HTML, its line breaks as <br>).
inline void writeStarDict(const std::string &base, const std::string &bookname, const std::vector<Entry> &entries,
                          bool compressed, const std::string &types = "m",
                          const std::vector<std::pair<std::string, uint32_t>> &synonyms = {}) {
    std::string idx, dict;
    for (const Entry &e : entries) {
        std::string data;
        if (types == "h") {
            for (char c : e.definition) data += c == '\n' ? std::string("<br>") : c == '&' ? std::string("&amp;") : std::string(1, c);
        } else {
            data = e.definition;
        }
        idx += e.header;
        idx += '\0';
        appendBigEndian(&idx, dict.size(), 4);
        appendBigEndian(&idx, data.size(), 4);
        dict += data;
    }
    std::string ifo = "StarDict's dict ifo file\nversion=2.4.2\nbookname=" + bookname + "\nwordcount=" +
                      std::to_string(entries.size()) + "\nidxfilesize=" + std::to_string(idx.size()) +
                      "\nsametypesequence=" + types + "\n";
    if (!synonyms.empty()) {
        std::string syn;
        for (const auto &s : synonyms) {
            syn += s.first;
            syn += '\0';
            appendBigEndian(&syn, s.second, 4);
        }
        writeBytes(base + ".syn", syn);
        ifo += "synwordcount=" + std::to_string(synonyms.size()) + "\n";
    }
    writeBytes(base + ".ifo", ifo);
    writeBytes(base + ".idx", idx);
    if (compressed) writeBytes(base + ".dict.dz", dictzip(dict));
    else writeBytes(base + ".dict", dict);
}

inline std::string dictdNumber(uint64_t v) {
    static const char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string s;
    do {
        s.insert(s.begin(), digits[v % 64]);
        v /= 64;
    } while (v > 0);
    return s;
}

// Writes base.index and base.dict (or base.dict.dz) as dictfmt does: each text is the
// headword on its own line, then the definition's lines indented; the index has the
// headword lower-cased first and, when it differs, the original as the fourth column.
inline void writeDictd(const std::string &base, const std::string &shortName, const std::vector<Entry> &entries,
                       bool compressed) {
    std::string index, dict;
    auto add = [&](const std::string &word, const std::string &text) {
        std::string lower = word;
        for (char &c : lower)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        index += lower + "\t" + dictdNumber(dict.size()) + "\t" + dictdNumber(text.size());
        if (lower != word) index += "\t" + word;
        index += "\n";
        dict += text;
    };
    add("00-database-short", "00-database-short\n    " + shortName + "\n");
    for (const Entry &e : entries) {
        std::string text = e.header + "\n";
        size_t p = 0;
        while (p <= e.definition.size()) {
            size_t lf = e.definition.find('\n', p);
            if (lf == std::string::npos) lf = e.definition.size();
            text += "   " + e.definition.substr(p, lf - p) + "\n";
            p = lf + 1;
        }
        add(e.header, text);
    }
    writeBytes(base + ".index", index);
    if (compressed) writeBytes(base + ".dict.dz", dictzip(dict));
    else writeBytes(base + ".dict", dict);
}

}  // namespace dictionary_writers
