// TextEncoding: how the bytes of a dictionary are read when they are compared ignoring
// case. Decided once per mapped dictionary (detectTextEncoding), when something first
// depends on it (loaded_dictionary.h), and kept with every hit copied from it, so that the
// searches, the refine filters and the display's highlighting all apply the same rule to
// the same text.
#pragma once

#include <cstddef>
#include <cstdint>

enum class TextEncoding : uint8_t {
    // One byte per character, compared through FoldTable: ISO 8859-1 and pure ASCII text.
    kLatin1 = 0,
    // Whole UTF-8 characters: ASCII through FoldTable, every other character by simple
    // Unicode case folding (unicode_case.h).
    kUtf8 = 1,
};

// kUtf8 when text[0, size) is well-formed UTF-8 (no overlong form, no surrogate, nothing
// above U+10FFFF) holding at least one multi-byte sequence; kLatin1 otherwise (pure ASCII
// included). With AVX2 the text is validated 32 bytes at a time; otherwise runs of ASCII
// are skipped 16 bytes at a time and the rest is decoded a character at a time.
TextEncoding detectTextEncoding(const char *text, size_t size);

/*
 * combineTextEncodings --
 *   What detectTextEncoding gives for a text cut in two parts at a character boundary
 *   (a line start, say), from what it gave for each part: UTF-8 when both parts are, or
 *   one is and the other is pure ASCII; Latin-1 otherwise. Reads a part only when that
 *   is needed (one part UTF-8, the other not).
 */
TextEncoding combineTextEncodings(const char *first, size_t firstSize, TextEncoding firstEncoding,
                                  const char *second, size_t secondSize, TextEncoding secondEncoding);

// True when every byte of text[0, length) is a printable ASCII character other than the
// space (0x21 to 0x7E). Such a key or refine text is compared the same by both rules: each
// of its bytes matches exactly the ASCII bytes that fold to it (no other byte folds to it
// in FoldTable, and under the UTF-8 rule an ASCII character never matches part of a
// multi-byte one); only blanks (which fold together with control bytes) and non-ASCII
// characters tell the rules apart.
bool encodingNeutral(const char *text, size_t length);

// The same answer found a character at a time (after skipping ASCII runs): the reference
// for the vector version, and its fallback.
TextEncoding detectTextEncodingPlain(const char *text, size_t size);

// One decoded UTF-8 character. A byte that does not start a well-formed sequence
// decodes as a "raw" unit of length 1 whose code is kRawByteBase + the byte, a value that
// no character has.
struct DecodedChar {
    uint32_t code;
    uint32_t length;  // 1 to 4 bytes
};
constexpr uint32_t kRawByteBase = 0x110000;

// Decodes the character at p, reading nothing at or beyond limit (p < limit required).
DecodedChar decodeUtf8(const uint8_t *p, const uint8_t *limit);

// True when text[0, size) is well-formed UTF-8 (ASCII included).
bool isWellFormedUtf8(const char *text, size_t size);

// Encodes code point c (at most U+10FFFF) as UTF-8 into out; returns the byte count.
int encodeUtf8(uint32_t c, uint8_t out[4]);
