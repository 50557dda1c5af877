// HelperThread: one thread that runs jobs for its owner, one at a time, so that a scan can
// give half of its work to a second processor core without starting a thread per job.
//
// The owner hands over a job with run() and collects it with wait() before it hands over
// the next one or reads what the job wrote; between the two, the owner and the job share
// nothing but what the job was given. The thread starts with the first job and ends when
// the HelperThread goes (after the job in hand is done).
#pragma once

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

    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::function<void()> job_;  // the job in hand; empty when there is none
    bool busy_ = false;          // a job was handed over and is not done
    bool quit_ = false;
};
