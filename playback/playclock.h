#pragma once
// The play clock: one frame every FRAME_MS on absolute deadlines counted from the moment
// playback started, so the clock never drifts. Frame k of a run lies at x = start + k * zoom.
// A tick that comes on time hands out the next frame; a late tick jumps to the frame the
// elapsed time says and counts the frames it jumped over; an early tick hands out nothing.
//
// PlayClock is the arithmetic alone (fed with elapsed times, so it is tested without a
// timer). PlayClockDriver runs it from a timerfd armed for the next absolute deadline after
// every tick and watched by the thread's event loop: the tick comes on the deadline itself,
// not on the millisecond the event loop's own timers round it to. Both live on the playback thread, inside cmd_compute, where the
// frames are decided: the window's work never delays a tick. Nothing on the tick path
// allocates.
#include "core/lightproject.h"

#include <QObject>
#include <QSocketNotifier>

namespace lw {

class PlayClock {
public:
    static constexpr qint64 FRAME_NS = qint64(FRAME_MS) * 1000000;

    struct Stats {
        qint64 delivered = 0; // frames handed out
        qint64 skipped = 0;   // frames jumped over by late ticks
    };

    // Starts a run at startX: frame 0 (x = startX) is due at nowNs. Counters restart.
    void start(int startX, int zoom, qint64 nowNs);
    // Starts a new run from startX at nowNs, keeping the zoom and the counters (the loop
    // back to the start of the show).
    void restart(int startX, qint64 nowNs);
    void stop() { running_ = false; }
    bool running() const { return running_; }

    // One tick at nowNs. Returns true with the frame's x when a frame is due. The run ends
    // (running() turns false) once a frame would lie past rangeEndX().
    bool tick(qint64 nowNs, int* x);

    // When the next frame is due (absolute, in the same time base as nowNs).
    qint64 nextDeadlineNs() const { return originNs_ + (lastFrame_ + 1) * FRAME_NS; }

    int startX() const { return startX_; }
    int zoom() const { return zoom_; }
    qint64 originNs() const { return originNs_; } // when frame 0 of the run was due
    // The last x of a run: the whole strip (3000 frames plus the origin) past the start.
    int rangeEndX() const { return startX_ + MAX_FRAMES * zoom_ + TIMELINE_ORIGIN_X; }
    qint64 lastFrame() const { return lastFrame_; }
    const Stats& stats() const { return stats_; }

private:
    bool running_ = false;
    int startX_ = TIMELINE_ORIGIN_X;
    int zoom_ = 1;
    qint64 originNs_ = 0;
    qint64 lastFrame_ = -1;
    Stats stats_;
};

class PlayClockDriver : public QObject {
    Q_OBJECT
public:
    explicit PlayClockDriver(QObject* parent = nullptr);
    ~PlayClockDriver() override;

    void start(int startX, int zoom);
    // Starts a new run from startX now; the first frame of it is delivered by the next
    // timer event (never from inside this call).
    void restart(int startX);
    void stop();
    bool isRunning() const { return clock_.running(); }
    const PlayClock& clock() const { return clock_; }

signals:
    void frameDue(int x);

private:
    void onTimeout();
    void onReady();
    void arm(qint64 deadlineNs);
    void disarm();

    int fd_ = -1;                        // the timerfd, on CLOCK_MONOTONIC
    QSocketNotifier* notifier_ = nullptr; // a child, so that it moves with the driver
    bool armed_ = false;
    PlayClock clock_;
};

} // namespace lw
