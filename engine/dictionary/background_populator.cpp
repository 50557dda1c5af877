// Populating a mapping on a thread of its own.
#include "engine/dictionary/background_populator.h"

#include <system_error>

#include "engine/dictionary/dictionary_file.h"

namespace {

// Small enough that a stop is quick, large enough that the calls cost nothing.
constexpr size_t kPiece = size_t{16} << 20;

// How often endedBy looks whether the thread is over.
constexpr std::chrono::microseconds kPoll{250};

}  // namespace

bool BackgroundPopulator::start(const char *start, size_t length, PieceReader reader) {
    // The old thread must be joined before the flags are reset, or it could still set them;
    // assigning to a joinable std::thread would also end the program.
    stop();
    stopping_.store(false, std::memory_order_relaxed);
    done_.store(false, std::memory_order_relaxed);
    ended_.store(false, std::memory_order_relaxed);
    try {
        thread_ = std::thread([this, start, length, reader = std::move(reader)] {
            bool whole = true;
            for (size_t done = 0; done < length; done += kPiece) {
                // Tested once per piece, so stop() waits for the piece in hand: 40 MiB goes as 16,
                // 16 and 8.
                if (stopping_.load(std::memory_order_relaxed)) {
                    whole = false;
                    break;
                }
                const size_t n = length - done < kPiece ? length - done : kPiece;
                populateMappedRange(start + done, start + done + n);
                if (reader && !reader(start + done, start + done + n)) {
                    whole = false;
                    break;
                }
            }
            // Stored before ended_, so whoever sees ended_ with acquire also sees the final done_.
            // A zero length counts as whole.
            if (whole) done_.store(true, std::memory_order_release);
            ended_.store(true, std::memory_order_release);
        });
    } catch (const std::system_error &) {
        // No thread will set this, and endedBy would otherwise poll until its deadline.
        ended_.store(true, std::memory_order_relaxed);
        return false;
    }
    return true;
}

void BackgroundPopulator::stop() {
    if (!thread_.joinable()) return;
    stopping_.store(true, std::memory_order_relaxed);
    thread_.join();
}

void BackgroundPopulator::wait() {
    if (thread_.joinable()) thread_.join();
}

// True means only that the thread is over, perhaps stopped early or refused by the reader. The
// flag is tested before the clock, so a past deadline still gives true then.
bool BackgroundPopulator::endedBy(std::chrono::steady_clock::time_point deadline) const {
    while (!ended_.load(std::memory_order_acquire)) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(kPoll);
    }
    return true;
}
