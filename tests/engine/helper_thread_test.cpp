// The helper thread: jobs run one at a time, each woken on another processor than the
// caller's where there is one, with every processor allowed again once it runs.
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>

#include <gtest/gtest.h>

#include "engine/search/helper_thread.h"

namespace {

bool sameSet(const cpu_set_t &a, const cpu_set_t &b) { return CPU_EQUAL(&a, &b) != 0; }

TEST(HelperThread, JobsRunInTurnWithEveryProcessorAllowedAgain) {
    cpu_set_t process;
    ASSERT_EQ(sched_getaffinity(0, sizeof process, &process), 0);
    HelperThread helper;
    std::atomic<int> done{0};
    for (int k = 0; k < 50; ++k) {
        cpu_set_t seen;
        CPU_ZERO(&seen);
        ASSERT_TRUE(helper.run([&] {
            sched_getaffinity(0, sizeof seen, &seen);
            done.fetch_add(1);
        }));
        helper.wait();
        EXPECT_EQ(done.load(), k + 1);
        // The job ran with all the process's processors allowed, and the caller's own
        // processors are untouched.
        EXPECT_TRUE(sameSet(seen, process)) << "job " << k;
        cpu_set_t caller;
        ASSERT_EQ(sched_getaffinity(0, sizeof caller, &caller), 0);
        EXPECT_TRUE(sameSet(caller, process));
    }
}

// With a single processor allowed there is nowhere else to go: jobs still run.
TEST(HelperThread, RunsJobsOnASingleProcessor) {
    pid_t pid = fork();
    if (pid == 0) {
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(sched_getcpu(), &one);
        if (sched_setaffinity(0, sizeof one, &one) != 0) _exit(2);
        HelperThread helper;
        int runs = 0;
        for (int k = 0; k < 5; ++k) {
            if (!helper.run([&] { ++runs; })) _exit(3);
            helper.wait();
        }
        _exit(runs == 5 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
