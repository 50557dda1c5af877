// HelperThread: one thread that runs jobs for its owner, one at a time, so that a scan can
// give half of its work to a second processor core without starting a thread per job.
//
// The owner hands over a job with run() and collects it with wait() before it hands over
// the next one or reads what the job wrote; between the two, the owner and the job share
// nothing but what the job was given. The thread starts with the first job and ends when
// the HelperThread goes (after the job in hand is done).
//
// A job is handed to another processor than the caller's: woken by the caller, the helper
// would otherwise often be queued on the caller's own processor and start only when the
// caller waits for it, so that the two halves of a scan ran one after the other. Before
// each job the helper may run only on the processors the process may use other than the
// caller's; it takes back all of them as it starts the job, so this only chooses where it
// wakes up.
#pragma once

#include <sched.h>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

class HelperThread {
public:
    HelperThread() = default;
    ~HelperThread();
    HelperThread(const HelperThread &) = delete;
    HelperThread &operator=(const HelperThread &) = delete;

    // Starts job on the helper thread (after the previous one was waited for). False when
    // the thread cannot be started (the caller then does the job itself).
    bool run(std::function<void()> job);
    // Returns when the job handed over last is done.
    void wait();

    // Whether a second thread is worth its cost: more than one processor is available.
    static bool worthwhile();

private:
    void loop();
    // Lets the (waiting) helper wake up only on a processor other than the caller's, when
    // there is one; notes what it may use again once it runs.
    void steerAwayFromCaller();

    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::function<void()> job_;  // the job in hand; empty when there is none
    bool busy_ = false;          // a job was handed over and is not done
    bool quit_ = false;
    bool steered_ = false;  // the helper's processors are narrowed until the job starts
    cpu_set_t allowed_;     // while steered_: the processors it may use again
};
