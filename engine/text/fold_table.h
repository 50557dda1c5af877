// FoldTable: the 256-byte table through which every case-insensitive comparison of the
// engine folds bytes. Two bytes are equal, ignoring case, when their entries are equal.
//
//   0-31, 127                 -> 32 (space): control bytes, TAB, CR and LF match a space
//   'a'-'z'                   -> 'A'-'Z'
//   224-246, 248-254          -> minus 32 (ISO 8859-1 small letters to capitals)
//   everything else           -> itself
#pragma once

#include <array>
#include <cstdint>

class FoldTable {
public:
    static uint8_t fold(uint8_t byte) { return table_[byte]; }
    static uint8_t fold(char byte) { return table_[static_cast<uint8_t>(byte)]; }

    // The raw bytes that fold to the same value as `byte`, besides `byte` itself: for a
    // letter its other case, otherwise none. Not meaningful for bytes that fold to a space
    // (34 raw bytes do); callers check `foldsToSpace` first.
    static uint8_t otherCase(uint8_t byte);
    static bool foldsToSpace(uint8_t byte) { return table_[byte] == 32; }

private:
    static const std::array<uint8_t, 256> table_;
};
