// The program's command line: which words are options, operands and mistakes.
#include "runtime/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The program name goes in front because ParseCommandLine takes its words in the shape of main's
// argc and argv, so the tests list just what follows the name. No null pointer follows the last
// word here: the parser has to stop by the count.
CommandLine Parse(std::vector<const char *> words) {
    words.insert(words.begin(), "pellix");
    return ParseCommandLine(static_cast<int>(words.size()), words.data());
}

// A row's error is compared whatever its action is, so a run, --help or --version must also leave
// the error empty.
struct Case {
    std::vector<const char *> words;
    CommandLine::Action action;
    const char *error;  // expected mistake, for kUsageError
};

TEST(CommandLine, ActionsAndMistakes) {
    const Case cases[] = {
        {{}, CommandLine::kRun, ""},
        {{"dict.txt"}, CommandLine::kRun, ""},
        {{"--", "-dict.txt"}, CommandLine::kRun, ""},
        {{"--", "--help"}, CommandLine::kRun, ""},  // an operand after --
        {{"-"}, CommandLine::kRun, ""},             // a lone dash is a name
        {{"--help"}, CommandLine::kHelp, ""},
        {{"-h"}, CommandLine::kHelp, ""},
        {{"--version"}, CommandLine::kVersion, ""},
        {{"--version", "--help"}, CommandLine::kVersion, ""},  // the first one decides
        {{"dict.txt", "--help"}, CommandLine::kHelp, ""},
        {{"--bogus"}, CommandLine::kUsageError, "unknown option '--bogus'"},
        {{"-display", ":1"}, CommandLine::kUsageError, "unknown option '-display'"},
        {{"--help", "-x"}, CommandLine::kUsageError, "unknown option '-x'"},  // mistakes win
        {{"a.txt", "b.txt"}, CommandLine::kUsageError, "more than one dictionary given ('b.txt')"},
        {{"--", "a", "b"}, CommandLine::kUsageError, "more than one dictionary given ('b')"},
        {{"--help=yes"}, CommandLine::kUsageError, "unknown option '--help=yes'"},
        {{"--lookup", "bla ma"}, CommandLine::kRun, ""},
        {{"--lookup=bla ma", "dict.txt"}, CommandLine::kRun, ""},
        {{"--lookup", "--help"}, CommandLine::kRun, ""},  // the text of --lookup
        {{"--lookup-selection", "--new-window"}, CommandLine::kRun, ""},
        {{"--lookup"}, CommandLine::kUsageError, "option --lookup needs a text"},
        {{"--lookup", "x", "--lookup-selection"}, CommandLine::kUsageError,
         "--lookup and --lookup-selection exclude each other"},
        {{"--new-window=2"}, CommandLine::kUsageError, "unknown option '--new-window=2'"},
    };
    for (const Case &c : cases) {
        const CommandLine result = Parse(c.words);
        // The words are joined again so that a failed row shows the command line it stands for;
        // EXPECT rather than ASSERT lets the rows after it still run.
        std::string shown;
        for (const char *w : c.words) shown += std::string(" ") + w;
        EXPECT_EQ(result.action, c.action) << "pellix" << shown;
        EXPECT_EQ(result.error, c.error) << "pellix" << shown;
    }
}

// Looks at the values behind kRun, which the table above leaves out. --lookup takes the next word
// whole, spaces included, and after "--" the word "-d.txt" is the dictionary in spite of its dash.
TEST(CommandLine, RequestsForTheRunningProgram) {
    const CommandLine lookup = Parse({"--new-window", "--lookup", "bla ma", "--", "-d.txt"});
    EXPECT_TRUE(lookup.newWindow);
    EXPECT_TRUE(lookup.lookup);
    EXPECT_EQ(lookup.lookupText, "bla ma");
    EXPECT_FALSE(lookup.lookupSelection);
    EXPECT_TRUE(lookup.hasDictionary);
    EXPECT_EQ(lookup.dictionary, "-d.txt");
    const CommandLine selection = Parse({"--lookup-selection"});
    EXPECT_TRUE(selection.lookupSelection);
    EXPECT_FALSE(selection.lookup || selection.newWindow || selection.hasDictionary);
    // An empty text after "=" is still a request to look up, unlike a bare --lookup at the end,
    // which is a mistake. Code that wants to know whether a lookup was asked for must therefore
    // read the flag, not test lookupText for being empty.
    EXPECT_EQ(Parse({"--lookup="}).lookupText, "");
    EXPECT_TRUE(Parse({"--lookup="}).lookup);
}

// The request options go, --lookup together with the text in the word after it, while the program
// name and the dictionary stay in order. From "--" on nothing is removed, and "--" itself stays,
// so the next reader of the list still takes "--lookup" there for an operand.
TEST(CommandLine, TheMainScriptSeesOnlyTheDictionary) {
    struct {
        std::vector<const char *> words;
        std::vector<std::string> kept;
    } cases[] = {
        {{"pellix", "--lookup", "bla ma", "d.txt"}, {"pellix", "d.txt"}},
        {{"pellix", "--lookup=x", "--new-window", "--lookup-selection"}, {"pellix"}},
        {{"pellix", "--", "--lookup"}, {"pellix", "--", "--lookup"}},
        {{"pellix", "d.txt"}, {"pellix", "d.txt"}},
    };
    for (auto &c : cases) {
        std::vector<char *> words;
        // The cast gives the words the type of main's argv. They are string literals, so this
        // works only as long as ArgumentsWithoutRequests moves pointers and does not write to the
        // characters.
        for (const char *w : c.words) words.push_back(const_cast<char *>(w));
        const std::vector<char *> kept = ArgumentsWithoutRequests(static_cast<int>(words.size()), words.data());
        // Like argv, the list ends with a null pointer. This is an ASSERT because the next line
        // leaves out the last element unseen, and a null among the others could not be made into a
        // string.
        ASSERT_EQ(kept.back(), nullptr);
        std::vector<std::string> shown(kept.begin(), kept.end() - 1);
        EXPECT_EQ(shown, c.kept);
    }
}

}  // namespace
