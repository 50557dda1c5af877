// pellix-search's settings reader against Tcl itself (fuzz/tcl_settings_reference.h): the
// same options from files that use every corner of Tcl's syntax, written out and generated.
#include "engine/dictionary/settings_file.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "fuzz/tcl_settings_reference.h"

namespace {

// Prints a file with its control bytes visible, for a failure message.
std::string shown(const std::string &text) {
    std::string out;
    // The bytes are read as unsigned char so that 0xFF prints as <FF>; a signed char would be
    // widened to a negative int and print more digits. A line feed becomes <0A>, four characters
    // and the closing zero, which fits the buffer.
    for (unsigned char c : text) {
        if (c >= 0x20 && c < 0x7F) {
            out.push_back(static_cast<char>(c));
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "<%02X>", c);
            out += hex;
        }
    }
    return out;
}

// Every setting the command-by-command reading records for a piece is also what
// evaluating the whole piece in a safe interpreter records first.
void expectPrefixOfWholeEvaluation(const TclSettingsReference &reference, const std::string &text) {
    // Both tests run reference.read(text) first, so that there are pieces to compare. In each
    // pair, first holds the settings of the command-by-command reading and second those of the
    // whole evaluation, which may be longer.
    for (const auto &piece : reference.piecesEvaluated()) {
        // The loop below indexes second by the length of first, so this check has to stop it when
        // second is shorter. A failed ASSERT leaves only this helper; the calling test goes on.
        ASSERT_LE(piece.first.size(), piece.second.size()) << shown(text);
        for (size_t i = 0; i < piece.first.size(); ++i) EXPECT_EQ(piece.first[i], piece.second[i]) << shown(text);
    }
}

TEST(SettingsFileAgainstTcl, WrittenCases) {
    TclSettingsReference reference;
    const std::string cases[] = {
        "setOpt HitMax \"1000\"\nsetOpt DictPath \"/d/\\$x\\[1\\]\\\"q\\\"\\\\z.txt\"\n",
        "setOpt A \\\n   \"x\"\nsetOpt B 2\n",
        "setOpt A \"x\\\n\t y\"\nsetOpt B {x\\\n  y}\n",
        "setOpt A 1;# a note\nsetOpt B 2 ;  # another\n# note \\\nsetOpt C 1\nsetOpt D 2\n",
        "setOpt A {one\ntwo\n{three}}\nsetOpt B \"one\ntwo\"\n",
        "setOpt A \"\\400\\777\\377\\1\\12\\123\\1234\\8\"\n",
        "setOpt A \"a\\u0000b\\x00c\\0d\"\n",
        "setOpt A \\U1F4DA\\U110000\\U10FFFF\\U000000041\\uD83D\\uDCDA\\uD800\\uDC00x\n",
        "setOpt A 1\rsetOpt B 2\r\nsetOpt C 3\n\r",
        "setOpt A \"x\x1ay\"\nsetOpt B 2\n",
        "setOpt A \"\xff\xc0\x80\xed\xa0\xbd\xed\xb3\x9a\xf0\x9f\x93\x9a\xe0\xbd\"\n",
        "setOpt A 1\nnoSuchCommand\nsetOpt B 2\nsetOpt X {open\nsetOpt C 3\n",
        "setOpt A 1; other; setOpt B 2\nsetOpt C [x]\nsetOpt D $y\nsetOpt E ${z}\nsetOpt F $(w)\n",
        "setOpt A $\nsetOpt B a$\nsetOpt C \"$ \"\nsetOpt D $::\nsetOpt E $:x\n",
        "::setOpt A 1\n:::setOpt B 2\n:setOpt C 3\nsetOpt:: D 4\n",
        "setOpt {*}{A 1}\nsetOpt {*} 2\nsetOpt A {*}\n",
        "setOpt \"A\"x 1\nsetOpt {A}x 1\nsetOpt A\"b\" c\"d\n",
        "setOpt A [\nsetOpt B 2\n]\nsetOpt C 3\n",
        "setOpt A \"$x(\nsetOpt B 2)\"\nsetOpt C 3\n",
        "setOpt A {\\}\nsetOpt B {\\{}\nsetOpt C {\\x7b}\nsetOpt D {\\u{}\n",
        "setOpt A b\\\n",
        "setOpt A \"b\\\n",
        "  \t\v\f setOpt\tA\v\"b\"\f;\n",
        "setOpt A \\\\\nsetOpt B \\\\\\\nsetOpt C 3\n",
        "setOpt \xc5\x81 1\nsetOpt A $\xc5\x81\nsetOpt B \"\\\xc5\x81\"\n",
        "setOpt A \\\xf0\x9f\x93\x9aB\nsetOpt B \\\xed\xa0\xbdC\nsetOpt C {\\\xf0\x9f\x93\x9a}\n",
    };
    for (const std::string &text : cases) {
        EXPECT_EQ(ReadSettingsText(text), reference.read(text)) << shown(text);
        expectPrefixOfWholeEvaluation(reference, text);
    }
}

// Files put together from the pieces of Tcl's syntax that change how a script is read.
TEST(SettingsFileAgainstTcl, GeneratedFiles) {
    // Pieces are joined with nothing between them, so neighbours can form new syntax: "\\x4"
    // followed by "a" reads as the one escape \x4a, and "$" followed by "{" opens a braced
    // variable name. Braces, quotes and brackets are separate pieces, so many files leave them
    // open.
    static const char *const kPieces[] = {
        "setOpt ", "setOpt A ", "setOpt B ", " ", "\t", "\n", "\r", "\r\n", ";", "#", "\\", "\\\n",
        "{", "}", "\"", "$", "[", "]", "(", ")", "a", "x y", "\\u0000", "\\400", "\\77", "\\x4",
        "\\xff", "\\U1F4DA", "\\U10FFFF", "\\uD83D", "\\n", "\\{", "\xff", "\xc0\x80", "\xed\xa0\xbd",
        "\xe0\xbd", "\x1a", "::", "{*}", "$a", "[]", "\v", "\f",
    };
    const size_t kCount = sizeof kPieces / sizeof kPieces[0];
    TclSettingsReference reference;
    // A fixed start makes every run generate the same files, so a failure can be repeated. The
    // multiplication wraps modulo 2^64, and the shift drops the low bits, which repeat soonest in
    // such a generator.
    uint64_t state = 0x9E3779B97F4A7C15u;
    const auto random = [&](uint64_t n) {
        state = state * 6364136223846793005u + 1442695040888963407u;
        return (state >> 33) % n;
    };
    for (int file = 0; file < 20000; ++file) {
        std::string text;
        // Gives 1 to 24 pieces, drawn once before the loop; in the loop's condition it would be
        // drawn anew each time.
        const uint64_t pieces = 1 + random(24);
        for (uint64_t i = 0; i < pieces; ++i) text += kPieces[random(kCount)];
        // ASSERT, unlike the EXPECT of the written cases, ends the test at the first differing
        // file instead of reporting thousands.
        ASSERT_EQ(ReadSettingsText(text), reference.read(text)) << shown(text);
        expectPrefixOfWholeEvaluation(reference, text);
    }
}

}  // namespace
