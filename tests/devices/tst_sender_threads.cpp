// Senders on threads of their own, as in playback: a frame's reports are never split by a
// select report from the GUI thread, a block is never seen half-recoloured, and a
// rediscovery may replace a box's handle under a playing sender. Run under ThreadSanitizer.
// The frame calls are made from a plain thread standing for the sender's thread (one call at
// a time, as its event loop makes them): Qt's event queue is not instrumented, so queued
// calls would only show the tool Qt's own locking, not ours.
#include "devicetestutil.h"

#include "devices/discovery.h"
#include "devices/virtualrig.h"
#include "playback/cmd_compute.h"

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
    // call queued is run once, or gives way to a newer call for its port while it still
    // waits; they run in order (the wire shows the last block queued), none is lost.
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
                QVERIFY(f.sender.queue(call)); // a port's calls never fill the ring
            }
            done = true;
        });
        std::thread consumer([&] {
            while (!done || f.sender.queuedCallsRun() + f.sender.staleCallsDropped() < CALLS)
                f.sender.runQueued();
        });
        producer.join();
        consumer.join();
        QCOMPARE(f.sender.callsQueued(), long(CALLS));
        QCOMPARE(f.sender.queuedCallsRun() + f.sender.staleCallsDropped(), long(CALLS));
        QCOMPARE(f.sender.droppedCalls(), 0L);
        const QList<QByteArray> ops = log->take();
        QCOMPARE(long(ops.size()), 2 * f.sender.queuedCallsRun()); // a write and a read per frame
        QCOMPARE(int(uint8_t(ops[ops.size() - 2][1 + 6])), 20);    // the last call was block 2
    }

    // Calls for different ports keep their order and are never merged; a port's newer call
    // takes the place of its stale one.
    void aPortsNewestCallReplacesItsStaleOne() {
        using S = sendcmdthread::Slot;
        SenderFixture f(2);
        auto log = f.record(4, 2);
        for (int block = 1; block <= 3; ++block)
            for (int port = 0; port < 2; ++port)
                f.paint(2, port, block, 0, 10 * block + port, 0, 0);
        for (const auto& [port, block] : {std::pair{0, 1}, {1, 1}, {0, 2}, {1, 2}, {0, 3}})
            QVERIFY(f.sender.queue({S::Command180, 2, port, block, 1, 0}));
        QCOMPARE(f.sender.staleCallsDropped(), 3L);
        f.sender.runQueued();
        const QList<QByteArray> ops = log->take();
        QCOMPARE(ops.size(), 4);
        QCOMPARE(int(uint8_t(ops[0][1 + 6])), 30); // port 0, its newest: block 3
        QCOMPARE(int(uint8_t(ops[2][1 + 6])), 21); // then port 1, block 2
        QCOMPARE(f.sender.queuedCallsRun(), 2L);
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

    // Discovery replacing the handle of a box that a sender is playing (the box was plugged
    // in again each time): every replaced handle is closed, the sender never writes through
    // a closed one, and output resumes after.
    void rediscoveryDuringPlayback() {
        SenderFixture f(0);
        auto rig = std::make_unique<VirtualRig>(std::vector<VirtualBoxSpec>{{4, 0}}, false);
        VirtualRig* vr = rig.get();
        f.registry.setTransport(std::move(rig));
        discoverBoxes(f.registry, false);
        f.paint(0, 0, 1, 0, 9, 9, 9);
        std::thread sender = play(f.sender, 4, 0, 0, 1, 2000);
        for (int i = 0; i < 20; ++i) {
            f.registry.markBoxStale(0);
            discoverBoxes(f.registry, false);
        }
        sender.join();
        const long before = vr->stats(4, 0).reports;
        play(f.sender, 4, 0, 0, 1, 10).join();
        QCOMPARE(vr->stats(4, 0).opens, 21L);
        QCOMPARE(vr->stats(4, 0).openHandles, 1L);
        QCOMPARE(vr->stats(4, 0).reports, before + 10);
    }

    // A box stalled inside a frame's write holds its output lock for as long as the write
    // lasts. A select command and a discovery on the GUI thread give up on that box after a
    // short wait instead of freezing the window; discovery keeps the box as it was and goes
    // on with the others.
    void aStalledBoxFreezesNeitherSelectsNorDiscovery() {
        SenderFixture f(0);
        f.registry.setTransport(
            std::make_unique<VirtualRig>(std::vector<VirtualBoxSpec>{{1, 0}, {4, 1}}, false));
        auto stall = std::make_shared<Stall>();
        f.registry.replaceHandle(1, 0, std::make_unique<StallingHandle>(stall));
        f.registry.setConnected(1, 0, true);
        f.paint(0, 0, 1, 0, 9, 9, 9);
        std::thread sender([&] { f.sender.send_Command_36(0, 0, 1, 1, 0); });
        stall->waitUntilStalled();

        f.sender.device_cmd36(0, 0, 1);
        QVERIFY2(stall->stalled(), "the select command waited for the stalled box");
        const DiscoveryResult r = discoverBoxes(f.registry, false);
        QVERIFY2(stall->stalled(), "discovery waited for the stalled box");
        QCOMPARE(int(r.listed.size()), 2);
        QCOMPARE(r.listed[0].box, 0);
        QCOMPARE(r.listed[0].boxtype, 1); // kept, with the handle it had
        QCOMPARE(r.listed[1].box, 1);
        QCOMPARE(r.listed[1].boxtype, 4);

        stall->release();
        sender.join();
        std::lock_guard<std::mutex> g(stall->lock);
        QCOMPARE(stall->writes, 2); // the frame's two reports; the select gave up
    }

    // A frame that finds its box held by a select command or a discovery is not lost: the
    // port's newest frame goes out as soon as the box is free. Here the off-frame of a port
    // that was lit, which playback sends once.
    void aFrameFindingTheBoxBusyGoesOutOnceFree_data() {
        QTest::addColumn<bool>("keyboard");
        QTest::newRow("family 1 box") << false;
        QTest::newRow("keyboard") << true;
    }
    void aFrameFindingTheBoxBusyGoesOutOnceFree() {
        QFETCH(bool, keyboard);
        using S = sendcmdthread::Slot;
        SenderFixture f(keyboard ? KEYBOARD_BOX : 0);
        auto log = keyboard ? f.recordKeyboard() : f.record(1, 0);
        for (int led = 0; led < 38; ++led)
            f.paint(keyboard ? KEYBOARD_BOX : 0, 0, 1, led, 200, 100, 50);
        const sendcmdthread::FrameCall on = keyboard
                                                ? sendcmdthread::FrameCall{S::T20GT, 1, 1, KEYBOARD_BOX, 0, 0}
                                                : sendcmdthread::FrameCall{S::Command36, 0, 0, 1, 1, 0};
        sendcmdthread::FrameCall off = on;
        (keyboard ? off.a : off.d) = 0;
        const int reports = keyboard ? 8 : 3; // the keyboard's 8; two reports and a read

        QThread thread;
        f.sender.moveToThread(&thread);
        startThread(thread);
        QVERIFY(f.sender.queue(on));
        f.sender.wake();
        QList<QByteArray> lit;
        QTRY_VERIFY((lit += log->take()).size() >= reports);
        QCOMPARE(lit.size(), reports);
        {
            DeviceRegistry::Output held = keyboard ? f.registry.keyboardOutput() : f.registry.output(1, 0);
            QVERIFY(held.locked());
            QVERIFY(f.sender.queue(off));
            f.sender.wake();
            QTRY_COMPARE(f.sender.queuedCallsRun(), 2L);
            QTest::qWait(20);
            QVERIFY(log->take().isEmpty()); // the box is busy: nothing went out yet
        }
        QList<QByteArray> ops;
        QTRY_VERIFY((ops += log->take()).size() >= reports);
        stopThread(thread, f.sender);
        QCOMPARE(ops.size(), reports);
        QCOMPARE(f.sender.framesResent(), 1L);
        for (const QByteArray& op : ops) {
            if (op[0] == 'R') continue;
            if (keyboard) { // key k of a report: LED code, then red, green, blue all 0
                for (int k = 1; k <= uint8_t(op[2 + 2]); ++k)
                    QCOMPARE(op.mid(2 + 4 * k + 1, 3), QByteArray(3, '\0'));
            } else {
                QCOMPARE(op.mid(1 + 8), QByteArray(57, '\0'));
            }
        }
    }

    // The keyboard takes 16 ms of pauses and eight transfers per frame against a 20 ms step,
    // so a busy machine puts its sender behind. A sender behind sends the newest state of
    // each port and drops the stale calls (counted) instead of trailing the show, and Stop
    // empties the rings: nothing plays on after it.
    void aSenderBehindSendsTheNewestAndStopEndsOutput() {
        auto p = std::make_unique<LightProject>();
        {
            auto d = p->writeDevices();
            d[0].Box = KEYBOARD_BOX;
            d[0].LED_Num = KEYBOARD_KEYS;
            d[0].Product = FAMILY_KEYBOARD;
            d[0].DeviceType = 20;
        }
        p->deviceCount = 1;
        {
            auto w = p->writeRow(0);
            w->b_x1[1] = 5;
            w->b_x2[1] = 3005;
            w->block_id = 2;
        }
        for (int key = 0; key < KEYBOARD_KEYS; ++key)
            p->set_block_led(250, 0, 0, key, 1, KEYBOARD_BOX, 0, 0, FAMILY_KEYBOARD);
        DeviceRegistry& registry = DeviceRegistry::instance(); // the senders' own
        auto rig = std::make_unique<VirtualRig>(std::vector<VirtualBoxSpec>{}, true);
        VirtualRig* vr = rig.get();
        registry.setTransport(std::move(rig));
        QVERIFY(initKeyboard(registry));

        // The steps are taken here by hand (the play clock is not started), as after a stall.
        cmd_compute cmd(*p);
        cmd.assign_row(KEYBOARD_BOX, 0, 0, FAMILY_KEYBOARD);
        // Two seconds of show decided at once, as after a stall of the machine: the sender
        // catches up with the newest frame at once instead of playing all hundred.
        const sendcmdthread* kb = cmd.sender(KEYBOARD_BOX);
        for (int x = 6; x < 106; ++x)
            cmd.receive_frame(x);
        QTRY_COMPARE(kb->queuedCallsRun() + kb->staleCallsDropped(), 100L);
        QVERIFY2(kb->queuedCallsRun() <= 3, qPrintable(QString::number(kb->queuedCallsRun())));
        // Two more seconds, then Stop.
        for (int x = 106; x < 206; ++x)
            cmd.receive_frame(x);
        cmd.stopPlay(); // what Stop does to the playback driver
        const long atStop = vr->keyboardStats().reports;
        QTest::qWait(400);
        const long after = vr->keyboardStats().reports;
        qInfo() << "keyboard reports at stop" << atStop << "after" << after << "calls run"
                << kb->queuedCallsRun() << "stale dropped" << kb->staleCallsDropped();
        QVERIFY2(after - atStop <= 8, "the keyboard played on after Stop"); // at most the frame under way
        QVERIFY(kb->staleCallsDropped() > 0);
        QCOMPARE(kb->droppedCalls(), 0L);
        registry.setTransport(nullptr);
    }
};

QTEST_GUILESS_MAIN(TestSenderThreads)
#include "tst_sender_threads.moc"
