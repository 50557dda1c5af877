// The formatting engine: conversions, flags, limits, %q escapes and the string builder.
#include "runtime/format_engine.h"

#include <gtest/gtest.h>
#include <tcl.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

std::string F(const char *format, ...) {
    va_list args;
    va_start(args, format);
    char *s = Et_VFormatToString(format, args);
    va_end(args);
    if (!s) return "<null>";
    std::string out(s);
    Tcl_Free(s);
    return out;
}

struct Row {
    const char *expected;
    std::string actual;
};

void ExpectRows(const std::vector<Row> &rows) {
    for (size_t i = 0; i < rows.size(); i++) {
        EXPECT_EQ(rows[i].expected, rows[i].actual) << "row " << i;
    }
}

void Collect(void *context, const char *bytes, int count) {
    static_cast<std::vector<std::string> *>(context)->emplace_back(bytes, static_cast<size_t>(count));
}

TEST(FormatEngine, IntegersAndFlags) {
    ExpectRows({
        {"42", F("%d", 42)},
        {"-2147483648", F("%d", INT32_MIN)},
        {"4294967295", F("%u", -1)},
        {"-0042", F("%05d", -42)},
        {"00042", F("%-05d", 42)},
        {"+5", F("%+d", 5)},
        {" 5", F("% d", 5)},
        {"-5", F("%+d", -5)},
        {"   42", F("%5d", 42)},
        {"42   |", F("%-5d|", 42)},
        {"00042", F("%.5d", 42)},
        {"ff", F("%x", 255)},
        {"FF", F("%X", 255)},
        {"0xff", F("%#x", 255)},
        {"0x0", F("%#x", 0)},
        {"0X1A", F("%#X", 26)},
        {"0", F("%#o", 0)},
        {"010", F("%#o", 8)},
        {"010", F("%#.3o", 8)},
        {"101", F("%b", 5)},
        {"0b101", F("%#b", 5)},
        {"0x0000ff", F("%#06x", 255)},  // the prefix comes after the zero extension
        {"12", F("%ld", 12)},
        {"7", F("%i", 7)},
    });
}

TEST(FormatEngine, Ordinals) {
    const int values[] = {0, 1, 2, 3, 4, 11, 12, 13, 21, 22, 23, 101, 111, 112};
    const char *expected[] = {"0th", "1st", "2nd", "3rd", "4th", "11th", "12th", "13th",
                              "21st", "22nd", "23rd", "101st", "111th", "112th"};
    for (size_t i = 0; i < sizeof(values) / sizeof(values[0]); i++) {
        EXPECT_EQ(expected[i], F("%r", values[i]));
    }
    EXPECT_EQ("01st", F("%.4r", 1));  // the precision counts the suffix
}

TEST(FormatEngine, WidthCentringAndStar) {
    ExpectRows({
        {"  ab  ", F("%=6s", "ab")},
        {" ab  ", F("%=5s", "ab")},
        {" ab  ", F("%-=5s", "ab")},
        {"ab   |", F("%=*s|", -5, "ab")},  // a negative "*" width left-justifies, even centred
        {"   ab", F("%*s", 5, "ab")},
        {"abc", F("%.*s", 3, "abcdef")},
        {"abc", F("%.*s", -3, "abcdef")},  // a negative precision counts by its magnitude
        {"abcdef", F("%2s", "abcdef")},
        {"    %", F("%5%")},
    });
    std::string wide = F("%1000d", 7);
    EXPECT_EQ(990u, wide.size());
    EXPECT_EQ('7', wide.back());
    EXPECT_EQ(990u, F("%*d", 5000, 7).size());
    std::string longText(2000, 'a');
    EXPECT_EQ(960u, F("%.999s", longText.c_str()).size());
    // Fill beyond the 120-space block arrives in pieces, never past the width.
    std::vector<std::string> pieces;
    Et_FormatToSink(Collect, &pieces, "%300s", "x");
    ASSERT_GE(pieces.size(), 4u);
    size_t total = 0;
    for (const std::string &p : pieces) {
        EXPECT_LE(p.size(), 120u);
        total += p.size();
    }
    EXPECT_EQ(300u, total);
}

TEST(FormatEngine, Strings) {
    ExpectRows({
        {"(null)", F("%s", static_cast<char *>(nullptr))},
        {"(NULL)", F("%q", static_cast<char *>(nullptr))},
        {"hello world", F("%s %s", "hello", "world")},
        {"ab", F("%.2s", "abcdef")},
    });
    char *owned = Tcl_Alloc(4);
    std::strcpy(owned, "own");
    EXPECT_EQ("[own]", F("[%z]", owned));  // released after use (the sanitizer build checks it)
    EXPECT_EQ("[(null)]", F("[%z]", static_cast<char *>(nullptr)));
}

TEST(FormatEngine, QuotedEscapes) {
    ExpectRows({
        {"\\\"\\$\\[\\\\\\]", F("%q", "\"$[\\]")},
        {"\\173\\175", F("%q", "{}")},
        {"\\n\\t\\r\\f\\b", F("%q", "\n\t\r\f\b")},
        {"\\001\\013\\037\\177", F("%q", "\001\013\037\177")},
        {"\\310", F("%q", "\310")},
        {"Letters 09 and spaces", F("%q", "Letters 09 and spaces")},
        {"\\\"", F("%.2q", "\"x")},
        {"\\1", F("%.2q", "{")},  // the cut counts escaped bytes and may split an escape
        // Well-formed UTF-8 passes unchanged; Tcl reads scripts as UTF-8.
        {"caf\xc3\xa9 \xe0\xbd\x96", F("%q", "caf\xc3\xa9 \xe0\xbd\x96")},
        {"\\303(", F("%q", "\xc3(")},
    });
    // Long quoted texts leave the 1000-byte conversion area.
    std::string braces(600, '{');
    std::string quoted = F("%q", braces.c_str());
    EXPECT_EQ(2400u, quoted.size());
    EXPECT_EQ("\\173", quoted.substr(2396));
}

TEST(FormatEngine, Characters) {
    ExpectRows({
        {"x", F("%c", 'x')},
        {"xxx", F("%.3c", 'x')},
        {"[]", F("[%.0c]", 'x')},
        {"-----", F("%.5'-")},
        {"a*b", F("a%'*b")},
        {"  xx", F("%4.2c", 'x')},
    });
    std::vector<std::string> pieces;
    EXPECT_EQ(2, Et_FormatToSink(Collect, &pieces, "ab%'"));  // ends right after the quote
}

TEST(FormatEngine, Floating) {
    ExpectRows({
        {"2.35", F("%.2f", 2.345)},
        {"-0.01", F("%.2f", -0.005)},
        {"1", F("%.0f", 0.5)},
        {"3", F("%.0f", 2.5)},
        {"3.141593", F("%f", 3.14159265)},
        {"0.000000e+00", F("%e", 0.0)},
        {"100000", F("%g", 100000.0)},
        {"1e+06", F("%g", 1000000.0)},
        {"0.0001", F("%g", 0.0001)},
        {"1e-05", F("%g", 0.00001)},
        {"1.00000", F("%#g", 1.0)},
        {"1.235e+04", F("%.3e", 12345.678)},
        {"1e-300", F("%.0e", 1e-300)},
        {"1.5E+05", F("%.1E", 150000.0)},
        {"1.5E+06", F("%G", 1500000.0)},
        {"NaN", F("%f", std::numeric_limits<double>::infinity())},
        {"NaN", F("%f", -std::numeric_limits<double>::infinity())},
        {"NaN", F("%e", std::nan(""))},
        {"-0003.5", F("%07.1f", -3.5)},
        {"+3.5", F("%+.1f", 3.5)},
        {"3.", F("%#.0f", 3.0)},
        {"0.00", F("%.2f", 0.0)},
        {"1.000000000000000000000", F("%.21f", 1.0)},
    });
    // Digits after the 16th are zeros.
    EXPECT_EQ("0.1000000000000000000", F("%.19f", 0.1));
    // A fixed form too long for the conversion area is written in exponent form.
    std::string huge = F("%.960f", 1e300);
    EXPECT_LT(huge.size(), 1000u);
    EXPECT_NE(std::string::npos, huge.find("e+300"));
}

TEST(FormatEngine, CountsAndInvalidConversions) {
    int seen = -1;
    EXPECT_EQ("abc", F("abc%n", &seen));
    EXPECT_EQ(3, seen);
    EXPECT_EQ("%y", F("%y"));
    EXPECT_EQ("a%", F("a%5"));  // cut short by the end of the format: one "%"
    std::vector<std::string> pieces;
    EXPECT_EQ(-1, Et_FormatToSink(Collect, &pieces, "100%"));
    ASSERT_EQ(2u, pieces.size());
    EXPECT_EQ("%", pieces[1]);
    pieces.clear();
    // Ordinary text goes to the sink in one call.
    EXPECT_EQ(11, Et_FormatToSink(Collect, &pieces, "hello world"));
    EXPECT_EQ(1u, pieces.size());
    const char *pointer = reinterpret_cast<const char *>(static_cast<uintptr_t>(0x123456789aULL));
    EXPECT_EQ("78187493530", F("%p", pointer));  // a pointer is printed in full
}

TEST(FormatEngine, StringBuilderGrowth) {
    for (size_t length : {199u, 200u, 201u, 5000u}) {
        std::string text(length, 'q');
        EXPECT_EQ(text, F("%s", text.c_str())) << length;
    }
    // Growth: used + 2n + 1 for an append of n bytes that does not fit.
    char initial[kFormatBufferInitial];
    FormatBuffer b{initial, initial, 0, kFormatBufferInitial, false};
    std::string chunk(150, 'x');
    FormatBufferAppend(&b, chunk.data(), 150);
    EXPECT_EQ(initial, b.text);
    FormatBufferAppend(&b, chunk.data(), 150);
    EXPECT_NE(initial, b.text);
    EXPECT_EQ(150 + 2 * 150 + 1, b.capacity);
    EXPECT_EQ(300, b.used);
    EXPECT_EQ(std::string(300, 'x'), std::string(b.text));
    Tcl_Free(b.text);
    // A zero byte ends the returned text.
    EXPECT_EQ("ab", F("ab%cd", 0));
}

}  // namespace
