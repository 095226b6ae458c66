// The network lighting client as the editor plays it, in the same run as a full rig's output:
// 64 rows on the sixteen boxes of the virtual rig (four ports each) and 16 network rows of
// 120 LEDs whose controllers a lighting server in this process offers, all played by the
// play clock at 50 frames a second. Every block lasts two frames and has colours of its own,
// so every network row changes every other frame. Prints the processor time of the client's
// thread and of the playback thread, the time from the clock's tick to the UpdateLEDs bytes
// handed to the socket (the client's sent hook, after its flush), and to the UpdateLEDs
// parsed by the server.
// Usage: bench_sdk_client_rig [seconds] [normal]
#include "bench/benchutil.h"
#include "bench/realtimekit_standin.h"
#include "core/devicecatalog.h"
#include "core/setupplan.h"
#include "devices/deviceregistry.h"
#include "devices/discovery.h"
#include "devices/virtualrig.h"
#include "playback/cmd_compute.h"
#include "playback/sdklink.h"
#include "sdk/sdkclient.h"
#include "sdk/sdkserver.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <mutex>
#include <vector>

#include <unistd.h>

using namespace lw;
using namespace lw::sdk;

using lwbench::threadCpuSeconds;

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    // The playback threads and the client run real-time as on a desktop with RealtimeKit
    // (a stand-in where this machine has none; "normal" as the second argument: without).
    const bool normal = argc > 2 && QByteArray(argv[2]) == "normal";
    QString why = QStringLiteral("\"normal\" was asked for");
    const bool standIn = !normal && lwbench::startRealtimeKitStandIn(&why);
    const int seconds = argc > 1 ? std::max(1, atoi(argv[1])) : 20;
    constexpr int BOXES = 16, BOX_ROWS = BOXES * 4, NET_ROWS = 16, LEDS = 120, BLOCKS = 1500;

    // The rig: sixteen boxes of family 1.
    QString spec;
    for (int b = 0; b < BOXES; ++b) spec += QStringLiteral("%1:%2,").arg(b % 2 ? 4 : 1).arg(b);
    spec.chop(1);
    std::vector<VirtualBoxSpec> boxes;
    bool keyboard = false;
    QString error;
    if (!VirtualRig::parseSpec(spec, &boxes, &keyboard, &error)) {
        std::printf("rig: %s\n", qPrintable(error));
        return 1;
    }
    auto ownRig = std::make_unique<VirtualRig>(boxes, false);
    VirtualRig* rig = ownRig.get();
    DeviceRegistry::instance().setTransport(std::move(ownRig));
    const DiscoveryResult found = discoverBoxes(DeviceRegistry::instance(), false);

    // The lighting server with the 16 controllers; LED 0 of an update says its block.
    QElapsedTimer clock;
    clock.start();
    std::vector<std::atomic<qint64>> blockTick(BLOCKS + 2);
    std::vector<std::atomic<bool>> seen(BLOCKS + 2);
    std::vector<qint64> latency;
    latency.reserve(size_t(seconds) * 50 * NET_ROWS);
    std::mutex latencyMutex;
    std::atomic<long> updates{0};
    SdkServer server;
    server.setSink([&](int tag, const Colour* rgb, int n) {
        const qint64 now = clock.nsecsElapsed();
        updates.fetch_add(1, std::memory_order_relaxed);
        const size_t block = n > 0 ? size_t(rgb[0] & 0xFFFF) : 0;
        if (block > 0 && block < blockTick.size() && blockTick[block].load() > 0) {
            std::lock_guard<std::mutex> lock(latencyMutex);
            latency.push_back(now - blockTick[block].load());
        }
        (void)tag;
        return SdkServer::Shown::Yes;
    });
    if (!server.start(QHostAddress::LocalHost, 0, &error)) {
        std::printf("server: %s\n", qPrintable(error));
        return 1;
    }
    QVector<Controller> list;
    QVector<int> tags;
    for (int k = 0; k < NET_ROWS; ++k) {
        list.append(makeController(TYPE_LEDSTRIP, QStringLiteral("Strip %1").arg(k), QString::fromLatin1(VENDOR),
                                   QString(), QStringLiteral("bench %1").arg(k), LEDS));
        tags.append(k);
    }
    server.setControllers(list, tags);

    // The show: every row a run of two-frame blocks; block j's LED 0 of a network row is j.
    auto project = std::make_unique<LightProject>();
    QVector<RowPlan> plan;
    for (int r = 0; r < BOX_ROWS; ++r)
        plan.append({1, r / 4, r % 4, boxes[size_t(r / 4)].family, ledCount(1), {}, {}});
    QVector<NetworkDevice> net;
    for (int k = 0; k < NET_ROWS; ++k) net.append({list[k].name, list[k].location, LEDS});
    appendNetworkRows(plan, net);
    writeRowRecords(*project, plan);
    for (int r = 0; r < plan.size(); ++r) {
        auto w = project->writeRow(r);
        for (int j = 1; j <= BLOCKS; ++j) {
            w->b_x1[j] = TIMELINE_ORIGIN_X + 2 * (j - 1);
            w->b_x2[j] = w->b_x1[j] + 2;
        }
        w->block_id = BLOCKS + 1;
    }
    for (int r = 0; r < plan.size(); ++r) {
        auto b = project->writeBox(plan[r].box);
        for (int j = 1; j <= BLOCKS; ++j)
            for (int i = 0; i < plan[r].leds; ++i) {
                const uint32_t c = i == 0 && plan[r].family == FAMILY_NETWORK ? uint32_t(j) : uint32_t(j * 31 + i * 7 + r);
                b.setLed(plan[r].port, j, i, rgbRed(c), rgbGreen(c), rgbBlue(c));
            }
    }

    cmd_compute cmd(*project);
    // The play clock ticks on a thread of its own, as in the editor.
    QThread playThread;
    playThread.setObjectName(QStringLiteral("playback"));
    cmd.moveToThread(&playThread);
    playThread.start();
    QMetaObject::invokeMethod(&cmd, "requestRealtime", Qt::QueuedConnection);
    for (int r = 0; r < plan.size(); ++r) cmd.assign_row(plan[r].box, plan[r].port, r, plan[r].family);
    SdkClient client;
    // Tick to the bytes on the socket: recorded on the client's thread, in room kept beforehand.
    struct OnSocket {
        QElapsedTimer* clock;
        std::vector<std::atomic<qint64>>* blockTick;
        std::vector<qint64> latency;
        std::mutex mutex;
    } onSocket{&clock, &blockTick, {}, {}};
    onSocket.latency.reserve(size_t(seconds) * 50 * NET_ROWS);
    client.setSentHook(
        [](void* context, int, int, Colour rgb0) {
            auto* o = static_cast<OnSocket*>(context);
            const qint64 now = o->clock->nsecsElapsed();
            const size_t block = size_t(rgb0 & 0xFFFF);
            if (block == 0 || block >= o->blockTick->size() || (*o->blockTick)[block].load() <= 0) return;
            std::lock_guard<std::mutex> lock(o->mutex);
            if (o->latency.size() < o->latency.capacity()) o->latency.push_back(now - (*o->blockTick)[block].load());
        },
        &onSocket);
    ClientFeed feed(client);
    cmd.setNetworkOutput(&feed);
    client.start({Endpoint{QStringLiteral("127.0.0.1"), server.port()}});
    QElapsedTimer wait;
    wait.start();
    while (!client.ready(0) && wait.elapsed() < 5000) QThread::msleep(10);
    const int matched = feed.match(*project, client.controllers());
    if (matched != NET_ROWS) {
        std::printf("only %d of %d network rows found their controller\n", matched, NET_ROWS);
        return 1;
    }
    // The tick of each block's first frame, on the playback thread (this one).
    QObject::connect(&cmd, &cmd_compute::send_frame, &cmd, [&](int x) {
        const int block = (x - TIMELINE_ORIGIN_X) / 2 + 1;
        if (block > 0 && block < int(blockTick.size()) && !seen[size_t(block)].exchange(true))
            blockTick[size_t(block)].store(clock.nsecsElapsed());
    }, Qt::DirectConnection);

    const double client0 = threadCpuSeconds("sdk client"), play0 = threadCpuSeconds("playback");
    const double all0 = lwbench::cpuSeconds();
    const long rss0 = lwbench::residentKiB();
    cmd.startPlay(TIMELINE_ORIGIN_X, 1);
    QTimer::singleShot(seconds * 1000, &app, [&] {
        cmd.stopPlay();
        QTimer::singleShot(200, &app, &QCoreApplication::quit);
    });
    app.exec();
    const double clientCpu = threadCpuSeconds("sdk client") - client0;
    const double playCpu = threadCpuSeconds("playback") - play0;
    const double allCpu = lwbench::cpuSeconds() - all0;
    const long rss1 = lwbench::residentKiB();
    playThread.quit();
    playThread.wait();
    cmd.setNetworkOutput(nullptr);
    client.stop();
    server.stop();

    long boxReports = 0;
    for (const VirtualBoxSpec& b : boxes) boxReports += rig->stats(b.family, b.box).reports;
    std::lock_guard<std::mutex> lock(latencyMutex);
    std::sort(latency.begin(), latency.end());
    std::sort(onSocket.latency.begin(), onSocket.latency.end());
    auto pctOf = [](const std::vector<qint64>& v, double q) {
        return v.empty() ? 0.0 : double(v[std::min(v.size() - 1, size_t(q * v.size()))]) / 1e6;
    };
    auto pct = [&](double q) { return pctOf(latency, q); };
    if (standIn)
        std::printf("scheduling: %d threads real-time through RealtimeKit (a stand-in on a private bus)\n",
                    lwbench::realtimeKitGrants());
    else
        std::printf("scheduling: normal priority, no RealtimeKit (%s)\n", qPrintable(why));
    std::printf("rig: %d boxes found, %d box rows, %d network rows of %d LEDs; %ld frames played, %ld skipped, %s\n",
                int(found.listed.size()), BOX_ROWS, NET_ROWS, LEDS, cmd.framesPlayed(), cmd.framesSkipped(),
                qPrintable(QStringLiteral("%1 reports taken by the boxes").arg(boxReports)));
    std::printf("server: %ld updates received, %zu with a tick\n", updates.load(), latency.size());
    std::printf("client thread: %.3f s of processor time in %d s = %.2f %% of one core\n", clientCpu, seconds,
                100.0 * clientCpu / seconds);
    std::printf("playback thread: %.2f %% of one core; whole process: %.2f %% of one core\n", 100.0 * playCpu / seconds,
                100.0 * allCpu / seconds);
    std::printf("tick to UpdateLEDs bytes on the socket: %zu updates, median %.3f ms, 99th percentile %.3f ms, largest "
                "%.3f ms\n",
                onSocket.latency.size(), pctOf(onSocket.latency, 0.5), pctOf(onSocket.latency, 0.99),
                onSocket.latency.empty() ? 0.0 : double(onSocket.latency.back()) / 1e6);
    std::printf("tick to UpdateLEDs parsed by the server: median %.3f ms, 99th percentile %.3f ms, largest %.3f ms\n",
                pct(0.5), pct(0.99), latency.empty() ? 0.0 : double(latency.back()) / 1e6);
    std::printf("resident memory: %ld KiB at the start, %ld KiB at the end\n", rss0, rss1);
    return 0;
}
