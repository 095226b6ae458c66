// The waveform strip's repaint: the strip of a loud 60 s song (every column a peak) in a
// scroll area as wide as the visible timeline of a window WIDTH wide (default 1920; the
// tracks start 182 px in), repainted whole at every zoom (1, 2, 4, 8) and at the start,
// the middle and the end of the show. Printed per zoom: the median, 99th percentile and
// largest time of REPEATS (default 200) repaints of the visible strip (the goal: under 8 ms
// at every zoom), the processor time of the same repaints (what they cost when the machine
// is busy with other work), and the time of a scroll step of one page of the timeline.
// Run offscreen (QT_QPA_PLATFORM=offscreen).
//   bench_waveform_repaint [WIDTH=1920] [REPEATS=200]
#include "../benchutil.h"
#include "timeline/waveformstrip.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QScrollArea>
#include <QScrollBar>
#include <QThread>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <time.h>
#include <vector>

using namespace lw;

namespace {

struct Times {
    double median = 0, p99 = 0, largest = 0;
};

// Processor time of the calling thread, in ms: what a repaint costs, whatever else the
// machine does meanwhile.
double threadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

Times timesOf(std::vector<double> v) {
    Times t;
    if (v.empty()) return t;
    std::sort(v.begin(), v.end());
    t.median = v[v.size() / 2];
    t.p99 = v[std::min(v.size() - 1, size_t(0.99 * double(v.size())))];
    t.largest = v.back();
    return t;
}

} // namespace

int main(int argc, char* argv[]) {
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    const int width = argc > 1 ? std::max(400, atoi(argv[1])) : 1920;
    const int repeats = argc > 2 ? std::max(10, atoi(argv[2])) : 200;

    auto song = std::make_shared<Song>();
    song->pcm.resize(size_t(SONG_MAX_SAMPLES) * SONG_CHANNELS);
    uint32_t noise = 1;
    for (size_t i = 0; i < song->pcm.size(); ++i) {
        noise = noise * 1664525u + 1013904223u;
        song->pcm[i] = int16_t(int(noise >> 16) - 32768);
    }
    auto peaks = std::make_shared<const PeakTable>(*song);

    QScrollArea area;
    area.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area.setFrameShape(QFrame::NoFrame);
    auto* strip = new WaveformStrip;
    area.setWidget(strip);
    area.resize(width - 182, WaveformStrip::HEIGHT);
    strip->setPeaks(peaks);
    area.show();
    for (int i = 0; i < 200 && !(area.windowHandle() && area.windowHandle()->isExposed()); ++i) {
        QApplication::processEvents();
        QThread::msleep(5);
    }
    lwbench::PaintCounter paints;
    strip->installEventFilter(&paints);

    std::printf("the visible strip: %d x %d px; %d repaints per zoom\n", area.viewport()->width(),
                WaveformStrip::HEIGHT, repeats);
    std::printf("%-6s %12s %12s %12s   %12s %12s %12s   %12s %12s %12s\n", "zoom", "repaint med", "p99",
                "max", "its cpu med", "p99", "max", "scroll med", "p99", "max");
    QElapsedTimer t;
    for (int zoom : {1, 2, 4, 8}) {
        strip->setZoom(zoom);
        QApplication::processEvents();
        QScrollBar* bar = area.horizontalScrollBar();
        std::vector<double> repaint, scroll, repaintCpu;
        for (int i = 0; i < repeats; ++i) {
            // At the start, the middle and the end of the show in turn.
            bar->setValue(bar->maximum() * (i % 3) / 2);
            QApplication::processEvents();
            const long before = paints.paints;
            const double cpu0 = threadCpuMs();
            t.start();
            strip->repaint(area.viewport()->rect().translated(-strip->pos()));
            repaint.push_back(t.nsecsElapsed() / 1e6);
            repaintCpu.push_back(threadCpuMs() - cpu0);
            if (paints.paints == before) {
                std::printf("the strip was not painted (exposed %d, paints %ld): nothing to measure\n",
                            area.windowHandle() && area.windowHandle()->isExposed(), paints.paints);
                return 1;
            }
            // One page on: the scroll area moves what it has and paints what came in.
            const int from = bar->maximum() * (i % 3) / 2 - (i % 3 == 2 ? area.viewport()->width() : 0);
            bar->setValue(std::max(0, from));
            QApplication::processEvents();
            t.start();
            bar->setValue(bar->value() + bar->pageStep());
            QApplication::processEvents();
            scroll.push_back(t.nsecsElapsed() / 1e6);
        }
        const Times r = timesOf(repaint), c = timesOf(repaintCpu), s = timesOf(scroll);
        std::printf(
            "%-6d %9.3f ms %9.3f ms %9.3f ms   %9.3f ms %9.3f ms %9.3f ms   %9.3f ms %9.3f ms %9.3f ms\n",
            zoom, r.median, r.p99, r.largest, c.median, c.p99, c.largest, s.median, s.p99, s.largest);
    }
    return 0;
}
