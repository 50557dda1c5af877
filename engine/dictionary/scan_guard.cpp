// The SIGBUS handler of guarded scans.
#include "engine/dictionary/scan_guard.h"

#include <cstring>
#include <mutex>

namespace {

// The innermost guard in force on this thread, or null. SIGBUS is delivered to the thread
// whose read faulted, so each thread that scans has guards of its own.
thread_local ScanGuard *gActiveGuard = nullptr;

// The guards in force on all threads, and the handler that was there before the first of
// them; changed under the mutex.
std::mutex gInstallMutex;
int gGuardsInForce = 0;
struct sigaction gProcessAction;

}  // namespace

void scanGuardHandler(int signal, siginfo_t *info, void *) {
    const char *address = static_cast<const char *>(info->si_addr);
    // A scan of one mapping may guard the read of a second one inside it: a fault in
    // either ends the innermost scan, whose caller ends its own (no guard is jumped past,
    // so that each one's destructor runs).
    for (ScanGuard *guard = gActiveGuard; guard != nullptr; guard = guard->previous_) {
        if (address >= guard->base_ && static_cast<size_t>(address - guard->base_) < guard->length_)
            siglongjmp(gActiveGuard->jump, 1);
    }
    // Not a read of the guarded mapping: a fault of some other kind, which must end the
    // process as it would have without the guard.
    struct sigaction fallback;
    std::memset(&fallback, 0, sizeof fallback);
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(signal, &fallback, nullptr);
    raise(signal);
}

ScanGuard::ScanGuard(const void *base, size_t length)
    : base_(static_cast<const char *>(base)), length_(length), previous_(gActiveGuard) {
    {
        std::lock_guard<std::mutex> lock(gInstallMutex);
        if (gGuardsInForce++ == 0) {
            struct sigaction action;
            std::memset(&action, 0, sizeof action);
            action.sa_sigaction = scanGuardHandler;
            action.sa_flags = SA_SIGINFO;
            sigemptyset(&action.sa_mask);
            sigaction(SIGBUS, &action, &gProcessAction);
        }
    }
    gActiveGuard = this;
}

ScanGuard::~ScanGuard() {
    gActiveGuard = previous_;
    std::lock_guard<std::mutex> lock(gInstallMutex);
    if (--gGuardsInForce == 0) sigaction(SIGBUS, &gProcessAction, nullptr);
}

void failGuardedScan() {
    if (ScanGuard *guard = gActiveGuard) siglongjmp(guard->jump, 1);
}
