// The live preview at full speed: the whole virtual rig (16 boxes x 5 ports, 12-LED fans,
// two blocks a row with Motion on) played by the editor's own clock, playback driver and
// senders, with every row's preview shown on the layout canvas (painted offscreen). Prints
// the share of one core used by all threads, the reports the rig took, frames skipped,
// calls dropped, the preview notifications and the canvas repaints.
// Run offscreen (QT_QPA_PLATFORM=offscreen). Arguments: [seconds] ["hidden": the canvas is
// not shown, so the figure leaves out painting the maps].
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
    const int seconds = argc > 1 ? std::max(1, atoi(argv[1])) : 5;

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
    const bool shown = !(argc > 2 && QByteArray(argv[2]) == "hidden");
    if (shown) scroll.show();
    app.processEvents();

    long reports0 = 0;
    for (int n = 0; n < 16; ++n)
        reports0 += vr->stats(n < 8 ? 1 : 4, n).reports;
    const long skipped0 = registry.framesSkipped.load();
    const double cpu0 = lwbench::cpuSeconds();
    QElapsedTimer wall;
    wall.start();
    timeline.pushstart();
    QEventLoop loop;
    QTimer::singleShot(seconds * 1000, &loop, &QEventLoop::quit);
    loop.exec();
    timeline.pushstop();
    const double cpu = lwbench::cpuSeconds() - cpu0;
    const double elapsed = wall.nsecsElapsed() / 1e9;
    long reports = -reports0, dropped = 0;
    for (int n = 0; n < 16; ++n)
        reports += vr->stats(n < 8 ? 1 : 4, n).reports;
    for (int i = 0; i < cmd_compute::SENDERS; ++i)
        if (sendcmdthread* s = timeline.playback()->sender(i)) dropped += s->droppedCalls();
    std::printf("live preview, %d rows of 12-LED fans on 16 virtual boxes, Motion on, %d s, canvas %s\n", rows,
                seconds, shown ? "shown (1200 x 800)" : "hidden");
    std::printf("reports taken %ld (%.0f/s), frames skipped %ld, calls dropped %ld\n", reports, reports / elapsed,
                registry.framesSkipped.load() - skipped0, dropped);
    std::printf("preview notifications %ld (%.0f/s), LED map repaints %ld (%.0f/s)\n",
                timeline.playback()->preview().notifications(), timeline.playback()->preview().notifications() / elapsed,
                paints.paints, paints.paints / elapsed);
    std::printf("CPU %.3f s in %.2f s = %.1f %% of one core (all threads)\n", cpu, elapsed, 100.0 * cpu / elapsed);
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
