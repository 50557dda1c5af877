// Dictionary text and typed keys for the fuzzers, made of pieces that favour matches and
// case pairs: ASCII words and blanks, Latin-1 letters, UTF-8 letters with their other
// case, Tibetan letters, combining marks, and (in raw mode) any byte.
#pragma once

#include <fuzzer/FuzzedDataProvider.h>

#include <iterator>
#include <string>

namespace {

const char *const kAsciiPieces[] = {"ka", "KA", "a", "A", " ", "\t", "\r", "-", "\n", "b", "k", "\x01", "\x7f",
                                    "+", "h", "y"};  // with b, k and a: Wylie that "+" respells (b+ha, k+ya)
const char *const kLatin1Pieces[] = {"\xe9", "\xc9", "\xe0", "\xc0", "\xfc", "\xdc", "\xff", "\x85", "\xa0", "\xd7", "\xf7"};
const char *const kUtf8Pieces[] = {
    "\xc3\xa9", "\xc3\x89", "\xc3\xa0", "\xc3\x80", "\xc3\xb6", "\xc3\x96",   // é É à À ö Ö
    "\xe1\xb9\x83", "\xe1\xb9\x82", "\xe1\xb9\x85",                         // ṃ Ṃ ṅ
    "\xe0\xbd\x80", "\xe0\xbd\x81", "\xe0\xbd\x82", "\xe0\xbc\x8b",         // ཀ ཁ ག tsheg
    "\xcc\x81", "\xc4\x81", "\xc4\x80",                                     // combining acute, ā Ā
    "\xc8\xba", "\xe2\xb1\xa5", "\xe2\x84\xaa", "\xc5\xbf", "\xce\xa3", "\xcf\x82", "\xcf\x83",
    "\xf0\x90\x90\x80", "\xf0\x90\x90\xa8", "\xc2\xa0", "\xc0\x80"};        // Deseret pair, NBSP, Tcl NUL

enum Mode { kAscii, kLatin1, kUtf8, kRaw };

std::string makeText(FuzzedDataProvider &in, Mode mode, size_t pieces) {
    std::string text;
    for (size_t i = 0; i < pieces && in.remaining_bytes() > 0; ++i) {
        const int choice = in.ConsumeIntegralInRange(0, 9);
        if (mode == kRaw && choice == 0) {
            text.push_back(static_cast<char>(in.ConsumeIntegral<uint8_t>()));
        } else if (mode == kLatin1 && choice <= 2) {
            text += kLatin1Pieces[in.ConsumeIntegralInRange<size_t>(0, std::size(kLatin1Pieces) - 1)];
        } else if ((mode == kUtf8 || mode == kRaw) && choice <= 3) {
            text += kUtf8Pieces[in.ConsumeIntegralInRange<size_t>(0, std::size(kUtf8Pieces) - 1)];
        } else {
            text += kAsciiPieces[in.ConsumeIntegralInRange<size_t>(0, std::size(kAsciiPieces) - 1)];
        }
    }
    return text;
}

// A key or filter typed in Tcl: UTF-8 (Latin-1 pieces typed as their characters).
std::string makeTyped(FuzzedDataProvider &in, Mode mode, size_t pieces) {
    std::string typed = makeText(in, mode == kLatin1 ? kUtf8 : mode, pieces);
    // What the command receives stops at the first NUL byte.
    return typed.substr(0, typed.find('\0'));
}

}  // namespace
