// Scanning a chunk of a mapped dictionary on two threads: where to split it, and running
// the two halves, each under its own guard of the mapping (scan_guard.h), so that a file
// that shrinks under either ends the scan only once both halves are done.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "engine/search/helper_thread.h"
#include "engine/dictionary/scan_guard.h"

/*
 * helperSplitPoint --
 *   Where the chunk [from, chunkEnd) is split between this thread and the helper: the line
 *   start after its middle.
 * Results:
 *   Null when the chunk is smaller than leastBytes (or leastBytes is 0), when only one
 *   processor is available, or when no line begins in its second half.
 */
inline const char *helperSplitPoint(const char *from, const char *chunkEnd, uint32_t leastBytes) {
    if (leastBytes == 0 || static_cast<size_t>(chunkEnd - from) < leastBytes || !HelperThread::worthwhile())
        return nullptr;
    const char *middle = from + (chunkEnd - from) / 2;
    const char *lf = static_cast<const char *>(std::memchr(middle, '\n', static_cast<size_t>(chunkEnd - middle)));
    return lf != nullptr && lf + 1 < chunkEnd ? lf + 1 : nullptr;
}

/*
 * scanOnTwoThreads --
 *   Runs theirs() on the helper thread and mine() on this one, each as a guarded scan of
 *   the mapping [base, base + length), and returns once both are done. What the two
 *   halves write must live outside them: a fault ends a half where it happened.
 * Results:
 *   False when the helper thread cannot be started: neither half ran. Otherwise true;
 *   when either half read past the end of a shrunk file, the enclosing guarded scan is
 *   ended as a fault would end it (failGuardedScan), after both halves are done.
 */
template <typename Mine, typename Theirs>
bool scanOnTwoThreads(HelperThread &helper, const void *base, size_t length, Mine &&mine, Theirs &&theirs) {
    // What the helper's job needs, reached through one pointer (no allocation for the job).
    struct Half {
        Theirs *scan;
        const void *base;
        size_t length;
        bool read;
    } half{&theirs, base, length, false};
    Half *job = &half;
    if (!helper.run([job] { job->read = runGuardedScan(job->base, job->length, *job->scan); })) return false;
    const bool read = runGuardedScan(base, length, mine);
    helper.wait();
    if (!read || !half.read) failGuardedScan();
    return true;
}
