// The play clock over ten seconds on this machine: frames delivered and skipped, and the gap
// between delivered frames (median and 99th percentile; one frame is 20 ms).
#include "playback/playclock.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace lw;

// Records the elapsed time of every frameDue from the play clock driver for the given seconds
// (default 10). It then prints the driver's delivered and skipped counts and the sorted gaps
// between consecutive frames. A single-shot timer stops the driver before it quits the event loop.
int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const int seconds = argc > 1 ? std::max(1, atoi(argv[1])) : 10;
    PlayClockDriver driver;
    QElapsedTimer t;
    std::vector<qint64> at;
    // Sixty slots a second leave headroom over the 50 frames expected, so the push inside the
    // timing lambda rarely reallocates.
    at.reserve(size_t(seconds) * 60);
    QObject::connect(&driver, &PlayClockDriver::frameDue, [&](int) { at.push_back(t.nsecsElapsed()); });
    t.start();
    driver.start(TIMELINE_ORIGIN_X, 1);
    QTimer::singleShot(seconds * 1000, Qt::PreciseTimer, [&] {
        driver.stop();
        app.quit();
    });
    app.exec();

    std::vector<double> gaps;
    for (size_t i = 1; i < at.size(); ++i)
        gaps.push_back(double(at[i] - at[i - 1]) / 1e6);
    std::sort(gaps.begin(), gaps.end());
    auto pct = [&gaps](double q) {
        // The index q times the count is clamped to the last gap; with 500 gaps, q = 0.99 picks
        // index 495.
        return gaps.empty() ? 0.0 : gaps[std::min(gaps.size() - 1, size_t(q * gaps.size()))];
    };
    const PlayClock::Stats& s = driver.clock().stats();
    // Every frame that fell due is counted either as delivered or as skipped, so their sum is the
    // number due.
    const qint64 due = s.delivered + s.skipped;
    std::printf("play clock over %d s: %lld frames due, %lld delivered (%.2f %%), %lld skipped\n", seconds,
                (long long)due, (long long)s.delivered, due ? 100.0 * s.delivered / due : 0.0,
                (long long)s.skipped);
    std::printf("gap between frames: median %.3f ms, 99th percentile %.3f ms, largest %.3f ms\n", pct(0.5),
                pct(0.99), gaps.empty() ? 0.0 : gaps.back());
    return 0;
}
