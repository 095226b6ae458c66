#pragma once
// A one-shot signal from one thread to another: one side opens it, the other blocks until
// it is open or a bound runs out. The wait sleeps on a condition variable rather than
// spinning, so on a machine with few cores it leaves the processor to the very thread it
// waits for; and ThreadSanitizer sees the lock, which orders what the opening thread did
// before what the waiter does after (it cannot see the locks inside Qt's event queue).
//
// Threads: open() from any thread, waitFor() and isOpen() from any other.
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace lw {

class Latch {
public:
    void open() {
        std::lock_guard<std::mutex> lock(mutex_);
        open_ = true;
        opened_.notify_all();
    }
    // True once open; false when ms passed first.
    bool waitFor(int ms) {
        std::unique_lock<std::mutex> lock(mutex_);
        return opened_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return open_; });
    }
    bool isOpen() {
        std::lock_guard<std::mutex> lock(mutex_);
        return open_;
    }

private:
    std::mutex mutex_;
    std::condition_variable opened_;
    bool open_ = false;
};

} // namespace lw
