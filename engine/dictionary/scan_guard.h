// Scans of a mapped dictionary that survive the file shrinking under them.
//
// Reading a page of a mapping that lies beyond the end of its (truncated) file raises
// SIGBUS. Around each scan of the mapping a handler is installed that turns a SIGBUS on
// an address inside the mapping into a jump back to the scan's start, which then reports
// failure; a SIGBUS anywhere else gets the default action. Guards nest: a fault in the
// range of any guard in force on the thread ends the innermost scan (a scan of a dictionary
// that guards the read of another mapping inside it sees that read fail on a fault in the
// dictionary too, and ends itself). Outside scans the process's own
// handler is in force.
//
// Code run as a guarded scan must leave the heap consistent at every instruction that
// reads the mapping: nothing it allocates may be half linked in, and nothing it owns may
// depend on a destructor (no C++ unwinding happens on the jump). Allocations made for the
// scan are prepared before it, or kept where the caller can release them (ScanScratch).
#pragma once

#include <csetjmp>
#include <csignal>
#include <cstddef>
#include <utility>

// Guards [base, base + length) on the calling thread and restores the thread's previous
// guard when it goes (guards nest). The SIGBUS handler is installed while any guard of any
// thread is in force, and the process's own handler put back when the last one goes, so
// that threads may scan under guards of their own at the same time.
class ScanGuard {
public:
    ScanGuard(const void *base, size_t length);
    ~ScanGuard();
    ScanGuard(const ScanGuard &) = delete;
    ScanGuard &operator=(const ScanGuard &) = delete;

    sigjmp_buf jump;

private:
    friend void failGuardedScan();
    friend void scanGuardHandler(int, siginfo_t *, void *);
    const char *base_;
    size_t length_;
    ScanGuard *previous_;
};

/*
 * failGuardedScan --
 *   Ends the innermost guarded scan of the calling thread as a fault in its mapping
 *   would (its runGuardedScan returns false); for a scan whose helper thread found the
 *   mapping shrunk. Does nothing when no guard is in force on the thread.
 */
void failGuardedScan();

/*
 * runGuardedScan --
 *   Runs scan() with a ScanGuard over [base, base + length).
 * Results:
 *   True when scan() returned, false when it was cut short by a SIGBUS inside the range.
 */
template <typename Scan>
bool runGuardedScan(const void *base, size_t length, Scan &&scan) {
    ScanGuard guard(base, length);
    // The jump lands here with 1; sigsetjmp saves the signal mask, so SIGBUS, blocked while
    // its handler runs, is unblocked again after the jump.
    if (sigsetjmp(guard.jump, 1) != 0) return false;
    std::forward<Scan>(scan)();
    return true;
}
