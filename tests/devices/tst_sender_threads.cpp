// Senders on threads of their own, as in playback: a frame's reports are never split by a
// select report from the GUI thread, a block is never seen half-recoloured, and a
// rediscovery may replace a box's handle under a playing sender. Run under ThreadSanitizer.
// The frame calls are made from a plain thread standing for the sender's thread (one call at
// a time, as its event loop makes them): Qt's event queue is not instrumented, so queued
// calls would only show the tool Qt's own locking, not ours.
#include "devicetestutil.h"

#include "devices/discovery.h"
#include "devices/virtualrig.h"

#include <QtTest>

#include <atomic>
#include <thread>

using namespace lw;
using namespace lwtest;

namespace {
// Makes n frame calls of one family on the sender from a thread of their own.
std::thread play(sendcmdthread& s, int family, int box, int port, int block, int calls) {
    return std::thread([&s, family, box, port, block, calls] {
        for (int i = 0; i < calls; ++i) {
            if (family == 1)
                s.send_Command_36(box, port, block, 1, 0);
            else
                s.send_Command_180(box, port, block, 1, 0);
        }
    });
}
} // namespace

class TestSenderThreads : public QObject {
    Q_OBJECT
private slots:
    // The playback thread queues frame calls while the sender's thread runs them: every
    // call queued is run once, in order (the wire shows the last block queued), none lost
    // while the queue has room.
    void queuedCallsRunInOrder() {
        SenderFixture f(2);
        auto log = f.record(4, 2);
        f.paint(2, 1, 1, 0, 10, 0, 0);
        f.paint(2, 1, 2, 0, 20, 0, 0);
        constexpr int CALLS = 20000;
        std::atomic<bool> done{false};
        std::thread producer([&] {
            for (int i = 0; i < CALLS; ++i) {
                const sendcmdthread::FrameCall call{sendcmdthread::Slot::Command180, 2, 1, i % 2 + 1, 1, 0};
                while (!f.sender.queue(call)) std::this_thread::yield(); // full: wait for room
            }
            done = true;
        });
        std::thread consumer([&] {
            while (!done || f.sender.queuedCallsRun() < CALLS) f.sender.runQueued();
        });
        producer.join();
        consumer.join();
        QCOMPARE(f.sender.queuedCallsRun(), long(CALLS));
        const QList<QByteArray> ops = log->take();
        QCOMPARE(ops.size(), 2 * CALLS); // a write and a read per frame
        QCOMPARE(int(uint8_t(ops[ops.size() - 2][1 + 6])), 20); // the last call was block 2
    }

    void framesStayWholeAgainstSelectsAndEdits() {
        SenderFixture f(0);
        auto log = f.record(1, 0);
        for (int led = 0; led < 38; ++led)
            f.paint(0, 0, 1, led, 7, 7, 7);

        // Another thread recolours the whole block, one level for all LEDs at a time.
        std::atomic<bool> stop{false};
        std::thread editor([&] {
            for (int level = 0; !stop; level = (level + 1) % 256) {
                auto w = f.project->writeBox(0);
                for (int led = 0; led < 38; ++led)
                    w.setLed(0, 1, led, level, level, level);
            }
        });
        // Frames go on until the selects are done, at least 400 calls were made and one of
        // them got through (a frame that finds a select on the box is skipped, not waited for).
        std::atomic<bool> selectsDone{false};
        std::atomic<long> calls{0};
        std::thread sender([&] {
            while (!selectsDone || calls < 400 || calls == f.registry.framesSkipped.load()) {
                f.sender.send_Command_36(0, 0, 1, 1, 0);
                ++calls;
            }
        });
        for (int i = 0; i < 200; ++i)
            f.sender.device_cmd36(0, 0, i % 2);
        selectsDone = true;
        sender.join();
        stop = true;
        editor.join();

        // The log must be a sequence of whole frames and whole selects: report 1, report 2, read.
        const QList<QByteArray> ops = log->take();
        int frames = 0, selects = 0;
        QVERIFY(ops.size() % 3 == 0);
        for (int i = 0; i < ops.size(); i += 3) {
            const QByteArray a = ops[i], b = ops[i + 1];
            QCOMPARE(a[0], 'W');
            QCOMPARE(b[0], 'W');
            QCOMPARE(ops[i + 2][0], 'R');
            QCOMPARE(int(a[1 + 6]), 1);
            QCOMPARE(int(b[1 + 6]), 2);
            QCOMPARE(a[1 + 4], b[1 + 4]); // both frame (0x24) or both select (0x18)
            if (uint8_t(a[1 + 4]) == 0x24) {
                ++frames;
                // One block colour for all 38 LEDs: never half of one edit and half of another.
                const char level = a[1 + 8];
                for (int j = 0; j < 19 * 3; ++j) {
                    QCOMPARE(a[1 + 8 + j], level);
                    QCOMPARE(b[1 + 8 + j], level);
                }
            } else {
                ++selects;
            }
        }
        QCOMPARE(selects, 200);
        QVERIFY(frames > 0);
        QCOMPARE(long(frames) + f.registry.framesSkipped.load(), calls.load());
    }

    // Discovery replacing the handle of a box that a sender is playing: every replaced handle
    // is closed, the sender never writes through a closed one, and output resumes after.
    void rediscoveryDuringPlayback() {
        SenderFixture f(0);
        auto rig = std::make_unique<VirtualRig>(std::vector<VirtualBoxSpec>{{4, 0}}, false);
        VirtualRig* vr = rig.get();
        f.registry.setTransport(std::move(rig));
        discoverBoxes(f.registry, false);
        f.paint(0, 0, 1, 0, 9, 9, 9);
        std::thread sender = play(f.sender, 4, 0, 0, 1, 2000);
        for (int i = 0; i < 20; ++i)
            discoverBoxes(f.registry, false);
        sender.join();
        const long before = vr->stats(4, 0).reports;
        play(f.sender, 4, 0, 0, 1, 10).join();
        QCOMPARE(vr->stats(4, 0).opens, 21L);
        QCOMPARE(vr->stats(4, 0).openHandles, 1L);
        QCOMPARE(vr->stats(4, 0).reports, before + 10);
    }
};

QTEST_GUILESS_MAIN(TestSenderThreads)
#include "tst_sender_threads.moc"
