// A thread that runs one job at a time for its owner.
#include "engine/search/helper_thread.h"

#include <pthread.h>
#include <sched.h>

#include <system_error>

HelperThread::~HelperThread() {
    if (!thread_.joinable()) return;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        quit_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

bool HelperThread::run(std::function<void()> job) {
    if (!thread_.joinable()) {
        try {
            thread_ = std::thread([this] { loop(); });
        } catch (const std::system_error &) {
            return false;
        }
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        steerAwayFromCaller();
        job_ = std::move(job);
        busy_ = true;
    }
    changed_.notify_all();
    return true;
}

void HelperThread::steerAwayFromCaller() {
    cpu_set_t allowed;
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) return;
    cpu_set_t elsewhere = allowed;
    const int here = sched_getcpu();
    if (here >= 0 && here < CPU_SETSIZE) CPU_CLR(here, &elsewhere);
    if (CPU_COUNT(&elsewhere) == 0) return;
    // Failing only changes where the helper wakes up.
    if (pthread_setaffinity_np(thread_.native_handle(), sizeof elsewhere, &elsewhere) == 0) {
        allowed_ = allowed;
        steered_ = true;
    }
}

void HelperThread::wait() {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return !busy_; });
}

bool HelperThread::worthwhile() {
    // The processors this process may run on (a CPU set given to it counts, not the
    // machine's).
    static const bool several = [] {
        cpu_set_t set;
        if (sched_getaffinity(0, sizeof set, &set) == 0) return CPU_COUNT(&set) > 1;
        return std::thread::hardware_concurrency() > 1;
    }();
    return several;
}

void HelperThread::loop() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return quit_ || busy_; });
        if (busy_) {
            std::function<void()> job = std::move(job_);
            job_ = nullptr;
            const bool steered = steered_;
            const cpu_set_t allowed = allowed_;
            steered_ = false;
            lock.unlock();
            // Running now on another processor than the caller's: every processor is
            // allowed again.
            if (steered) pthread_setaffinity_np(pthread_self(), sizeof allowed, &allowed);
            job();
            lock.lock();
            busy_ = false;
            changed_.notify_all();
            continue;
        }
        if (quit_) return;
    }
}
