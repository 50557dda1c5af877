// Populating a mapping on a thread of its own.
#include "engine/dictionary/background_populator.h"

#include <system_error>

#include "engine/dictionary/dictionary_file.h"

namespace {

// Small enough that a stop is quick, large enough that the calls cost nothing.
constexpr size_t kPiece = size_t{16} << 20;

}  // namespace

bool BackgroundPopulator::start(const char *start, size_t length) {
    stop();
    stopping_.store(false, std::memory_order_relaxed);
    done_.store(false, std::memory_order_relaxed);
    try {
        thread_ = std::thread([this, start, length] {
            for (size_t done = 0; done < length; done += kPiece) {
                if (stopping_.load(std::memory_order_relaxed)) return;
                const size_t n = length - done < kPiece ? length - done : kPiece;
                populateMappedRange(start + done, start + done + n);
            }
            done_.store(true, std::memory_order_release);
        });
    } catch (const std::system_error &) {
        return false;
    }
    return true;
}

void BackgroundPopulator::stop() {
    if (!thread_.joinable()) return;
    stopping_.store(true, std::memory_order_relaxed);
    thread_.join();
}
