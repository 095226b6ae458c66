// The play clock fed with elapsed times: every frame once and in order when ticks come on
// time, a late tick jumps to the frame the time says and counts what it skipped, deadlines
// stay absolute. The timer-driven clock is checked for order and counting only.
#include "playback/playclock.h"

#include <QSignalSpy>
#include <QtTest>

#include <random>

using namespace lw;

namespace {
constexpr qint64 MS = 1000000;
}

class TestPlayClock : public QObject {
    Q_OBJECT
private slots:
    void ticksOnTimeDeliverEveryFrame_data() {
        QTest::addColumn<int>("zoom");
        QTest::addColumn<int>("start");
        QTest::newRow("zoom 1 from the origin") << 1 << 5;
        QTest::newRow("zoom 8 from mid-strip") << 8 << 1205;
    }
    void ticksOnTimeDeliverEveryFrame() {
        QFETCH(int, zoom);
        QFETCH(int, start);
        PlayClock c;
        const qint64 t0 = 7 * MS;
        c.start(start, zoom, t0);
        for (int k = 0; k < 1000; ++k) {
            int x = 0;
            const qint64 due = c.nextDeadlineNs();
            QCOMPARE(due, t0 + k * 20 * MS); // absolute: k frames after the start
            QVERIFY(c.tick(due, &x));
            QCOMPARE(x, start + k * zoom);
            QVERIFY(!c.tick(due + MS, &x)); // a second tick within the frame hands out nothing
        }
        QCOMPARE(c.stats().delivered, 1000);
        QCOMPARE(c.stats().skipped, 0);
    }

    void lateTicksCatchUpWithoutDrift() {
        PlayClock c;
        c.start(5, 2, 0);
        int x = 0;
        QVERIFY(c.tick(0, &x));
        QCOMPARE(x, 5);
        QVERIFY(c.tick(20 * MS + 3 * MS, &x)); // frame 1, 3 ms late
        QCOMPARE(x, 7);
        QCOMPARE(c.nextDeadlineNs(), 40 * MS); // not 43: the lateness is not carried on
        QVERIFY(c.tick(103 * MS, &x));         // frames 2, 3, 4 are overtaken by time
        QCOMPARE(x, 5 + 5 * 2);
        QCOMPARE(c.stats().skipped, 3);
        QCOMPARE(c.stats().delivered, 3);
        QCOMPARE(c.nextDeadlineNs(), 120 * MS);
        QVERIFY(!c.tick(119 * MS, &x)); // early
        QCOMPARE(c.stats().delivered, 3);
    }

    void jitterWithinAFrameLosesNothing() {
        PlayClock c;
        c.start(5, 1, 0);
        std::mt19937 rng(1);
        std::uniform_int_distribution<qint64> late(0, 19 * MS);
        int x = 0, previous = 4;
        for (int k = 0; k < 2000; ++k) {
            QVERIFY(c.tick(c.nextDeadlineNs() + late(rng), &x));
            QCOMPARE(x, previous + 1);
            previous = x;
        }
        QCOMPARE(c.stats().delivered, 2000);
        QCOMPARE(c.stats().skipped, 0);
        QCOMPARE(x, 5 + 1999);
    }

    void aRunCoversTheWholeStripInAMinute() {
        PlayClock c;
        c.start(5, 4, 0);
        QCOMPARE(c.rangeEndX() - c.startX(), 12005);
        int x = 0;
        QVERIFY(c.tick(qint64(PLAYBACK_DURATION_MS) * MS, &x));
        QCOMPARE(x, stripEnd(4));          // 50 frames a second: after 60 s the line is at 12005
        QCOMPARE(c.stats().skipped, 3000); // frames 0 .. 2999 were never asked for
        QVERIFY(c.running());
        QVERIFY(!c.tick(qint64(PLAYBACK_DURATION_MS + 40) * MS, &x)); // past the range: the run ends
        QVERIFY(!c.running());
    }

    void restartKeepsCountingAndZoom() {
        PlayClock c;
        c.start(305, 2, 0);
        int x = 0;
        QVERIFY(c.tick(0, &x));
        QVERIFY(c.tick(60 * MS, &x));
        c.restart(5, 61 * MS);
        QCOMPARE(c.nextDeadlineNs(), 61 * MS);
        QVERIFY(c.tick(61 * MS, &x));
        QCOMPARE(x, 5);
        QVERIFY(c.tick(81 * MS, &x));
        QCOMPARE(x, 7);
        QCOMPARE(c.stats().delivered, 4);
        QCOMPARE(c.stats().skipped, 2);
        c.stop();
        QVERIFY(!c.tick(200 * MS, &x));
    }

    // The timer-driven clock: frames arrive in order, on the zoom's step, and every frame
    // up to the last is either delivered or counted as skipped.
    void theDriverDeliversFramesInOrder() {
        PlayClockDriver d;
        QSignalSpy frames(&d, &PlayClockDriver::frameDue);
        d.start(5, 2);
        QCOMPARE(frames.count(), 1); // the line where it stands, at once
        QTRY_VERIFY_WITH_TIMEOUT(frames.count() >= 10, 5000);
        d.stop();
        const int count = frames.count();
        QTest::qWait(60);
        QCOMPARE(frames.count(), count); // stopped means stopped
        int previous = 3;
        for (const QList<QVariant>& f : frames) {
            const int x = f.first().toInt();
            QVERIFY(x > previous);
            QCOMPARE((x - 5) % 2, 0);
            previous = x;
        }
        const PlayClock& c = d.clock();
        QCOMPARE(c.stats().delivered, qint64(count));
        QCOMPARE(c.stats().delivered + c.stats().skipped, c.lastFrame() + 1);
    }
};

QTEST_GUILESS_MAIN(TestPlayClock)
#include "tst_playclock.moc"
