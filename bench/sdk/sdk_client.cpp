// The network lighting client feeding 16 controllers of 120 LEDs each at 50 frames per
// second, as the playback thread would: the processor time of the client's thread, and the
// time from the tick (setColours) to the UpdateLEDs read and parsed by a server in this
// process (our own, on 127.0.0.1; an upper bound of the time to the bytes on the socket).
// Usage: bench_sdk_client [seconds]
#include "bench/benchutil.h"
#include "sdk/sdkclient.h"
#include "sdk/sdkserver.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <thread>

#include <unistd.h>
#include <vector>

using namespace lw::sdk;

using lwbench::threadCpuSeconds;

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const int seconds = argc > 1 ? std::max(1, atoi(argv[1])) : 20;
    constexpr int CONTROLLERS = 16, LEDS = 120, FPS = 50;
    const int frames = seconds * FPS;

    QElapsedTimer clock;
    clock.start();
    std::vector<std::atomic<qint64>> tickAt(size_t(frames) + 1);
    std::vector<qint64> latency;
    latency.reserve(size_t(frames) * CONTROLLERS);
    std::mutex latencyMutex;

    SdkServer server;
    server.setSink([&](int, const Colour* rgb, int n) {
        const qint64 now = clock.nsecsElapsed();
        const size_t frame = n > 0 ? size_t(rgb[0] & 0xFFFF) : 0;
        if (frame > 0 && frame < tickAt.size()) {
            std::lock_guard<std::mutex> lock(latencyMutex);
            latency.push_back(now - tickAt[frame].load());
        }
        return SdkServer::Shown::Yes;
    });
    QString error;
    if (!server.start(QHostAddress::LocalHost, 0, &error)) {
        std::printf("server: %s\n", qPrintable(error));
        return 1;
    }
    QVector<Controller> list;
    QVector<int> tags;
    for (int k = 0; k < CONTROLLERS; ++k) {
        list.append(makeController(TYPE_LEDSTRIP, QStringLiteral("Strip %1").arg(k), QString::fromLatin1(VENDOR),
                                   QString(), QStringLiteral("bench %1").arg(k), LEDS));
        tags.append(k);
    }
    server.setControllers(list, tags);

    SdkClient client;
    client.start({Endpoint{QStringLiteral("127.0.0.1"), server.port()}});
    QElapsedTimer wait;
    wait.start();
    while (!client.ready(0) && wait.elapsed() < 5000) QThread::msleep(10);
    if (!client.ready(0)) {
        std::printf("the client did not read the list\n");
        return 1;
    }

    // The feeding thread: every 20 ms new colours for every controller (the frame number in
    // the first LED), on absolute deadlines.
    const double cpu0 = threadCpuSeconds("sdk client");
    const long rss0 = lwbench::residentKiB();
    std::thread feeder([&] {
        std::vector<Colour> colours(LEDS);
        const auto start = std::chrono::steady_clock::now();
        for (int f = 1; f <= frames; ++f) {
            std::this_thread::sleep_until(start + std::chrono::milliseconds(20 * f));
            for (int i = 1; i < LEDS; ++i) colours[size_t(i)] = Colour((f * 7 + i) & 0xFFFFFF);
            colours[0] = Colour(f);
            tickAt[size_t(f)].store(clock.nsecsElapsed());
            for (int k = 0; k < CONTROLLERS; ++k) client.setColours(0, k, colours.data(), LEDS);
        }
    });
    feeder.join();
    QThread::msleep(200);
    const double cpu = threadCpuSeconds("sdk client") - cpu0;
    const long rss1 = lwbench::residentKiB();
    client.stop();
    server.stop();

    std::lock_guard<std::mutex> lock(latencyMutex);
    std::sort(latency.begin(), latency.end());
    auto pct = [&](double q) {
        return latency.empty() ? 0.0 : double(latency[std::min(latency.size() - 1, size_t(q * latency.size()))]) / 1e6;
    };
    std::printf("client: %d controllers x %d LEDs at %d fps for %d s: %zu updates received of %d sent by the feeder\n",
                CONTROLLERS, LEDS, FPS, seconds, latency.size(), frames * CONTROLLERS);
    std::printf("client thread: %.3f s of processor time = %.2f %% of one core\n", cpu, 100.0 * cpu / seconds);
    std::printf("tick to update parsed by the server: median %.3f ms, 99th percentile %.3f ms, largest %.3f ms\n",
                pct(0.5), pct(0.99), latency.empty() ? 0.0 : double(latency.back()) / 1e6);
    std::printf("resident memory: %ld KiB at the start, %ld KiB at the end\n", rss0, rss1);
    return 0;
}
