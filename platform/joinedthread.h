#pragma once
// A QThread that can be waited for until its system thread is gone.
//
// Qt starts its threads detached: QThread::wait() returns once the thread's event loop has
// ended and finished() was emitted, while the system thread may still be running the
// destructors of its thread-local data (Qt's own thread data, the cipher library's per-thread
// state). A program that returns from main() at that moment races those destructors: the
// cipher library's exit clean-up frees the same per-thread state (a double free), and the
// leak check at exit finds Qt's thread data still held. waitGone() also waits for the system
// thread to end, as a join would.
//
// Threads: construct, start and waitGone() on the owning thread; the thread records its own
// id when it starts.
#include <QThread>

#include <atomic>

namespace lw {

// No Q_OBJECT of its own: it adds no signal or slot, and Qt's own meta-object keeps the
// race checker out of the reads Qt makes of a thread object when its workers are deleted on it.
class JoinedThread : public QThread {
public:
    explicit JoinedThread(QObject* parent = nullptr) : QThread(parent) {}

    // Waits for the loop to end (QThread::wait, at most loopMs; negative: without bound) and
    // then for the system thread to be gone (at most GONE_WAIT_MS: its destructors are short).
    // False when either wait ran out.
    bool waitGone(int loopMs = -1);

    static constexpr int GONE_WAIT_MS = 1000;

protected:
    void run() override;

private:
    std::atomic<long> tid_{0}; // the system thread's id, set when it starts
};

} // namespace lw
