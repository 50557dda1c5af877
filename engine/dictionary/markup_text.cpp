// Stripping markup from a definition.
#include "engine/dictionary/markup_text.h"

#include <cctype>
#include <cstdint>
#include <cstring>

#include "engine/text/text_encoding.h"

namespace {

// Whether the tag (its name, lower case, without '/') ends a line where it stands.
bool breaksLine(const std::string &name) {
    static const char *const breaking[] = {"br", "p", "div", "li", "tr", "k", "def", "blockquote", "h1", "h2", "h3"};
    for (const char *b : breaking)
        if (name == b) return true;
    return false;
}

// The UTF-8 of code point cp (a replacement for what is no character).
void appendCodePoint(std::string *out, uint32_t cp) {
    if (cp == 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
    uint8_t bytes[4];
    out->append(reinterpret_cast<const char *>(bytes), static_cast<size_t>(encodeUtf8(cp, bytes)));
}

// Decodes the reference after '&' at markup[i] into *out; returns the bytes it took (the
// '&' included), or 0 when it is no reference (the '&' stays as it is).
size_t decodeReference(std::string_view markup, size_t i, std::string *out) {
    const size_t semicolon = markup.find(';', i);
    if (semicolon == std::string_view::npos || semicolon - i > 10) return 0;
    const std::string_view name = markup.substr(i + 1, semicolon - i - 1);
    if (name.size() >= 2 && name[0] == '#') {
        uint32_t cp = 0;
        const bool hex = name[1] == 'x' || name[1] == 'X';
        const size_t from = hex ? 2 : 1;
        if (from >= name.size()) return 0;
        for (size_t k = from; k < name.size(); ++k) {
            const char c = name[k];
            uint32_t digit;
            if (c >= '0' && c <= '9') digit = static_cast<uint32_t>(c - '0');
            else if (hex && (c | 0x20) >= 'a' && (c | 0x20) <= 'f') digit = static_cast<uint32_t>((c | 0x20) - 'a' + 10);
            else return 0;
            cp = cp * (hex ? 16 : 10) + digit;
            if (cp > 0x10FFFF) cp = 0x110000;  // stays out of range, no overflow
        }
        appendCodePoint(out, cp);
        return semicolon - i + 1;
    }
    static const struct {
        const char *name;
        const char *text;
    } entities[] = {{"lt", "<"}, {"gt", ">"}, {"amp", "&"}, {"quot", "\""}, {"apos", "'"}, {"nbsp", " "}};
    for (const auto &e : entities) {
        if (name == e.name) {
            *out += e.text;
            return semicolon - i + 1;
        }
    }
    return 0;
}

}  // namespace

std::string readableMarkup(std::string_view markup) {
    std::string out;
    out.reserve(markup.size());
    size_t i = 0;
    while (i < markup.size()) {
        const char c = markup[i];
        if (c == '<') {
            const size_t close = markup.find('>', i + 1);
            if (close == std::string_view::npos) {
                out.append(markup.substr(i));  // no tag: the text as it is
                break;
            }
            size_t k = i + 1;
            if (k < close && markup[k] == '/') ++k;
            std::string name;
            while (k < close && (std::isalnum(static_cast<unsigned char>(markup[k])) != 0)) {
                name += static_cast<char>(markup[k] | 0x20);
                ++k;
            }
            if (breaksLine(name) && !out.empty() && out.back() != '\n') out += '\n';
            i = close + 1;
        } else if (c == '&') {
            const size_t taken = decodeReference(markup, i, &out);
            if (taken == 0) {
                out += c;
                ++i;
            } else {
                i += taken;
            }
        } else {
            out += c;
            ++i;
        }
    }
    while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
    return out;
}
