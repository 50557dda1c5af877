// The cleaning of typed and pasted input, and the Wylie searched for the Tibetan in it:
// every way pasted Tibetan arrives (marks that open a text, invisible characters, other
// spaces, the non-breaking tsheg, a vowel typed before its subjoined letter), Sanskrit
// script, and Latin input that must stay as it is.
#include <string>

#include <gtest/gtest.h>

#include "engine/tibetan/searched_text.h"

using tibetan::cleanInput;
using tibetan::searchedText;

namespace {

// The cases all say bla ma (or the word in the third column) some other way.
TEST(SearchedText, PastedTibetanIsCleanedAndSearchedAsWylie) {
    const struct { const char *what; const char *input; const char *cleaned; const char *wylie; } cases[] = {
        {"as typed", u8"བླ་མ", u8"བླ་མ", "bla ma"},
        {"head marks and shads first", u8"༄༅། །བླ་མ།", u8"བླ་མ", "bla ma"},
        {"a closing shad", u8"བླ་མ།", u8"བླ་མ", "bla ma"},
        {"a closing tsheg", u8"བླ་མ་", u8"བླ་མ", "bla ma"},
        {"blanks around", u8"  བླ་མ  ", u8"བླ་མ", "bla ma"},
        {"a no-break space around", u8"\u00A0བླ་མ\u00A0", u8"བླ་མ", "bla ma"},
        {"an ideographic space between", u8"བླ\u3000མ", u8"བླ མ", "bla ma"},
        {"a thin space between", u8"བླ\u2009མ", u8"བླ མ", "bla ma"},
        {"a tab between", u8"བླ\tམ", u8"བླ མ", "bla ma"},
        {"the non-breaking tsheg", u8"བླ\u0F0Cམ", u8"བླ་མ", "bla ma"},
        {"a zero width joiner in the stack", u8"བ\u200Dླ་མ", u8"བླ་མ", "bla ma"},
        {"a zero width non-joiner", u8"བ\u200Cླ་མ", u8"བླ་མ", "bla ma"},
        {"a zero width space after the tsheg", u8"བླ་\u200Bམ", u8"བླ་མ", "bla ma"},
        {"a word joiner", u8"བླ\u2060་མ", u8"བླ་མ", "bla ma"},
        {"a byte-order mark first", u8"\uFEFFབླ་མ", u8"བླ་མ", "bla ma"},
        {"a soft hyphen", u8"བླ་\u00ADམ", u8"བླ་མ", "bla ma"},
        {"all of them", u8"\uFEFF ༄༅།\u00A0།བ\u200Dླ\u0F0C\u200Bམ།\u00A0", u8"བླ་མ", "bla ma"},
        {"a vowel before its subjoined letter", u8"ཀིྱ", u8"ཀྱི", "kyi"},
        {"u before the subjoined ra", u8"སུྒྲབ", u8"སྒྲུབ", "sgrub"},
        {"Sanskrit: a precomposed bha", u8"\u0F57་ག་བ", u8"\u0F57་ག་བ", "bha ga ba"},
        {"Sanskrit: bha in two characters", u8"བྷ་ག་བ", u8"བྷ་ག་བ", "bha ga ba"},
        {"Sanskrit: dzra", u8"བ་ཛྲ", u8"བ་ཛྲ", "ba dzra"},
        {"Sanskrit: kSha", u8"ཀྵ", u8"ཀྵ", "kSha"},
        {"Sanskrit: sUrya", u8"སཱུརྱ", u8"སཱུརྱ", "sUrya"},
        {"om as one character", u8"ༀ", u8"ༀ", "oM"},
        {"Tibetan within Latin", u8"x བླ་མ། y", u8"x བླ་མ། y", "x bla ma y"},
        {"a tsheg right before Latin", u8"བླ་མ་x", u8"བླ་མ་x", "bla ma x"},
    };
    for (const auto &c : cases) {
        const tibetan::SearchedText s = searchedText(c.input);
        EXPECT_TRUE(s.ok) << c.what;
        EXPECT_TRUE(s.heldTibetan) << c.what;
        EXPECT_EQ(s.cleaned, c.cleaned) << c.what;
        EXPECT_EQ(s.wylie, c.wylie) << c.what;
        EXPECT_EQ(cleanInput(c.input), c.cleaned) << c.what;
    }
}

// Latin input loses only invisible characters and unusual spaces: its blanks at the start
// and the end are part of a plain search (" ma" for a word that starts with ma).
TEST(SearchedText, LatinInputKeepsItsBlanks) {
    const struct { const char *input; const char *cleaned; } cases[] = {
        {" ma", " ma"},
        {"ma ", "ma "},
        {"  ", "  "},
        {"", ""},
        {"bla\u00A0ma", "bla ma"},
        {"bla\u200Bma", "blama"},
        {"\uFEFFbla ma", "bla ma"},
        {"@#/ bla", "@#/ bla"},  // Wylie punctuation is not Tibetan script
        {"caf\u00E9 \u2014 tea", "caf\u00E9 \u2014 tea"},
    };
    for (const auto &c : cases) {
        const tibetan::SearchedText s = searchedText(c.input);
        EXPECT_TRUE(s.ok) << c.input;
        EXPECT_FALSE(s.heldTibetan) << c.input;
        EXPECT_EQ(s.cleaned, c.cleaned) << c.input;
        EXPECT_EQ(s.wylie, c.cleaned) << c.input;
    }
}

// A Tibetan character without a Wylie letter is reported by its index in the input as
// given, counted in characters, before any cleaning.
TEST(SearchedText, ReportsTheTibetanCharacterWithoutWylie) {
    const struct { const char *input; size_t index; } cases[] = {
        {u8"\u0F13", 0},
        {u8"བླ་མ\u0F13", 4},
        {u8"\u200B\u200Bབླ་\u0F13", 5},
        {u8"x \u0F40\u0F86", 2},
    };
    for (const auto &c : cases) {
        const tibetan::SearchedText s = searchedText(c.input);
        EXPECT_FALSE(s.ok) << c.input;
        EXPECT_EQ(s.errorIndex, c.index) << c.input;
        EXPECT_TRUE(s.wylie.empty()) << c.input;
    }
}

// Bytes that are not UTF-8 (a Latin-1 query) are searched as they are.
TEST(SearchedText, LeavesTextThatIsNotUtf8) {
    const std::string latin1 = "caf\xE9";
    EXPECT_EQ(cleanInput(latin1), latin1);
    EXPECT_EQ(searchedText(latin1).wylie, latin1);
}

}  // namespace
