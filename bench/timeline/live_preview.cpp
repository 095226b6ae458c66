// The live preview at full speed: the whole virtual rig (16 boxes x 5 ports, 12-LED fans,
// two blocks a row with Motion on) played by the editor's own clock, playback driver and
// senders. The same run plays it, from the start of the show each time, in turns with the preview shown
// (every row's colours on the layout canvas, painted offscreen) and without it (the canvas hidden and cut
// from the preview), and prints the share of one core used by all threads in each, and their ratio. The turns
// alternate, and each turn with the preview is set against the turn without it next to it: on a
// shared machine the cost of the same work drifts by half between minutes, and a drift then moves both sides of
// a pair. Printed: the ratio of the totals, and the median, lowest and highest ratio of the pairs, and the GUI
// thread's own share (the drains and repaints run there). Also: the CPU used while nothing plays (canvas shown),
// the reports the rig took, frames skipped, calls dropped, rows published, preview drains, map and container
// repaints, and, without the show, the GUI thread's time for one drain of every row with the repaint of the maps
// in view (run under callgrind with --toggle-collect='drainAndPaint*' it counts the same instructions every run).
// Run offscreen (QT_QPA_PLATFORM=offscreen). Arguments: [seconds of each turn, 8: one pass of the show] [turns of
// each kind, 6].
#include "bench/benchutil.h"
#include "devices/deviceregistry.h"
#include "devices/discovery.h"
#include "devices/sendcmdthread.h"
#include "devices/virtualrig.h"
#include "layout/canvaslayout.h"
#include "layout/canvaswiring.h"
#include "layout/devicecanvas.h"
#include "layout/editfan.h"
#include "playback/cmd_compute.h"
#include "core/lightproject.h"
#include "timeline/timebar.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QLoggingCategory>
#include <QScrollArea>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

using namespace lw;

// n drains of every row, each with new colours, and the repaint that follows each.
__attribute__((noinline)) static void drainAndPaint(QApplication& app, DeviceCanvas& canvas, int rows, int n) {
    std::vector<uint32_t> rgb(MAX_LEDS);
    for (int i = 0; i < n; ++i) {
        for (int r = 0; r < rows; ++r) {
            for (int led = 0; led < MAX_LEDS; ++led)
                rgb[size_t(led)] = uint32_t((i * 7 + led * 20 + r) & 0xFF) << 16 | uint32_t((i * 3 + r) & 0xFF) << 8;
            canvas.showPreview(r, rgb.data(), 12);
        }
        app.processEvents();
    }
}

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
    const int seconds = argc > 1 ? std::max(1, atoi(argv[1])) : 8; // one pass of the show
    const int turns = argc > 2 ? std::max(1, atoi(argv[2])) : 6;

    std::vector<VirtualBoxSpec> specs;
    for (int n = 0; n < 16; ++n)
        specs.push_back({n < 8 ? 1 : 4, n});
    auto rig = std::make_unique<VirtualRig>(specs, false);
    VirtualRig* vr = rig.get();
    DeviceRegistry& registry = DeviceRegistry::instance();
    registry.setTransport(std::move(rig));
    discoverBoxes(registry, false);

    QScrollArea scroll;
    scroll.resize(1200, 800);
    auto* area = new QWidget;
    area->resize(2000, 2000);
    scroll.setWidget(area);
    DeviceCanvas canvas(area);
    TimeBar timeline;
    connectTimeline(canvas, timeline);
    CanvasBox boxes[MAX_CONTROLLER_BOXES];
    for (int n = 0; n < 16; ++n) {
        boxes[n].enabled = true;
        boxes[n].boxtype = n < 8 ? 1 : 4;
        for (int port = 0; port < 5; ++port)
            boxes[n].codes[port] = 1;
    }
    canvas.build(planRows({}, boxes, false));
    LightProject& p = LightProject::instance();
    const int rows = canvas.rowCount();
    for (int r = 0; r < rows; ++r) {
        int box, port;
        {
            auto d = p.readDevices();
            box = d[r].Box;
            port = d[r].Device;
        }
        {
            auto w = p.writeRow(r);
            w->b_x1[1] = 5;
            w->b_x2[1] = 205;
            w->b_x1[2] = 205;
            w->b_x2[2] = 405;
            w->block_motion[1] = w->block_motion[2] = 1;
            w->block_id = 3;
        }
        {
            auto c = p.writeBox(box);
            for (int led = 0; led < 12; ++led) {
                c.setLed(port, 1, led, led * 20, 255 - led, r * 3);
                c.setLed(port, 2, led, 255 - led * 20, led * 20, 255 - r * 3);
            }
        }
        timeline.openproject(r);
    }
    lwbench::PaintCounter paints, containerPaints;
    for (int r = 0; r < rows; ++r) {
        if (QWidget* m = canvas.container(r)->map()) m->installEventFilter(&paints);
        canvas.container(r)->installEventFilter(&containerPaints);
    }
    scroll.show();
    app.processEvents();

    auto wait = [](int ms) {
        QEventLoop loop;
        QTimer::singleShot(ms, &loop, &QEventLoop::quit);
        loop.exec();
    };
    // Nothing plays: nothing should run.
    wait(500);
    {
        const double cpu0 = lwbench::cpuSeconds();
        QElapsedTimer wall;
        wall.start();
        wait(2000);
        std::printf("idle, canvas shown, nothing playing: %.2f %% of one core\n",
                    100.0 * (lwbench::cpuSeconds() - cpu0) / (wall.nsecsElapsed() / 1e9));
    }

    PreviewBuffer& preview = timeline.playback()->preview();
    // This thread's own processor time: the drains and repaints of the preview happen here.
    auto guiSeconds = [] {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
    };
    struct Figures {
        double cpu = 0, gui = 0, elapsed = 0;
        long reports = 0, skipped = 0, published = 0, drains = 0, paints = 0, containerPaints = 0;
    } with, without;
    std::vector<double> pairRatios; // each pair of turns: CPU a second with the preview over without
    double firstOfPair = 0;
    auto reportsTaken = [&] {
        long n = 0;
        for (int b = 0; b < 16; ++b)
            n += vr->stats(b < 8 ? 1 : 4, b).reports;
        return n;
    };
    for (int turn = 0; turn < 2 * turns; ++turn) {
        // Pairs in turn order without-with, with-without, ...: neither side always goes first.
        const bool shown = (turn % 2 == 1) != (turn / 2 % 2 == 1);
        Figures& f = shown ? with : without;
        if (shown) {
            QObject::connect(&timeline, &TimeBar::send_preview, &canvas, &DeviceCanvas::showPreview,
                             Qt::UniqueConnection);
            scroll.show();
        } else {
            QObject::disconnect(&timeline, &TimeBar::send_preview, &canvas, &DeviceCanvas::showPreview);
            scroll.hide();
        }
        // Every turn plays the same frames from the start of the show.
        timeline.editor().set_line_pos(TIMELINE_ORIGIN_X);
        timeline.pushstart();
        wait(300); // the senders under way
        const long reports0 = reportsTaken(), skipped0 = registry.framesSkipped.load();
        const long published0 = preview.publishes(), drains0 = preview.notifications(),
                   paints0 = paints.paints, containerPaints0 = containerPaints.paints;
        const double cpu0 = lwbench::cpuSeconds(), gui0 = guiSeconds();
        QElapsedTimer wall;
        wall.start();
        wait(seconds * 1000);
        f.gui += guiSeconds() - gui0;
        const double cpu = lwbench::cpuSeconds() - cpu0, elapsed = wall.nsecsElapsed() / 1e9;
        f.cpu += cpu;
        f.elapsed += elapsed;
        if (turn % 2 == 0) {
            firstOfPair = cpu / elapsed; // the pair's first turn, of either kind
        } else {
            const double other = firstOfPair, here = cpu / elapsed;
            pairRatios.push_back(shown ? here / other : other / here);
        }
        f.reports += reportsTaken() - reports0;
        f.skipped += registry.framesSkipped.load() - skipped0;
        f.published += preview.publishes() - published0;
        f.drains += preview.notifications() - drains0;
        f.paints += paints.paints - paints0;
        f.containerPaints += containerPaints.paints - containerPaints0;
        timeline.pushstop();
    }
    long dropped = 0;
    for (int i = 0; i < cmd_compute::SENDERS; ++i)
        if (sendcmdthread* s = timeline.playback()->sender(i)) dropped += s->droppedCalls();

    std::printf(
        "live preview, %d rows of 12-LED fans on 16 virtual boxes, Motion on, %d turns of %d s each way\n",
        rows, turns, seconds);
    for (const Figures* f : {&without, &with}) {
        const double t = f->elapsed;
        std::printf(
            "%s: reports %.0f/s, frames skipped %ld, rows published %.0f/s (%.1f a row), drains %.1f/s, "
            "map repaints %.0f/s, container repaints %.0f/s\n",
            f == &with ? "preview shown  " : "without preview", f->reports / t, f->skipped, f->published / t,
            f->published / t / rows, f->drains / t, f->paints / t, f->containerPaints / t);
    }
    std::printf("calls dropped %ld\n", dropped);
    const double cpuWith = 100.0 * with.cpu / with.elapsed,
                 cpuWithout = 100.0 * without.cpu / without.elapsed;
    std::printf("CPU without the preview %.2f %% of one core, with the preview shown %.2f %%: ratio %.2f\n",
                cpuWithout, cpuWith, cpuWith / cpuWithout);
    std::printf("of which the GUI thread: without the preview %.2f %%, with it %.2f %%\n", 100.0 * without.gui / without.elapsed,
                100.0 * with.gui / with.elapsed);
    std::sort(pairRatios.begin(), pairRatios.end());
    const size_t n = pairRatios.size();
    std::printf("ratio of the %zu pairs of turns: median %.2f, lowest %.2f, highest %.2f\n", n,
                n % 2 ? pairRatios[n / 2] : (pairRatios[n / 2 - 1] + pairRatios[n / 2]) / 2, pairRatios.front(),
                pairRatios.back());
    // Drains as the preview makes them, without the show: every row takes new colours, and the
    // maps in view are repainted through the window's backing store.
    {
        QObject::connect(&timeline, &TimeBar::send_preview, &canvas, &DeviceCanvas::showPreview,
                         Qt::UniqueConnection);
        scroll.show();
        app.processEvents();
        const int n = 500;
        const long paints0 = paints.paints;
        const double gui0 = guiSeconds();
        drainAndPaint(app, canvas, rows, n);
        const double used = guiSeconds() - gui0;
        const long painted = paints.paints - paints0;
        std::printf("one drain of every row, painted: %.0f us (%.1f maps in view repainted, %.1f us each)\n",
                    1e6 * used / n, double(painted) / n, painted ? 1e6 * used / painted : 0.0);
    }
    // One map painted on its own, offscreen, as a repaint during playback paints it.
    if (QWidget* m = canvas.container(0)->map()) {
        QImage target(m->size(), QImage::Format_ARGB32_Premultiplied);
        const int n = 2000;
        const double cpuPaint0 = lwbench::cpuSeconds();
        for (int i = 0; i < n; ++i)
            m->render(&target);
        std::printf("one LED map (%d x %d) painted offscreen: %.1f us a paint\n", m->width(), m->height(),
                    1e6 * (lwbench::cpuSeconds() - cpuPaint0) / n);
    }
    return 0;
}
