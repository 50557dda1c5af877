// The one rule by which the program (zolfen choose) and pellix-search take the dictionaries
// and the rule tables from the settings.
#include "engine/dictionary/dictionary_choice.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Titles run parallel to paths: titles[i] belongs to paths[i], and an entry without a title gives
// an empty string, so both lists keep the same length.
TEST(DictionaryChoice, TheEntriesInUseElseDictPathElseTheShippedOne) {
    struct Case {
        const char *what;
        std::string dictList;
        std::string dictPath;
        std::vector<std::string> paths;
        std::vector<std::string> titles;
    };
    // An entry reads path, use flag, title. In the first case /b.txt has the flag 0 and drops out,
    // which leaves /a.txt and /c.txt with the titles "My A" and "". A well-formed list whose
    // entries are unused gives no dictionary and does not fall back to DictPath, while one
    // malformed entry discards the whole list in favour of DictPath.
    const std::vector<Case> cases = {
        {"in use, in order, with titles", "{/a.txt 1 {My A}} {/b.txt 0 {}} {/c.txt 1 {}}", "/a.txt",
         {"/a.txt", "/c.txt"}, {"My A", ""}},
        {"every entry unused: none", "{/a.txt 0 {}} {/b.txt 0 T}", "/a.txt", {}, {}},
        {"no list: DictPath", "", "/old.txt", {"/old.txt"}, {""}},
        {"no list, no DictPath: the shipped one", "", "", {"/data/dictiona.txt"}, {""}},
        {"a path with blanks and braces", "{{/my dir/a {x}.txt} 1 {}}", "", {"/my dir/a {x}.txt"}, {""}},
        {"no list of entries: DictPath", "{/a.txt 1}", "/old.txt", {"/old.txt"}, {""}},
        {"a use other than 0 or 1: DictPath", "{/a.txt yes {}}", "/old.txt", {"/old.txt"}, {""}},
        {"an empty path: DictPath", "{{} 1 {}}", "/old.txt", {"/old.txt"}, {""}},
        {"no well-formed list: DictPath", "{/a.txt 1 {}", "/old.txt", {"/old.txt"}, {""}},
    };
    for (const Case &c : cases) {
        const DictionaryChoice choice = DictionariesInUse(c.dictList, c.dictPath, "/data");
        EXPECT_EQ(choice.paths, c.paths) << c.what;
        EXPECT_EQ(choice.titles, c.titles) << c.what;
    }
}

TEST(DictionaryChoice, ThePhoneticTableOfTheSettingsOnlyWhenItIsAFile) {
    char pattern[] = "/tmp/pellix-choice-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string dir = pattern;
    const std::string table = dir + "/mine.pho";
    std::FILE *f = std::fopen(table.c_str(), "w");
    ASSERT_NE(f, nullptr);
    // The table stays empty, so the choice below rests on the file being there and not on what it
    // holds.
    std::fclose(f);
    EXPECT_EQ(PhoneticTableInUse(table, "/data"), table);
    EXPECT_EQ(PhoneticTableInUse("", "/data"), "/data/peloose.pho");
    EXPECT_EQ(PhoneticTableInUse(dir + "/missing.pho", "/data"), "/data/peloose.pho");
    EXPECT_EQ(PhoneticTableInUse(dir, "/data"), "/data/peloose.pho");  // a directory
    EXPECT_EQ(ApproxTableInUse("/data"), "/data/wylieapp.tbl");
    // rmdir removes only an empty directory, so the file has to go first.
    std::remove(table.c_str());
    rmdir(dir.c_str());
}

}  // namespace
