// How pellix-search prints a hit and its highlights (which bytes to highlight is the
// engine's: tests/engine/hit_highlights_test.cpp).
#include "cli/hit_printer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// Prints one hit into a string through a temporary file.
std::string Printed(bool colour, const std::string &header, const std::vector<Highlight> &hm,
                    const std::string &definition, const std::vector<Highlight> &dm,
                    TextEncoding encoding = TextEncoding::kUtf8) {
    std::FILE *f = std::tmpfile();
    HitPrinter(f, colour).print(header.data(), header.size(), hm, definition.data(), definition.size(), dm,
                                encoding);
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
    // The text of a Latin-1 dictionary goes out as UTF-8, also where its bytes happen to be
    // well-formed UTF-8 (C3 A9 are the two letters \u00c3 \u00a9 there); that of a UTF-8
    // dictionary as it is.
    EXPECT_EQ(Printed(true, "ka", none, "caf\xe9", {{3, 1}}, TextEncoding::kLatin1),
              std::string("ka - caf") + kHighlightStart + "\xc3\xa9" + kHighlightEnd + "\n");
    EXPECT_EQ(Printed(false, "\xc3\xa9", none, "caf\xc3\xa9", none, TextEncoding::kLatin1),
              "\xc3\x83\xc2\xa9 - caf\xc3\x83\xc2\xa9\n");
    EXPECT_EQ(Printed(false, "\xc3\xa9", none, "caf\xc3\xa9", none, TextEncoding::kUtf8),
              "\xc3\xa9 - caf\xc3\xa9\n");
}

}  // namespace
