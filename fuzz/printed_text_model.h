// A byte-at-a-time model of how pellix-search's hit printer writes a text without colour,
// shared by the printer's fuzz target and its unit test: a Latin-1 text is converted to
// UTF-8 byte by byte, and the control characters of UTF-8 text are written as escapes.
#pragma once

#include <cstdio>
#include <string>

// text as UTF-8: unchanged when it is UTF-8 already, else each Latin-1 byte as a character.
inline std::string asUtf8(const std::string &text, bool utf8) {
    if (utf8) return text;
    std::string out;
    for (unsigned char c : text) {
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

// UTF-8 text with its control characters escaped: \n, \r, \xHH (C0 but TAB, and DEL),
// \uHHHH (C1).
inline std::string escaped(const std::string &utf8) {
    std::string out;
    char code[8];
    for (size_t i = 0; i < utf8.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(utf8[i]);
        const unsigned char next = i + 1 < utf8.size() ? static_cast<unsigned char>(utf8[i + 1]) : 0;
        if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if ((c < 0x20 && c != '\t') || c == 0x7F) {
            std::snprintf(code, sizeof code, "\\x%02X", c);
            out += code;
        } else if (c == 0xC2 && next >= 0x80 && next < 0xA0) {
            std::snprintf(code, sizeof code, "\\u%04X", next);
            out += code;
            ++i;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}
