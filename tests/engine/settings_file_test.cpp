// Reading the settings file without running it: the lines the program writes, Tcl's
// quoting, and lines that cannot be read without an interpreter.
#include "engine/dictionary/settings_file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

// One row of the table below. When plain is false the text must yield no setting at all, and name
// and value are left empty because nothing compares them.
struct Line {
    const char *text;
    bool plain;
    const char *name;
    const char *value;
};

// One line alone as a settings file: read as a setting, or not.
TEST(SettingsFile, SetOptLines) {
    const Line lines[] = {
        // As the program writes them (saveSettings escapes \ " $ [ ]).
        {R"(setOpt HitMax "1000")", true, "HitMax", "1000"},
        {R"(setOpt DictPath "/home/a b/dict.txt")", true, "DictPath", "/home/a b/dict.txt"},
        {R"(setOpt DictPath "/d/\$x\[1\]\"q\"\\z.txt")", true, "DictPath", R"(/d/$x[1]"q"\z.txt)"},
        {R"(setOpt LastGeometry "")", true, "LastGeometry", ""},
        {"setOpt DictPath \"/d/\xe0\xbd\x80.txt\"", true, "DictPath", "/d/\xe0\xbd\x80.txt"},
        // Hand-edited forms.
        {"  setOpt\tHitMax   \"5\"  \r", true, "HitMax", "5"},
        {"setOpt HitMax 5;", true, "HitMax", "5"},
        {"setOpt DictPath {/a/$b/[c].txt}", true, "DictPath", "/a/$b/[c].txt"},
        {R"(setOpt X "a\tb\x41\u00e9\101")", true, "X", "a\tbA\xc3\xa9" "A"},
        {"setOpt DictPath /plain/word.txt", true, "DictPath", "/plain/word.txt"},
        {R"(setOpt DictPath "/d.txt"; set x 1)", true, "DictPath", "/d.txt"},
        {"::setOpt HitMax 6", true, "HitMax", "6"},
        {"setOpt Cost $", true, "Cost", "$"},
        {"setOpt Q a\"b{c}", true, "Q", "a\"b{c}"},
        {"setOpt {*}{HitMax 5}", true, "HitMax", "5"},  // Tcl expands a literal word while parsing
        // Not plain setOpt lines.
        {"# options for Zolfen", false, "", ""},
        {"", false, "", ""},
        {R"(setOpt DictPath "$env(HOME)/d.txt")", false, "", ""},
        {R"(setOpt DictPath "[pwd]/d.txt")", false, "", ""},
        {"setOpt DictPath $dir", false, "", ""},
        {R"(setOpt DictPath "/d.txt)", false, "", ""},
        {R"(setOpt DictPath "/d.txt"x)", false, "", ""},
        {R"(setOpt DictPath "/d.txt" extra)", false, "", ""},
        {"setOpt DictPath {/unclosed", false, "", ""},
        {"setOpt HitMax", false, "", ""},
        {"set HitMax 5", false, "", ""},
        {"puts [setOpt HitMax 5]", false, "", ""},
        {"setOpt {*}[list HitMax 5]", false, "", ""},
    };
    for (const Line &line : lines) {
        // No row ends in a line feed, so this also checks that the end of the text ends a command.
        const auto options = ReadSettingsText(line.text);
        if (line.plain) {
            // The whole map is compared, not just the one key, so a stray second setting fails
            // too: the row with "; set x 1" must give DictPath and nothing for x.
            EXPECT_EQ(options, (std::map<std::string, std::string>{{line.name, line.value}})) << line.text;
        } else {
            EXPECT_TRUE(options.empty()) << line.text;
        }
    }
}

// count lines "text", each ended by a newline, after a newline.
std::string linesOf(const char *text, int count) {
    // The leading newline makes count + 1 newlines in all. Put between "setOpt A {" and "}", 98
    // lines therefore make a command of 1 + 98 + 1 = 100 lines, the longest accepted, and 99 lines
    // make 101, which is refused.
    std::string out = "\n";
    for (int i = 0; i < count; ++i) out += std::string(text) + "\n";
    return out;
}

// What Tcl's own parser makes of a file, where reading line by line went wrong before.
TEST(SettingsFile, TclScriptRules) {
    using Map = std::map<std::string, std::string>;
    // The expected values are std::string so that one can hold a NUL, given with its length of 3.
    // The escapes take only as many digits as fit: \400 is \40 (a space) and then 0, \777 is \77
    // (a question mark) and then 7, and \U110000 is \U11000, which becomes U+FFFD, and then 0.
    // Where a command is refused, reading goes on at the line after its first one, so "setOpt X
    // {open" does not swallow the setting of B below it.
    const struct {
        const char *what;
        std::string text;
        Map options;
    } cases[] = {
        {"backslash-newline continues a command", "setOpt A \\\n   \"x\"\nsetOpt B 2\n", {{"A", "x"}, {"B", "2"}}},
        {"backslash-newline in quotes is one space", "setOpt A \"x\\\n\t y\"\n", {{"A", "x y"}}},
        {"backslash-newline in braces is one space", "setOpt A {x\\\n  y}\n", {{"A", "x y"}}},
        {"a comment after a semicolon", "setOpt A 1;# a note\nsetOpt B 2 ;  # another\n", {{"A", "1"}, {"B", "2"}}},
        {"a comment continued by a backslash", "# note \\\nsetOpt A 1\nsetOpt B 2\n", {{"B", "2"}}},
        {"braces over several lines", "setOpt A {one\ntwo\n{three}}\nsetOpt B 2\n", {{"A", "one\ntwo\n{three}"}, {"B", "2"}}},
        {"quotes over several lines", "setOpt A \"one\ntwo\"\nsetOpt B 2\n", {{"A", "one\ntwo"}, {"B", "2"}}},
        {"octal stops before it passes 377", "setOpt A \"\\400\\777\\377\"\n", {{"A", " 0?7\xc3\xbf"}}},
        {"\\u0000 is the character NUL", "setOpt A \"a\\u0000b\"\n", {{"A", std::string("a\0b", 3)}}},
        {"\\U beyond the BMP is U+FFFD in Tcl 8.6", "setOpt A \\U1F4DA\n", {{"A", "\xef\xbf\xbd"}}},
        {"\\U stops before U+10FFFF is passed", "setOpt A \\U110000\n", {{"A", "\xef\xbf\xbd" "0"}}},
        {"a surrogate pair written as two \\u", "setOpt A \\uD83D\\uDCDA\n", {{"A", "\xf0\x9f\x93\x9a"}}},
        {"CR-only line ends", "setOpt A 1\rsetOpt B 2\r", {{"A", "1"}, {"B", "2"}}},
        {"a ^Z byte does not end the file", "setOpt A \"x\x1ay\"\nsetOpt B 2\n", {{"A", "x\x1ay"}, {"B", "2"}}},
        {"a byte that is no UTF-8 is its Latin-1 character", "setOpt A \"\xff\"\n", {{"A", "\xc3\xbf"}}},
        {"a bad line costs only itself", "setOpt A 1\nnoSuchCommand\nsetOpt B 2\n", {{"A", "1"}, {"B", "2"}}},
        {"an unclosed brace costs only its line", "setOpt A 1\nsetOpt X {open\nsetOpt B 2\n", {{"A", "1"}, {"B", "2"}}},
        {"a piece stops at its first other command", "setOpt A 1; other; setOpt B 2\n", {{"A", "1"}}},
        {"a value in braces over 100 lines, the most", "setOpt A {" + linesOf("x", 98) + "}\nsetOpt B 2\n", {{"A", linesOf("x", 98)}, {"B", "2"}}},
        {"substitutions nested without end are refused, not a crash", "setOpt A " + std::string(100000, '[') + "\nsetOpt B 2\n", {{"B", "2"}}},
        {"a piece spans at most 100 lines", "setOpt A {" + linesOf("x", 99) + "}\nsetOpt B 2\n", {{"B", "2"}}},
    };
    for (const auto &c : cases) {
        // A failure is labelled by what rather than by the text, which runs to over 100000
        // characters in one case.
        EXPECT_EQ(ReadSettingsText(c.text), c.options) << c.what;
    }
}

// The dictionary list as the program writes it (a Tcl list of {path use title}), and
// values that are no list.
TEST(SettingsFile, TclLists) {
    // Splitting undoes one level only: {/d/a b.txt 1 {My title}} comes out as one element with its
    // inner braces kept, and needs a second split to give path, use and title. Inside braces a
    // backslash stays in the value but keeps the next brace from being counted, so {\{} gives \{
    // with the backslash.
    const struct {
        const char *list;
        bool ok;
        std::vector<std::string> elements;
    } cases[] = {
        {"", true, {}},
        {"  a  b\tc\n", true, {"a", "b", "c"}},
        {"{/d/a b.txt 1 {My title}} {/e.txt 0 {}}", true, {"/d/a b.txt 1 {My title}", "/e.txt 0 {}"}},
        {R"(/d/a\ b.txt 1 {})", true, {"/d/a b.txt", "1", ""}},
        {R"({a {b c} d} "q w" x\\y {\{})", true, {"a {b c} d", "q w", R"(x\y)", R"(\{)"}},
        {"{$x [y]}", true, {"$x [y]"}},
        {"{a", false, {}},
        {"\"a", false, {}},
        {"{a}b", false, {}},
    };
    for (const auto &c : cases) {
        // The vector starts with an element in it, so the check fails if a split appends to old
        // content instead of replacing it; the empty list must leave it empty.
        std::vector<std::string> elements{"left"};
        EXPECT_EQ(SplitTclList(c.list, &elements), c.ok) << c.list;
        // After a failed split the vector's content is left open: callers may rely on the return
        // value alone.
        if (c.ok) {
            EXPECT_EQ(elements, c.elements) << c.list;
        }
    }
}

// Mixes CRLF and LF line ends, a comment and a proc command in one real file. The size of 2 shows
// that neither the comment nor the proc left an entry and that the two DictPath lines share one.
TEST(SettingsFile, WholeFileLaterLinesWin) {
    char path[] = "/tmp/pellix-settings-XXXXXX";
    // mkstemp writes the chosen name over the X's, so path has to be a writable array and not a
    // pointer to a literal.
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    // The stream takes over the descriptor: fclose closes both, and fd must not be closed again.
    std::FILE *f = fdopen(fd, "w");
    std::fputs("# options for Zolfen\r\n"
               "setOpt DictPath \"/first.txt\"\r\n"
               "setOpt PhonTable \"/t.pho\"\r\n"
               "proc x {} {}\n"
               "setOpt DictPath \"/second.txt\"",  // no final line end
               f);
    // Closing flushes the buffered text, so it has to come before the file is read back by name.
    std::fclose(f);
    const auto options = ReadSettingsFile(path);
    std::remove(path);
    EXPECT_EQ(options.size(), 2u);
    EXPECT_EQ(options.at("DictPath"), "/second.txt");
    EXPECT_EQ(options.at("PhonTable"), "/t.pho");
    // A file that cannot be opened reads as no settings, not as an error.
    EXPECT_TRUE(ReadSettingsFile("/nonexistent/.pellix11").empty());
}

// Sets an environment variable for the life of the object, then puts the old value back.
class ScopedEnv {
public:
    // A null value unsets the variable, which differs from setting it to "". Only the pointer to
    // the name is kept, so the name must outlive the object; the string literals used here do.
    ScopedEnv(const char *name, const char *value) : name_(name) {
        const char *old = std::getenv(name);
        // Remembers unset apart from empty, so that the destructor does not leave an empty
        // variable where there was none.
        had_ = old != nullptr;
        // Copied before the variable is changed, since setenv and unsetenv may invalidate the
        // pointer that getenv returned.
        if (had_) old_ = old;
        if (value) setenv(name, value, 1); else unsetenv(name);
    }
    ~ScopedEnv() {
        if (had_) setenv(name_, old_.c_str(), 1); else unsetenv(name_);
    }
private:
    const char *name_;
    bool had_;
    std::string old_;
};

TEST(SettingsFile, UserSettingsPathFollowsHomeAndXdg) {
    // Homes without a ~/.pellix11: the XDG file, in XDG_CONFIG_HOME when it is absolute.
    struct Case {
        const char *home;
        // Null stands for a variable that is not set.
        const char *config;
        const char *path;
    };
    // A slash at the end of either directory must not be doubled in the result, and an empty
    // XDG_CONFIG_HOME counts as unset, falling back to .config under the home.
    const Case cases[] = {
        {"/nonexistent/someone/", nullptr, "/nonexistent/someone/.config/pellix/settings"},
        {"/nonexistent/h", "", "/nonexistent/h/.config/pellix/settings"},
        {"/nonexistent/h", "relative/dir", "/nonexistent/h/.config/pellix/settings"},
        {"/nonexistent/h", "/nonexistent/cfg/", "/nonexistent/cfg/pellix/settings"},
        {"/nonexistent/h", "/nonexistent/cfg", "/nonexistent/cfg/pellix/settings"},
    };
    for (const Case &c : cases) {
        // Both objects end with each round of the loop, so every case starts from the environment
        // the test was run in.
        ScopedEnv home("HOME", c.home);
        ScopedEnv config("XDG_CONFIG_HOME", c.config);
        // Streaming a null char pointer is not allowed, hence the word for an unset variable.
        EXPECT_EQ(UserSettingsPath(), c.path) << c.home << " " << (c.config ? c.config : "unset");
    }
}

// The same home is asked about three times: without the file, with an empty file and with a
// dangling link. XDG_CONFIG_HOME stays set throughout, so the last two show that the classic path
// wins over it.
TEST(SettingsFile, AnExistingPellix11StaysInUse) {
    char dir[] = "/tmp/pellix-settings-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string classic = std::string(dir) + "/.pellix11";
    ScopedEnv home("HOME", dir);
    ScopedEnv config("XDG_CONFIG_HOME", "/nonexistent/cfg");
    EXPECT_EQ(UserSettingsPath(), "/nonexistent/cfg/pellix/settings");
    std::FILE *f = std::fopen(classic.c_str(), "w");
    ASSERT_NE(f, nullptr);
    // Nothing is written: the file's existence decides, not its content.
    std::fclose(f);
    EXPECT_EQ(UserSettingsPath(), classic);
    // The name has to be free again, because symlink fails on an existing one.
    std::remove(classic.c_str());
    // A dangling link is still the user's file: the program writes through it.
    ASSERT_EQ(symlink("/nonexistent/target", classic.c_str()), 0);
    // The link's target does not exist, so a check that follows links would report no file here
    // and the XDG path would be returned.
    EXPECT_EQ(UserSettingsPath(), classic);
    // This removes the link itself, which leaves the directory empty, as rmdir requires.
    std::remove(classic.c_str());
    rmdir(dir);
}

}  // namespace
