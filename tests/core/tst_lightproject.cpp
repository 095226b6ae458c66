/*
 * Exercises the light project's three stores: per-row timeline block tables, per-box per-port LED
 * colour tables, and the device table linking a row to its box and port. Each block table holds
 * edges by id, a next-free block_id and motion flags. Code reaches them through readRow/writeRow,
 * readBox/writeBox and readDevices/writeDevices; writing allocates storage, reading unwritten data
 * gives empty defaults, and clearAllBlocks frees it all. set_block_led takes a colour, then LED,
 * block, box, port, row and family, and ledColour reads back by box, port, block and LED. The
 * consistency checker, row snapshots and the ten-deep undo list are checked against hand-built
 * rows.
 */
#include "core/lightproject.h"

#include <QtTest>

using namespace lw;

class TestLightProject : public QObject {
    Q_OBJECT
    std::unique_ptr<LightProject> p;

    // Places committed blocks [x1, x2) on a row.
    void place(int row, std::initializer_list<std::pair<int, int>> blocks) {
        // Block ids start at 1, and block_id ends one past the last id placed, the next free id:
        // two blocks leave it at 3.
        auto w = p->writeRow(row);
        int id = 1;
        for (auto [x1, x2] : blocks) {
            w->b_x1[id] = x1;
            w->b_x2[id] = x2;
            ++id;
        }
        w->block_id = id;
    }

private slots:
    // A fresh project before every test keeps blocks, colours and undo entries from leaking
    // between tests.
    void init() { p = std::make_unique<LightProject>(); }

    void startsEmpty() {
        // An empty row has block_id 1: no blocks, next free id 1.
        for (int r = 0; r < MAX_ROWS; ++r) QCOMPARE(p->blockCount(r), 1);
        QCOMPARE(checkConsistency(*p), QString());
        QCOMPARE(p->zoom.load(), 1);
        QCOMPARE(p->block_unit.load(), 25);
        QCOMPARE(p->redLineX.load(), TIMELINE_ORIGIN_X);
    }

    void geometry() {
        // At zoom 8, 50 frames span 400 pixels, and the strip ends at 24005, 24000 pixels past x
        // 5.
        QCOMPARE(stripEnd(8), 24005);
        QCOMPARE(frameToX(50, 8) - frameToX(0, 8), 400);
        // 98559 is 255 + 128 * 256 + 1 * 65536, so red sits in the low byte, green in the next and
        // blue in the third.
        QCOMPARE(packRgb(255, 128, 1), 98559u);
        QCOMPARE(rgbRed(98559u), 255);
        QCOMPARE(rgbGreen(98559u), 128);
        QCOMPARE(rgbBlue(98559u), 1);
    }

    void absentLedReadsBlack() {
        // Paints LED 3 of block 1 on box 2, port 4, for row 7.
        QVERIFY(p->set_block_led(10, 20, 30, 3, 1, 2, 4, 7, FAMILY_36));
        QCOMPARE(p->ledColour(2, 4, 1, 3), packRgb(10, 20, 30));
        QCOMPARE(p->ledColour(2, 4, 1, 2), 0u);   // another LED of the painted block
        QCOMPARE(p->ledColour(2, 4, 2, 3), 0u);   // an unpainted block
        QCOMPARE(p->ledColour(2, 3, 1, 3), 0u);   // another port
        QCOMPARE(p->ledColour(2, 4, 1, 500), 0u); // out of range reads black
        // The buffer is first filled with a non-zero marker, so the zero at its end shows
        // copyBlock clears the output even when it returns false for a block with no colours.
        uint32_t leds[12];
        std::fill(std::begin(leds), std::end(leds), 0xDEADu);
        QVERIFY(!p->readBox(0).copyBlock(0, 5, leds, 12));
        QCOMPARE(leds[11], 0u);
    }

    void setBlockLedRegistersTheRow() {
        // Components above 255 or below 0 are clamped, not refused, and the same call records the
        // family on device row 9 and links box 3's port 2 to that row.
        QVERIFY(p->set_block_led(300, -4, 255, 0, 1, 3, 2, 9, FAMILY_180));
        QCOMPARE(p->ledColour(3, 2, 1, 0), packRgb(255, 0, 255)); // components clamped
        QCOMPARE(p->readDevices()[9].Product, int(FAMILY_180));
        QCOMPARE(p->readBox(3).record().ports[2].deviceRow, 9);
    }

    void outOfRangeIsRefused_data() {
        QTest::addColumn<int>("led");
        QTest::addColumn<int>("block");
        QTest::addColumn<int>("box");
        QTest::addColumn<int>("port");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("family");
        QTest::newRow("led 180") << 180 << 1 << 0 << 0 << 0 << 1;
        QTest::newRow("led -1") << -1 << 1 << 0 << 0 << 0 << 1;
        QTest::newRow("block 4000") << 0 << 4000 << 0 << 0 << 0 << 1;
        QTest::newRow("box past the last") << 0 << 1 << MAX_BOXES << 0 << 0 << 1;
        QTest::newRow("port 5") << 0 << 1 << 0 << 5 << 0 << 1;
        QTest::newRow("row 80") << 0 << 1 << 0 << 0 << 80 << 1;
        QTest::newRow("family 7") << 0 << 1 << 0 << 0 << 0 << 7;
    }
    void outOfRangeIsRefused() {
        QFETCH(int, led);
        QFETCH(int, block);
        QFETCH(int, box);
        QFETCH(int, port);
        QFETCH(int, row);
        QFETCH(int, family);
        // Each refusal must log a warning containing "refused"; QtTest fails the test if the
        // ignored message never arrives.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("refused"));
        // Every argument but the one the row names is in range, so that single value alone must
        // cause the refusal.
        QVERIFY(!p->set_block_led(1, 1, 1, led, block, box, port, row, family));
    }

    // Inserting at id 2 of a row with blocks 1..3 (next free 4) moves 3 -> 4 and 2 -> 3;
    // deleting id 2 moves 3 -> 2 and 4 -> 3. Only LEDs 0..112 travel.
    void colourShifts() {
        auto w = p->writeBox(1);
        for (int id = 1; id <= 3; ++id) {
            w.setLed(0, id, 0, id, id, id);
            w.setLed(0, id, 112, id * 10, 0, 0);
            w.setLed(0, id, 113, 99, 99, 99); // beyond the carried slots
        }
        w.shiftForInsert(0, 2, 5); // block_id 5 after the new block was counted
        QCOMPARE(w.rgb(0, 4, 0), packRgb(3, 3, 3));
        QCOMPARE(w.rgb(0, 3, 0), packRgb(2, 2, 2));
        QCOMPARE(w.rgb(0, 3, 112), packRgb(20, 0, 0));
        QCOMPARE(w.rgb(0, 2, 0), packRgb(2, 2, 2)); // the inserted id keeps its old colours until painted
        QCOMPARE(w.rgb(0, 1, 0), packRgb(1, 1, 1));
        QCOMPARE(w.rgb(0, 4, 113), 0u); // LED 113 did not travel
        QCOMPARE(w.rgb(0, 3, 113), packRgb(99, 99, 99));

        // Deleting at the same id with the same block_id restores ids 1..3 exactly, LED 112
        // included.
        w.shiftForDelete(0, 2, 5);
        QCOMPARE(w.rgb(0, 1, 0), packRgb(1, 1, 1));
        QCOMPARE(w.rgb(0, 2, 0), packRgb(2, 2, 2));
        QCOMPARE(w.rgb(0, 3, 0), packRgb(3, 3, 3));
        QCOMPARE(w.rgb(0, 3, 112), packRgb(30, 0, 0));
    }

    void consistency_data() {
        QTest::addColumn<int>("zoom");
        QTest::addColumn<QVector<int>>("edges"); // x1, x2 pairs for ids 1..n
        QTest::addColumn<int>("blockId");
        QTest::addColumn<QString>("fault"); // empty = consistent
        // Touching blocks share an edge (55), and a block may end exactly on the strip's end: 3005
        // at zoom 1, 24005 at zoom 8.
        QTest::newRow("empty") << 1 << QVector<int>{} << 1 << "";
        QTest::newRow("touching blocks") << 1 << QVector<int>{5, 55, 55, 105} << 3 << "";
        QTest::newRow("last frame") << 1 << QVector<int>{2955, 3005} << 2 << "";
        QTest::newRow("zoom 8 end") << 8 << QVector<int>{23605, 24005} << 2 << "";
        // Each fault row's message must contain its word: a block starting before the previous one
        // ends, an id below block_id with zero edges, edges outside the strip, x2 below x1,
        // block_id out of range, or a non-empty slot at or past block_id.
        QTest::newRow("overlap") << 1 << QVector<int>{5, 60, 55, 105} << 3 << "before the end";
        QTest::newRow("missing id") << 1 << QVector<int>{5, 55, 0, 0, 60, 70} << 4 << "missing";
        QTest::newRow("past the strip") << 1 << QVector<int>{2990, 3010} << 2 << "outside the strip";
        QTest::newRow("before origin") << 1 << QVector<int>{3, 10} << 2 << "outside the strip";
        QTest::newRow("reversed") << 1 << QVector<int>{50, 40} << 2 << "reversed";
        QTest::newRow("block_id 0") << 1 << QVector<int>{} << 0 << "block_id";
        QTest::newRow("block_id 4000") << 1 << QVector<int>{} << 4000 << "block_id";
        QTest::newRow("left-over slot") << 1 << QVector<int>{5, 10, 20, 30} << 1 << "not empty";
    }
    void consistency() {
        QFETCH(int, zoom);
        QFETCH(QVector<int>, edges);
        QFETCH(int, blockId);
        QFETCH(QString, fault);
        RowBlocks row;
        // Edges fill ids from 1 in pairs; a trailing odd value is skipped by the i + 1 < size
        // test.
        for (int i = 0; i + 1 < edges.size(); i += 2) {
            row.b_x1[i / 2 + 1] = edges[i];
            row.b_x2[i / 2 + 1] = edges[i + 1];
        }
        row.block_id = blockId;
        const QString why = checkConsistency(row, zoom);
        if (fault.isEmpty())
            QCOMPARE(why, QString());
        else
            QVERIFY2(why.contains(fault), qPrintable(why));
    }

    void clearAllBlocks() {
        place(0, {{5, 55}, {60, 80}});
        place(79, {{5, 10}});
        // One painted LED and a pending edit show that the clear drops colours and the pending
        // flag as well as blocks.
        p->set_block_led(1, 2, 3, 0, 1, 0, 0, 0, 0);
        p->edit_pending = true;
        p->clearAllBlocks();
        for (int r = 0; r < MAX_ROWS; ++r) QCOMPARE(p->blockCount(r), 1);
        QCOMPARE(p->ledColour(0, 0, 1, 0), 0u);
        QVERIFY(!p->edit_pending);
        QCOMPARE(checkConsistency(*p), QString());
    }

    // A row takes memory once written, a port's colours as far as its highest painted id;
    // what was never written reads as empty, and clearing gives the memory back.
    void memoryFollowsTheShow() {
        QCOMPARE(p->allocatedRows(), 0);
        // Reading a never-written row allocates nothing and gives an empty table: its last slot
        // reads 0 and, for row 8, block_id reads 1.
        QCOMPARE(p->readRow(7)->b_x1[MAX_BLOCK_ID], 0);
        place(7, {{5, 55}});
        QCOMPARE(p->allocatedRows(), 1);
        QCOMPARE(p->readRow(7)->b_x1[1], 5);
        QCOMPARE(p->readRow(8)->block_id, 1);
        QCOMPARE(checkConsistency(*p), QString());

        {
            auto w = p->writeBox(2);
            // The highest block id and LED 179 are both writable.
            QVERIFY(w.setLed(1, MAX_BLOCK_ID, 179, 1, 2, 3));
            QVERIFY(w.setLed(3, 1, 0, 4, 5, 6));
            w.clearBlock(3, 2000); // past the port's table: nothing to clear
            w.shiftForInsert(3, 1, 6); // ids 2..5 copied down from an id that has colours only at 1
            QCOMPARE(w.rgb(3, 2, 0), packRgb(4, 5, 6));
            // Id 5 reads black because id 4, its copy source, never had colours.
            QCOMPARE(w.rgb(3, 5, 0), 0u);
            // setBlock at id 9 grows port 3's table to 10 entries, while MAX_BLOCK_IDS as an id is
            // refused.
            QVERIFY(w.setBlock(3, 9, std::make_unique<BlockColours>()));
            QVERIFY(!w.setBlock(3, MAX_BLOCK_IDS, std::make_unique<BlockColours>()));
        }
        QCOMPARE(p->ledColour(2, 1, MAX_BLOCK_ID, 179), packRgb(1, 2, 3));
        QCOMPARE(int(p->readBox(2).record().ports[3].blocks.size()), 10);

        // Clearing frees every row table and colour store, down to zero vector capacity, yet rows
        // still read as empty afterwards.
        p->clearAllBlocks();
        QCOMPARE(p->allocatedRows(), 0);
        QCOMPARE(p->ledColour(2, 1, MAX_BLOCK_ID, 179), 0u);
        QCOMPARE(p->readBox(2).record().ports[1].blocks.capacity(), size_t(0));
        QCOMPARE(p->blockCount(7), 1);
    }

    // Block tables copy whole and move without sharing.
    void rowTablesCopyAndMove() {
        RowBlocks a;
        a.b_x1[MAX_BLOCK_ID] = 5;
        a.block_motion[1] = 1;
        a.block_id = 3;
        // Copies are deep: changing b leaves a alone, c holds b's values after the move, and
        // assigning a default table resets block_id to 1.
        RowBlocks b(a);
        b.b_x1[MAX_BLOCK_ID] = 9;
        QCOMPARE(a.b_x1[MAX_BLOCK_ID], 5);
        QCOMPARE(int(b.block_motion[1]), 1);
        QCOMPARE(b.block_id, 3);
        RowBlocks c;
        c = std::move(b);
        QCOMPARE(c.b_x1[MAX_BLOCK_ID], 9);
        a = c;
        c.b_x2[1] = 4;
        QCOMPARE(a.b_x1[MAX_BLOCK_ID], 9);
        QCOMPARE(a.b_x2[1], 0);
        a = RowBlocks();
        QCOMPARE(a.b_x1[MAX_BLOCK_ID], 0);
        QCOMPARE(a.block_id, 1);
    }

    void snapshotHoldsOnlyItsRow() {
        {
            auto d = p->writeDevices();
            // Device row 4 points at box 2, port 1, where LED 179 of block 2 is painted below.
            d[4].Box = 2;
            d[4].Device = 1;
        }
        place(4, {{5, 55}, {75, 100}});
        p->writeRow(4)->block_motion[2] = 1;
        p->set_block_led(9, 8, 7, 179, 2, 2, 1, 4, 1);
        // The snapshot's zoom comes from scale, set here to 2: block 2 spans 75..100, 25 pixels,
        // so its width of 12 is 25 / 2 rounded down.
        p->scale = 2;
        const RowSnapshot s = p->snapshotRow(4);
        QCOMPARE(s.row, 4);
        // blockCount is the row's block_id, one past the two blocks, while blocks holds only the
        // two placed ones, in id order.
        QCOMPARE(s.blockCount, 3);
        QCOMPARE(s.zoom, 2);
        QCOMPARE(int(s.blocks.size()), 2);
        QCOMPARE(s.blocks[1].start, 75);
        QCOMPARE(s.blocks[1].width, 12);
        QCOMPARE(int(s.blocks[1].motion), 1);
        QCOMPARE(s.blocks[1].rgb[179], packRgb(9, 8, 7));
    }

    // Eleven snapshots keep the last ten; taking them back returns newest first.
    void undoListKeepsTen() {
        // Rows 0..10 are pushed, and row 0, the oldest, is dropped once ten are held.
        for (int i = 0; i < 11; ++i) {
            RowSnapshot s;
            s.row = i;
            p->undo.push(std::move(s));
        }
        QCOMPARE(p->undo.undoCount(), 10);
        RowSnapshot out;
        for (int expected = 10; expected >= 1; --expected) {
            QVERIFY(p->undo.takeLatest(&out));
            QCOMPARE(out.row, expected);
        }
        // On an empty list takeLatest returns false.
        QVERIFY(!p->undo.takeLatest(&out));
        // A snapshot taken with undoCount 0 starts a fresh list.
        RowSnapshot s;
        s.row = 42;
        p->undo.push(std::move(s));
        QVERIFY(p->undo.takeLatest(&out));
        QCOMPARE(out.row, 42);
    }
};

QTEST_GUILESS_MAIN(TestLightProject)
#include "tst_lightproject.moc"
