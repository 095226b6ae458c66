// Playback that the window cannot stall: the editor plays a show on the virtual rig for ten
// seconds in each of four conditions, and the frames that reach one box (box 1, family 4)
// are counted and timed where the box takes them:
//   idle;
//   two busy processes on the machine;
//   the other box pulled out and plugged in again every second (a rediscovery each time,
//   each opening of a box taking 100 ms as on real hardware);
//   the window frozen for 500 ms every 2 s.
// Printed per condition: frames at the box against the 500 due, the gap between frames
// (median, 99th percentile, largest), the 99th percentile and largest gap between the clock's
// own ticks, the hand-over from a tick to the box (99th percentile and largest time from the
// clock's tick to the frame at the box, through the box's sender thread), the clock's count of
// frames played and skipped, and the share of one core the window thread used meanwhile.
// Run offscreen (QT_QPA_PLATFORM=offscreen). Arguments: seconds per condition (10); optionally
// the conditions to run, as their numbers 0-3 in one word ("1" runs only the busy processes);
// optionally "normal".
// Scheduling: a desktop grants the playback threads real-time priority through RealtimeKit.
// Where this machine has none, a stand-in on a private bus grants it the same way (it needs
// the right to set real-time scheduling), so the playback takes the desktop's path. With
// "normal" there is no stand-in, and the threads run as on a machine without RealtimeKit.
// The first line says which.
#include "core/appglobals.h"
#include "app/mainwindow.h"
#include "devices/devicesetup.h"
#include "devices/hotplug.h"
#include "devices/virtualrig.h"
#include "layout/controller_view.h"
#include "playback/cmd_compute.h"
#include "core/lightproject.h"
#include "timeline/timebar.h"

#include "bench/realtimekit_standin.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <thread>
#include <vector>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace lw;

namespace {

constexpr int BLOCKS = 1500; // two frames each: the whole minute

// Runs the window's event loop for ms, as the program would, without polling it.
void waitMs(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

struct Figures {
    int frames = 0;
    double median = 0, p99 = 0, largest = 0;
};

// Frame reports (0x24) a box took within [from, from + span) of the steady clock.
Figures gapsOf(const std::vector<qint64>& t);

std::vector<qint64> framesAt(const QList<QByteArray>& reports, const QList<qint64>& at, qint64 from, qint64 span) {
    std::vector<qint64> t;
    for (int i = 0; i < reports.size(); ++i)
        if (reports[i].size() > 4 && uint8_t(reports[i][4]) == 0x24 && at[i] >= from && at[i] < from + span)
            t.push_back(at[i]);
    return t;
}

// The hand-over: for each frame at the box, the time since the clock's latest tick before it
// (the tick decides the frame and hands it to the box's sender thread). p99 and largest, in ms.
std::pair<double, double> handOver(const std::vector<qint64>& frames, const std::vector<qint64>& ticks) {
    std::vector<double> d;
    size_t k = 0;
    for (qint64 t : frames) {
        while (k + 1 < ticks.size() && ticks[k + 1] <= t) ++k;
        if (k < ticks.size() && ticks[k] <= t) d.push_back(double(t - ticks[k]) / 1e6);
    }
    if (d.empty()) return {0, 0};
    std::sort(d.begin(), d.end());
    return {d[std::min(d.size() - 1, size_t(0.99 * double(d.size())))], d.back()};
}

Figures gapsOf(const std::vector<qint64>& t) {
    Figures f;
    f.frames = int(t.size());
    std::vector<double> gaps;
    for (size_t i = 1; i < t.size(); ++i)
        gaps.push_back(double(t[i] - t[i - 1]) / 1e6);
    std::sort(gaps.begin(), gaps.end());
    if (!gaps.empty()) {
        f.median = gaps[gaps.size() / 2];
        f.p99 = gaps[std::min(gaps.size() - 1, size_t(0.99 * double(gaps.size())))];
        f.largest = gaps.back();
    }
    return f;
}

// CPU time the calling thread has used, in ms.
double threadCpuMs() {
    rusage u{};
    getrusage(RUSAGE_THREAD, &u);
    return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
}

qint64 steadyNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

int main(int argc, char* argv[]) {
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    const int seconds = argc > 1 ? std::max(2, atoi(argv[1])) : 10;
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& msg) {
        if (type >= QtWarningMsg) std::fprintf(stderr, "%s\n", qPrintable(msg));
    });

    const bool normal = argc > 3 && QByteArray(argv[3]) == "normal";
    QString why = QStringLiteral("\"normal\" was asked for");
    const bool standIn = !normal && lwbench::startRealtimeKitStandIn(&why);

    QTemporaryDir dir;
    useAppFilesIn(qEnvironmentVariable("LW_BIN_DIR", QCoreApplication::applicationDirPath() + "/../bin"), dir.path());
    if (!setupDeviceTransport({"Lumaweave", "--virtual-rig"})) return 1;
    VirtualRig* rig = activeVirtualRig();

    MainWindow w;
    w.show();
    Controller_view* page = w.controllerView();
    page->edit_box(0);
    page->currentIndex(1, 1);
    page->edit_box(1);
    page->currentIndex(1, 17);
    page->doneButton()->click();
    LightProject& p = LightProject::instance();
    for (int row = 0; row < 2; ++row) {
        int box, port;
        {
            auto d = p.readDevices();
            box = d[row].Box;
            port = d[row].Device;
        }
        {
            auto r = p.writeRow(row);
            for (int i = 1; i <= BLOCKS; ++i) {
                r->b_x1[i] = TIMELINE_ORIGIN_X + 2 * (i - 1);
                r->b_x2[i] = r->b_x1[i] + 2;
            }
            r->block_id = BLOCKS + 1;
        }
        auto b = p.writeBox(box);
        for (int i = 1; i <= BLOCKS; ++i)
            for (int k = 0; k < 12; ++k)
                b.setLed(port, i, k, i % 250 + 1, k * 20, 255 - i % 250);
    }
    for (int row = 0; row < 2; ++row)
        w.timeBar()->openproject(row);
    auto* monitor = w.findChild<HotplugMonitor*>();
    cmd_compute* playback = w.timeBar()->editor().playback();
    const QString box0 = QStringLiteral("\\\\?\\HID#VID_264A&PID_2135#7&1&0000#{4d1e55b2-f16f-11cf-88cb-001111000030}");

    // The clock's ticks, taken on the playback thread into room made beforehand.
    std::vector<qint64> ticks(size_t(seconds + 2) * 60);
    std::atomic<size_t> tickCount{0};
    QObject::connect(
        playback, &cmd_compute::send_frame, playback,
        [&](int) {
            const size_t i = tickCount.load(std::memory_order_relaxed);
            if (i < ticks.size()) ticks[i] = steadyNs();
            tickCount.store(i + 1, std::memory_order_release);
        },
        Qt::DirectConnection);

    const char* names[] = {"idle", "two busy processes", "a rediscovery every second",
                           "window frozen 500 ms every 2 s"};
    waitMs(1600); // the threads' requests are answered within the bus's first contact
    if (standIn)
        std::printf("scheduling: %d playback threads real-time through RealtimeKit (a stand-in on a private bus)\n",
                    lwbench::realtimeKitGrants());
    else
        std::printf("scheduling: normal priority with short time slices, no RealtimeKit (%s)\n", qPrintable(why));
    std::printf("%d s of play per condition; frames counted where box 1 takes them (%d due)\n", seconds,
                seconds * 1000 / FRAME_MS);
    std::printf("%-32s %6s %8s %10s %10s %10s %10s %10s %10s %10s %7s %7s %7s\n", "condition", "frames", "share",
                "gap med", "gap p99", "gap max", "tick p99", "tick max", "hand p99", "hand max", "played", "skipped",
                "window");
    const QByteArray only = argc > 2 ? QByteArray(argv[2]) : QByteArray("0123");
    for (int condition = 0; condition < 4; ++condition) {
        if (!only.contains(char('0' + condition))) continue;
        w.timeBar()->editor().set_line_pos(TIMELINE_ORIGIN_X);
        rig->setCapture(FAMILY_180, 1, true);
        std::vector<pid_t> busy;
        if (condition == 1)
            for (int k = 0; k < 2; ++k) {
                const pid_t child = fork();
                if (child == 0) {
                    volatile unsigned long spin = 0;
                    for (;;) ++spin;
                }
                busy.push_back(child);
            }
        QTimer disturbance;
        int rediscoveries = 0, freezes = 0;
        if (condition == 2) {
            rig->setOpenDelay(100);
            disturbance.setInterval(1000);
            QObject::connect(&disturbance, &QTimer::timeout, [&] {
                rig->unplug(FAMILY_36, 0);
                emit monitor->removed(box0);
                rig->replug(FAMILY_36, 0);
                emit monitor->arrived(box0);
                ++rediscoveries;
            });
        } else if (condition == 3) {
            disturbance.setInterval(2000);
            QObject::connect(&disturbance, &QTimer::timeout, [&] {
                std::this_thread::sleep_for(std::chrono::milliseconds(500));
                ++freezes;
            });
        }
        tickCount.store(0, std::memory_order_relaxed);
        const double cpuBefore = threadCpuMs();
        w.playButton()->click();
        const qint64 from = steadyNs() + 200 * 1000000LL; // the first frames settle
        if (condition >= 2) disturbance.start(); // idle and busy have no disturbance of the window
        waitMs(200 + seconds * 1000);
        disturbance.stop();
        w.playButton()->click();
        const double windowCpu = 100.0 * (threadCpuMs() - cpuBefore) / (200 + seconds * 1000);
        page->waitForScan();
        rig->setOpenDelay(0);
        for (pid_t child : busy) {
            kill(child, SIGKILL);
            waitpid(child, nullptr, 0);
        }
        waitMs(100);
        const std::vector<qint64> atBox =
            framesAt(rig->captured(FAMILY_180, 1), rig->capturedTimes(FAMILY_180, 1), from, qint64(seconds) * 1000000000LL);
        const Figures f = gapsOf(atBox);
        const int due = seconds * 1000 / FRAME_MS;
        std::vector<qint64> window;
        for (size_t i = 0; i < std::min(tickCount.load(std::memory_order_acquire), ticks.size()); ++i)
            if (ticks[i] >= from && ticks[i] < from + qint64(seconds) * 1000000000LL) window.push_back(ticks[i]);
        const Figures clock = gapsOf(window);
        const std::pair<double, double> hand = handOver(atBox, window);
        std::printf("%-32s %6d %7.2f%% %7.2f ms %7.2f ms %7.2f ms %7.2f ms %7.2f ms %7.2f ms %7.2f ms %7ld %7ld %6.1f%%",
                    names[condition], f.frames, 100.0 * f.frames / due, f.median, f.p99, f.largest, clock.p99,
                    clock.largest, hand.first, hand.second, playback->framesPlayed(), playback->framesSkipped(),
                    windowCpu);
        if (condition == 2) std::printf("  (%d rediscoveries)", rediscoveries);
        if (condition == 3) std::printf("  (%d freezes)", freezes);
        std::printf("\n");
        std::fflush(stdout);
        rig->setCapture(FAMILY_180, 1, false);
    }
    return 0;
}
