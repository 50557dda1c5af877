// FoldTable: case and blank folding for every case-insensitive comparison of the engine.
// Bytes 0x80-0x9F and 0xFF are characters of their own (Latin-1's C1 controls and y with
// diaeresis): "bla\xFFma" is not "bla ma".
#include "engine/text/fold_table.h"

namespace {

constexpr std::array<uint8_t, 256> buildFoldTable() {
    std::array<uint8_t, 256> t{};
    for (int b = 0; b < 256; ++b) {
        uint8_t f = 0;
        if (b < 32 || b == 127) {
            f = 32;                                   // control bytes and DEL
        } else if (b >= 'a' && b <= 'z') {
            f = static_cast<uint8_t>(b - 32);
        } else if ((b >= 224 && b <= 246) || (b >= 248 && b <= 254)) {
            f = static_cast<uint8_t>(b - 32);         // ISO 8859-1 small letters
        } else {
            f = static_cast<uint8_t>(b);
        }
        t[b] = f;
    }
    return t;
}

}  // namespace

// Built at compile time, so the table is ready before any static constructor runs.
constexpr std::array<uint8_t, 256> kFoldTable = buildFoldTable();
const std::array<uint8_t, 256> FoldTable::table_ = kFoldTable;

uint8_t FoldTable::otherCase(uint8_t byte) {
    // Every case pair of the table differs in bit 0x20 only: 'A'/'a', 192-214/224-246,
    // 216-222/248-254.
    uint8_t partner = byte ^ 0x20;
    if (!foldsToSpace(byte) && table_[partner] == table_[byte]) return partner;
    return byte;
}
