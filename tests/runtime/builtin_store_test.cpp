// The built-in file store (hash, folding comparison, lookup, shadowing) and the
// `Et_MessageBox` command's argument rules.
#include "runtime/builtin_channel.h"
#include "runtime/builtin_file_store.h"
#include "runtime/message_box.h"

#include <gtest/gtest.h>
#include <tcl.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// The expected buckets follow h = h ^ (h << 5) ^ c over the folded bytes, then the remainder by
// 71. For "ab", h is 97 after the first byte, then 97 ^ 3104 ^ 98 = 3107, which lands in bucket
// 54.
TEST(BuiltinFileStore, HashOfFoldedSignedBytes) {
    BuiltinFileInit();
    struct { const char *name; uint32_t bucket; } cases[] = {
        {"", 0},
        {"a", 97 % 71},
        {"A", 97 % 71},                  // folded to "a"
        {"ab", (97u ^ (97u << 5) ^ 98u) % 71},
        {"\\", '/' % 71},                // backslash folds to slash
        {"\xff", 1},                     // -1 sign-extended, then negated
        {"\x80", 128 % 71},              // -128, negated
    };
    for (const auto &c : cases) EXPECT_EQ(c.bucket, BuiltinFileHash(c.name)) << c.name;
    // 32-bit wrap: a long name still lands in range and folds like its lower-case form.
    std::string longName(5000, 'Z');
    // Both names fold to the same bytes, so equal buckets show that folding happens before a byte
    // enters the hash, even after thousands of wrapping steps.
    std::string lower(5000, 'z');
    EXPECT_LT(BuiltinFileHash(longName.c_str()), 71u);
    EXPECT_EQ(BuiltinFileHash(lower.c_str()), BuiltinFileHash(longName.c_str()));
}

// Only the sign and zero of the result matter. Names are compared as spelled: a leading "./" makes
// another name, and a prefix such as "abc" does not equal "abcd".
TEST(BuiltinFileStore, CompareFoldsCaseAndBackslash) {
    EXPECT_EQ(0, BuiltinFileCompare("lib/helper.tcl", "LIB\\Helper.TCL"));
    EXPECT_EQ(0, BuiltinFileCompare("", ""));
    EXPECT_NE(0, BuiltinFileCompare("lib/helper.tcl", "./lib/helper.tcl"));
    EXPECT_NE(0, BuiltinFileCompare("abc", "abcd"));
    EXPECT_LT(BuiltinFileCompare("a", "b"), 0);
    EXPECT_GT(BuiltinFileCompare("\x7f", "\x80"), 0);  // bytes compare as signed 8-bit values
    // These two bytes differ by 0x20, just as ASCII case pairs do, so a fold that merely flipped
    // that bit would wrongly make them equal.
    EXPECT_NE(0, BuiltinFileCompare("\xc4", "\xe4"));  // only ASCII letters fold
}

TEST(BuiltinFileStore, FindsTheStaticTableByFoldedName) {
    BuiltinFileInit();
    // Starts at -1 so that the size check below fails if the lookup leaves it unwritten.
    int32_t size = -1;
    const char *init = BuiltinFileFind("/usr/lib/tcl8.3/init.tcl", &size);
    ASSERT_NE(nullptr, init);
    EXPECT_GT(size, 1000);
    EXPECT_EQ(0, init[size]);  // every content is followed by a zero byte
    // Comparing pointers, not text, shows that each spelling reaches the same stored content. The
    // size argument may be null when the caller does not need it.
    EXPECT_EQ(init, BuiltinFileFind("/USR/LIB/TCL8.3/INIT.TCL", nullptr));
    EXPECT_EQ(init, BuiltinFileFind("\\usr\\lib\\tcl8.3\\init.tcl", nullptr));
    EXPECT_NE(nullptr, BuiltinFileFind("/usr/lib/tk8.3/tk.tcl", nullptr));
    EXPECT_NE(nullptr, BuiltinFileFind("/usr/lib/tk8.3/tclIndex", nullptr));
    EXPECT_NE(nullptr, BuiltinFileFind("pellix.tcl", nullptr));
    EXPECT_NE(nullptr, BuiltinFileFind("Lib\\Helper.tcl", nullptr));
    EXPECT_EQ(nullptr, BuiltinFileFind("./lib/helper.tcl", nullptr));
    // A directory prefix is no entry; a lookup needs the whole file name.
    EXPECT_EQ(nullptr, BuiltinFileFind("/usr/lib/tcl8.3/", nullptr));
    EXPECT_EQ(nullptr, BuiltinFileFind("/usr/share/tcltk/tcl8.6/init.tcl", nullptr));
    // Every file that the two auto-load indexes name is carried.
    for (const char *dir : {"/usr/lib/tcl8.3", "/usr/lib/tk8.3"}) {
        std::string index = std::string(dir) + "/tclIndex";
        const char *text = BuiltinFileFind(index.c_str(), nullptr);
        ASSERT_NE(nullptr, text) << index;
        const char *marker = "[file join $dir ";
        // Each hit of the marker is followed by a file name that runs up to the closing bracket.
        // Searching again from p + 1 moves past the current hit.
        for (const char *p = std::strstr(text, marker); p; p = std::strstr(p + 1, marker)) {
            const char *start = p + std::strlen(marker);
            std::string file(start, std::strcspn(start, "]"));
            std::string name = std::string(dir) + "/" + file;
            EXPECT_NE(nullptr, BuiltinFileFind(name.c_str(), nullptr)) << name;
        }
    }
}

TEST(BuiltinFileStore, LaterAdditionShadowsAndKeepsItsOwnName) {
    BuiltinFileInit();
    // The store hands back the very pointer it was given, so the contents are static and outlive
    // this test. The sizes 5 and 7 leave out the terminating zero.
    static const char first[] = "first";
    static const char second[] = "second!";
    char name[] = "shadow/Test.tcl";
    BuiltinFileAdd(name, first, 5);
    std::strcpy(name, "xxxxxx/xxxx.xxx");  // the store keeps its own copy of the name
    int32_t size = 0;
    EXPECT_EQ(first, BuiltinFileFind("shadow/test.tcl", &size));
    EXPECT_EQ(5, size);
    // A different spelling of the same folded name: the newer entry must win with its own pointer
    // and size.
    BuiltinFileAdd("SHADOW\\TEST.TCL", second, 7);
    EXPECT_EQ(second, BuiltinFileFind("shadow/test.tcl", &size));
    EXPECT_EQ(7, size);
    EXPECT_EQ(nullptr, BuiltinFileFind("xxxxxx/xxxx.xxx", nullptr));
}

// Opens the first two built-in channels of a process and exits 0 when they are numbered 1 and 2.
void OpenFirstChannels() {
    Tcl_FindExecutable(nullptr);
    std::string a = Tcl_GetChannelName(BuiltinChannelOpen("abc", 3));
    std::string b = Tcl_GetChannelName(BuiltinChannelOpen("abc", 3));
    // The prefix takes five characters and "_1" two, so a length above 7 demands something between
    // them. The second name may differ from the first only in its last digit.
    bool ok = a.rfind("etbi_", 0) == 0 && a.size() > 7 && a.compare(a.size() - 2, 2, "_1") == 0 &&
              b == a.substr(0, a.size() - 1) + "2";
    // The death test matches its pattern against stderr, so the names must be printed there.
    std::fprintf(stderr, "%s %s\n", a.c_str(), b.c_str());
    std::_Exit(ok ? 0 : 1);
}

TEST(BuiltinChannel, CounterStartsAtOne) {
    // The statement runs in a child process, so the channels opened there do not advance this
    // process's counter.
    EXPECT_EXIT(OpenFirstChannels(), ::testing::ExitedWithCode(0), "etbi_");
}

// Kept at namespace scope because the box procedure receives only the caption and text, with no
// argument through which a test could pass its own record.
struct Shown {
    int calls = 0;
    std::string caption, text;
} shown;

void RecordBox(const char *caption, const char *text) {
    shown.calls++;
    shown.caption = caption;
    shown.text = text;
}

TEST(MessageBoxCommand, DefaultsAndIgnoredArguments) {
    Tcl_Interp *interp = Tcl_CreateInterp();
    Tcl_CreateCommand(interp, "Et_MessageBox", MessageBoxCmd, nullptr, nullptr);
    // The procedure pointer is global, so it is saved here and put back at the end for whatever
    // runs later in this process.
    MessageBoxProc saved = Et_MessageBoxProc;
    Et_MessageBoxProc = RecordBox;
    struct { const char *script, *caption, *text; } cases[] = {
        {"Et_MessageBox", "Message...", "(Empty Message)"},
        {"Et_MessageBox Title", "Title", "(Empty Message)"},
        {"Et_MessageBox Title {Some text}", "Title", "Some text"},
        {"Et_MessageBox Title Text extra more", "Title", "Text"},
    };
    for (const auto &c : cases) {
        shown = Shown{};
        // A non-empty result goes in first, so the empty one expected after the call cannot simply
        // be left over from before.
        Tcl_SetResult(interp, const_cast<char *>("stale"), TCL_STATIC);
        ASSERT_EQ(TCL_OK, Tcl_Eval(interp, c.script)) << c.script;
        EXPECT_EQ(1, shown.calls);
        EXPECT_EQ(c.caption, shown.caption);
        EXPECT_EQ(c.text, shown.text);
        EXPECT_STREQ("", Tcl_GetStringResult(interp)) << c.script;
    }
    Et_MessageBoxProc = saved;
    Tcl_DeleteInterp(interp);
}

}  // namespace
