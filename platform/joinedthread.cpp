#include "platform/joinedthread.h"

#include <QDeadlineTimer>

#include <cerrno>
#include <csignal>
#include <sys/syscall.h>
#include <unistd.h>

namespace lw {

namespace {
constexpr int GONE_POLL_US = 200;

// True while the thread tid of this process still exists (signal 0 only checks).
bool threadAlive(long tid) {
    return ::syscall(SYS_tgkill, ::getpid(), tid, 0) == 0 || errno != ESRCH;
}
} // namespace

void JoinedThread::run() {
    tid_.store(long(::syscall(SYS_gettid)), std::memory_order_release);
    QThread::run();
}

bool JoinedThread::waitGone(int loopMs) {
    if (!wait(loopMs < 0 ? QDeadlineTimer(QDeadlineTimer::Forever) : QDeadlineTimer(loopMs))) return false;
    const long tid = tid_.load(std::memory_order_acquire);
    if (tid == 0) return true; // never started
    const QDeadlineTimer deadline(GONE_WAIT_MS);
    while (threadAlive(tid)) {
        if (deadline.hasExpired()) return false;
        ::usleep(GONE_POLL_US);
    }
    return true;
}

} // namespace lw
