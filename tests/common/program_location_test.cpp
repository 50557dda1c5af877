// Finding the data directory from the program's directory: beside it (build tree), then
// the installed place, each only when it holds the manual; links resolved.
#include "common/program_location.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Gives each test its own empty directory tree, so that no test sees the directories of another.
class ProgramLocation : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the final name over the X's, so this must be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/pellix-location-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root_ = pattern;
    }
    // rm removes a symbolic link itself and does not follow it, so the link made in one of the
    // tests is no trouble.
    void TearDown() override { std::system(("rm -rf '" + root_ + "'").c_str()); }

    // Makes the directory (and its parents) root_/relative.
    std::string Dir(const std::string &relative) {
        const std::string path = root_ + "/" + relative;
        std::system(("mkdir -p '" + path + "'").c_str());
        return path;
    }
    // Makes a directory that counts as a data directory: the empty hintro.thl is the only
    // difference from Dir, so its contents do not matter.
    std::string DataDir(const std::string &relative) {
        const std::string dir = Dir(relative);
        std::FILE *f = std::fopen((dir + "/hintro.thl").c_str(), "w");
        if (f) std::fclose(f);
        return dir;
    }
    std::string root_;
};

TEST_F(ProgramLocation, BuildTreeLayoutComesFirst) {
    // Both places hold the manual: tree/lib beside the program, and share/pellix, which is where
    // ../share/pellix leads from tree. Only the order of the search decides.
    const std::string bin = Dir("tree");
    const std::string lib = DataDir("tree/lib");
    DataDir("share/pellix");
    EXPECT_EQ(DataDirectoryFor(bin, "../share/pellix"), lib);
}

TEST_F(ProgramLocation, InstalledLayoutIsResolved) {
    const std::string bin = Dir("usr/bin");
    const std::string data = DataDir("usr/share/pellix");
    EXPECT_EQ(DataDirectoryFor(bin, "../share/pellix"), data);  // no "..": in the result
}

TEST_F(ProgramLocation, DirectoryWithoutTheManualDoesNotCount) {
    const std::string bin = Dir("usr/bin");
    Dir("usr/bin/lib");  // some other lib/ beside the program
    const std::string data = DataDir("usr/share/pellix");
    EXPECT_EQ(DataDirectoryFor(bin, "../share/pellix"), data);
}

TEST_F(ProgramLocation, NothingFoundNamesTheDirectoryBeside) {
    // Neither place exists, yet the answer is a path and not an empty string.
    const std::string bin = Dir("opt/x");
    EXPECT_EQ(DataDirectoryFor(bin, "../share/pellix"), bin + "/lib");
}

TEST_F(ProgramLocation, DataDirectoryThroughALinkIsTheRealOne) {
    const std::string bin = Dir("usr/bin");
    const std::string data = DataDir("real/pellix-data");
    // Only the parent is made, because symlink fails when the name itself already exists.
    Dir("usr/share");
    ASSERT_EQ(symlink(data.c_str(), (root_ + "/usr/share/pellix").c_str()), 0);
    EXPECT_EQ(DataDirectoryFor(bin, "../share/pellix"), data);
}

TEST(ProgramLocationPaths, DirectoryOf) {
    EXPECT_EQ(DirectoryOf("/usr/bin/pellix"), "/usr/bin");
    // The root keeps its slash, and a bare name gives the current directory.
    EXPECT_EQ(DirectoryOf("/pellix"), "/");
    EXPECT_EQ(DirectoryOf("pellix"), ".");
}

TEST(ProgramLocationPaths, ExecutableIsThisTestResolved) {
    // The argument is no real path, so the right answer can only come from the running process.
    const std::string path = ExecutablePath("ignored");
    ASSERT_FALSE(path.empty());
    // With a null buffer realpath allocates the result, which the test frees.
    char *real = realpath("/proc/self/exe", nullptr);
    ASSERT_NE(real, nullptr);
    EXPECT_EQ(path, real);
    std::free(real);
}

}  // namespace
