// A deliberately plain model of the plain-text search, written from its definition and
// sharing no code with the engine's search (only the Wylie conversion, which gives the
// standard spelling of a header and is checked against the EWTS rules on its own): it decodes with libutf8proc, folds with its own table,
// and tries every start position one by one. The search fuzzer compares the engine's
// hits with it; the display fuzzer asks it whether a highlighted piece is a real match.
#pragma once

#include <utf8proc.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine/tibetan/canonical_wylie.h"

namespace reference {

// The fold of an ASCII or Latin-1 byte: controls and DEL are a blank,
// small letters are capitals (ASCII and ISO 8859-1).
inline int foldByte(uint8_t b) {
    if (b < 32 || b == 127) return 32;
    if (b >= 'a' && b <= 'z') return b - 32;
    if ((b >= 224 && b <= 246) || (b >= 248 && b <= 254)) return b - 32;
    return b;
}

// One character of UTF-8 text at s[i]: its code point (or -1 - byte for a byte that
// starts no well-formed sequence) and its length.
inline int32_t decodeAt(const char *s, size_t size, size_t i, size_t *length) {
    utf8proc_int32_t cp = -1;
    const utf8proc_ssize_t n = utf8proc_iterate(reinterpret_cast<const utf8proc_uint8_t *>(s) + i,
                                                static_cast<utf8proc_ssize_t>(size - i), &cp);
    if (n <= 0 || cp < 0) {
        *length = 1;
        return -1 - static_cast<uint8_t>(s[i]);
    }
    *length = static_cast<size_t>(n);
    return cp;
}

inline int32_t decodeAt(const std::string &s, size_t i, size_t *length) {
    return decodeAt(s.data(), s.size(), i, length);
}

inline bool wellFormedUtf8(const std::string &s) {
    for (size_t i = 0; i < s.size();) {
        size_t n;
        if (decodeAt(s, i, &n) < 0) return false;
        i += n;
    }
    return true;
}

// A dictionary is UTF-8 when it is well formed and holds a byte from 128 up.
inline bool isUtf8Dictionary(const std::string &s) {
    for (unsigned char c : s)
        if (c >= 0x80) return wellFormedUtf8(s);
    return false;
}

// What a character compares as in UTF-8 text: ASCII by its fold, others by
// tolower(toupper(c)) unless that is ASCII; distinct ranges so the two never meet.
inline int64_t unitKey(int32_t c) {
    if (c < 0) return c;  // a malformed byte: only itself
    if (c < 0x80) return foldByte(static_cast<uint8_t>(c));
    const int32_t key = utf8proc_tolower(utf8proc_toupper(c));
    return 0x1000000 + (key < 0x80 ? c : key);
}

// The key as the engine receives it from Tcl (C0 80 stands for NUL).
inline std::string fromTcl(const std::string &key) {
    std::string out;
    for (size_t i = 0; i < key.size(); ++i) {
        if (key[i] == '\xC0' && i + 1 < key.size() && key[i + 1] == '\x80') {
            out.push_back('\0');
            ++i;
        } else {
            out.push_back(key[i]);
        }
    }
    return out;
}

// The key in ISO 8859-1, false when a character of it is not there.
inline bool toLatin1(const std::string &key, std::string *out) {
    out->clear();
    for (size_t i = 0; i < key.size();) {
        size_t n;
        const int32_t c = decodeAt(key, i, &n);
        if (c < 0) out->push_back(static_cast<char>(-1 - c));
        else if (c <= 0xFF) out->push_back(static_cast<char>(c));
        else return false;
        i += n;
    }
    return true;
}

// A key prepared for one dictionary: the bytes to compare and how.
struct Needle {
    bool utf8;
    bool possible;      // false: the key cannot occur in this text
    std::string bytes;  // UTF-8 key, or the key in Latin-1
};

inline Needle prepare(const std::string &typed, bool utf8) {
    Needle n{utf8, true, fromTcl(typed)};
    if (n.bytes.empty()) n.possible = false;
    if (utf8) {
        if (!wellFormedUtf8(n.bytes)) n.possible = false;
    } else {
        std::string latin1;
        n.possible = n.possible && toLatin1(n.bytes, &latin1);
        n.bytes = latin1;
    }
    return n;
}

// The end of a match of the needle that begins at text[p], or npos. Reads nothing at or
// beyond limit.
inline size_t matchEnd(const Needle &needle, const std::string &text, size_t p, size_t limit) {
    if (!needle.possible) return std::string::npos;
    if (!needle.utf8) {
        if (limit - p < needle.bytes.size()) return std::string::npos;
        for (size_t i = 0; i < needle.bytes.size(); ++i)
            if (foldByte(static_cast<uint8_t>(text[p + i])) != foldByte(static_cast<uint8_t>(needle.bytes[i])))
                return std::string::npos;
        return p + needle.bytes.size();
    }
    // A match starts on a character boundary (never on a continuation byte).
    if (p < limit && (static_cast<uint8_t>(text[p]) & 0xC0) == 0x80) return std::string::npos;
    size_t t = p;
    for (size_t k = 0; k < needle.bytes.size();) {
        if (t >= limit) return std::string::npos;
        size_t nk, nt;
        const int32_t ck = decodeAt(needle.bytes, k, &nk);
        const int32_t ct = decodeAt(text.data(), limit, t, &nt);
        if (unitKey(ck) != unitKey(ct) || ct < 0) return std::string::npos;
        k += nk;
        t += nt;
    }
    return t;
}

// The first match that begins in [from, to), compared up to limit, or npos.
inline size_t find(const Needle &needle, const std::string &text, size_t from, size_t to, size_t limit) {
    for (size_t p = from; p < to; ++p)
        if (matchEnd(needle, text, p, limit) != std::string::npos) return p;
    return std::string::npos;
}

struct Filter {
    bool require;
    char area;  // A, S, E, D
    std::string text;
};

struct Hit {
    std::string header, definition;
};

inline std::string trimmed(const std::string &s) {
    auto blank = [](char c) { return c == ' ' || (c >= 9 && c <= 13); };
    size_t a = 0, b = s.size();
    while (a < b && blank(s[a])) ++a;
    while (b > a && blank(s[b - 1])) --b;
    return s.substr(a, b - a);
}

// The standard Wylie spelling of a text (a trimmed header, a key) that is written with "+"
// signs the standard leaves out ("b+ha" for "bha"), or "" for any other text.
inline std::string standardWithoutPlus(const std::string &header) {
    if (header.find('+') == std::string::npos) return "";
    std::string standard;
    if (!tibetan::canonicalWylie(header, &standard)) return "";
    std::string withoutPlus;
    for (char c : header)
        if (c != '+') withoutPlus += c;
    return standard != header && standard == withoutPlus ? standard : "";
}

/*
 * search --
 *   The plain search, line by line: a line is tested on the first match of the key that
 *   begins in it or on its LF (so a match that begins on an LF belongs to the line that LF
 *   ends): area, then every require filter, then every exclude filter; counted when it
 *   passes, and recorded while fewer than limit hits are recorded.
 *   At the start of entries and in headers, the key is its standard spelling when it
 *   differs from it only by "+" signs (and holds no '-'); a line whose header holds a "+"
 *   passes the area test also when the key begins (start: and the line does not begin
 *   with a blank) or occurs in (header) the header's standard spelling, when that differs
 *   from it only by "+" signs, or when the key as typed passes it.
 */
inline int32_t search(const std::string &text, const std::string &typedKey, int area,
                      const std::vector<Filter> &filters, int32_t limit, std::vector<Hit> *hits) {
    const bool utf8 = isUtf8Dictionary(text);
    const bool headerArea = area == 1 || area == 2;
    const std::string standardKey = headerArea && typedKey.find('-') == std::string::npos
                                        ? standardWithoutPlus(typedKey)
                                        : "";
    const Needle key = prepare(standardKey.empty() ? typedKey : standardKey, utf8);
    const Needle typed = prepare(typedKey, utf8);
    int32_t count = 0;
    auto areaPasses = [&](const Needle &needle, size_t lineStart, size_t next, size_t dash, bool hasDash) {
        const size_t at = find(needle, text, lineStart, std::min(next, text.size()), text.size());
        if (at == std::string::npos) return false;
        if (!hasDash) return true;
        if (area == 1) return at == lineStart;
        if (area == 2) return at < dash;
        if (area == 3) return at > dash;
        return true;
    };
    for (size_t lineStart = 0; lineStart < text.size();) {
        size_t lineEnd = text.find('\n', lineStart);
        if (lineEnd == std::string::npos) lineEnd = text.size();
        const size_t next = lineEnd + 1;
        const size_t dashAt = text.find('-', lineStart);
        const bool hasDash = dashAt < lineEnd;
        const size_t dash = hasDash ? dashAt : lineStart;
        bool pass = areaPasses(key, lineStart, next, dash, hasDash);
        const std::string header = text.substr(lineStart, dash - lineStart);
        if (!pass && hasDash && headerArea && header.find('+') != std::string::npos) {
            const std::string standard = standardWithoutPlus(trimmed(header));
            if (!standard.empty()) {
                const bool blankFirst = text[lineStart] == ' ' || (text[lineStart] >= 9 && text[lineStart] <= 13);
                pass = area == 1 ? !blankFirst && matchEnd(key, standard, 0, standard.size()) != std::string::npos
                                 : find(key, standard, 0, standard.size(), standard.size()) != std::string::npos;
            }
            if (!pass && !standardKey.empty()) pass = areaPasses(typed, lineStart, next, dash, hasDash);
        }
        if (!pass) {
            lineStart = next;
            continue;
        }
        for (const Filter &f : filters) {
            if (!pass) break;
            const Needle n = prepare(f.text, utf8);
            bool found;
            switch (f.area) {
            case 'S':
                if (f.require) {
                    found = n.possible && text.size() - lineStart >= n.bytes.size() &&
                            text.compare(lineStart, n.bytes.size(), n.bytes) == 0;
                } else {
                    found = find(n, text, lineStart, dash, text.size()) == lineStart;
                }
                break;
            case 'D': found = find(n, text, dash, lineEnd, text.size()) != std::string::npos; break;
            case 'E': found = find(n, text, lineStart, dash, text.size()) != std::string::npos; break;
            default: found = find(n, text, lineStart, lineEnd, text.size()) != std::string::npos; break;
            }
            if (f.require != found) pass = false;
        }
        if (pass) {
            if (count < limit) {
                const size_t defStart = hasDash ? dash + 1 : lineStart;
                hits->push_back(Hit{trimmed(text.substr(lineStart, dash - lineStart)),
                                    trimmed(text.substr(defStart, lineEnd - defStart))});
            }
            ++count;
        }
        lineStart = next;
    }
    return count;
}

}  // namespace reference
