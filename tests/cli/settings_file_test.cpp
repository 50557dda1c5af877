// Reading the settings file without running it: the lines the program writes, Tcl's
// quoting, and lines that cannot be read without an interpreter.
#include "cli/settings_file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Checks the reading of a Tcl settings file without an interpreter, from the smallest piece up:
// one setOpt line, a Tcl list held in a value, a whole file, and the path of the user's file. The
// first two are tables of input and expected result, where a refusal matters as much as a value.
// The last two touch shared state, a temporary file and the HOME variable, and clean up after
// themselves.
struct Line {
    const char *text;
    bool plain;
    const char *name;
    const char *value;
};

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
        // Not plain setOpt lines.
        {"# options for Zolfen", false, "", ""},
        {"", false, "", ""},
        {R"(setOpt DictPath "$env(HOME)/d.txt")", false, "", ""},
        {R"(setOpt DictPath "[pwd]/d.txt")", false, "", ""},
        {"setOpt DictPath $dir", false, "", ""},
        {R"(setOpt DictPath "/d.txt)", false, "", ""},
        {R"(setOpt DictPath "/d.txt"x)", false, "", ""},
        {R"(setOpt DictPath "/d.txt" extra)", false, "", ""},
        {R"(setOpt DictPath "/d.txt"; set x 1)", false, "", ""},
        {"setOpt DictPath {/unclosed", false, "", ""},
        {"setOpt HitMax", false, "", ""},
        {"set HitMax 5", false, "", ""},
        {"puts [setOpt HitMax 5]", false, "", ""},
    };
    for (const Line &line : lines) {
        // Marker values, to show below that a refused line does not write to the name.
        std::string name = "unchanged", value = "unchanged";
        const bool plain = ParseSetOptLine(line.text, &name, &value);
        EXPECT_EQ(plain, line.plain) << line.text;
        // Skipped when the verdict is wrong: the check above has already failed, and the texts
        // would only add noise.
        if (line.plain && plain) {
            EXPECT_EQ(name, line.name) << line.text;
            EXPECT_EQ(value, line.value) << line.text;
        } else if (!plain) {
            EXPECT_EQ(name, "unchanged") << line.text;
        }
    }
}

// The dictionary list as the program writes it (a Tcl list of {path use title}), and
// values that are no list.
TEST(SettingsFile, TclLists) {
    // Only the outer braces of an element go, so {/d/a b.txt 1 {My title}} is one element that can
    // be split again into three. A backslash stays inside braces ({\{} gives \{) but escapes
    // outside them (x\\y gives x\y).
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
        // Starts with an old element, so the empty list passes only if the vector is cleared.
        std::vector<std::string> elements{"left"};
        EXPECT_EQ(SplitTclList(c.list, &elements), c.ok) << c.list;
        // After a failed split the contents are left unchecked, so callers should not rely on
        // them.
        if (c.ok) {
            EXPECT_EQ(elements, c.elements) << c.list;
        }
    }
}

TEST(SettingsFile, WholeFileLaterLinesWin) {
    // A writable array, because mkstemp replaces the X's in place and path then holds the real
    // name.
    char path[] = "/tmp/pellix-settings-XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    std::FILE *f = fdopen(fd, "w");
    std::fputs("# options for Zolfen\r\n"
               "setOpt DictPath \"/first.txt\"\r\n"
               "setOpt PhonTable \"/t.pho\"\r\n"
               "proc x {} {}\n"
               "setOpt DictPath \"/second.txt\"",  // no final line end
               f);
    // Closing flushes the buffered text, which the reader could otherwise miss, and also closes
    // fd.
    std::fclose(f);
    const auto options = ReadSettingsFile(path);
    std::remove(path);
    // Three setOpt lines give two entries, as DictPath occurs twice and the later one replaces the
    // first; the comment and proc lines add none.
    EXPECT_EQ(options.size(), 2u);
    EXPECT_EQ(options.at("DictPath"), "/second.txt");
    EXPECT_EQ(options.at("PhonTable"), "/t.pho");
    // A file that cannot be opened reads as no settings.
    EXPECT_TRUE(ReadSettingsFile("/nonexistent/.pellix11").empty());
}

TEST(SettingsFile, UserSettingsPathFollowsHome) {
    const char *old = std::getenv("HOME");
    // Copied before setenv, which may invalidate the string getenv returned; old then serves only
    // to tell whether HOME was set.
    const std::string saved = old ? old : "";
    setenv("HOME", "/home/someone/", 1);
    // The slash ending HOME is not doubled.
    EXPECT_EQ(UserSettingsPath(), "/home/someone/.pellix11");
    setenv("HOME", "/h", 1);
    EXPECT_EQ(UserSettingsPath(), "/h/.pellix11");
    // The environment belongs to the whole process, so later tests would see the change; an unset
    // HOME is removed again, not left empty.
    if (old) setenv("HOME", saved.c_str(), 1); else unsetenv("HOME");
}

}  // namespace
