#include "playback/playclock.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <sys/timerfd.h>
#include <time.h>
#include <unistd.h>

namespace lw {

void PlayClock::start(int startX, int zoom, qint64 nowNs) {
    zoom_ = std::max(1, zoom);
    stats_ = Stats();
    restart(startX, nowNs);
}

void PlayClock::restart(int startX, qint64 nowNs) {
    startX_ = startX;
    originNs_ = nowNs;
    lastFrame_ = -1;
    running_ = true;
}

bool PlayClock::tick(qint64 nowNs, int* x) {
    if (!running_ || nowNs < originNs_) return false;
    const qint64 due = (nowNs - originNs_) / FRAME_NS;
    if (due <= lastFrame_) return false; // early: the frame was already handed out
    const qint64 frameX = startX_ + due * zoom_;
    if (frameX > rangeEndX()) {
        running_ = false;
        return false;
    }
    stats_.skipped += due - lastFrame_ - 1;
    stats_.delivered += 1;
    lastFrame_ = due;
    *x = int(frameX);
    return true;
}

namespace {

qint64 monotonicNs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

} // namespace

PlayClockDriver::PlayClockDriver(QObject* parent) : QObject(parent) {
    fd_ = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    if (fd_ < 0) qFatal("The play clock cannot make its timer: %s", strerror(errno));
    notifier_ = new QSocketNotifier(fd_, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &PlayClockDriver::onReady);
}

PlayClockDriver::~PlayClockDriver() {
    delete notifier_;
    close(fd_);
}

void PlayClockDriver::start(int startX, int zoom) {
    clock_.start(startX, zoom, monotonicNs());
    onTimeout(); // frame 0 is the line where it stands
}

void PlayClockDriver::restart(int startX) {
    const qint64 now = monotonicNs();
    clock_.restart(startX, now);
    arm(now); // due at once: the tick comes from the event loop, never from inside this call
}

void PlayClockDriver::stop() {
    clock_.stop();
    disarm();
}

void PlayClockDriver::onReady() {
    uint64_t expirations = 0;
    if (read(fd_, &expirations, sizeof expirations) != sizeof expirations) return; // disarmed meanwhile
    armed_ = false;
    onTimeout();
}

void PlayClockDriver::onTimeout() {
    int x = 0;
    if (clock_.tick(monotonicNs(), &x)) emit frameDue(x);
    // The receiver may have stopped or restarted the clock; restart arms the timer itself.
    if (clock_.running() && !armed_) arm(clock_.nextDeadlineNs());
}

void PlayClockDriver::arm(qint64 deadlineNs) {
    itimerspec spec{};
    deadlineNs = std::max<qint64>(deadlineNs, 1); // an all-zero time would disarm
    spec.it_value.tv_sec = time_t(deadlineNs / 1000000000);
    spec.it_value.tv_nsec = long(deadlineNs % 1000000000);
    timerfd_settime(fd_, TFD_TIMER_ABSTIME, &spec, nullptr);
    armed_ = true;
}

void PlayClockDriver::disarm() {
    itimerspec spec{};
    timerfd_settime(fd_, 0, &spec, nullptr);
    armed_ = false;
}

} // namespace lw
