// Loading a rule table through the search context: only regular files are read, without
// waiting, a file that makes no rule is refused, and a failed load keeps the table held.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include <gtest/gtest.h>

#include "engine/search/search_context.h"
#include "table_test_support.h"

namespace {

TEST(TableLoading, OnlyRegularFilesThatMakeRulesReplaceTheTable) {
    const std::string dir = testing::TempDir() + "pellix-tables-" + std::to_string(getpid());
    ASSERT_EQ(mkdir(dir.c_str(), 0700), 0);
    const std::string fifo = dir + "/table.fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string approx = writeTableFile("k = k\n%right\nng = n\n");
    const std::string phonetic = writeTableFile("%left\nk=K\n%right\na=A\n%input\nka=K A\n");
    const std::string dictionary = writeTableFile("ka - x\nkang - y\n");

    struct Case {
        std::string path;
        const char *approxMessage;
        const char *phoneticMessage;
    } cases[] = {
        {fifo, "cannot open", "cannot open"},          // must not wait for a writer
        {"/dev/zero", "cannot open", "cannot open"},   // must not read for ever
        {dir, "cannot open", "cannot open"},           // a directory is no table
        {dir + "/missing.tbl", "cannot open", "cannot open"},
        {writeTableFile(""), "no rules", "no rules"},
        {writeTableFile("# only a comment\n"), "no rules", "no rules"},
        {writeTableFile("# words only\n%words\nbkra shis = T A\n"), "bad area", "no rules"},
        {writeTableFile("before any marker = K\n"), nullptr, "no rules"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path);
        SearchContext context;
        ASSERT_EQ(context.loadDictionary(dictionary.c_str()), nullptr);
        ASSERT_EQ(context.loadApproxTable(approx.c_str()), nullptr);
        ASSERT_EQ(context.loadPhoneticTable(phonetic.c_str()), nullptr);
        const ApproxTable *heldApprox = context.approxTable();
        const PhoneticTable *heldPhonetic = context.phoneticTable();

        const char *message = context.loadApproxTable(c.path.c_str());
        if (c.approxMessage == nullptr) {
            EXPECT_EQ(message, nullptr);
        } else {
            EXPECT_STREQ(message, c.approxMessage);
            EXPECT_EQ(context.approxTable(), heldApprox);
            EXPECT_EQ(context.approxSearch("kang", kAreaAnywhere), 1);  // the held table works
        }
        message = context.loadPhoneticTable(c.path.c_str());
        EXPECT_STREQ(message, c.phoneticMessage);
        EXPECT_EQ(context.phoneticTable(), heldPhonetic);
        EXPECT_EQ(context.phoneticSearch("ka", kAreaAnywhere), 1);
    }
    unlink(fifo.c_str());
    rmdir(dir.c_str());
}

}  // namespace
