// Nothing is allocated on the tick path: the editor plays a show on the whole virtual rig (16
// boxes, 5 ports each, 80 rows of 12-LED fans, Motion on and off), started with its Play
// button, and over 500 frames neither the playback thread (the clock, the decision of every
// row) nor any sender thread (ramps, reports, the transfers, the live preview) allocates.
//
// Allocations are counted by replacing operator new, malloc, calloc and realloc in this test
// binary (so what Qt and the C libraries allocate inside a step counts too; the sanitizers
// replace them themselves, so the test is not built with one). Only allocations made on a watched thread (the playback thread and the
// twenty sender threads, each marked from inside) while the count is armed are counted.
#include "core/appglobals.h"
#include "app/mainwindow.h"
#include "devices/devicesetup.h"
#include "devices/sendcmdthread.h"
#include "devices/virtualrig.h"
#include "layout/controller_view.h"
#include "playback/cmd_compute.h"
#include "core/lightproject.h"
#include "timeline/timebar.h"

#include <QFile>
#include <QPushButton>
#include <QtTest>

#include <atomic>
#include <cstdlib>
#include <new>

#include <execinfo.h>
#include <unistd.h>

// ---- the allocation count -----------------------------------------------------------------

namespace {
std::atomic<bool> armed{false};
std::atomic<long> newCalls{0}, mallocCalls{0};
thread_local bool watched = false;
thread_local bool inHook = false;
// Where the first counted allocation was made, for the failure message.
void* firstAt[32];
int firstDepth = 0;
std::atomic<bool> firstTaken{false};

// Counts an allocation of the calling thread; true when it was counted.
bool count(std::atomic<long>& calls) {
    if (!watched || inHook || !armed.load(std::memory_order_relaxed)) return false;
    calls.fetch_add(1, std::memory_order_relaxed);
    if (!firstTaken.exchange(true)) {
        inHook = true; // backtrace may allocate the first time (it was warmed up before arming)
        firstDepth = backtrace(firstAt, 32);
        inHook = false;
    }
    return true;
}
} // namespace

extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void* malloc(size_t n) {
    count(mallocCalls);
    return __libc_malloc(n);
}
void* calloc(size_t n, size_t size) {
    count(mallocCalls);
    return __libc_calloc(n, size);
}
void* realloc(void* p, size_t n) {
    count(mallocCalls);
    return __libc_realloc(p, n);
}
}

namespace {
void* countedNew(size_t n) {
    const bool counted = count(newCalls);
    const bool was = inHook;
    inHook = counted || was; // malloc below is the same allocation
    void* p = __libc_malloc(n ? n : 1);
    inHook = was;
    if (!p) throw std::bad_alloc();
    return p;
}
} // namespace

void* operator new(size_t n) {
    return countedNew(n);
}
void* operator new[](size_t n) {
    return countedNew(n);
}
void* operator new(size_t n, const std::nothrow_t&) noexcept {
    try {
        return countedNew(n);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](size_t n, const std::nothrow_t&) noexcept {
    try {
        return countedNew(n);
    } catch (...) {
        return nullptr;
    }
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, size_t) noexcept {
    std::free(p);
}

// ---- the test -----------------------------------------------------------------------------

using namespace lw;

namespace {
constexpr int BOXES = 16;
constexpr int FRAMES = 500;

// Marks the thread an object lives on as watched, from inside that thread.
void watch(QObject* on) {
    QMetaObject::invokeMethod(on, [] { watched = true; }, Qt::BlockingQueuedConnection);
}

long reportsTaken(VirtualRig& rig) {
    long n = 0;
    for (int box = 0; box < BOXES; ++box)
        n += rig.stats(box < 8 ? FAMILY_36 : FAMILY_180, box).reports;
    return n;
}

QString firstAllocation() {
    char** names = backtrace_symbols(firstAt, firstDepth); // not armed any more
    QString text;
    for (int i = 0; names && i < firstDepth; ++i)
        text += QLatin1String("\n  ") + QString::fromLocal8Bit(names[i]);
    std::free(names);
    return text;
}
} // namespace

class TestTickAlloc : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    LightProject& p = LightProject::instance();
    VirtualRig* rig = nullptr;

private slots:
    void initTestCase() {
        useAppFilesIn(qEnvironmentVariable("LW_BIN_DIR"), dir.path());
        QString spec = QStringLiteral("--virtual-rig=");
        for (int box = 0; box < BOXES; ++box)
            spec += QStringLiteral("%1%2:%3").arg(box ? "," : "").arg(box < 8 ? FAMILY_36 : FAMILY_180).arg(box);
        QVERIFY(setupDeviceTransport({"Lumaweave", spec}));
        rig = activeVirtualRig();
        QVERIFY(rig);
        void* warm[4];
        backtrace(warm, 4); // loads what backtrace needs before anything is counted
    }

    // The count is no check that cannot fail: an allocation on a watched thread is counted,
    // one on another thread or while not armed is not.
    void theCountSeesAnAllocationOnAWatchedThread() {
        QThread t;
        QObject on;
        on.moveToThread(&t);
        t.start();
        watch(&on);
        const long before = newCalls;
        auto allocate = [] { // through volatile pointers, which the compiler cannot drop
            int* volatile n = new int(1);
            delete n;
            void* volatile m = malloc(16);
            free(m);
        };
        QMetaObject::invokeMethod(&on, allocate, Qt::BlockingQueuedConnection); // not armed
        armed = true;
        int* volatile here = new int(2); // the test's own thread is not watched
        delete here;
        QMetaObject::invokeMethod(&on, allocate, Qt::BlockingQueuedConnection);
        armed = false;
        t.quit();
        t.wait();
        QCOMPARE(newCalls - before, 1L);
        QCOMPARE(mallocCalls.load(), 1L);
        newCalls = 0;
        mallocCalls = 0;
        firstTaken = false;
    }

    void fiveHundredFramesOfTheFullRigAllocateNothing() {
        QFile::remove(appPaths().boxIniPath);
        MainWindow w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        Controller_view* page = w.controllerView();
        QCOMPARE(page->setup().shownCount(), BOXES);
        for (int box = 0; box < BOXES; ++box) {
            page->edit_box(box);
            for (int port = 1; port <= PORTS_PER_BOX; ++port)
                page->currentIndex(port, box < 8 ? 1 : 17); // a 12-LED fan on every port
        }
        QTest::mouseClick(page->doneButton(), Qt::LeftButton);
        QVERIFY(!page->isVisible());
        const int rows = p.deviceCount.load();
        QCOMPARE(rows, BOXES * PORTS_PER_BOX);

        // Two blocks a row, the first with Motion on, each LED its own colour, longer than
        // the frames counted: the show neither ends nor loops meanwhile.
        for (int row = 0; row < rows; ++row) {
            int box, port;
            {
                auto d = p.readDevices();
                box = d[row].Box;
                port = d[row].Device;
            }
            {
                auto r = p.writeRow(row);
                r->b_x1[1] = TIMELINE_ORIGIN_X;
                r->b_x2[1] = r->b_x1[2] = TIMELINE_ORIGIN_X + 200 + row;
                r->b_x2[2] = TIMELINE_ORIGIN_X + 2000;
                r->block_motion[1] = 1;
                r->block_id = 3;
            }
            auto b = p.writeBox(box);
            for (int led = 0; led < 12; ++led) {
                b.setLed(port, 1, led, led * 20, 255 - led, row * 3);
                b.setLed(port, 2, led, 255 - led * 20, led * 20, 255 - row * 3);
            }
        }
        for (int row = 0; row < rows; ++row)
            w.timeBar()->openproject(row);
        w.timeBar()->editor().set_line_pos(TIMELINE_ORIGIN_X);

        cmd_compute* playback = w.timeBar()->editor().playback();
        watch(playback);
        for (int i = 0; i < cmd_compute::SENDERS; ++i)
            watch(playback->sender(i));

        QTest::mouseClick(w.playButton(), Qt::LeftButton);
        QVERIFY(w.timeBar()->editor().isPlaying());
        QTRY_VERIFY(playback->framesPlayed() >= 5); // the run has begun
        const long reports0 = reportsTaken(*rig);
        long wakes0[BOXES];
        for (int box = 0; box < BOXES; ++box)
            wakes0[box] = playback->sender(box)->wakes();
        const long from = playback->framesPlayed();
        armed = true;
        QTRY_VERIFY_WITH_TIMEOUT(playback->framesPlayed() >= from + FRAMES, 3 * FRAMES * FRAME_MS);
        armed = false;
        const long played = playback->framesPlayed() - from;
        const long reports = reportsTaken(*rig) - reports0;
        // Each box's sender was woken, at most once a step however many of its ports had a
        // frame (one more for the step under way when the count was taken).
        for (int box = 0; box < BOXES; ++box) {
            const long wakes = playback->sender(box)->wakes() - wakes0[box];
            QVERIFY2(wakes > 0 && wakes <= played + 1,
                     qPrintable(QStringLiteral("box %1: %2 wakes in %3 frames").arg(box).arg(wakes).arg(played)));
        }
        QTest::mouseClick(w.playButton(), Qt::LeftButton);
        QVERIFY(!w.timeBar()->editor().isPlaying());

        // The rig took the frames meanwhile: every port's frame is two reports (family 1)
        // or one (family 4); a busy machine may merge a sender's late frames, never most.
        const long due = played * (8 * 5 * 2 + 8 * 5);
        QVERIFY2(reports > due / 2, qPrintable(QStringLiteral("%1 reports in %2 frames").arg(reports).arg(played)));
        QVERIFY2(newCalls == 0 && mallocCalls == 0,
                 qPrintable(QStringLiteral("%1 operator new and %2 malloc calls on the tick path in %3 frames; the first:%4")
                                .arg(newCalls.load())
                                .arg(mallocCalls.load())
                                .arg(played)
                                .arg(firstAllocation())));
    }
};

QTEST_MAIN(TestTickAlloc)
#include "tst_tickalloc.moc"
