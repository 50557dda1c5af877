// BackgroundPopulator: maps in the pages of a mapping on a thread of its own, so that the
// caller (the program, at start-up) goes on at once and a search soon after finds the pages
// there. It populates in pieces (populateMappedRange: a page beyond the end of a shrunk file
// is an error there, never a SIGBUS) and can be stopped between two of them. A piece may
// also be read once it is mapped in (a PieceReader: the program examines a large
// dictionary's text that way, after its window is shown).
//
// Invariant: while a thread runs, the range it was given stays mapped; stop() (also run by
// the destructor and by start()) and wait() return only once the thread is gone, so the
// owner stops it before it unmaps, and what the reader wrote is the owner's after wait().
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <thread>

class BackgroundPopulator {
public:
    // Reads the piece [start, stop) on the populating thread once its pages are mapped in;
    // false ends the thread there (the range is then not done).
    using PieceReader = std::function<bool(const char *start, const char *stop)>;

    BackgroundPopulator() = default;
    ~BackgroundPopulator() { stop(); }
    BackgroundPopulator(const BackgroundPopulator &) = delete;
    BackgroundPopulator &operator=(const BackgroundPopulator &) = delete;

    // Stops a thread still running, then starts one that populates [start, start + length),
    // and runs reader (when given) on each piece after populating it, in order. Returns
    // false (nothing runs) when no thread could be started; the pages are then mapped in by
    // whoever reads them first.
    bool start(const char *start, size_t length, PieceReader reader = nullptr);

    // Stops the thread at its next piece and waits for it. Does nothing when none runs.
    void stop();

    // Waits for the thread to end by itself (no stop). Does nothing when none runs.
    void wait();

    // Whether the thread has ended (or none runs), waiting for it until deadline at most.
    bool endedBy(std::chrono::steady_clock::time_point deadline) const;

    // Whether the last thread started has populated (and read) its whole range (false while
    // it runs, after a stop or a reader's false, and before any start).
    bool done() const { return done_.load(std::memory_order_acquire); }

private:
    std::thread thread_;
    std::atomic<bool> stopping_{false};
    std::atomic<bool> done_{false};
    std::atomic<bool> ended_{true};
};
