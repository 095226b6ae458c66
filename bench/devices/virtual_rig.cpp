// The share of one core that our code uses to drive a full virtual rig: 16 boxes x 5 ports
// at 50 frames per second. A driver thread sends one frame call per port every 20 ms to the
// senders (each on its own thread, queued); the sender of the box builds the frame from the
// block colours with the Motion ramp and writes it to its virtual box. Measured three ways:
//  * fan-out: every frame signal connected to all 20 senders, as the playback engine
//    connects them (19 of the 20 queued calls only find that the box is not theirs);
//  * routed: each frame call queued to its box's sender only;
//  * routed, with the live preview: each sender publishes what it shows into the preview
//    buffer, and the main thread takes the rows that changed whenever it is told to.
#include "bench/benchutil.h"
#include "core/previewbuffer.h"
#include "devices/deviceregistry.h"
#include "devices/discovery.h"
#include "devices/sendcmdthread.h"
#include "devices/virtualrig.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QThread>
#include <QTimer>

#include <sys/resource.h>

#include <cstdio>
#include <memory>
#include <vector>

using namespace lw;

namespace {

using lwbench::cpuSeconds;

class Driver : public QObject {
    Q_OBJECT
public:
    long ticks = 0;
    bool routed = false;
    sendcmdthread* senders[16] = {};
    void tick() {
        ++ticks;
        const int block = (ticks / 50) % 2 + 1;
        for (int box = 0; box < 16; ++box)
            for (int port = 0; port < 5; ++port) {
                if (routed) {
                    sendcmdthread* s = senders[box];
                    if (box < 8)
                        QMetaObject::invokeMethod(
                            s, [s, box, port, block] { s->send_Command_36(box, port, block, 1, 1); },
                            Qt::QueuedConnection);
                    else
                        QMetaObject::invokeMethod(
                            s, [s, box, port, block] { s->send_Command_180(box, port, block, 1, 1); },
                            Qt::QueuedConnection);
                } else if (box < 8) {
                    emit send_cmd36(box, port, block, 1, 1);
                } else {
                    emit send_cmd180(box, port, block, 1, 1);
                }
            }
    }
signals:
    void send_cmd36(int box, int port, int blockId, int on, int motion);
    void send_cmd180(int box, int port, int blockId, int on, int motion);
};

// The main thread's side of the preview buffer, as the timeline drains it.
class Preview : public QObject {
    Q_OBJECT
public:
    PreviewBuffer buffer;
    long received = 0; // rows taken
    uint32_t rgb[MAX_LEDS] = {};
public slots:
    void drain() {
        buffer.drained();
        int count = 0;
        for (int row = 0; row < MAX_ROWS; ++row)
            if (buffer.take(row, rgb, &count)) ++received;
    }
};

void run(bool routed, bool preview, int seconds) {
    auto project = std::make_unique<LightProject>();
    DeviceRegistry registry;
    std::vector<VirtualBoxSpec> boxes;
    for (int n = 0; n < 16; ++n)
        boxes.push_back({n < 8 ? 1 : 4, n});
    auto rig = std::make_unique<VirtualRig>(boxes, false);
    VirtualRig* vr = rig.get();
    registry.setTransport(std::move(rig));
    discoverBoxes(registry, false);
    for (int box = 0; box < 16; ++box)
        for (int port = 0; port < 5; ++port) {
            const int row = box * 5 + port;
            {
                auto w = project->writeRow(row);
                w->b_x1[1] = 5;
                w->b_x2[1] = 205;
                w->b_x1[2] = 205;
                w->b_x2[2] = 405;
                w->block_id = 3;
            }
            for (int led = 0; led < 54; ++led) {
                project->set_block_led(led * 4, 255 - led, row, led, 1, box, port, row, box < 8 ? 1 : 4);
                project->set_block_led(255 - led, led * 4, 255 - row, led, 2, box, port, row,
                                       box < 8 ? 1 : 4);
            }
        }

    Preview receiver;
    receiver.buffer.setNotify([&receiver] { QMetaObject::invokeMethod(&receiver, "drain", Qt::QueuedConnection); });
    Driver driver;
    driver.routed = routed;
    QThread driverThread;
    std::vector<std::unique_ptr<QThread>> threads;
    std::vector<std::unique_ptr<sendcmdthread>> senders;
    for (int i = 0; i < 20; ++i) {
        auto s = std::make_unique<sendcmdthread>(i);
        s->setProject(project.get());
        s->setRegistry(&registry);
        auto t = std::make_unique<QThread>();
        s->moveToThread(t.get());
        if (!routed) {
            QObject::connect(&driver, &Driver::send_cmd36, s.get(), &sendcmdthread::send_Command_36);
            QObject::connect(&driver, &Driver::send_cmd180, s.get(), &sendcmdthread::send_Command_180);
        }
        if (i < 16) driver.senders[i] = s.get();
        if (preview) s->setPreview(&receiver.buffer);
        t->start();
        senders.push_back(std::move(s));
        threads.push_back(std::move(t));
    }
    driver.moveToThread(&driverThread);
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    timer.setInterval(FRAME_MS);
    timer.moveToThread(&driverThread);
    QObject::connect(&timer, &QTimer::timeout, &driver, &Driver::tick);
    QObject::connect(&driverThread, &QThread::started, &timer, qOverload<>(&QTimer::start));
    QObject::connect(&driverThread, &QThread::finished, &timer, &QTimer::stop);

    const double cpu0 = cpuSeconds();
    QElapsedTimer wall;
    wall.start();
    driverThread.start();
    QEventLoop loop;
    QTimer::singleShot(seconds * 1000, &loop, &QEventLoop::quit);
    loop.exec(); // the main thread takes the previews meanwhile
    driverThread.quit();
    driverThread.wait();
    for (auto& s : senders)
        QMetaObject::invokeMethod(
            s.get(), [] {}, Qt::BlockingQueuedConnection);
    QCoreApplication::processEvents();
    const double cpu = cpuSeconds() - cpu0;
    const double elapsed = wall.nsecsElapsed() / 1e9;
    long reports = 0;
    for (int n = 0; n < 16; ++n)
        reports += vr->stats(n < 8 ? 1 : 4, n).reports;
    std::printf(
        "%s: %ld ticks, %ld reports (%.0f/s), %ld preview rows taken, %ld frames skipped; CPU %.3f s in %.2f s = "
        "%.1f %% of one core\n",
        routed ? (preview ? "routed, live preview" : "routed") : "fan-out to 20 senders", driver.ticks,
        reports, reports / elapsed, receiver.received, registry.framesSkipped.load(), cpu, elapsed,
        100.0 * cpu / elapsed);
    for (auto& t : threads) {
        t->quit();
        t->wait();
    }
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
    const int seconds = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    std::printf(
        "virtual rig: 16 boxes x 5 ports (8 of family 1, 8 of family 4), Motion on, 50 frames/s, %d s\n",
        seconds);
    run(false, false, seconds);
    run(true, false, seconds);
    run(true, true, seconds);
    return 0;
}

#include "virtual_rig.moc"
