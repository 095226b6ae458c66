// Playback that the window cannot stall, driven as a user does: the set-up page, the Play
// button, a window that freezes for half a second, a controller pulled out and plugged in
// again while the show plays, Space pressed while a project opens, and a show emptied while
// it plays. The show is a run of two-frame blocks, each its own colour, so every frame a box
// takes says which frame it is. What is checked is counted at the boxes (which frames, in
// which order), never against the clock of a machine that may be busy elsewhere.
#include "core/appglobals.h"
#include "app/dialogs.h"
#include "devices/sendcmdthread.h"
#include "app/mainwindow.h"
#include "devices/devicesetup.h"
#include "devices/hotplug.h"
#include "devices/virtualrig.h"
#include "layout/controller_view.h"
#include "layout/devicecanvas.h"
#include "playback/cmd_compute.h"
#include "core/lightproject.h"
#include "timeline/timebar.h"

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QtTest>

#include <atomic>
#include <chrono>
#include <thread>

#include <time.h>

using namespace lw;

namespace {

constexpr int BLOCKS = 600; // two frames each: 24 s of show, never reached
constexpr int BLOCK_PX = 2;

qint64 nowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The frames the clock plays, as it plays them (on the playback thread); read once playing
// has stopped. Allocated before the show starts.
struct FrameLog {
    std::vector<int> x = std::vector<int>(8000);
    std::vector<qint64> at = std::vector<qint64>(8000);
    std::atomic<int> count{0};
    void add(int frameX) {
        const int i = count.load(std::memory_order_relaxed);
        if (i >= int(x.size())) return;
        x[size_t(i)] = frameX;
        at[size_t(i)] = nowNs();
        count.store(i + 1, std::memory_order_release);
    }
};

// The CPU time a thread of this process has used, in ns, found by its name ("playback").
// The kernel's per-thread CPU clock of a thread id is (~tid << 3) | 6.
qint64 threadCpuNs(const QString& name) {
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString& tid : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(tid + QStringLiteral("/comm")));
        if (!comm.open(QIODevice::ReadOnly) || QString::fromUtf8(comm.readAll()).trimmed() != name) continue;
        const clockid_t clock = clockid_t((~unsigned(tid.toInt()) << 3) | 6);
        timespec t{};
        if (clock_gettime(clock, &t) != 0) return -1;
        return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
    }
    return -1;
}

// Block i (1-based) lies at [5 + 2(i-1), 5 + 2i) and lights LED 0 with red = i % 250 + 1.
int blockOf(int x) {
    return (x - TIMELINE_ORIGIN_X) / BLOCK_PX + 1;
}
int redOf(int block) {
    return block % 250 + 1;
}

} // namespace

class TestPlayback : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    LightProject& p = LightProject::instance();
    VirtualRig* rig = nullptr;

    // The red byte of LED 0 in every frame report a port of a box took, in order. Family 1
    // sends two reports a frame (LED 0 in the first, from byte 8), family 4 one (from byte
    // 5); each LED is green, red, blue.
    QList<int> framesAt(int family, int box, int port, QList<qint64>* times = nullptr) const {
        QList<int> reds;
        const QList<QByteArray> reports = rig->captured(family, box);
        const QList<qint64> at = rig->capturedTimes(family, box);
        for (int i = 0; i < reports.size(); ++i) {
            const QByteArray& r = reports[i];
            if (r.size() < 12 || uint8_t(r[1]) != 0x32 || uint8_t(r[4]) != 0x24 || r[3] != port + 1) continue;
            if (family == FAMILY_36 && r[6] != 1) continue;
            reds << uint8_t(r[family == FAMILY_36 ? 9 : 6]);
            if (times) *times << at[i];
        }
        return reds;
    }

    // The main window on the rig's two boxes (port 1 of each), the show laid on both rows.
    void setUp(MainWindow& w) {
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        Controller_view* page = w.controllerView();
        QCOMPARE(page->setup().shownCount(), 2);
        page->edit_box(0);
        page->currentIndex(1, 1); // family 1 box 0, port 1
        page->edit_box(1);
        page->currentIndex(1, 17); // family 4 box 1, port 1
        QTest::mouseClick(page->doneButton(), Qt::LeftButton);
        QVERIFY(!page->isVisible());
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
                    r->b_x1[i] = TIMELINE_ORIGIN_X + BLOCK_PX * (i - 1);
                    r->b_x2[i] = r->b_x1[i] + BLOCK_PX;
                }
                r->block_id = BLOCKS + 1;
            }
            {
                auto b = p.writeBox(box);
                for (int i = 1; i <= BLOCKS; ++i)
                    b.setLed(port, i, 0, redOf(i), 0, 0);
            }
            w.timeBar()->openproject(row);
        }
        w.timeBar()->editor().set_line_pos(TIMELINE_ORIGIN_X);
        rig->setCapture(FAMILY_36, 0, true);
        rig->setCapture(FAMILY_180, 1, true);
    }

    // The frames the clock plays from now on, taken on the playback thread.
    static std::unique_ptr<FrameLog> logFrames(MainWindow& w) {
        auto log = std::make_unique<FrameLog>();
        FrameLog* to = log.get();
        cmd_compute* playback = w.timeBar()->editor().playback();
        connect(playback, &cmd_compute::send_frame, playback, [to](int x) { to->add(x); }, Qt::DirectConnection);
        return log;
    }

    // The clock's steps were one frame each except where it counted skipped frames (a tick
    // that came late). The box took frames the clock played, in the order played, each
    // once; a frame played that the box did not take gave way to a newer one for its port
    // while it waited for a sender that fell behind, which the sender counted.
    void checkEveryFrame(const FrameLog& log, const cmd_compute& playback, int family, int box) {
        // About a second of play: enough frames to judge, also when a slowed build (the race
        // checker on a busy machine) skips some.
        const int n = log.count.load(std::memory_order_acquire);
        QVERIFY2(n > 20, qPrintable(QString::number(n)));
        QCOMPARE(log.x[0], TIMELINE_ORIGIN_X);
        long jumped = 0;
        for (int i = 1; i < n; ++i) {
            const int step = log.x[size_t(i)] - log.x[size_t(i - 1)];
            QVERIFY2(step >= 1, qPrintable(QStringLiteral("frame %1 after %2").arg(log.x[size_t(i)]).arg(log.x[size_t(i - 1)])));
            jumped += step - 1;
        }
        QCOMPARE(jumped, playback.framesSkipped());
        QList<int> expected;
        for (int i = 0; i < n; ++i)
            expected << redOf(blockOf(log.x[size_t(i)]));
        const QList<int> got = framesAt(family, box, 0);
        int at = 0; // where in the frames played the box's frame k lies
        for (int k = 0; k < got.size(); ++k, ++at) {
            while (at < n && expected[at] != got[k]) ++at;
            QVERIFY2(at < n, qPrintable(QStringLiteral("the box's frame %1 (red %2) was not played there").arg(k).arg(got[k])));
        }
        // Stop drops what still waits for the sender: the last frame may not go out.
        const long gaveWay = playback.sender(box)->staleCallsDropped();
        QVERIFY2(got.size() <= n && got.size() + gaveWay >= n - 1,
                 qPrintable(QStringLiteral("%1 frames played, %2 taken, %3 gave way").arg(n).arg(got.size()).arg(gaveWay)));
    }

    // Over the next second, the CPU time the playback thread uses (ns).
    static qint64 playbackCpuOverASecond() {
        const qint64 before = threadCpuNs(QStringLiteral("playback"));
        QTest::qWait(1000);
        const qint64 after = threadCpuNs(QStringLiteral("playback"));
        return before < 0 || after < 0 ? -1 : after - before;
    }

private slots:
    void initTestCase() {
        useAppFilesIn(qEnvironmentVariable("LW_BIN_DIR"), dir.path());
        QVERIFY(setupDeviceTransport({"Lumaweave", "--virtual-rig"}));
        rig = activeVirtualRig();
        QVERIFY(rig);
    }

    void init() {
        p.reset();
        QFile::remove(appPaths().boxIniPath); // each case confirms its own set-up
    }

    // The window freezes for half a second while the show plays: the frames go on reaching
    // the box, every one of them, in order, and the red line catches up afterwards.
    void aFrozenWindowSkipsNoFrame() {
        MainWindow w;
        setUp(w);
        if (QTest::currentTestFailed()) return;
        const std::unique_ptr<FrameLog> logged = logFrames(w);
        const FrameLog& log = *logged;
        std::atomic<long> framesBefore{-1}, framesAfter{-1};
        QTimer::singleShot(300, &w, [&] {
            framesBefore = framesAt(FAMILY_180, 1, 0).size();
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            framesAfter = framesAt(FAMILY_180, 1, 0).size();
        });
        QTest::mouseClick(w.playButton(), Qt::LeftButton);
        QVERIFY(w.timeBar()->editor().isPlaying());
        QTRY_VERIFY(framesAfter >= 0);
        QTest::qWait(400);
        const int lineAfterThaw = w.timeBar()->editor().lineX();
        QVERIFY2(lineAfterThaw > TIMELINE_ORIGIN_X + 40, qPrintable(QString::number(lineAfterThaw)));
        QTest::mouseClick(w.playButton(), Qt::LeftButton);
        QVERIFY(!w.timeBar()->editor().isPlaying());
        QTest::qWait(100); // the last frame's reports
        const int atStop = framesAt(FAMILY_180, 1, 0).size();
        QTest::qWait(200);
        QCOMPARE(framesAt(FAMILY_180, 1, 0).size(), atStop); // nothing plays on after Stop

        // The box took frames while the window could not run: playback does not wait for it.
        QVERIFY2(framesAfter > framesBefore, qPrintable(QStringLiteral("%1 then %2").arg(framesBefore).arg(framesAfter)));
        const cmd_compute& playback = *w.timeBar()->editor().playback();
        checkEveryFrame(log, playback, FAMILY_36, 0);
        checkEveryFrame(log, playback, FAMILY_180, 1);
    }

    // Space while a project opens starts nothing, and the show that arrives replaces the
    // old one with the clock at rest: the play button shows Play, and the playback thread
    // stays idle.
    void spaceWhileAProjectOpensPlaysNothing() {
        const QString file = dir.filePath(QStringLiteral("opened.db"));
        MainWindow w;
        setUp(w);
        if (QTest::currentTestFailed()) return;
        w.setFileChooser([file](const QString&, const QString&, bool) { return file; });
        savedOnce = false;
        QTest::mouseClick(w.findChild<QPushButton*>(QStringLiteral("savebtn")), Qt::LeftButton);
        QTRY_VERIFY(savedOnce);
        QTRY_VERIFY(!w.loadingView()->isVisible());
        QVERIFY(QFile::exists(file));
        rig->setCapture(FAMILY_36, 0, false);
        rig->setCapture(FAMILY_180, 1, false);

        QTest::mouseClick(w.findChild<QPushButton*>(QStringLiteral("openbtn")), Qt::LeftButton);
        QVERIFY(w.loadingView()->isVisible());
        QTest::keyClick(&w, Qt::Key_Space);
        QVERIFY(!w.timeBar()->editor().isPlaying());
        QVERIFY(!w.playButtonOn());
        QTRY_VERIFY(!w.loadingView()->isVisible());
        QTRY_COMPARE(p.blockCount(0), BLOCKS + 1); // the show opened
        QVERIFY(!w.playButtonOn());
        QVERIFY(w.playButton()->styleSheet().contains(QStringLiteral("Play.png")));
        const qint64 cpu = playbackCpuOverASecond();
        QVERIFY2(cpu >= 0 && cpu < 5000000, qPrintable(QStringLiteral("%1 us").arg(cpu / 1000)));
    }

    // Every block goes while the show plays (here straight from the model, as a show being
    // replaced or cleared under a running clock would): the clock stops instead of looping
    // over nothing, the play button returns to Play, and the playback thread stays idle.
    void aShowEmptiedWhilePlayingStopsTheClock() {
        MainWindow w;
        setUp(w);
        if (QTest::currentTestFailed()) return;
        QTest::mouseClick(w.playButton(), Qt::LeftButton);
        QVERIFY(w.playButtonOn());
        QTest::qWait(200);
        for (int row = 0; row < 2; ++row) {
            auto r = p.writeRow(row);
            for (int i = 1; i <= BLOCKS; ++i)
                r->b_x1[i] = r->b_x2[i] = 0;
            r->block_id = 1;
        }
        QTRY_VERIFY(!w.playButtonOn());
        QVERIFY(!w.timeBar()->editor().isPlaying());
        QVERIFY(w.playButton()->styleSheet().contains(QStringLiteral("Play.png")));
        const qint64 cpu = playbackCpuOverASecond();
        QVERIFY2(cpu >= 0 && cpu < 5000000, qPrintable(QStringLiteral("%1 us").arg(cpu / 1000)));
    }

    // Box 1 is pulled out and plugged in again during the show: the rediscovery opens it
    // anew on its worker while box 0 plays on, every frame in order, its handle untouched.
    void aRediscoveryLeavesTheOtherBoxPlaying() {
        MainWindow w;
        setUp(w);
        if (QTest::currentTestFailed()) return;
        const std::unique_ptr<FrameLog> logged = logFrames(w);
        const FrameLog& log = *logged;
        auto* monitor = w.findChild<HotplugMonitor*>();
        QVERIFY(monitor);
        const QString box1 = QStringLiteral("\\\\?\\HID#VID_264A&PID_2261#7&1&0000#{4d1e55b2-f16f-11cf-88cb-001111000030}");
        const long opens0 = rig->stats(FAMILY_36, 0).opens, opens1 = rig->stats(FAMILY_180, 1).opens;
        rig->setOpenDelay(100); // opening a box takes as long as on real hardware

        QTest::mouseClick(w.playButton(), Qt::LeftButton);
        QTest::qWait(300);
        const qint64 pulledAt = nowNs();
        rig->unplug(FAMILY_180, 1);
        emit monitor->removed(box1);
        QTest::qWait(200);
        rig->replug(FAMILY_180, 1);
        emit monitor->arrived(box1);
        QVERIFY(w.controllerView()->scanning()); // the rediscovery runs on its worker
        QTRY_VERIFY(!w.controllerView()->scanning());
        const qint64 foundAt = nowNs();
        rig->setOpenDelay(0);
        QCOMPARE(rig->stats(FAMILY_180, 1).opens, opens1 + 1);
        const int box1Before = framesAt(FAMILY_180, 1, 0).size();
        QTRY_VERIFY(framesAt(FAMILY_180, 1, 0).size() > box1Before + 10); // box 1 plays again
        QTest::qWait(200);
        QVERIFY(w.timeBar()->editor().isPlaying());
        QTest::mouseClick(w.playButton(), Qt::LeftButton);
        QVERIFY(!w.timeBar()->editor().isPlaying());
        QTest::qWait(100);

        QCOMPARE(rig->stats(FAMILY_36, 0).opens, opens0); // box 0 kept its handle throughout
        checkEveryFrame(log, *w.timeBar()->editor().playback(), FAMILY_36, 0);
        // And box 0 played on through the rediscovery: it took frames between the pull and
        // the box being found again.
        QList<qint64> times;
        framesAt(FAMILY_36, 0, 0, &times);
        int during = 0;
        for (qint64 t : times)
            if (t > pulledAt && t < foundAt) ++during;
        QVERIFY2(during > 0, qPrintable(QStringLiteral("%1 frames").arg(during)));
    }
};

QTEST_MAIN(TestPlayback)
#include "tst_playback.moc"
