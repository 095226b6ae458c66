// Reports per second that one sender writes to a box of the virtual rig: frame calls made
// back to back on one thread, each building the frame from the block colours (Motion ramp
// on) and writing its report(s) and reading the reply through the registry's output lock.
#include "devices/deviceregistry.h"
#include "devices/discovery.h"
#include "devices/sendcmdthread.h"
#include "devices/virtualrig.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLoggingCategory>

#include <cstdio>

using namespace lw;

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
    auto project = std::make_unique<LightProject>();
    DeviceRegistry registry;
    auto rig = std::make_unique<VirtualRig>(std::vector<VirtualBoxSpec>{{1, 0}, {4, 0}}, false);
    VirtualRig* vr = rig.get();
    registry.setTransport(std::move(rig));
    for (int n = 0; n < 1; ++n) {
        registry.setConnected(1, n, FindUSB_36(registry, n));
        registry.setConnected(4, n, FindUSB_180(registry, n));
    }
    {
        auto w = project->writeRow(0);
        w->b_x1[1] = 5;
        w->b_x2[1] = 505;
        w->b_x1[2] = 505;
        w->b_x2[2] = 1005;
        w->block_id = 3;
    }
    for (int led = 0; led < 54; ++led) {
        project->set_block_led(led * 4, 255 - led, 128, led, 1, 0, 0, 0, 1);
        project->set_block_led(255 - led, led * 4, 30, led, 2, 0, 0, 0, 1);
    }
    sendcmdthread sender(0);
    sender.setProject(project.get());
    sender.setRegistry(&registry);

    std::printf("one sender, one virtual box, frames back to back on one thread\n");
    for (int family : {1, 4}) {
        const long before = vr->stats(family, 0).reports;
        QElapsedTimer clock;
        clock.start();
        long calls = 0;
        while (clock.elapsed() < 1000) {
            for (int i = 0; i < 100; ++i, ++calls) {
                const int block = (calls / 50) % 2 + 1; // a new block every 50 frames: steps recomputed
                if (family == 1)
                    sender.send_Command_36(0, 0, block, 1, 1);
                else
                    sender.send_Command_180(0, 0, block, 1, 1);
            }
        }
        const double seconds = clock.nsecsElapsed() / 1e9;
        const long reports = vr->stats(family, 0).reports - before;
        std::printf(
            "family %d: %ld frame calls, %ld reports in %.2f s: %.0f reports/s, %.2f us per frame call\n",
            family, calls, reports, seconds, reports / seconds, seconds * 1e6 / double(calls));
    }
    return 0;
}
