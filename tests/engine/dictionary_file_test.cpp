// Mapping the dictionary file: the four load failures and what is left after each.
#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "engine/dictionary/dictionary_file.h"
#include "engine_test_support.h"

namespace {

// Takes the place of mmap through the mmapFn parameter, so it must match its signature and its way
// of failing: errno set, MAP_FAILED returned. The errno value matters, as the table below expects
// a different message for ENODEV than for ENOMEM.
void *failWithNoDevice(void *, size_t, int, int, int, off_t) {
    errno = ENODEV;
    return MAP_FAILED;
}

void *failWithNoMemory(void *, size_t, int, int, int, off_t) {
    errno = ENOMEM;
    return MAP_FAILED;
}

TEST(MapDictionaryFile, ReportsEachFailureAndLeavesNothingMapped) {
    ScratchDir dir;
    std::string good = dir.write("good.txt", "ka - x\n");
    std::string empty = dir.write("empty.txt", "");
    std::string fifo = dir.path() + "/fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);

    // The first four rows fail because of what the path names; only the last two, on a file with
    // valid content, need a replaced mmap to fail.
    struct Case {
        std::string path;
        MmapFunction mmapFn;
        const char *message;
    } cases[] = {
        {dir.path() + "/missing.txt", nullptr, "no access"},
        {dir.path(), nullptr, "no access"},  // a directory
        {fifo, nullptr, "no access"},        // must not block in open()
        {empty, nullptr, "bad size"},
        {good, failWithNoDevice, "cannot create mapping"},
        {good, failWithNoMemory, "cannot map"},
    };
    for (const Case &c : cases) {
        // Starts non-null so that the null check below proves the failed call cleared the pointer,
        // rather than finding it as it was.
        const char *text = reinterpret_cast<const char *>(1);
        uint32_t size = 7;
        DictionaryMapping mapping;
        const char *message = mapDictionaryFile(c.path.c_str(), &text, &size, &mapping, c.mmapFn);
        ASSERT_NE(message, nullptr) << c.path;
        EXPECT_STREQ(message, c.message) << c.path;
        EXPECT_EQ(text, nullptr);
        EXPECT_EQ(mapping.base, nullptr);
    }
}

TEST(MapDictionaryFile, RefusesAFileBeyondTheThirtyTwoBitSize) {
    ScratchDir dir;
    std::string path = dir.write("huge.txt", "");
    // A sparse file of 4 GB + 1 byte: it takes no disk space.
    int fd = open(path.c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    // The size is 4294967295 + 1 = 4294967296, the smallest that a uint32_t cannot hold; cut to 32
    // bits it would read as 0. The cast comes before the addition because the sum in 32-bit
    // unsigned arithmetic would wrap to 0 and leave the file empty, which gives "bad size" too and
    // would prove nothing.
    if (ftruncate(fd, static_cast<off_t>(UINT32_MAX) + 1) != 0) {
        // GTEST_SKIP returns from the test, so the descriptor is closed first.
        close(fd);
        GTEST_SKIP() << "file system refuses a 4 GB sparse file";
    }
    close(fd);
    const char *text = nullptr;
    uint32_t size = 0;
    DictionaryMapping mapping;
    EXPECT_STREQ(mapDictionaryFile(path.c_str(), &text, &size, &mapping), "bad size");
    EXPECT_EQ(text, nullptr);
}

TEST(MapDictionaryFile, AFileSystemThatCannotMapGivesCannotCreateMapping) {
    // sysfs attributes are regular, readable, non-empty files that refuse mmap (ENODEV).
    const char *attribute = "/sys/kernel/mm/transparent_hugepage/enabled";
    struct stat st;
    // Each condition rules out a file that would fail earlier with another message: "no access"
    // when it is not regular or not readable, "bad size" when it is empty.
    if (stat(attribute, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size == 0 ||
        access(attribute, R_OK) != 0) {
        GTEST_SKIP() << "no readable sysfs attribute here";
    }
    const char *text = nullptr;
    uint32_t size = 0;
    DictionaryMapping mapping;
    EXPECT_STREQ(mapDictionaryFile(attribute, &text, &size, &mapping), "cannot create mapping");
}

TEST(LoadDictionary, AFailedLoadLeavesNoDictionaryNotEvenThePreviousOne) {
    ScratchDir dir;
    std::string good = dir.write("good.txt", "ka - x\n");
    std::string empty = dir.write("empty.txt", "");
    for (const std::string &bad : {dir.path() + "/missing", empty}) {
        SearchContext context;
        ASSERT_EQ(context.loadDictionary(good.c_str()), nullptr);
        ASSERT_TRUE(context.reset());
        EXPECT_NE(context.loadDictionary(bad.c_str()), nullptr);
        EXPECT_FALSE(context.reset());
        EXPECT_EQ(context.dictText(), nullptr);
        EXPECT_TRUE(context.dictionaries().empty());
        EXPECT_EQ(context.searchText("ka", kAreaAnywhere), 0);
    }
}

TEST(LoadDictionary, ReloadingAndUnloading) {
    ScratchDir dir;
    std::string first = dir.write("first.txt", "ka - one\nga - ka two\n");
    std::string second = dir.write("second.txt", "ga - three\n");
    SearchContext context;
    ASSERT_EQ(context.loadDictionary(first.c_str()), nullptr);
    ASSERT_EQ(context.loadDictionary(first.c_str()), nullptr);  // same file twice
    EXPECT_EQ(context.searchText("ka", kAreaAnywhere), 2);

    // Recorded hits are copies: they outlive the dictionary they came from.
    ASSERT_EQ(context.loadDictionary(second.c_str()), nullptr);
    ASSERT_EQ(context.dictionaries().size(), 1u);
    EXPECT_EQ(context.dictionaries()[0]->size(), 11u);
    ASSERT_FALSE(context.hits().empty());
    EXPECT_STREQ(context.hits()[0].header, "ka");
    EXPECT_STREQ(context.hits()[0].definition, "one");

    EXPECT_EQ(context.loadDictionary(nullptr), nullptr);  // no path: only unload
    EXPECT_FALSE(context.reset());
}

}  // namespace

namespace {

// A populated dictionary is mapped at once and has its pages mapped in on its own thread only
// from the first populateSoon on, once per mapping; unloading or mapping again stops that
// thread first (a thread still populating a mapping that is gone would be a use after unmap,
// which the sanitizer build reports), and the text stays what the file holds.
TEST(LoadDictionary, PagesAreMappedInOnAThreadOfTheirOwnAfterLoading) {
    ScratchDir dir;
    std::string bytes;
    for (int i = 0; bytes.size() < (size_t{40} << 20); ++i) bytes += "ka " + std::to_string(i) + " - a word\n";
    const std::string path = dir.write("large.txt", bytes);
    LoadedDictionary d;
    ASSERT_EQ(d.load(path.c_str()), nullptr);
    EXPECT_TRUE(d.populated());
    EXPECT_FALSE(d.populatedInFull());
    d.populateSoon();
    d.populateSoon();  // once per mapping
    for (int wait = 0; wait < 2000 && !d.populatedInFull(); ++wait) usleep(5000);
    EXPECT_TRUE(d.populatedInFull());
    EXPECT_EQ(std::string(d.text(), d.size()), bytes);

    // Stopped while it runs: by a new mapping of the changed file, then by unloading.
    for (int round = 0; round < 3; ++round) {
        ASSERT_EQ(d.load(path.c_str()), nullptr);
        d.populateSoon();
        d.unload();
        EXPECT_EQ(d.text(), nullptr);
        EXPECT_FALSE(d.populatedInFull());
    }
    // A mapping made to be read once (populateOnMap false) is never populated by the thread.
    d.populateOnMap = false;
    ASSERT_EQ(d.load(path.c_str()), nullptr);
    d.populateSoon();
    EXPECT_FALSE(d.populated());
    usleep(20000);
    EXPECT_FALSE(d.populatedInFull());
}

}  // namespace
