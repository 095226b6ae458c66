#include "timeline/playclock.h"

#include <algorithm>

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

PlayClockDriver::PlayClockDriver(QObject* parent) : QObject(parent), timer_(this) {
    timer_.setTimerType(Qt::PreciseTimer);
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, &PlayClockDriver::onTimeout);
    elapsed_.start();
}

void PlayClockDriver::start(int startX, int zoom) {
    clock_.start(startX, zoom, elapsed_.nsecsElapsed());
    onTimeout(); // frame 0 is the line where it stands
}

void PlayClockDriver::restart(int startX) {
    clock_.restart(startX, elapsed_.nsecsElapsed());
    timer_.start(0);
}

void PlayClockDriver::stop() {
    clock_.stop();
    timer_.stop();
}

void PlayClockDriver::onTimeout() {
    int x = 0;
    if (clock_.tick(elapsed_.nsecsElapsed(), &x)) emit frameDue(x);
    // The receiver may have stopped or restarted the clock; restart arms its own timer.
    if (clock_.running() && !timer_.isActive()) arm();
}

void PlayClockDriver::arm() {
    const qint64 wait = clock_.nextDeadlineNs() - elapsed_.nsecsElapsed();
    // Round up: a precise timer never fires early, so the tick lands on or after the deadline.
    const qint64 ms = wait <= 0 ? 0 : (wait + 999999) / 1000000;
    timer_.start(int(ms));
}

} // namespace lw
