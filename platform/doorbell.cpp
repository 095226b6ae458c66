#include "platform/doorbell.h"

#include <QSocketNotifier>

#include <cerrno>
#include <cstdint>
#include <cstring>

#include <sys/eventfd.h>
#include <unistd.h>

namespace lw {

Doorbell::Doorbell(QObject* parent) : QObject(parent) {
    fd_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (fd_ < 0) qFatal("A doorbell between threads cannot be made: %s", strerror(errno));
    notifier_ = new QSocketNotifier(fd_, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &Doorbell::answer);
}

Doorbell::~Doorbell() {
    delete notifier_; // before the descriptor it watches is closed
    close(fd_);
}

bool Doorbell::ring() {
    if (pending_.exchange(true, std::memory_order_acq_rel)) return false; // a wake is on its way
    const uint64_t one = 1;
    // The counter cannot overflow (one write per wake, each read resets it), so the write
    // only fails once the descriptor is gone, when nobody answers anyway.
    while (write(fd_, &one, sizeof one) < 0 && errno == EINTR) {
    }
    return true;
}

void Doorbell::answer() {
    uint64_t count = 0;
    if (read(fd_, &count, sizeof count) != sizeof count) return; // nothing rang (already answered)
    // Cleared before the work of the wake is done: a ring from here on wakes the thread again.
    pending_.exchange(false, std::memory_order_acq_rel);
    wakes_.fetch_add(1, std::memory_order_relaxed);
    emit rung();
}

} // namespace lw
