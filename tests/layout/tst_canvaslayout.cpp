/*
 * Checks the canvas layout helpers as pure functions, with no widgets: planRows turns the ticked
 * boxes, the memory module LED counts and the keyboard flag into rows, defaultPlacement puts those
 * rows on the canvas, and the stored positions file then overrides single rows by box and port.
 * dropReturns and the size helpers are checked against fixed numbers, so a change to any layout
 * constant shows up here first.
 */
#include "layout/canvaslayout.h"
#include "core/devicecatalog.h"
#include "core/lightproject.h"

#include <QtTest>

using namespace lw;

class TestCanvasLayout : public QObject {
    Q_OBJECT
private slots:
    // The expected lists fix the order: the memory rows first (box 17, one per LED count), then
    // the fans grouped by code rather than by box, and the keyboard last as box 16 with 113 LEDs.
    // Port codes of 0 and the unticked box give no rows.
    void rowOrder() {
        CanvasBox boxes[16];
        boxes[0] = {true, 1, {3, 1, 0, 18, 19}};
        boxes[1] = {false, 1, {1, 1, 1, 1, 1}}; // unticked: no rows
        boxes[2] = {true, 4, {17, 4, 2, 0, 1}};
        const QVector<RowPlan> rows = planRows({8, 5}, boxes, true);
        QVector<int> codes, boxNumbers, ports;
        for (const RowPlan& r : rows) {
            codes << r.code;
            boxNumbers << r.box;
            ports << r.port;
        }
        QCOMPARE(codes, (QVector<int>{50, 50, 1, 1, 4, 2, 18, 19, 17, 3, 20}));
        QCOMPARE(boxNumbers, (QVector<int>{17, 17, 0, 2, 2, 2, 0, 0, 2, 0, 16}));
        QCOMPARE(ports, (QVector<int>{0, 1, 1, 4, 1, 2, 3, 4, 0, 0, 0}));
        QCOMPARE(rows[0].leds, 8);
        QCOMPARE(rows[1].leds, 5);
        QCOMPARE(rows[3].family, 4);
        QCOMPARE(rows[4].leds, 18);
        QCOMPARE(rows.last().family, int(FAMILY_KEYBOARD));
        QCOMPARE(rows.last().leds, 113);
    }

    void atMostEightyRows() {
        CanvasBox boxes[16];
        for (auto& b : boxes) b = {true, 3, {1, 1, 1, 1, 1}};
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("gets no row"));
        // Sixteen boxes of five fans make 81 rows with the keyboard. The cap keeps the first
        // MAX_ROWS of them, so the keyboard is the row that is dropped and warned about.
        const QVector<RowPlan> rows = planRows({}, boxes, true); // 80 fans and a keyboard
        QCOMPARE(rows.size(), MAX_ROWS);
        QCOMPARE(rows.last().code, 1);
    }

    void ninthDeviceStartsSecondLine() {
        QVector<RowPlan> rows;
        // Rows 0..9 are ten fans of code 1; row 10 is a device of another code.
        for (int i = 0; i < 10; ++i) rows.append({1, i / 5, i % 5, 1, 12});
        rows.append({6, 3, 0, 1, 36});
        const QVector<QPoint> pos = defaultPlacement(rows, 100, 80);
        // The pitch is the fan size plus 10, so pos[7].x = 5 + 7 × 110 = 775. Eight fans fit on a
        // line before the next one wraps.
        QCOMPARE(pos[0], QPoint(5, 10));
        QCOMPARE(pos[7], QPoint(110 * 7 + 5, 10));
        QCOMPARE(pos[8], QPoint(5, 100));   // 90 lower, at the group's first x
        QCOMPARE(pos[9], QPoint(115, 100));
        QCOMPARE(pos[10], QPoint(5, 10 + 200)); // two lines advance by fan size + 100
    }

    void memoryFirstKeyboardLast() {
        const QVector<RowPlan> rows = {{50, 17, 0, 5, 5}, {50, 17, 1, 5, 8}, {1, 0, 0, 1, 12}, {20, 16, 0, 10, 113}};
        const QVector<QPoint> pos = defaultPlacement(rows, 100, 80);
        // Memory modules sit on their own line at x 10, 140 apart. Fans follow on the next line
        // and the keyboard comes below them.
        QCOMPARE(pos[0], QPoint(10, 10));
        QCOMPARE(pos[1], QPoint(150, 10));
        QCOMPARE(pos[2], QPoint(5, 90));
        QCOMPARE(pos[3], QPoint(10, 200));
    }

    void casePairStaysStacked() {
        const QVector<RowPlan> rows = {{1, 0, 0, 1, 12}, {18, 0, 3, 1, 24}, {19, 0, 4, 1, 24}};
        QVector<QPoint> pos = defaultPlacement(rows, 100, 80);
        // The bottom strip (code 19) is placed 100 below the top strip (code 18), both by default
        // and after stored positions are applied.
        QCOMPARE(pos[2], pos[1] + QPoint(0, 100));
        QVector<StoredPosition> stored(3);
        stored[1] = {0, 3, 300, 200};
        stored[2] = {0, 4, 50, 50}; // a bottom strip always follows its top strip
        applyStoredPositions(rows, stored, pos);
        QCOMPARE(pos[1], QPoint(300, 200));
        QCOMPARE(pos[2], QPoint(300, 300));
    }

    void storedPositions_data() {
        QTest::addColumn<int>("box");
        QTest::addColumn<int>("device");
        QTest::addColumn<int>("x");
        QTest::addColumn<int>("y");
        QTest::addColumn<bool>("applied");
        // A stored entry is applied only when its box and port both match and neither x nor y is
        // 0. Negative coordinates still count as set.
        QTest::newRow("matching") << 2 << 3 << 400 << 250 << true;
        QTest::newRow("other box") << 1 << 3 << 400 << 250 << false;
        QTest::newRow("other port") << 2 << 4 << 400 << 250 << false;
        QTest::newRow("x zero") << 2 << 3 << 0 << 250 << false;
        QTest::newRow("y zero") << 2 << 3 << 400 << 0 << false;
        QTest::newRow("negative is allowed") << 2 << 3 << -20 << 30 << true;
    }
    void storedPositions() {
        QFETCH(int, box);
        QFETCH(int, device);
        QFETCH(int, x);
        QFETCH(int, y);
        QFETCH(bool, applied);
        QTemporaryDir dir;
        const QString ini = dir.filePath("Fanpositionini.ini");
        const QVector<RowPlan> rows = {{1, 0, 0, 1, 12}, {1, 2, 3, 1, 12}};
        // Row 0 always matches its entry at (7, 7), so each case changes only the second entry.
        writeStoredPositions(ini, {{1, 0, 0, 1, 12}, {1, box, device, 1, 12}}, {QPoint(7, 7), QPoint(x, y)});
        QVector<QPoint> pos = {QPoint(5, 10), QPoint(115, 10)};
        applyStoredPositions(rows, readStoredPositions(ini, 2), pos);
        QCOMPARE(pos[0], QPoint(7, 7));
        QCOMPARE(pos[1], applied ? QPoint(x, y) : QPoint(115, 10));
    }

    void damagedIniIsIgnored() {
        QTemporaryDir dir;
        const QString ini = dir.filePath("Fanpositionini.ini");
        {
            QSettings s(ini, QSettings::IniFormat);
            s.setValue("/Fanini0/box", "abc");
            s.setValue("/Fanini0/device", 0);
            s.setValue("/Fanini0/X", 10);
            s.setValue("/Fanini0/Y", 10);
        }
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("not made of integers"));
        const QVector<StoredPosition> stored = readStoredPositions(ini, 1);
        // A box value that is not an integer leaves the entry at box -1, which then matches no
        // row.
        QCOMPARE(stored[0].box, -1);
    }

    void drops_data() {
        QTest::addColumn<QPoint>("pos");
        QTest::addColumn<bool>("returns");
        // For a 130-square container on an 800 × 560 area, the left and top edges allow 50 pixels
        // of overhang and the right edge allows 20. The bottom allows none: y 430 stays and 431
        // returns.
        QTest::newRow("inside") << QPoint(100, 100) << false;
        QTest::newRow("50 off left") << QPoint(-50, 100) << false;
        QTest::newRow("51 off left") << QPoint(-51, 100) << true;
        QTest::newRow("51 off top") << QPoint(100, -51) << true;
        QTest::newRow("right edge within 20") << QPoint(800 - 130 + 20, 100) << false;
        QTest::newRow("past the right edge") << QPoint(800 - 130 + 21, 100) << true;
        QTest::newRow("bottom edge") << QPoint(100, 560 - 130) << false;
        QTest::newRow("past the bottom") << QPoint(100, 560 - 129) << true;
    }
    void drops() {
        QFETCH(QPoint, pos);
        QFETCH(bool, returns);
        QCOMPARE(dropReturns(pos, QSize(130, 130), QSize(800, 560)), returns);
    }

    void sizes() {
        QCOMPARE(smallContainerSize(1, 80), QSize(130, 130));
        QCOMPARE(smallMapSize(17, 80), QSize(80, 80));
        QCOMPARE(smallContainerSize(6, 80), QSize(58, 116));
        QCOMPARE(smallMapSize(10, 80), QSize(122, 230));
        // A memory module's small container depends on its LED count: 8 LEDs give a tall 50 × 125
        // container and 5 LEDs a wide 140 × 65 one.
        QCOMPARE(smallContainerSize(50, 80, 8), QSize(50, 125));
        QCOMPARE(smallContainerSize(50, 80, 5), QSize(140, 65));
        QCOMPARE(editContainerSize(4), QSize(440, 440));
        QCOMPARE(editMapSize(20), QSize(2433, 1100));
        QCOMPARE(editContainerSize(50, 5), QSize(260, 185));
        QCOMPARE(editPosition(19), QPoint(135, 295));
        QCOMPARE(editPosition(14), QPoint(180, 30));
    }
};

QTEST_GUILESS_MAIN(TestCanvasLayout)
#include "tst_canvaslayout.moc"
