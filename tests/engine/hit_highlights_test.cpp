// What is highlighted in a hit, for the program's display and pellix-search alike: the
// occurrences of a plain search's key, the span of an approximate or phonetic one, and
// the widening to whole characters in a text that reads as UTF-8.
#include "engine/search/hit_highlights.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The text with each highlight between < and > (an empty one as <> where it lies), and
// "(utf8)" after it when the text reads as UTF-8.
std::string Marked(const std::string &text, const TextHighlights &h) {
    std::string out;
    size_t position = 0;
    for (const Highlight &m : h.marks) {
        out += text.substr(position, m.start - position) + "<" + text.substr(m.start, m.length) + ">";
        position = m.start + m.length;
    }
    return out + text.substr(position) + (h.utf8 ? " (utf8)" : "");
}

const TextEncoding kUtf8 = TextEncoding::kUtf8;
const TextEncoding kLatin1 = TextEncoding::kLatin1;

TEST(HitHighlights, OccurrencesOfThePlainKeyInHeaderAndDefinition) {
    struct Case {
        std::string text;
        std::string key;  // as typed: UTF-8
        TextEncoding encoding;
        std::string marked;
    } cases[] = {
        {"the Buddha, the buddha's", "BUDDHA", kUtf8, "the <Buddha>, the <buddha>'s (utf8)"},
        {"aaaa", "aa", kUtf8, "<aa><aa> (utf8)"},  // left to right, no overlap
        {"aaa", "aa", kUtf8, "<aa>a (utf8)"},
        {"nothing here", "zz", kUtf8, "nothing here (utf8)"},
        {"to be or", "TO BE", kUtf8, "<to be> or (utf8)"},
        // Whole characters with their case pairs beyond ASCII (É finds é).
        {"caf\xc3\xa9 au lait", "CAF\xc3\x89", kUtf8, "<caf\xc3\xa9> au lait (utf8)"},
        // A blank never matches a byte inside a multi-byte character.
        {"mah\xc4\x81 bo", " bo", kUtf8, "mah\xc4\x81< bo> (utf8)"},
        // Latin-1: the typed key is read as Latin-1 and the Latin-1 letters fold.
        {"CAF\xc9 x", "caf\xc3\xa9", kLatin1, "<CAF\xc9> x"},
        // A line of a Latin-1 dictionary that is well-formed UTF-8 reads as UTF-8: a match
        // of the key's byte C3 (\u00c3), or A9 (\u00a9), inside the character C3 A9 takes in
        // the whole character, each match on its own.
        {"caf\xc3\xa9 x", "\xc3\x83", kLatin1, "caf<\xc3\xa9> x (utf8)"},
        {"\xc3\xa9\xc3\xa9", "\xc2\xa9", kLatin1, "<\xc3\xa9><\xc3\xa9> (utf8)"},
        {std::string("caf\xc3\xa9\0x", 7), "\xc3\x83", kLatin1, std::string("caf<\xc3\xa9>\0x (utf8)", 16)},
        // The same bytes in a line that is not UTF-8 (E9 alone): one character a byte.
        {"caf\xc3\xa9 \xe9", "\xc3\x83", kLatin1, "caf<\xc3>\xa9 \xe9"},
        // A key beyond Latin-1 cannot occur in Latin-1 text.
        {"ka \xc3\xa0", "\xe0\xbd\x80", kLatin1, "ka \xc3\xa0 (utf8)"},
    };
    for (const Case &c : cases) {
        const HitHighlighter highlighter = HitHighlighter::forKey(c.key.data(), c.key.size());
        EXPECT_FALSE(highlighter.marksSpan());
        TextHighlights header, definition;
        highlighter.header(c.text.data(), c.text.size(), c.encoding, HeaderSpan(), &header);
        highlighter.definition(c.text.data(), c.text.size(), c.encoding, &definition);
        EXPECT_EQ(Marked(c.text, header), c.marked) << testing::PrintToString(c.text);
        EXPECT_EQ(Marked(c.text, definition), c.marked) << testing::PrintToString(c.text);
    }
}

// A header found through the standard spelling (a "+" the standard leaves out, in the
// header or in the key) has the occurrence marked on the header as written; the
// definition, and a header that holds the key as written, as before.
TEST(HitHighlights, OccurrencesByTheStandardSpellingMarkTheHeaderAsWritten) {
    const struct { const char *header; const char *key; const char *marked; } cases[] = {
        {"b+ha ga", "bha", "<b+ha> ga (utf8)"},
        {"shakyA shrI b+ha dra", "bha dra", "shakyA shrI <b+ha dra> (utf8)"},
        {"ku ru ku l+le", "lle", "ku ru ku <l+le> (utf8)"},
        {"b+ha", "bh", "<b+h>a (utf8)"},
        {"b+ha b+ha", "bha", "<b+ha> <b+ha> (utf8)"},
        {"bha", "b+ha", "<bha> (utf8)"},         // the key typed with "+"
        {"ba dzra", "dz+ra", "ba <dzra> (utf8)"},
        {"b+ha", "b+ha", "<b+ha> (utf8)"},        // as written
        {"b+ha", "ha", "b+<ha> (utf8)"},
        {"pad+ma", "padma", "pad+ma (utf8)"},     // a "+" the standard keeps
        {"padma", "pad+ma", "padma (utf8)"},
        {"bka", "bak", "bka (utf8)"},             // another reading: not marked
    };
    for (const auto &c : cases) {
        const std::string key(c.key), header(c.header);
        const HitHighlighter highlighter = HitHighlighter::forKey(key.data(), key.size());
        TextHighlights marks, definition;
        highlighter.header(header.data(), header.size(), kUtf8, HeaderSpan(), &marks);
        EXPECT_EQ(Marked(header, marks), c.marked) << c.key;
        highlighter.definition(header.data(), header.size(), kUtf8, &definition);
        if (header.find(key) == std::string::npos) {
            EXPECT_EQ(Marked(header, definition), header + " (utf8)") << c.key;
        }
    }
}

TEST(HitHighlights, TheSpanOfAnApproximateOrPhoneticSearch) {
    struct Case {
        std::string header;
        long start, length;
        TextEncoding encoding;
        std::string marked;
    } cases[] = {
        {"sangs rgyas", 0, 5, kUtf8, "<sangs> rgyas (utf8)"},
        {"sangs rgyas", 6, 100, kUtf8, "sangs <rgyas> (utf8)"},   // kept inside the header
        {"sangs rgyas", 50, 3, kUtf8, "sangs rgyas<> (utf8)"},
        {"sangs rgyas", -4, 2, kUtf8, "<sa>ngs rgyas (utf8)"},
        {"sangs rgyas", 0, 0, kUtf8, "<>sangs rgyas (utf8)"},      // nothing covered
        {"sangs rgyas", 6, 0, kUtf8, "sangs <>rgyas (utf8)"},
        {"x\xc3\xa9y", 2, 1, kUtf8, "x<\xc3\xa9>y (utf8)"},        // widened to the character
        // In text that is not UTF-8 every byte is a character: nothing to widen.
        {"x\xc3\xa9y\xe9", 2, 1, kLatin1, "x\xc3<\xa9>y\xe9"},
        // A Latin-1 dictionary's header that is well-formed UTF-8 reads as UTF-8.
        {"x\xc3\xa9y", 2, 1, kLatin1, "x<\xc3\xa9>y (utf8)"},
        // An empty span inside a character takes in the character, like any other
        // highlight that begins inside one: no piece may hold half a character.
        {"x\xc3\xa9y", 2, 0, kUtf8, "x<\xc3\xa9>y (utf8)"},
    };
    const HitHighlighter highlighter = HitHighlighter::forSpans();
    EXPECT_TRUE(highlighter.marksSpan());
    for (const Case &c : cases) {
        TextHighlights header, definition;
        highlighter.header(c.header.data(), c.header.size(), c.encoding,
                           HeaderSpan{static_cast<int32_t>(c.start), static_cast<int32_t>(c.length)}, &header);
        EXPECT_EQ(Marked(c.header, header), c.marked) << c.header << " " << c.start << " " << c.length;
        // The definition has no highlight after a span search.
        highlighter.definition(c.header.data(), c.header.size(), c.encoding, &definition);
        EXPECT_TRUE(definition.marks.empty());
    }
}

TEST(HitHighlights, TheMarksOfTheTextBeforeAreReplaced) {
    const HitHighlighter highlighter = HitHighlighter::forKey("ka", 2);
    TextHighlights h;
    const std::string first = "ka ka ka", second = "kha ka";
    highlighter.definition(first.data(), first.size(), kUtf8, &h);
    ASSERT_EQ(h.marks.size(), 3u);
    highlighter.header(second.data(), second.size(), kUtf8, HeaderSpan(), &h);
    EXPECT_EQ(Marked(second, h), "kha <ka> (utf8)");
    // A Latin-1 text after a UTF-8 one: how it reads is set anew too.
    const std::string latin = "ka \xe9";
    highlighter.definition(latin.data(), latin.size(), kLatin1, &h);
    EXPECT_EQ(Marked(latin, h), "<ka> \xe9");
}

}  // namespace
