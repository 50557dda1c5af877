// The program's command line: which words are options, operands and mistakes.
#include "runtime/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Puts the program name in front, as argv[0], so the cases list only what a user would type after
// it. The vector is taken by value because it is changed here.
CommandLine Parse(std::vector<const char *> words) {
    words.insert(words.begin(), "pellix");
    return ParseCommandLine(static_cast<int>(words.size()), words.data());
}

struct Case {
    std::vector<const char *> words;
    CommandLine::Action action;
    const char *error;  // expected mistake, for kUsageError
};

TEST(CommandLine, ActionsAndMistakes) {
    // An option must match as a whole word, so "--help=yes" is unknown. One operand is allowed,
    // and the message names the second: "a.txt b.txt" reports b.txt. Words after "--" count as
    // operands too, so "-- a b" reports b.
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
    };
    for (const Case &c : cases) {
        const CommandLine result = Parse(c.words);
        // Rebuilds the command line for the failure message; a case without words shows just
        // "pellix".
        std::string shown;
        for (const char *w : c.words) shown += std::string(" ") + w;
        EXPECT_EQ(result.action, c.action) << "pellix" << shown;
        // Checked for every action, so a parse that succeeds must also leave the error empty.
        EXPECT_EQ(result.error, c.error) << "pellix" << shown;
    }
}

}  // namespace
