// pellix-search's command line: values, defaults, grouping, order and mistakes.
#include "cli/search_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Takes the words after the program name; name goes in front because the parser gets an argv-style
// array whose first entry is no option or query. The vector is taken by value, so the insertion
// leaves a caller's list, such as a row of the Mistakes table, as it was.
SearchOptions Parse(std::vector<const char *> words) {
    words.insert(words.begin(), "pellix-search");
    return ParseSearchOptions(static_cast<int>(words.size()), words.data());
}

TEST(SearchOptions, Defaults) {
    const SearchOptions o = Parse({"ka"});
    EXPECT_EQ(o.action, SearchOptions::kSearch);
    EXPECT_EQ(o.kind, SearchKind::kPlain);
    EXPECT_EQ(o.area, kAreaHeader);
    EXPECT_TRUE(o.required.empty());
    EXPECT_TRUE(o.excluded.empty());
    // -1 means that no -n was given. It cannot be typed: "-n -1" is refused as a bad number, see
    // Mistakes.
    EXPECT_EQ(o.maxHits, -1);
    EXPECT_FALSE(o.countOnly);
    EXPECT_TRUE(o.dictionaries.empty());
    // The program's order and vowels, not yet chosen on the command line.
    EXPECT_TRUE(o.bestOrder);
    EXPECT_TRUE(o.vowelsTogether);
    // The two given flags tell a default from the same value typed: bestOrder is true both here
    // and after --order=best, but only the latter sets orderGiven.
    EXPECT_FALSE(o.orderGiven);
    EXPECT_FALSE(o.vowelsGiven);
    EXPECT_EQ(o.table, "");
    EXPECT_EQ(o.color, ColorChoice::kAuto);
    EXPECT_EQ(o.query, "ka");
}

TEST(SearchOptions, SplitTakesATextAndOnlyTheDictionaries) {
    const SearchOptions o = Parse({"-d", "/d.txt", "--split", "bla ma la"});
    EXPECT_EQ(o.action, SearchOptions::kSearch) << o.error;
    EXPECT_TRUE(o.split);
    EXPECT_EQ(o.query, "bla ma la");
    EXPECT_EQ(o.dictionaries, (std::vector<std::string>{"/d.txt"}));
    EXPECT_FALSE(Parse({"ka"}).split);
    // Each option carries its value in the same word, so one string per round is enough and "bla"
    // stays the text to split. The search looks for the common part of the message only, whatever
    // else it says.
    for (const char *other : {"-c", "-kapprox", "-aanywhere", "-rx", "-xy", "-n3", "--table=t.pho"}) {
        const SearchOptions wrong = Parse({"--split", other, "bla"});
        EXPECT_EQ(wrong.action, SearchOptions::kUsageError) << other;
        EXPECT_NE(wrong.error.find("cannot be used with --split"), std::string::npos) << wrong.error;
    }
    // --split is a plain flag: the text to split comes as the query, so a value attached with = is
    // a mistake.
    EXPECT_EQ(Parse({"--split=x", "bla"}).action, SearchOptions::kUsageError);
    EXPECT_EQ(Parse({"--split"}).error, "no text given to split");
}

TEST(SearchOptions, EveryOptionInBothSpellings) {
    // Values come both as the next word and attached to the option. Repeated -r and -d add to
    // their lists in the order typed, whichever spelling is used, so /d.txt stays before /e.txt.
    const SearchOptions o = Parse({"-k", "phonetic", "-adefinition", "-r", "one", "-rtwo", "-x",
                                   "three", "-n", "7", "-c", "-d", "/d.txt", "--table", "/t.pho",
                                   "--color=always", "-d/e.txt", "--order", "best", "tashi delek"});
    EXPECT_EQ(o.action, SearchOptions::kSearch) << o.error;
    EXPECT_EQ(o.kind, SearchKind::kPhonetic);
    EXPECT_EQ(o.area, kAreaDefinition);
    EXPECT_EQ(o.required, (std::vector<std::string>{"one", "two"}));
    EXPECT_EQ(o.excluded, (std::vector<std::string>{"three"}));
    EXPECT_EQ(o.maxHits, 7);
    EXPECT_TRUE(o.countOnly);
    EXPECT_EQ(o.dictionaries, (std::vector<std::string>{"/d.txt", "/e.txt"}));
    // True is also the default, so this line alone proves little. That "best" was taken as the
    // value shows in the query: left over, it would count as a second query and give a usage
    // error.
    EXPECT_TRUE(o.bestOrder);
    EXPECT_EQ(o.table, "/t.pho");
    EXPECT_EQ(o.color, ColorChoice::kAlways);
    EXPECT_EQ(o.query, "tashi delek");

    const SearchOptions p = Parse({"--table=/x.tbl", "-kapprox", "-aanywhere", "--color=never", "q"});
    EXPECT_EQ(p.table, "/x.tbl");
    EXPECT_EQ(p.kind, SearchKind::kApprox);
    EXPECT_EQ(p.area, kAreaAnywhere);
    EXPECT_EQ(p.color, ColorChoice::kNever);
    EXPECT_FALSE(Parse({"--order=file", "q"}).bestOrder);
    EXPECT_TRUE(Parse({"--order=file", "q"}).orderGiven);
    // When an option with a single value is repeated, the last one wins; the same holds for
    // --vowels below.
    EXPECT_TRUE(Parse({"--order=file", "--order=best", "q"}).bestOrder);
    EXPECT_FALSE(Parse({"--vowels=strict", "q"}).vowelsTogether);
    EXPECT_TRUE(Parse({"--vowels", "strict", "q"}).vowelsGiven);
    EXPECT_TRUE(Parse({"--vowels=strict", "--vowels=together", "q"}).vowelsTogether);
}

TEST(SearchOptions, AreasAndGroupedFlags) {
    EXPECT_EQ(Parse({"-a", "start", "q"}).area, kAreaStart);
    EXPECT_EQ(Parse({"-a", "header", "q"}).area, kAreaHeader);
    const SearchOptions o = Parse({"-ca", "anywhere", "the"});  // -c, then -a with the next word
    EXPECT_TRUE(o.countOnly);
    EXPECT_EQ(o.area, kAreaAnywhere);
    EXPECT_EQ(o.query, "the");
}

TEST(SearchOptions, QueryAnywhereAndAfterDoubleDash) {
    // Options are still read after the query, so the query may stand anywhere.
    EXPECT_EQ(Parse({"sangye", "-k", "phonetic"}).kind, SearchKind::kPhonetic);
    // After -- every word is text. Without it, -ka would read as -k with the attached kind "a".
    EXPECT_EQ(Parse({"--", "-ka"}).query, "-ka");
    EXPECT_EQ(Parse({"-c", "--", "--help"}).query, "--help");
    // A lone dash is a query, not an option without a letter.
    EXPECT_EQ(Parse({"-"}).query, "-");
    EXPECT_EQ(Parse({"--color", "ka"}).query, "ka");  // --color alone does not take a word
}

TEST(SearchOptions, HelpAndVersion) {
    EXPECT_EQ(Parse({"--help"}).action, SearchOptions::kHelp);
    EXPECT_EQ(Parse({"-h"}).action, SearchOptions::kHelp);
    EXPECT_EQ(Parse({"--version"}).action, SearchOptions::kVersion);
    // Of the two, the one typed first decides. Parsing still goes on to the end, as the last row
    // of Mistakes shows: a bad option after --help turns the result into a usage error.
    EXPECT_EQ(Parse({"--version", "--help"}).action, SearchOptions::kVersion);
}

TEST(SearchOptions, Mistakes) {
    // Each row holds the words without the program name and the complete message, compared whole,
    // so any change of wording must be made here too. An empty attached value, as in "--table=",
    // counts as a missing one, and 99999999999 is refused because it exceeds a 32-bit int.
    const struct {
        std::vector<const char *> words;
        const char *error;
    } cases[] = {
        {{}, "no query given"},
        {{"-c"}, "no query given"},
        {{"tashi", "delek"}, "more than one query given ('delek'); quote a query of several words"},
        {{"-k", "fuzzy", "q"}, "unknown search kind 'fuzzy'"},
        {{"-a", "everywhere", "q"}, "unknown search area 'everywhere'"},
        {{"-n", "-1", "q"}, "bad number for -n: '-1'"},
        {{"-n", "ten", "q"}, "bad number for -n: 'ten'"},
        {{"-n", "99999999999", "q"}, "bad number for -n: '99999999999'"},
        {{"q", "-d"}, "option -d needs a value"},
        {{"q", "--table"}, "option --table needs a value"},
        {{"--table=", "q"}, "option --table needs a value"},
        {{"--color=sometimes", "q"}, "unknown colour choice 'sometimes'"},
        {{"--order=random", "q"}, "unknown order 'random'"},
        {{"q", "--order"}, "option --order needs a value"},
        {{"--order=", "q"}, "option --order needs a value"},
        {{"-z", "q"}, "unknown option '-z'"},
        {{"--zap", "q"}, "unknown option '--zap'"},
        {{"--help", "-z"}, "unknown option '-z'"},  // a mistake wins over --help
    };
    for (const auto &c : cases) {
        const SearchOptions o = Parse(c.words);
        // The rows have no names, so a failure shows the command line put together again.
        std::string shown;
        for (const char *w : c.words) shown += std::string(" ") + w;
        EXPECT_EQ(o.action, SearchOptions::kUsageError) << shown;
        EXPECT_EQ(o.error, c.error) << shown;
    }
}

}  // namespace
