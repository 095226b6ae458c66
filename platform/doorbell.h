#pragma once
// A doorbell between threads that allocates nothing: any thread rings it, and the thread the
// doorbell lives on (its QObject thread affinity, whose event loop watches it) is woken once
// and emits rung(). However many rings come before that thread answers, it is woken once; a
// ring after it has answered wakes it again. On Linux the bell is an eventfd watched by a
// socket notifier, so ringing is one atomic exchange and at most one write(), with no event
// posted and nothing allocated.
//
// Threads: ring() from any thread. rung() is emitted on the doorbell's own thread. The
// pending flag is taken with acquire-release on both sides: what a thread did before it rang
// happens before what the woken thread does after rung(), also for a ring that found a wake
// on its way and wrote nothing to the eventfd (ThreadSanitizer sees the flag). Create the
// doorbell on, or move it to, the thread that answers it (as a child of an object that
// moves, it moves along).
#include <QObject>

#include <atomic>

class QSocketNotifier;

namespace lw {

class Doorbell : public QObject {
    Q_OBJECT
public:
    explicit Doorbell(QObject* parent = nullptr);
    ~Doorbell() override;

    // Any thread: wakes the doorbell's thread unless a wake is already on its way. True when
    // this ring asked for the wake.
    bool ring();
    // Any thread: how many times the doorbell's thread was woken.
    long wakes() const { return wakes_.load(std::memory_order_relaxed); }

signals:
    // The doorbell's thread, once per wake.
    void rung();

private:
    void answer();

    int fd_ = -1;
    QSocketNotifier* notifier_ = nullptr; // a child, so it moves with the doorbell
    std::atomic<bool> pending_{false};
    std::atomic<long> wakes_{0};
};

} // namespace lw
