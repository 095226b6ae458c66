// Playback on its own thread while the GUI thread edits: receive_frame walks the block
// tables of every row as fast as it can while the editor creates, inserts, deletes, undoes,
// pastes, moves, resizes and rescales blocks and paints LEDs through the playback driver,
// and the senders, each on its thread as in the editor, run the frame calls and previews
// that reach them. Under ThreadSanitizer it must report nothing; everywhere, the reader
// never sees a row out of order, every row ends consistent, and every call handed to a
// sender is run or replaced by a newer one for its port, none lost to a full ring.
#include "devices/sendcmdthread.h"
#include "playback/cmd_compute.h"
#include "timeline/timelineeditor.h"

#include <QThread>
#include <QtTest>

#include <atomic>
#include <random>

using namespace lw;

class TestTimelineThreads : public QObject {
    Q_OBJECT
private slots:
    void playsWhileEditing() {
        auto p = std::make_unique<LightProject>();
        constexpr int ROWS = 6, LEDS = 12;
        {
            auto d = p->writeDevices();
            for (int r = 0; r < ROWS; ++r) {
                d[r].Box = r;
                d[r].Device = 0;
                d[r].LED_Num = LEDS;
                d[r].Product = r % 5;
                d[r].DeviceType = 1;
            }
        }
        p->deviceCount = ROWS;
        TimelineEditor ed(*p);

        // The playback job is queued before its thread starts and ends the thread itself.
        // Frame calls and previews reach the senders through their call rings, under the
        // rings' own lock; only the wake-ups cross Qt's event queue.
        QThread playbackThread;
        playbackThread.setObjectName(QStringLiteral("playback"));
        auto* cmd = new cmd_compute(*p);
        std::atomic<long> signalsSent{0}, steps{0}, disorder{0};
        auto count = [&signalsSent] { signalsSent.fetch_add(1, std::memory_order_relaxed); };
        connect(cmd, &cmd_compute::send_cmd, cmd, count, Qt::DirectConnection);
        connect(cmd, &cmd_compute::send_cmd36, cmd, count, Qt::DirectConnection);
        connect(cmd, &cmd_compute::send_cmdtemp, cmd, count, Qt::DirectConnection);
        connect(cmd, &cmd_compute::send_cmdAPI, cmd, count, Qt::DirectConnection);
        connect(cmd, &cmd_compute::send_cmd180, cmd, count, Qt::DirectConnection);
        for (int r = 0; r < ROWS; ++r)
            cmd->assign_row(r, 0, r, r % 5);
        cmd->moveToThread(&playbackThread);
        ed.setPlayback(cmd);

        std::atomic<bool> stop{false}, running{false};
        QMetaObject::invokeMethod(
            cmd,
            [&] {
                running = true;
                int x = 5;
                while (!stop.load()) {
                    cmd->receive_frame(x);
                    x = x >= 3005 ? 5 : x + 3;
                    for (int r = 0; r < ROWS; ++r)
                        if (!checkConsistency(*p->readRow(r), 8).isEmpty()) ++disorder;
                    ++steps;
                }
                QThread::currentThread()->quit();
            },
            Qt::QueuedConnection);
        playbackThread.start();
        while (!running.load())
            QThread::yieldCurrentThread();

        std::mt19937 rng(7);
        auto pick = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
        for (int round = 0; round < 1500; ++round) {
            const int row = pick(0, ROWS - 1);
            const int zoom = p->zoom.load();
            ed.setCtrlMode(false);
            ed.receive_fan_Num(row);
            const int n = p->blockCount(row);
            switch (pick(0, 9)) {
            case 0:
            case 1:
            case 2: { // paint a block at the line
                ed.set_line_pos(snapToGrid(pick(5, 2600 * zoom), zoom));
                for (int k = 0; k < LEDS; ++k) {
                    ed.newblock(round % 256, k, 7, k, 1);
                    if (!p->edit_pending) break;
                    ed.save_color(round % 256, k, 7, k, ed.currentId(), row, 0, row, row % 5);
                }
                ed.pushsave();
                break;
            }
            case 3: // delete one
                if (n > 1) {
                    ed.edit_block(pick(1, n - 1), row);
                    ed.delete_block();
                }
                break;
            case 4:
                ed.undo();
                break;
            case 5: // copy some, paste further on
                if (n > 2) {
                    ed.setCtrlMode(true);
                    ed.edit_block(1, row);
                    ed.edit_block(n - 1, row);
                    ed.copycolor_fun();
                    ed.set_line_pos(snapToGrid(pick(5, 2000 * zoom), zoom));
                    ed.paste_function();
                }
                break;
            case 6: // move one
                if (n > 1) {
                    ed.edit_block(pick(1, n - 1), row);
                    ed.moveSelected(snapToGrid(pick(5, 2800 * zoom), zoom));
                }
                break;
            case 7: // resize one
                if (n > 1) ed.resizeBlock(row, pick(1, n - 1), pick(-10, 300));
                break;
            case 8: // zoom in or out one step
                if (zoom == 1)
                    ed.change_block_size(1, 2);
                else
                    ed.change_block_size(0, 1);
                break;
            case 9:
                p->writeRow(row)->block_motion[std::max(1, n - 1)] ^= n > 1 ? 1 : 0;
                break;
            }
            for (int r = 0; r < ROWS; ++r)
                QCOMPARE(checkConsistency(*p, r), QString());
        }
        stop = true;
        QVERIFY(playbackThread.wait(60000));
        // The senders finish what reached them: every call taken is run or gave way to a
        // newer call for its port.
        auto settled = [cmd](int i) {
            const sendcmdthread* s = cmd->sender(i);
            return s->callsQueued() == s->queuedCallsRun() + s->staleCallsDropped() + s->droppedCalls();
        };
        for (int i = 0; i < cmd_compute::SENDERS; ++i)
            QTRY_VERIFY_WITH_TIMEOUT(settled(i), 60000);
        long run = 0, stale = 0;
        for (int r = 0; r < ROWS; ++r) {
            const sendcmdthread* s = cmd->sender(r); // row r is on box r
            QCOMPARE(s->droppedCalls(), 0L);
            QVERIFY2(s->queuedCallsRun() > 0, qPrintable(QStringLiteral("sender %1 ran nothing").arg(r)));
            run += s->queuedCallsRun();
            stale += s->staleCallsDropped();
        }
        delete cmd;
        qInfo() << "playback steps" << steps.load() << "signals" << signalsSent.load() << "calls run" << run
                << "replaced by newer" << stale;
        QCOMPARE(disorder.load(), 0L);
        QVERIFY(steps.load() > 0);
        QVERIFY(signalsSent.load() > 0);
        QCOMPARE(checkConsistency(*p), QString());
    }

    // The play clock ticks on the playback thread while the GUI thread shows the line from
    // its position, starts, stops and rezooms the show, and edits: the two share only the
    // clock's atomics and the model's locks, which ThreadSanitizer checks here. The line
    // follows the clock, and nothing is played after Stop.
    void theClockAndTheLineShareTheirStateSafely() {
        auto p = std::make_unique<LightProject>();
        {
            auto d = p->writeDevices();
            d[0].Box = 0;
            d[0].Device = 0;
            d[0].LED_Num = 12;
            d[0].Product = FAMILY_36;
            d[0].DeviceType = 1;
        }
        p->deviceCount = 1;
        TimelineEditor ed(*p);
        QThread playbackThread;
        playbackThread.setObjectName(QStringLiteral("playback"));
        auto* cmd = new cmd_compute(*p);
        cmd->assign_row(0, 0, 0, FAMILY_36);
        std::atomic<int> frames{0}, lastX{0};
        connect(
            cmd, &cmd_compute::send_frame, cmd,
            [&](int x) {
                frames.fetch_add(1, std::memory_order_relaxed);
                lastX.store(x, std::memory_order_relaxed);
            },
            Qt::DirectConnection);
        cmd->moveToThread(&playbackThread);
        playbackThread.start();
        ed.setPlayback(cmd);
        ed.receive_fan_Num(0);
        ed.set_line_pos(5);
        for (int k = 0; k < 12; ++k) {
            ed.newblock(200, k, 7, k, 1);
            ed.save_color(200, k, 7, k, ed.currentId(), 0, 0, 0, FAMILY_36);
        }
        ed.pushsave();
        QVERIFY(ed.resizeBlock(0, 1, 2000, false));
        ed.set_line_pos(5);

        for (int round = 0; round < 6; ++round) {
            ed.pushstart();
            QVERIFY(ed.isPlaying());
            const int before = frames.load();
            QTRY_VERIFY(frames.load() > before + 5);
            QTRY_VERIFY(ed.lineX() > 5); // the line follows the clock
            if (round % 2 == 1) ed.change_block_size(ed.project().zoom.load() == 1 ? 1 : 0, ed.project().zoom.load() == 1 ? 2 : 1);
            QTest::qWait(3 * FRAME_MS);
            ed.pushstop();
            QVERIFY(!ed.isPlaying());
            QTest::qWait(3 * FRAME_MS); // a tick under way when Stop came is over
            const int atStop = frames.load();
            QTest::qWait(4 * FRAME_MS);
            QCOMPARE(frames.load(), atStop);
            QCOMPARE(ed.lineX(), snapToGrid(ed.lineX(), ed.project().zoom.load()));
        }
        QVERIFY(lastX.load() > 5);

        cmd->haltClockAndWait();
        playbackThread.quit();
        QVERIFY(playbackThread.wait(10000));
        ed.setPlayback(nullptr);
        delete cmd;
    }
};

QTEST_GUILESS_MAIN(TestTimelineThreads)
#include "tst_timeline_threads.moc"
