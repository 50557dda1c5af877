// How pellix-search prints a hit and its highlights (which bytes to highlight is the
// engine's: tests/engine/hit_highlights_test.cpp).
#include "cli/hit_printer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// Prints one hit into a string through a temporary file; each text reads as UTF-8 unless
// said otherwise.
std::string Printed(bool colour, const std::string &header, const std::vector<Highlight> &hm,
                    const std::string &definition, const std::vector<Highlight> &dm, bool utf8 = true) {
    std::FILE *f = std::tmpfile();
    TextHighlights headerMarks{utf8, hm}, definitionMarks{utf8, dm};
    HitPrinter(f, colour).print(header.data(), header.size(), headerMarks, definition.data(), definition.size(),
                                definitionMarks);
    std::rewind(f);
    std::string out;
    for (int c; (c = std::fgetc(f)) != EOF;) out.push_back(static_cast<char>(c));
    std::fclose(f);
    return out;
}

TEST(HitPrinter, LinesColoursAndLatin1) {
    const std::vector<Highlight> none;
    EXPECT_EQ(Printed(false, "bla ma", {{0, 3}}, "lama, teacher", {{7, 3}}), "bla ma - lama, teacher\n");
    EXPECT_EQ(Printed(true, "bla ma", {{0, 3}}, "lama", none),
              std::string(kHighlightStart) + "bla" + kHighlightEnd + " ma - lama\n");
    EXPECT_EQ(Printed(true, "ka", none, "a b", {{0, 1}, {2, 1}}),
              std::string("ka - ") + kHighlightStart + "a" + kHighlightEnd + " " + kHighlightStart +
                  "b" + kHighlightEnd + "\n");
    // An empty highlight (a span that covers nothing) prints no colour.
    EXPECT_EQ(Printed(true, "sangs rgyas", {{6, 0}}, "buddha", none), "sangs rgyas - buddha\n");
    // A text that does not read as UTF-8 (of a Latin-1 dictionary) goes out converted from
    // ISO 8859-1, also where some of its bytes would be UTF-8 (C3 A9 are the two letters
    // \u00c3 \u00a9 there); one that reads as UTF-8 as it is.
    EXPECT_EQ(Printed(true, "ka", none, "caf\xe9", {{3, 1}}, false),
              std::string("ka - caf") + kHighlightStart + "\xc3\xa9" + kHighlightEnd + "\n");
    EXPECT_EQ(Printed(false, "\xc3\xa9", none, "caf\xc3\xa9 \xe9", none, false),
              "\xc3\x83\xc2\xa9 - caf\xc3\x83\xc2\xa9 \xc3\xa9\n");
    EXPECT_EQ(Printed(false, "\xc3\xa9", none, "caf\xc3\xa9", none), "\xc3\xa9 - caf\xc3\xa9\n");
}

// Control characters never reach the terminal: each is written as an escape, a
// definition's line break as \\n (one hit stays one line); TAB and the letters around
// them stay, highlights keep their places.
TEST(HitPrinter, ControlCharactersAreEscaped) {
    const std::vector<Highlight> none;
    struct Case {
        std::string header, definition;
        bool utf8;
        const char *printed;
    } cases[] = {
        {"ka", "first\nsecond", true, "ka - first\\nsecond\n"},
        {"ka\x1b[2J", "bell\x07 and\tTAB\r", true, "ka\\x1B[2J - bell\\x07 and\tTAB\\r\n"},
        {"ka", "del\x7f nul", true, "ka - del\\x7F nul\n"},
        {"ka", "c1 \xc2\x9b e \xc3\xa9", true, "ka - c1 \\u009B e \xc3\xa9\n"},
        {"ka", "latin-1 c1 \x9b e \xe9", false, "ka - latin-1 c1 \\u009B e \xc3\xa9\n"},
    };
    for (const Case &c : cases) EXPECT_EQ(Printed(false, c.header, none, c.definition, none, c.utf8), c.printed) << c.printed;
    EXPECT_EQ(Printed(true, "ka", none, "a\nb", {{2, 1}}),
              std::string("ka - a\\n") + kHighlightStart + "b" + kHighlightEnd + "\n");
}

TEST(HitPrinter, AHeadingIsEscapedToo) {
    std::FILE *f = std::tmpfile();
    HitPrinter(f, false).heading("Book\x1b]0;title\x07");
    std::rewind(f);
    std::string out;
    for (int c; (c = std::fgetc(f)) != EOF;) out.push_back(static_cast<char>(c));
    std::fclose(f);
    EXPECT_EQ(out, "# Book\\x1B]0;title\\x07\n");
}

}  // namespace
