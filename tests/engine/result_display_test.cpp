// Which display pieces pass to Tcl as they stand (UTF-8) and which are converted from
// ISO 8859-1 first; an export that fails part way.
#include <csignal>
#include <dirent.h>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "engine/tcl/result_display.h"
#include "engine/search/search_context.h"
#include "engine_test_support.h"

namespace {

TEST(IsTclUtf8, AcceptsOnlyWellFormedUtf8WithoutNul) {
    struct Case {
        std::string bytes;
        bool utf8;
    } cases[] = {
        {"", true},
        {"bka' - word", true},
        {"caf\xc3\xa9", true},                    // é
        {"\xe0\xbd\x80", true},                   // Tibetan ka, three bytes
        {"\xf0\x9f\x98\x80", true},               // four bytes
        {"caf\xe9", false},                       // Latin-1 é
        {"\xc3", false},                          // cut short
        {"\xe0\xbd", false},
        {"\xc0\xaf", false},                      // overlong
        {"\xe0\x80\xaf", false},                  // overlong
        {"\xed\xa0\x80", false},                  // surrogate
        {"\xf4\x90\x80\x80", false},              // above U+10FFFF
        {"\x80", false},                          // lone continuation byte
        {std::string("a\0b", 3), false},          // Tcl keeps NUL as C0 80
    };
    for (const Case &c : cases) {
        EXPECT_EQ(isTclUtf8(c.bytes.data(), c.bytes.size()), c.utf8) << testing::PrintToString(c.bytes);
    }
}

}  // namespace

namespace {

// An export that runs out of room (a file size limit stands in for a full disk) fails
// with "cannot write: file too large" and leaves the old file as it was, with nothing else beside it.
TEST(ExportHits, AFailedWriteLeavesTheOldFileWhole) {
    ScratchDir dir;
    std::string lines;
    for (int i = 0; i < 2000; ++i) lines += "ka - definition number " + std::to_string(i) + "\n";
    const std::string dictionary = dir.write("dict.txt", lines);
    const std::string target = dir.write("export.txt", "the old export\n");
    std::fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        signal(SIGXFSZ, SIG_IGN);  // a write past the limit then fails with EFBIG
        struct rlimit limit = {4096, 4096};
        setrlimit(RLIMIT_FSIZE, &limit);
        SearchContext context;
        Tcl_Interp *interp = Tcl_CreateInterp();
        bool ok = context.loadDictionary(dictionary.c_str()) == nullptr &&
                  context.searchText("ka", kAreaAnywhere) == 2000 &&
                  exportHits(interp, context, target.c_str()) == TCL_ERROR &&
                  std::string(Tcl_GetStringResult(interp)) == "cannot write: file too large";
        _exit(ok ? 0 : 1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    std::ifstream in(target);
    std::string contents((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(contents, "the old export\n");
    int entries = 0;
    if (DIR *d = opendir(dir.path().c_str())) {
        while (struct dirent *e = readdir(d)) entries += e->d_name[0] != '.' || std::string(e->d_name).size() > 2;
        closedir(d);
    }
    EXPECT_EQ(entries, 2);  // dict.txt and export.txt, no temporary file
}

}  // namespace
