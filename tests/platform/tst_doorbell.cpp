// The doorbell between threads: rings from other threads wake the doorbell's own thread, once
// for however many came before it answered, and again for a ring after that; what the ringing
// thread wrote before it rang is seen by the woken thread (ThreadSanitizer checks the plain
// data below, which only the doorbell orders).
#include "platform/doorbell.h"

#include <QThread>
#include <QtTest>

#include <atomic>
#include <thread>

using namespace lw;

class TestDoorbell : public QObject {
    Q_OBJECT
private slots:
    void ringsBeforeTheAnswerWakeOnce() {
        Doorbell bell;
        int rung = 0;
        connect(&bell, &Doorbell::rung, [&] { ++rung; });
        QVERIFY(bell.ring());
        std::thread other([&] {
            for (int i = 0; i < 1000; ++i)
                QVERIFY(!bell.ring()); // the wake is already on its way
        });
        other.join();
        QCoreApplication::processEvents();
        QCOMPARE(rung, 1);
        QCoreApplication::processEvents();
        QCOMPARE(rung, 1); // nothing rang since
        QVERIFY(bell.ring()); // answered: a new ring wakes again
        QTRY_COMPARE(rung, 2);
        QCOMPARE(bell.wakes(), 2L);
    }

    // A producer hands values over one at a time through plain memory to the doorbell's
    // thread, ringing after each; it waits for the answer before writing the next one.
    void whatWasWrittenBeforeTheRingIsSeenAfterIt() {
        QThread thread;
        thread.setObjectName(QStringLiteral("answers"));
        auto* bell = new Doorbell;
        bell->moveToThread(&thread);
        int value = 0;               // plain: ordered by the doorbell alone
        std::atomic<int> seen{0};    // what the answering thread read
        std::atomic<int> answered{0};
        connect(bell, &Doorbell::rung, bell, [&] {
            seen.store(value, std::memory_order_relaxed);
            answered.fetch_add(1, std::memory_order_release);
        }, Qt::DirectConnection);
        thread.start();
        constexpr int HANDOVERS = 200;
        for (int i = 1; i <= HANDOVERS; ++i) {
            value = i;
            bell->ring();
            QTRY_COMPARE_WITH_TIMEOUT(answered.load(std::memory_order_acquire), i, 5000);
            QCOMPARE(seen.load(std::memory_order_relaxed), i);
        }
        QMetaObject::invokeMethod(bell, [bell] { delete bell; }, Qt::BlockingQueuedConnection);
        thread.quit();
        thread.wait();
    }
};

QTEST_MAIN(TestDoorbell)
#include "tst_doorbell.moc"
