// UTF-8 and the canonical form of Tibetan text.
#include "engine/text/unicode_text.h"

#include <cstdint>
#include <cstdio>

#include "engine/text/text_encoding.h"

namespace tibetan {

// Codes are appended to whatever the vector already holds, so it must be empty on entry for
// *badIndex to count from the start of text. On failure the characters decoded so far stay in it;
// on success *badIndex is left untouched.
bool decodeUtf8(std::string_view text, std::vector<char32_t> *codes, size_t *badIndex) {
    const uint8_t *p = reinterpret_cast<const uint8_t *>(text.data());
    const uint8_t *end = p + text.size();
    while (p < end) {
        // Tested before the general decoder, which takes C0 as an invalid lead and would end the
        // conversion here.
        if (p[0] == 0xC0 && end - p >= 2 && p[1] == 0x80) {  // Tcl's NUL
            codes->push_back(0);
            p += 2;
            continue;
        }
        // The global qualifier is needed: inside this namespace the plain name finds only the
        // function being defined.
        const DecodedChar d = ::decodeUtf8(p, end);
        if (d.code >= kRawByteBase) {
            *badIndex = codes->size();
            return false;
        }
        codes->push_back(d.code);
        p += d.length;
    }
    return true;
}

void appendUtf8(std::string *out, char32_t code) {
    uint8_t bytes[4];
    out->append(reinterpret_cast<const char *>(bytes), static_cast<size_t>(encodeUtf8(code, bytes)));
}

std::string describeCharacter(char32_t code, bool withCode) {
    char hex[16];
    std::snprintf(hex, sizeof hex, "U+%04X", static_cast<unsigned>(code));
    // Controls (C0, DEL and C1) return early even without withCode, so a line feed gives U+000A.
    if (code < 0x20 || (code >= 0x7F && code < 0xA0)) return hex;
    std::string text = "\"";
    appendUtf8(&text, code);
    text += '"';
    if (withCode) text += std::string(" (") + hex + ")";
    return text;
}

namespace {

struct Decomposition {
    char32_t code;
    char32_t parts[3];  // unused parts are 0
};

// From the Unicode Character Database (Tibetan block); 0F77 and 0F79 are compatibility
// decompositions, taken as well because they are deprecated spellings of r-I and l-I.
const Decomposition kDecompositions[] = {
    {0x0F43, {0x0F42, 0x0FB7, 0}}, {0x0F4D, {0x0F4C, 0x0FB7, 0}},
    {0x0F52, {0x0F51, 0x0FB7, 0}}, {0x0F57, {0x0F56, 0x0FB7, 0}},
    {0x0F5C, {0x0F5B, 0x0FB7, 0}}, {0x0F69, {0x0F40, 0x0FB5, 0}},
    {0x0F73, {0x0F71, 0x0F72, 0}}, {0x0F75, {0x0F71, 0x0F74, 0}},
    {0x0F76, {0x0FB2, 0x0F80, 0}}, {0x0F77, {0x0FB2, 0x0F71, 0x0F80}},
    {0x0F78, {0x0FB3, 0x0F80, 0}}, {0x0F79, {0x0FB3, 0x0F71, 0x0F80}},
    {0x0F81, {0x0F71, 0x0F80, 0}}, {0x0F93, {0x0F92, 0x0FB7, 0}},
    {0x0F9D, {0x0F9C, 0x0FB7, 0}}, {0x0FA2, {0x0FA1, 0x0FB7, 0}},
    {0x0FA7, {0x0FA6, 0x0FB7, 0}}, {0x0FAC, {0x0FAB, 0x0FB7, 0}},
    {0x0FB9, {0x0F90, 0x0FB5, 0}},
};

// The bounds are the table's lowest and highest codes, which spares other text the scan. An entry
// added outside them would never be found.
const Decomposition *findDecomposition(char32_t code) {
    if (code < 0x0F43 || code > 0x0FB9) return nullptr;
    for (const Decomposition &d : kDecompositions) {
        if (d.code == code) return &d;
    }
    return nullptr;
}

}  // namespace

// One pass is enough because no part in the table is itself a key of the table. The result may
// still need canonicalOrder: 0F74 0F73 becomes 0F74 0F71 0F72, with classes 132, 129, 130, which
// sorting turns into 0F71 0F72 0F74.
void decomposeTibetan(std::vector<SourcedCode> *codes) {
    std::vector<SourcedCode> out;
    out.reserve(codes->size() + 8);
    for (const SourcedCode &c : *codes) {
        const Decomposition *d = findDecomposition(c.code);
        if (d == nullptr) {
            out.push_back(c);
            continue;
        }
        for (char32_t part : d->parts) {
            if (part != 0) out.push_back({part, c.index});
        }
    }
    codes->swap(out);
}

// The result 0 also acts as a barrier: canonicalOrder never moves a mark past a character of class
// 0.
int tibetanCombiningClass(char32_t code) {
    switch (code) {
    case 0x0F18: case 0x0F19: case 0x0F35: case 0x0F37: case 0x0FC6:
        return 220;
    case 0x0F39:
        return 216;
    case 0x0F71:
        return 129;
    case 0x0F72: case 0x0F7A: case 0x0F7B: case 0x0F7C: case 0x0F7D: case 0x0F80:
        return 130;
    case 0x0F74:
        return 132;
    case 0x0F82: case 0x0F83: case 0x0F86: case 0x0F87:
        return 230;
    case 0x0F84:
        return 9;
    default:
        return 0;
    }
}

}  // namespace tibetan
