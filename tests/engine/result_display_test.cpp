// Which display pieces pass to Tcl as they stand (UTF-8) and which are converted from
// ISO 8859-1 first.
#include <string>

#include <gtest/gtest.h>

#include "engine/result_display.h"

namespace {

TEST(IsTclUtf8, AcceptsOnlyWellFormedUtf8WithoutNul) {
    struct Case {
        std::string bytes;
        bool utf8;
    } cases[] = {
        {"", true},
        {"bka' - word", true},
        {"caf\xc3\xa9", true},                    // é
        {"\xe0\xbd\x80", true},                   // Tibetan ka, three bytes
        {"\xf0\x9f\x98\x80", true},               // four bytes
        {"caf\xe9", false},                       // Latin-1 é
        {"\xc3", false},                          // cut short
        {"\xe0\xbd", false},
        {"\xc0\xaf", false},                      // overlong
        {"\xe0\x80\xaf", false},                  // overlong
        {"\xed\xa0\x80", false},                  // surrogate
        {"\xf4\x90\x80\x80", false},              // above U+10FFFF
        {"\x80", false},                          // lone continuation byte
        {std::string("a\0b", 3), false},          // Tcl keeps NUL as C0 80
    };
    for (const Case &c : cases) {
        EXPECT_EQ(isTclUtf8(c.bytes.data(), c.bytes.size()), c.utf8) << testing::PrintToString(c.bytes);
    }
}

}  // namespace
