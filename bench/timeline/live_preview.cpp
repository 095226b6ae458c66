// The live preview at full speed: the whole virtual rig (16 boxes x 5 ports, 12-LED fans,
// two blocks a row with Motion on) played by the editor's own clock, playback driver and
// senders. The same run plays it, from the start of the show each time, in turns with the preview shown
// (every row's colours on the layout canvas, painted offscreen) and without it (the canvas hidden and cut
// from the preview), and prints the share of one core used by all threads in each, and their ratio. Also: the
// CPU used while nothing plays (canvas shown), the reports the rig took, frames skipped, calls dropped, rows
// published, preview drains and map repaints. Run offscreen (QT_QPA_PLATFORM=offscreen). Arguments: [seconds
// of each turn, 8: one pass of the show] [turns of each kind, 2].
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

#include <cstdio>

using namespace lw;

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
    const int seconds = argc > 1 ? std::max(1, atoi(argv[1])) : 8; // one pass of the show
    const int turns = argc > 2 ? std::max(1, atoi(argv[2])) : 2;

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
    lwbench::PaintCounter paints;
    for (int r = 0; r < rows; ++r)
        if (QWidget* m = canvas.container(r)->map()) m->installEventFilter(&paints);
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
    struct Figures {
        double cpu = 0, elapsed = 0;
        long reports = 0, skipped = 0, published = 0, drains = 0, paints = 0;
    } with, without;
    auto reportsTaken = [&] {
        long n = 0;
        for (int b = 0; b < 16; ++b)
            n += vr->stats(b < 8 ? 1 : 4, b).reports;
        return n;
    };
    for (int turn = 0; turn < 2 * turns; ++turn) {
        const bool shown = turn % 2 == 1;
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
                   paints0 = paints.paints;
        const double cpu0 = lwbench::cpuSeconds();
        QElapsedTimer wall;
        wall.start();
        wait(seconds * 1000);
        f.cpu += lwbench::cpuSeconds() - cpu0;
        f.elapsed += wall.nsecsElapsed() / 1e9;
        f.reports += reportsTaken() - reports0;
        f.skipped += registry.framesSkipped.load() - skipped0;
        f.published += preview.publishes() - published0;
        f.drains += preview.notifications() - drains0;
        f.paints += paints.paints - paints0;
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
            "map repaints %.0f/s\n",
            f == &with ? "preview shown  " : "without preview", f->reports / t, f->skipped, f->published / t,
            f->published / t / rows, f->drains / t, f->paints / t);
    }
    std::printf("calls dropped %ld\n", dropped);
    const double cpuWith = 100.0 * with.cpu / with.elapsed,
                 cpuWithout = 100.0 * without.cpu / without.elapsed;
    std::printf("CPU without the preview %.2f %% of one core, with the preview shown %.2f %%: ratio %.2f\n",
                cpuWithout, cpuWith, cpuWith / cpuWithout);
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
