// The network lighting server under load while the show plays on the virtual rig: 8 clients
// each send UpdateLEDs 100 times a second (the show wins, so the server reads, checks and
// drops every one). Measured: the gaps between the frames box 1 takes (one frame is 20 ms),
// the updates the server read, and resident memory at the start and the end.
// Usage: bench_sdk_server [seconds]
#include "bench/benchutil.h"
#include "devices/deviceregistry.h"
#include "devices/discovery.h"
#include "devices/virtualrig.h"
#include "playback/cmd_compute.h"
#include "playback/sdklink.h"
#include "sdk/rowcontrollers.h"
#include "sdk/sdkserver.h"

#include <QCoreApplication>
#include <QThread>
#include <QTimer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <thread>
#include <vector>

using namespace lw;
using namespace lw::sdk;

namespace {
// One client on a plain blocking socket: UpdateLEDs for controller k every 10 ms.
void runClient(quint16 port, int k, int leds, std::atomic<bool>& stop, std::atomic<long>& sent) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        close(fd);
        return;
    }
    std::vector<Colour> colours(static_cast<size_t>(leds));
    QByteArray bytes;
    const auto start = std::chrono::steady_clock::now();
    for (long i = 1; !stop.load(); ++i) {
        std::this_thread::sleep_until(start + std::chrono::milliseconds(10 * i));
        for (int l = 0; l < leds; ++l) colours[size_t(l)] = Colour((i + l) & 0xFFFFFF);
        const int n = writeUpdateLeds(bytes, uint32_t(k), colours.data(), leds);
        if (send(fd, bytes.constData(), size_t(n), MSG_NOSIGNAL) == n) sent.fetch_add(1);
    }
    close(fd);
}
} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const int seconds = argc > 1 ? std::max(2, atoi(argv[1])) : 60;
    constexpr int CLIENTS = 8;

    auto rig = std::make_unique<VirtualRig>(VirtualRig::defaultBoxes(), false);
    VirtualRig* r = rig.get();
    DeviceRegistry::instance().setTransport(std::move(rig));
    discoverBoxes(DeviceRegistry::instance(), false);

    // Two rows, on box 0 (family 1) and box 1 (family 4), each a run of two-frame blocks over
    // the whole strip, so that the show sends both boxes frames all the time.
    auto project = std::make_unique<LightProject>();
    cmd_compute playback(*project);
    {
        LightProject::DevicesWrite d = project->writeDevices();
        d[0].Box = 0, d[0].Device = 0, d[0].Product = FAMILY_36, d[0].DeviceType = 1, d[0].LED_Num = 12;
        d[1].Box = 1, d[1].Device = 0, d[1].Product = FAMILY_180, d[1].DeviceType = 7, d[1].LED_Num = 12;
    }
    project->deviceCount.store(2);
    playback.assign_row(0, 0, 0, FAMILY_36);
    playback.assign_row(1, 0, 1, FAMILY_180);
    for (int row = 0; row < 2; ++row) {
        LightProject::RowWrite w = project->writeRow(row);
        const int blocks = MAX_FRAMES / 2;
        for (int j = 1; j <= blocks; ++j) { // two frames each, edge to edge, Motion on every other
            w->b_x1[j] = TIMELINE_ORIGIN_X + 2 * (j - 1);
            w->b_x2[j] = w->b_x1[j] + 2;
            w->block_motion[j] = uint8_t(j % 2);
        }
        w->block_id = blocks + 1;
    }

    SdkServer server;
    server.setSink(serverSink(playback));
    QString error;
    if (!server.start(QHostAddress::LocalHost, 0, &error)) {
        std::printf("server: %s\n", qPrintable(error));
        return 1;
    }
    QVector<int> rows;
    server.setControllers(rowControllers(*project, &rows), rows);

    r->setCapture(FAMILY_180, 1, true);
    playback.startPlay(TIMELINE_ORIGIN_X, 1);
    std::atomic<bool> stop{false};
    std::atomic<long> sent{0};
    std::vector<std::thread> clients;
    for (int c = 0; c < CLIENTS; ++c)
        clients.emplace_back(runClient, server.port(), c % 2, 12, std::ref(stop), std::ref(sent));
    long rssEarly = 0;
    QTimer::singleShot(2000, [&] { rssEarly = lwbench::residentKiB(); });
    QTimer::singleShot(seconds * 1000, [&] { app.quit(); });
    app.exec();
    const long rssLate = lwbench::residentKiB();
    stop.store(true);
    for (std::thread& t : clients) t.join();
    playback.stopPlay();
    const QList<qint64> at = r->capturedTimes(FAMILY_180, 1);
    r->setCapture(FAMILY_180, 1, false);

    std::printf("show: %ld frames played, %ld skipped; box 1 took %ld reports in all\n", playback.framesPlayed(),
                playback.framesSkipped(), r->stats(FAMILY_180, 1).reports);
    std::vector<double> gaps;
    for (int i = 1; i < at.size(); ++i) gaps.push_back(double(at[i] - at[i - 1]) / 1e6);
    std::sort(gaps.begin(), gaps.end());
    auto pct = [&gaps](double q) { return gaps.empty() ? 0.0 : gaps[std::min(gaps.size() - 1, size_t(q * gaps.size()))]; };
    std::printf("server: %d clients x 100 updates/s for %d s: %ld sent, %ld read and dropped (the show plays), %ld shown\n",
                CLIENTS, seconds, sent.load(), server.updatesDropped(), server.updatesShown());
    std::printf("box 1 took %d frames; gap between frames: median %.3f ms, 99th percentile %.3f ms, largest %.3f ms\n",
                int(at.size()), pct(0.5), pct(0.99), gaps.empty() ? 0.0 : gaps.back());
    std::printf("resident memory: %ld KiB after 2 s, %ld KiB at the end\n", rssEarly, rssLate);
    std::fflush(stdout);
    server.stop();
    DeviceRegistry::instance().setTransport(nullptr);
    return 0;
}
