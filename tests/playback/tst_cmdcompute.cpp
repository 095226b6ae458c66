// The playback decision: which signal each row gets for a line position, with its family's
// argument order, the keep-alive repetition of off-signals, and the preview of a painted LED
// on the sender of its box.
#include "devices/sendcmdthread.h"
#include "playback/cmd_compute.h"

#include <QSignalSpy>
#include <QtTest>

using namespace lw;

namespace {
// What the network output was handed: the last colours per row and how many calls.
class RecordingOutput : public NetworkOutput {
public:
    // Each call counts once and replaces the stored colours with a copy of the n values given. A
    // frame that does not reach the output leaves calls unchanged.
    void rowColours(int row, const uint32_t* rgb, int n) override {
        ++calls;
        lastRow = row;
        last.assign(rgb, rgb + n);
    }
    // lastRow starts at -1, so a test can tell that no row was ever handed over.
    int calls = 0, lastRow = -1;
    std::vector<uint32_t> last;
};
} // namespace

class TestCmdCompute : public QObject {
    Q_OBJECT
    std::unique_ptr<LightProject> p;
    // Rebuilt for every test by init() on a fresh project, so no registrations or send state carry
    // over from one test to the next.
    std::unique_ptr<cmd_compute> cmd;

    // Writes the blocks as ids 1, 2, 3 in the order given. It then sets block_id one past the
    // last, so that every block is committed. For example, three blocks end with block_id 4.
    void place(int row, std::initializer_list<std::pair<int, int>> blocks) {
        auto w = p->writeRow(row);
        int id = 1;
        for (auto [x1, x2] : blocks) {
            w->b_x1[id] = x1;
            w->b_x2[id] = x2;
            ++id;
        }
        w->block_id = id;
    }
    // Every signal of cmd_compute, by name.
    struct Spies {
        // Seven spies, one per signal. A test can check that exactly one family's signal fired and
        // no other.
        QSignalSpy cmd, cmd36, temp, api, c180, mem, kb;
        explicit Spies(cmd_compute* c)
            : cmd(c, &cmd_compute::send_cmd), cmd36(c, &cmd_compute::send_cmd36),
              temp(c, &cmd_compute::send_cmdtemp), api(c, &cmd_compute::send_cmdAPI),
              c180(c, &cmd_compute::send_cmd180), mem(c, &cmd_compute::send_brawnMem),
              kb(c, &cmd_compute::send_t20GT) {}
        // Any name not matched above falls through to the send_t20GT spy.
        QSignalSpy* byName(const QString& n) {
            if (n == "send_cmd") return &cmd;
            if (n == "send_cmd36") return &cmd36;
            if (n == "send_cmdtemp") return &temp;
            if (n == "send_cmdAPI") return &api;
            if (n == "send_cmd180") return &c180;
            if (n == "send_brawnMem") return &mem;
            return &kb;
        }
        int total() const {
            return cmd.count() + cmd36.count() + temp.count() + api.count() + c180.count() + mem.count() +
                   kb.count();
        }
    };

private slots:
    void init() {
        p = std::make_unique<LightProject>();
        // With SenderThreads::Caller the senders' queued calls run when this thread processes
        // events. That is what the preview test relies on. sendersLiveOnThreadsOfTheirOwn uses the
        // default constructor instead.
        cmd = std::make_unique<cmd_compute>(*p, cmd_compute::SenderThreads::Caller);
    }
    void cleanup() {
        // The playback object goes first because it was constructed on *p. Resetting p first would
        // leave it holding a project that no longer exists.
        cmd.reset();
        p.reset();
    }

    void familySignals_data() {
        QTest::addColumn<int>("family");
        QTest::addColumn<int>("box");
        QTest::addColumn<QString>("signal");
        // For families 0 to 4 the arguments are box, port, block id, on flag and Motion flag. In
        // the row "0", box 3, port 4 and block 2 give {3, 4, 2, 1, 1}.
        QTest::addColumn<QList<int>>("on");  // inside block 2, Motion set
        QTest::addColumn<QList<int>>("off"); // in the gap after block 2
        QTest::newRow("0") << 0 << 3 << "send_cmd" << QList<int>{3, 4, 2, 1, 1} << QList<int>{3, 4, 2, 0, 0};
        QTest::newRow("1") << 1 << 3 << "send_cmd36" << QList<int>{3, 4, 2, 1, 1}
                           << QList<int>{3, 4, 2, 0, 0};
        QTest::newRow("2") << 2 << 3 << "send_cmdtemp" << QList<int>{3, 4, 2, 1, 1}
                           << QList<int>{3, 4, 2, 0, 0};
        QTest::newRow("3") << 3 << 3 << "send_cmdAPI" << QList<int>{3, 4, 2, 1, 1}
                           << QList<int>{3, 4, 2, 0, 0};
        QTest::newRow("4") << 4 << 3 << "send_cmd180" << QList<int>{3, 4, 2, 1, 1}
                           << QList<int>{3, 4, 2, 0, 0};
        QTest::newRow("5: on, port, id, 17, motion")
            << 5 << 17 << "send_brawnMem" << QList<int>{1, 4, 2, 17, 1} << QList<int>{0, 4, 2, 17, 0};
        QTest::newRow("10: on, id, 16, 1")
            << 10 << 16 << "send_t20GT" << QList<int>{1, 2, 16, 1} << QList<int>{0, 2, 16, 1};
    }
    void familySignals() {
        QFETCH(int, family);
        QFETCH(int, box);
        QFETCH(QString, signal);
        QFETCH(QList<int>, on);
        QFETCH(QList<int>, off);
        // Only one row is played, so each frame can give at most one signal.
        p->deviceCount = 1;
        place(0, {{5, 55}, {105, 155}, {305, 355}});
        p->writeRow(0)->block_motion[2] = 1;
        // Registered before the spies exist, so registering itself cannot be counted as a playback
        // signal.
        cmd->assign_row(box, 4, 0, family);
        Spies spies(cmd.get());
        QSignalSpy* mine = spies.byName(signal);
        // QSignalSpy stores the arguments as QVariants. They are turned into ints so they can be
        // compared with the data columns.
        auto args = [](const QList<QVariant>& a) {
            QList<int> l;
            for (const QVariant& v : a)
                l << v.toInt();
            return l;
        };
        // Position 120 lies inside block 2 (105..155), which has Motion set.
        cmd->receive_frame(120);
        QCOMPARE(spies.total(), 1);
        QCOMPARE(mine->count(), 1);
        QCOMPARE(args(mine->takeFirst()), on);
        // Position 200 lies in the gap between 155 and 305. The off-signal still names block 2 but
        // carries Motion 0.
        cmd->receive_frame(200);
        QCOMPARE(spies.total(), 1);
        QCOMPARE(args(mine->takeFirst()), off);
        cmd->receive_frame(201); // still in the gap: nothing until the keep-alive count runs out
        QCOMPARE(spies.total(), 0);
    }

    void anUnregisteredRowSendsNothing() {
        // The row holds a block and is within the device count. Without assign_row it still gives
        // no signal.
        p->deviceCount = 1;
        place(0, {{5, 55}});
        Spies spies(cmd.get());
        cmd->receive_frame(10);
        QCOMPARE(spies.total(), 0);
    }

    // Row 0 ends early; row 1 goes on. Row 0 has two steps per call (ids 1 and 2).
    void offSignalRepeatsEveryFiftySteps() {
        p->deviceCount = 2;
        place(0, {{5, 55}});
        place(1, {{5, 1005}});
        // Both rows go to box 0. Row 0 is on port 0 and row 1 on port 1, so argument 1 tells their
        // signals apart.
        cmd->assign_row(0, 0, 0, FAMILY_12);
        cmd->assign_row(0, 1, 1, FAMILY_12);
        QSignalSpy sig(cmd.get(), &cmd_compute::send_cmd);
        cmd->receive_frame(21); // both rows inside their blocks
        QCOMPARE(sig.count(), 2);
        sig.clear();
        QList<int> offCalls;
        for (int call = 1; call <= 60; ++call) {
            // Positions 101 to 160 lie past row 0's only block (5..55) but inside row 1's
            // (5..1005).
            cmd->receive_frame(100 + call);
            for (const QList<QVariant>& a : sig) {
                if (a.at(1).toInt() == 0) {
                    QCOMPARE(a, (QList<QVariant>{0, 0, 1, 0, 0})); // off for the last block
                    offCalls << call;
                } else {
                    QCOMPARE(a.at(3).toInt(), 1); // row 1 stays on every call
                }
            }
            sig.clear();
        }
        // At two steps per call, 50 steps are 25 calls. After the first off at call 1 it repeats
        // at call 26 and call 51, and the 60 calls reach no further.
        QCOMPARE(offCalls, (QList<int>{1, 26, 51}));
    }

    void aRowWithoutBlocksSendsOffEveryStep_data() {
        QTest::addColumn<int>("family");
        QTest::addColumn<int>("id");
        QTest::newRow("family 1 names id 0") << 1 << 0;
        QTest::newRow("family 5 names the current id") << 5 << 1;
    }
    void aRowWithoutBlocksSendsOffEveryStep() {
        QFETCH(int, family);
        QFETCH(int, id);
        p->deviceCount = 1;
        // Family 5 is given MEMORY_BOX and the other case box 2, on port 1 of row 0. No blocks are
        // placed, so the row never has an on position.
        cmd->assign_row(family == 5 ? MEMORY_BOX : 2, 1, 0, family);
        Spies spies(cmd.get());
        for (int i = 0; i < 3; ++i)
            cmd->receive_frame(5 + i);
        // With no blocks, each frame gives one off-signal. It is not held back for the keep-alive
        // count.
        QCOMPARE(spies.total(), 3);
        const QList<QVariant> a = family == 5 ? spies.mem.first() : spies.cmd36.first();
        // The on flag is argument 0 in family 5's order and argument 3 in family 1's order. The id
        // is argument 2 in both.
        QCOMPARE(a.at(family == 5 ? 0 : 3).toInt(), 0);
        QCOMPARE(a.at(2).toInt(), id);
    }

    void beforeTheFirstBlockAndThePendingBlock() {
        p->deviceCount = 1;
        // block_id becomes 2 here, so block 1 at 105..155 is the only committed block.
        place(0, {{105, 155}});
        {
            // Block 2 is written at id 2, which equals block_id, so it is the pending block. The
            // braces end the write handle before playback reads the row.
            auto w = p->writeRow(0); // a block being painted, not yet committed
            w->b_x1[2] = 205;
            w->b_x2[2] = 255;
        }
        cmd->assign_row(1, 2, 0, FAMILY_180);
        QSignalSpy sig(cmd.get(), &cmd_compute::send_cmd180);
        cmd->receive_frame(50);
        QCOMPARE(sig.count(), 1);
        // Position 50 comes before every block. The off-signal names id 1, the first block.
        QCOMPARE(sig.takeFirst(), (QList<QVariant>{1, 2, 1, 0, 0}));
        cmd->receive_frame(210);
        QCOMPARE(sig.count(), 1);
        // Position 210 lies inside the pending block 205..255, and it plays as on with id 2.
        QCOMPARE(sig.takeFirst(), (QList<QVariant>{1, 2, 2, 1, 0}));
    }

    void rowsPastTheDeviceCountAreNotPlayed() {
        p->deviceCount = 1;
        // Only row 1 gets a block, and deviceCount 1 excludes it. Row 0, which has no blocks, is
        // the only row that sends.
        place(1, {{5, 55}});
        cmd->assign_row(0, 0, 0, FAMILY_12);
        cmd->assign_row(0, 1, 1, FAMILY_12);
        QSignalSpy sig(cmd.get(), &cmd_compute::send_cmd);
        cmd->receive_frame(10);
        for (const QList<QVariant>& a : sig)
            QCOMPARE(a.at(1).toInt(), 0); // only row 0 (port 0)
    }

    void aRowIsRegisteredOnce() {
        cmd->assign_row(2, 3, 5, FAMILY_36);
        // A second registration of row 5 keeps the first box, port and family in the row state.
        cmd->assign_row(4, 1, 5, FAMILY_180);
        QCOMPARE(cmd->rowState(5).box.load(), 2);
        QCOMPARE(cmd->rowState(5).port.load(), 3);
        QCOMPARE(cmd->rowState(5).family.load(), int(FAMILY_36));
        QCOMPARE(p->readDevices()[5].Product, int(FAMILY_180)); // the record always follows
        cmd->assign_row(99, 3, 5, FAMILY_36);                   // refused
        // Releasing sets the row's family back to -1. That lets the next assign_row register new
        // values.
        cmd->release_rows();
        QCOMPARE(cmd->rowState(5).family.load(), -1);
        cmd->assign_row(4, 1, 5, FAMILY_180);
        QCOMPARE(cmd->rowState(5).box.load(), 4);
    }

    void aPaintedLedIsPreviewedOnItsBox_data() {
        QTest::addColumn<int>("family");
        QTest::addColumn<int>("box");
        QTest::addColumn<int>("sender");
        // In every data row the sender index equals the box.
        QTest::newRow("family 1 on box 3") << 1 << 3 << 3;
        QTest::newRow("family 4 on box 0") << 4 << 0 << 0;
        QTest::newRow("memory modules") << 5 << 17 << 17;
        QTest::newRow("keyboard") << 10 << 16 << 16;
    }
    void aPaintedLedIsPreviewedOnItsBox() {
        QFETCH(int, family);
        QFETCH(int, box);
        QFETCH(int, sender);
        // Counts are taken before the call and compared as differences. Calls made earlier do not
        // affect the result.
        long ran[cmd_compute::SENDERS];
        for (int i = 0; i < cmd_compute::SENDERS; ++i)
            ran[i] = cmd->sender(i)->queuedCallsRun();
        // The arguments are the colour 10, 20, 30, LED 4, block 2, the box, port 1, row 7 and the
        // family. ledColour below reads them back as box, port, block, LED.
        cmd->set_block_led(10, 20, 30, 4, 2, box, 1, 7, family);
        QCoreApplication::processEvents(); // the sender's doorbell is answered
        for (int i = 0; i < cmd_compute::SENDERS; ++i)
            QCOMPARE(cmd->sender(i)->queuedCallsRun() - ran[i], i == sender ? 1L : 0L);
        QCOMPARE(p->ledColour(box, 1, 2, 4), packRgb(10, 20, 30));
        QCOMPARE(cmd->rowState(7).family.load(), family);
        // A refused LED is neither stored nor previewed.
        cmd->set_block_led(10, 20, 30, 500, 2, box, 1, 7, family);
        QCoreApplication::processEvents();
        // LED index 500 is refused, so the sender's count stays one above where it started.
        QCOMPARE(cmd->sender(sender)->queuedCallsRun() - ran[sender], 1L);
    }

    // A network controller's row: every frame hands the block's own colours under the line
    // (black between blocks) to the network output, never to a sender, and the preview
    // takes them when they change.
    void aNetworkRowPlaysOnTheNetworkOutput() {
        const int row = 1;
        {
            auto d = p->writeDevices();
            // The device record gives the row 3 LEDs and the network family. Row 1 is played only
            // because deviceCount is 2.
            d[row].LED_Num = 3;
            d[row].Product = FAMILY_NETWORK;
        }
        p->deviceCount = 2;
        place(row, {{10, 20}, {30, 40}});
        for (int led = 0; led < 3; ++led) {
            // Block 1 gets LED i the colour (255, i, 0), and block 2 gets blue on every LED.
            QVERIFY(p->set_block_led(255, led, 0, led, 1, NETWORK_BOX + 1, 2, row, FAMILY_NETWORK));
            QVERIFY(p->set_block_led(0, 0, 9, led, 2, NETWORK_BOX + 1, 2, row, FAMILY_NETWORK));
        }
        cmd->assign_row(NETWORK_BOX + 1, 2, row, FAMILY_NETWORK);
        RecordingOutput out;
        cmd->setNetworkOutput(&out);
        Spies spies(cmd.get());
        long queued[cmd_compute::SENDERS];
        // Queued-call counts per sender are kept here. The test then shows a network row adds
        // none.
        for (int i = 0; i < cmd_compute::SENDERS; ++i) queued[i] = cmd->sender(i)->callsQueued();

        struct Step {
            int x;
            std::vector<uint32_t> colours;
        };
        const uint32_t blue = packRgb(0, 0, 9);
        const Step steps[] = {
            {12, {packRgb(255, 0, 0), packRgb(255, 1, 0), packRgb(255, 2, 0)}},
            {13, {packRgb(255, 0, 0), packRgb(255, 1, 0), packRgb(255, 2, 0)}},
            {25, {0, 0, 0}},
            {35, {blue, blue, blue}},
            {50, {0, 0, 0}},
        };
        int calls = 0;
        std::vector<uint32_t> previous;
        for (const Step& s : steps) {
            cmd->receive_frame(s.x);
            QCOMPARE(out.calls, ++calls); // every frame, changed or not: the client sends only changes
            QCOMPARE(out.lastRow, row);
            QCOMPARE(out.last, s.colours);
            uint32_t shown[MAX_LEDS];
            int count = 0;
            // take() reports true only when the colours differ from the previous frame. The first
            // frame differs from the empty start, and 13 repeats 12.
            QCOMPARE(cmd->preview().take(row, shown, &count), s.colours != previous);
            if (s.colours != previous) QCOMPARE(std::vector<uint32_t>(shown, shown + count), s.colours);
            previous = s.colours;
        }
        QCoreApplication::processEvents();
        QCOMPARE(spies.total(), 0);
        for (int i = 0; i < cmd_compute::SENDERS; ++i) QCOMPARE(cmd->sender(i)->callsQueued(), queued[i]);
        cmd->setNetworkOutput(nullptr);
        // After the output is cleared, a frame inside block 1 reaches nothing, and the call count
        // stays where it was.
        cmd->receive_frame(12);
        QCOMPARE(out.calls, calls);
    }

    void stepsAtTheLineFromTheModel() {
        p->deviceCount = 1;
        place(0, {{5, 55}, {105, 155}});
        cmd->assign_row(0, 0, 0, FAMILY_12);
        p->redLineX = 100;
        p->zoom = 8;
        QSignalSpy sig(cmd.get(), &cmd_compute::send_cmd);
        // The position comes from the project's redLineX and zoom. Block 1 ends at 55, so only
        // block 2 (105..155) can contain it.
        cmd->frameChangedslot(12345); // the argument is not used
        QCOMPARE(sig.count(), 1);
        QCOMPARE(sig.first().at(2).toInt(), 2); // x = 108 is inside block 2
    }

    void sendersLiveOnThreadsOfTheirOwn() {
        // The default constructor is used here instead of SenderThreads::Caller.
        cmd_compute own(*p);
        QSet<QThread*> threads;
        for (int i = 0; i < cmd_compute::SENDERS; ++i) {
            QCOMPARE(own.sender(i)->index(), i);
            QVERIFY(own.sender(i)->thread() != QThread::currentThread());
            QVERIFY(own.sender(i)->thread()->isRunning());
            threads.insert(own.sender(i)->thread());
        }
        // Distinct threads: the set holds one entry per sender, so no two senders share a thread.
        QCOMPARE(threads.size(), cmd_compute::SENDERS);
    }
};

// There is no GUI, only a QCoreApplication, whose event loop processEvents() drives.
QTEST_GUILESS_MAIN(TestCmdCompute)
#include "tst_cmdcompute.moc"
