// BackgroundPopulator: maps in the pages of a mapping on a thread of its own, so that the
// caller (the program, at start-up) goes on at once and a search soon after finds the pages
// there. It populates in pieces (populateMappedRange: a page beyond the end of a shrunk file
// is an error there, never a SIGBUS) and can be stopped between two of them.
//
// Invariant: while a thread runs, the range it was given stays mapped; stop() (also run by
// the destructor and by start()) returns only once the thread is gone, so the owner stops
// it before it unmaps.
#pragma once

#include <atomic>
#include <cstddef>
#include <thread>

class BackgroundPopulator {
public:
    BackgroundPopulator() = default;
    ~BackgroundPopulator() { stop(); }
    BackgroundPopulator(const BackgroundPopulator &) = delete;
    BackgroundPopulator &operator=(const BackgroundPopulator &) = delete;

    // Stops a thread still running, then starts one that populates [start, start + length).
    // Returns false (nothing runs) when no thread could be started; the pages are then
    // mapped in by whoever reads them first.
    bool start(const char *start, size_t length);

    // Stops the thread at its next piece and waits for it. Does nothing when none runs.
    void stop();

    // Whether the last thread started has populated its whole range (false while it runs,
    // after a stop and before any start).
    bool done() const { return done_.load(std::memory_order_acquire); }

private:
    std::thread thread_;
    std::atomic<bool> stopping_{false};
    std::atomic<bool> done_{false};
};
