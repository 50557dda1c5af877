// What pellix-search highlights in a hit, and how it prints it.
#include "cli/hit_highlights.h"
#include "cli/hit_printer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/text_search.h"

namespace {

std::string Marked(const std::string &text, const std::vector<Highlight> &marks) {
    std::string out;
    size_t position = 0;
    for (const Highlight &m : marks) {
        out += text.substr(position, m.start - position) + "<" + text.substr(m.start, m.length) + ">";
        position = m.start + m.length;
    }
    return out + text.substr(position);
}

// The key is given as typed (UTF-8) and matched by the rule of the text's encoding.
std::string Occurrences(const std::string &text, const std::string &key,
                        TextEncoding encoding = TextEncoding::kUtf8) {
    const TextNeedle needle(key.data(), key.size(), encoding);
    return Marked(text, FindHighlights(text.data(), text.size(), needle));
}

TEST(HitHighlights, PlainOccurrencesLikeTheDisplay) {
    EXPECT_EQ(Occurrences("the Buddha, the buddha's", "BUDDHA"), "the <Buddha>, the <buddha>'s");
    EXPECT_EQ(Occurrences("aaaa", "aa"), "<aa><aa>");   // left to right, no overlap
    EXPECT_EQ(Occurrences("aaa", "aa"), "<aa>a");
    EXPECT_EQ(Occurrences("nothing here", "zz"), "nothing here");
    EXPECT_EQ(Occurrences("to be or", "TO BE"), "<to be> or");
    // UTF-8: whole characters, case pairs beyond ASCII (É finds é).
    EXPECT_EQ(Occurrences("caf\xc3\xa9 au lait", "CAF\xc3\x89"), "<caf\xc3\xa9> au lait");
    // Latin-1: the typed key is read as Latin-1 and the Latin-1 letters fold.
    EXPECT_EQ(Occurrences("CAF\xc9 x", "caf\xc3\xa9", TextEncoding::kLatin1), "<CAF\xc9> x");
}

TEST(HitHighlights, SpanKeptInsideAndWidenedInUtf8Text) {
    const std::string h = "sangs rgyas";
    auto span = [&](const std::string &text, long s, long n, TextEncoding encoding = TextEncoding::kUtf8) {
        return Marked(text, SpanHighlight(text.data(), text.size(), s, n, encoding));
    };
    EXPECT_EQ(span(h, 0, 5), "<sangs> rgyas");
    EXPECT_EQ(span(h, 6, 100), "sangs <rgyas>");
    EXPECT_EQ(span(h, 50, 3), h);
    EXPECT_EQ(span(h, 0, 0), h);
    EXPECT_EQ(span(h, -4, 2), "<sa>ngs rgyas");
    EXPECT_EQ(span("x\xc3\xa9y", 2, 1), "x<\xc3\xa9>y");
    // In Latin-1 text every byte is a character: nothing to widen.
    EXPECT_EQ(span("x\xc3\xa9y", 2, 1, TextEncoding::kLatin1), "x\xc3<\xa9>y");
}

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
