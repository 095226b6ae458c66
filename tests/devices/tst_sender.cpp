// The senders' output: every report byte for byte, the Motion ramp and fade-out, select
// commands, and the keyboard. Reports are caught by a recording handle in the registry.
#include "devicetestutil.h"

#include "devices/keyboard.h"

#include <QSignalSpy>
#include <QtTest>

using namespace lw;
using namespace lwtest;

namespace {

// The colour painted on LED i in the byte tests: every LED distinct, every channel distinct.
int red(int i) {
    return i + 1;
}
int green(int i) {
    return i + 101;
}
int blue(int i) {
    return 250 - i;
}

QByteArray bytes(std::initializer_list<int> list) {
    QByteArray b;
    for (int v : list)
        b.append(char(v));
    return b;
}

// A report of `size` bytes: the header, then `leds` triples from `offset` (green, red, blue
// of LED first + j), or red select triples when select is set; zero elsewhere.
QByteArray report(int size, const QByteArray& header, int offset, int leds, int first, bool select = false,
                  bool on = true) {
    QByteArray r(size, '\0');
    r.replace(0, header.size(), header);
    for (int j = 0; j < leds; ++j) {
        const int i = first + j;
        const int at = offset + 3 * j;
        if (select) {
            r[at] = 0;
            r[at + 1] = char(on ? 0xFF : 0);
            r[at + 2] = 0;
        } else {
            r[at] = char(green(i));
            r[at + 1] = char(red(i));
            r[at + 2] = char(blue(i));
        }
    }
    return r;
}

QByteArray write(const QByteArray& r) {
    return QByteArray(1, 'W') + r;
}
QByteArray read65() {
    return QByteArray(1, 'R') + char(65);
}
QByteArray transfer(const QByteArray& data) {
    return QByteArray(1, 'C') + bytes({0x21, 0x09, 0x00, 0x02, 0x00, 0x00, 0x58, 0x02}) + data;
}

} // namespace

class TestSender : public QObject {
    Q_OBJECT
private slots:
    // Frame reports of every family, immediate output of a painted block on port 2.
    void frameBytes_data() {
        QTest::addColumn<int>("family");
        QTest::addColumn<QList<QByteArray>>("expected");
        const int P = 3; // port 2 on the wire
        QTest::newRow("family 0")
            << 0 << QList<QByteArray>{write(report(65, bytes({0, 0x32, 0x52, P, 0x18}), 5, 12, 0)), read65()};
        QTest::newRow("family 1, LEDs 36 and 37 in report 2")
            << 1
            << QList<QByteArray>{write(report(65, bytes({0, 0x32, 0x52, P, 0x24, 3, 1, 0}), 8, 19, 0)),
                                 write(report(65, bytes({0, 0x32, 0x52, P, 0x24, 3, 2, 0}), 8, 19, 19)),
                                 read65()};
        QTest::newRow("family 2")
            << 2
            << QList<QByteArray>{write(report(65, bytes({0, 0x32, 0x52, P, 0x0C, 3, 1, 0}), 8, 19, 0)),
                                 write(report(65, bytes({0, 0x32, 0x52, P, 0x0C, 3, 2, 0}), 8, 19, 19)),
                                 read65()};
        QTest::newRow("family 3, 180 triples of which 54 lit")
            << 3 << QList<QByteArray>{transfer(report(600, bytes({0x32, 0x52, P, 0, 0xB4}), 5, 54, 0))};
        QTest::newRow("family 4") << 4
                                  << QList<QByteArray>{
                                         write(report(193, bytes({0, 0x32, 0x52, P, 0x24}), 5, 54, 0)),
                                         QByteArray(1, 'R') + char(65)};
    }
    void frameBytes() {
        QFETCH(int, family);
        QFETCH(QList<QByteArray>, expected);
        SenderFixture f(3);
        auto log = f.record(family, 3);
        // LEDs 0..99 painted: more than any family sends, so the cut-off shows.
        for (int led = 0; led < 100; ++led)
            f.paint(3, 2, 1, led, red(led), green(led), blue(led), 7);
        const int leds = frameLayout(family)->leds;
        switch (family) {
        case 0:
            f.sender.send_Command(3, 2, 1, 1, 0);
            break;
        case 1:
            f.sender.send_Command_36(3, 2, 1, 1, 0);
            break;
        case 2:
            f.sender.send_Command_temp(3, 2, 1, 1, 0);
            break;
        case 3:
            f.sender.send_Command_API(3, 2, 1, 1, 0);
            break;
        case 4:
            f.sender.send_Command_180(3, 2, 1, 1, 0);
            break;
        }
        const QList<QByteArray> ops = log->take();
        QCOMPARE(ops.size(), expected.size());
        for (int i = 0; i < ops.size(); ++i)
            QCOMPARE(ops[i].toHex(' '), expected[i].toHex(' '));
        // The preview of the port's row: every LED sent, with the wire values.
        const QVector<uint32_t> shown = f.shown(7);
        QCOMPARE(shown.size(), leds);
        QCOMPARE(shown.last(), packRgb(red(leds - 1), green(leds - 1), blue(leds - 1)));
    }

    // The sender of another box, an unconnected box and an absent LED.
    void whoSendsWhat() {
        SenderFixture f(3);
        auto log1 = f.record(1, 3);
        auto log4 = f.record(4, 3, false);
        f.paint(3, 0, 1, 0, 10, 20, 30);

        f.sender.send_Command_36(2, 0, 1, 1, 0); // box 2 is not this sender's
        QVERIFY(log1->take().isEmpty());
        QVERIFY(f.shown(0).isEmpty());

        f.sender.send_Command_180(3, 0, 1, 1, 0); // family 4 not connected: nothing at all
        QVERIFY(log4->take().isEmpty());
        QVERIFY(f.shown(0).isEmpty());

        f.registry.setConnected(1, 3, false); // family 1 not connected: previews, no write
        f.sender.send_Command_36(3, 0, 1, 1, 0);
        QVERIFY(log1->take().isEmpty());
        QVector<uint32_t> shown = f.shown(0);
        QCOMPARE(shown.size(), 38);
        QCOMPARE(shown[0], packRgb(10, 20, 30));
        QCOMPARE(shown[1], 0u); // LED 1 never painted

        // Off: zeros on the wire; any other "on" leaves zeros and previews nothing.
        f.registry.setConnected(1, 3, true);
        f.sender.send_Command_36(3, 0, 1, 0, 0);
        QList<QByteArray> ops = log1->take();
        QCOMPARE(ops.size(), 3);
        QCOMPARE(ops[0].mid(1).toHex(' '),
                 report(65, bytes({0, 0x32, 0x52, 1, 0x24, 3, 1, 0}), 8, 0, 0).toHex(' '));
        // LED 0 went dark: the row is shown again, all dark.
        QCOMPARE(f.shown(0), QVector<uint32_t>(38, 0u));
        f.sender.send_Command_36(3, 0, 1, 2, 0);
        ops = log1->take();
        QCOMPARE(ops.size(), 3);
        QCOMPARE(uint8_t(ops[0][9]), uint8_t(0)); // LED 0 green
        QVERIFY(f.shown(0).isEmpty());
    }

    // Select reports: a whole port red, or dark.
    void selectBytes_data() {
        QTest::addColumn<int>("family");
        QTest::addColumn<int>("on");
        QTest::addColumn<QList<QByteArray>>("expected");
        const int P = 5; // port 4
        auto sel = [](int size, QByteArray header, int offset, int triples, bool on) {
            return report(size, header, offset, triples, 0, true, on);
        };
        QTest::newRow("family 0 on") << 0 << 1
                                     << QList<QByteArray>{
                                            write(sel(65, bytes({0, 0x32, 0x52, P, 0x18}), 5, 12, true)),
                                            read65()};
        QTest::newRow("family 1 on")
            << 1 << 1
            << QList<QByteArray>{write(sel(65, bytes({0, 0x32, 0x52, P, 0x18, 3, 1, 0}), 8, 19, true)),
                                 write(sel(65, bytes({0, 0x32, 0x52, P, 0x18, 3, 2, 0}), 8, 19, true)),
                                 read65()};
        QTest::newRow("family 1 off")
            << 1 << 0
            << QList<QByteArray>{write(sel(65, bytes({0, 0x32, 0x52, P, 0x18, 3, 1, 0}), 8, 19, false)),
                                 write(sel(65, bytes({0, 0x32, 0x52, P, 0x18, 3, 2, 0}), 8, 19, false)),
                                 read65()};
        QTest::newRow("family 2 on")
            << 2 << 1
            << QList<QByteArray>{write(sel(65, bytes({0, 0x32, 0x52, P, 0x18, 3, 1, 0}), 8, 19, true)),
                                 write(sel(65, bytes({0, 0x32, 0x52, P, 0x0A, 3, 2, 0}), 8, 19, true)),
                                 read65()};
        QTest::newRow("family 3 on, all 180 triples")
            << 3 << 1 << QList<QByteArray>{transfer(sel(600, bytes({0x32, 0x52, P, 0, 0xB4}), 5, 180, true))};
        QTest::newRow("family 4 on") << 4 << 1
                                     << QList<QByteArray>{
                                            write(sel(193, bytes({0, 0x32, 0x52, P, 0x24}), 5, 54, true)),
                                            read65()};
        QTest::newRow("family 4 off")
            << 4 << 0
            << QList<QByteArray>{write(sel(193, bytes({0, 0x32, 0x52, P, 0x24}), 5, 54, false)), read65()};
        QTest::newRow("state 2 is ignored") << 4 << 2 << QList<QByteArray>{};
    }
    void selectBytes() {
        QFETCH(int, family);
        QFETCH(int, on);
        QFETCH(QList<QByteArray>, expected);
        SenderFixture f(0);
        auto log = f.record(family, 6);
        // Select commands act on the box they are given, whatever the sender's index.
        switch (family) {
        case 0:
            f.sender.device_cmd(6, 4, on);
            break;
        case 1:
            f.sender.device_cmd36(6, 4, on);
            break;
        case 2:
            f.sender.device_cmdtemp(6, 4, on);
            break;
        case 3:
            f.sender.device_API(6, 4, on);
            break;
        case 4:
            f.sender.device_cmd180(6, 4, on);
            break;
        }
        const QList<QByteArray> ops = log->take();
        QCOMPARE(ops.size(), expected.size());
        for (int i = 0; i < ops.size(); ++i)
            QCOMPARE(ops[i].toHex(' '), expected[i].toHex(' '));
    }

    void selectFamily1NeedsConnectedBox() {
        SenderFixture f(0);
        auto log = f.record(1, 6, false);
        f.sender.device_cmd36(6, 0, 1);
        QVERIFY(log->take().isEmpty());
    }

    // The Motion ramp, call by call: (block length in pixels, scale, start level of all three
    // channels from a first immediate frame, red target) -> red wire values, and the green
    // ones: green starts at the same level and heads for 0, each channel on its own step.
    void ramp_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("scale");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("target");
        QTest::addColumn<QList<int>>("levels");
        QTest::addColumn<QList<int>>("greens");
        const QList<int> black{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
        // n = 40 / 4 = 10: step 10 a call, stopping at the target.
        QTest::newRow("rise, n 10") << 40 << 1 << 0 << 100
                                    << QList<int>{10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 100} << black;
        // n = 12 / 4 = 3: step 33 would pass 100 on the fourth call; it stops at 100.
        QTest::newRow("rise stops at the target")
            << 12 << 1 << 0 << 100 << QList<int>{33, 66, 99, 100, 100} << black.mid(0, 5);
        // Below 4 frames: n = 1, the target at once.
        QTest::newRow("short block, n 1") << 3 << 1 << 0 << 200 << QList<int>{200, 200} << black.mid(0, 2);
        // The stored length is divided by the scale first: (45 / 2 - 5 / 2) / 4 = 5.
        QTest::newRow("scale 2, n 5") << 40 << 2 << 0 << 50 << QList<int>{10, 20, 30, 40, 50, 50}
                                      << black.mid(0, 6);
        // Distance 7 below n 10: step 0, the level stays; green falls 93 / 10 = 9 a call.
        QTest::newRow("distance below n")
            << 40 << 1 << 93 << 100 << QList<int>{93, 93, 93} << QList<int>{84, 75, 66};
        // Falling: n 4, step (200 - 50) / 4 = 37, stopping at 50; green 200 / 4 = 50 a call.
        QTest::newRow("fall") << 16 << 1 << 200 << 50 << QList<int>{163, 126, 89, 52, 50, 50}
                              << QList<int>{150, 100, 50, 0, 0, 0};
        QTest::newRow("fall to black") << 16 << 1 << 255 << 0 << QList<int>{192, 129, 66, 3, 0}
                                       << QList<int>{192, 129, 66, 3, 0};
    }
    void ramp() {
        QFETCH(int, width);
        QFETCH(int, scale);
        QFETCH(int, start);
        QFETCH(int, target);
        QFETCH(QList<int>, levels);
        QFETCH(QList<int>, greens);
        SenderFixture f(0);
        auto log = f.record(4, 0);
        f.project->scale = scale;
        f.block(0, 1, 5, 5 + width, 1);
        f.paint(0, 0, 2, 0, start, start, start); // block 2 sets the start level
        f.paint(0, 0, 1, 0, target, 0, 255 - target);
        f.sender.send_Command_180(0, 0, 2, 1, 0);
        log->take();
        f.shown(0);
        int shownRed = start; // what the preview of LED 0 shows
        for (int call = 0; call < levels.size(); ++call) {
            f.sender.send_Command_180(0, 0, 1, 1, 1);
            const QByteArray w = log->take().first();
            const int g = uint8_t(w[1 + 5]), r = uint8_t(w[1 + 6]);
            QCOMPARE(r, levels[call]);
            QCOMPARE(g, greens[call]);
            const QVector<uint32_t> shown = f.shown(0);
            if (!shown.isEmpty()) shownRed = rgbRed(shown[0]);
            QCOMPARE(shownRed, levels[call]);
        }
    }

    // The preview is published when something shown changed, and again on every 25th call
    // of a port or when the port's row changes; the reports themselves go out on every call.
    void previewOnlyWhatChanged() {
        SenderFixture f(0);
        auto log = f.record(4, 0);
        f.paint(0, 0, 1, 0, 10, 20, 30, 3);
        f.paint(0, 0, 2, 0, 40, 20, 30, 3);
        f.sender.send_Command_180(0, 0, 1, 1, 0);
        QCOMPARE(f.shown(3).size(), 54); // the first call shows the row
        for (int call = 2; call <= 25; ++call) f.sender.send_Command_180(0, 0, 1, 1, 0);
        QVERIFY(f.shown(3).isEmpty()); // a still block shows nothing new
        QCOMPARE(log->take().size(), 25 * 2); // but every frame was written (and read)
        f.sender.send_Command_180(0, 0, 2, 1, 0);
        QCOMPARE(f.shown(3)[0], packRgb(40, 20, 30)); // the 26th call: another block
        for (int call = 27; call <= 50; ++call) f.sender.send_Command_180(0, 0, 2, 1, 0);
        QVERIFY(f.shown(3).isEmpty());
        f.sender.send_Command_180(0, 0, 2, 1, 0);
        QCOMPARE(f.shown(3).size(), 54); // the 51st call refreshes the row unchanged
        f.project->writeBox(0).setDeviceRow(0, 5); // the port now plays another row
        f.sender.send_Command_180(0, 0, 2, 1, 0);
        QVERIFY(f.shown(3).isEmpty());
        QCOMPARE(f.shown(5)[0], packRgb(40, 20, 30));
    }

    // The step is computed once per block: a colour changed in the middle of a block keeps
    // the old step, and a select report in between changes nothing.
    void stepOncePerBlockAndSelectLeavesRamp() {
        SenderFixture f(0);
        auto log = f.record(4, 0);
        f.block(0, 1, 5, 45, 1); // n = 10
        f.paint(0, 0, 1, 0, 100, 0, 0);
        auto redOf = [&] {
            const QByteArray w = log->take().first();
            return int(uint8_t(w[1 + 6]));
        };
        f.sender.send_Command_180(0, 0, 1, 1, 1);
        QCOMPARE(redOf(), 10);
        f.sender.device_cmd180(0, 0, 1);
        f.sender.device_cmd180(0, 0, 0);
        log->take();
        f.paint(0, 0, 1, 0, 200, 0, 0); // distance now 190, step stays 10
        f.sender.send_Command_180(0, 0, 1, 1, 1);
        QCOMPARE(redOf(), 20);
        f.sender.send_Command_180(0, 0, 1, 1, 1);
        QCOMPARE(redOf(), 30);
    }

    // A fade-out after a ramp in the same block falls by each channel's own step, to 0,
    // while the preview shows black at once.
    void fadeOutReusesEachChannelsStep() {
        SenderFixture f(0);
        auto log = f.record(4, 0);
        f.block(0, 1, 5, 45, 1); // n = 10
        f.paint(0, 0, 1, 0, 100, 50, 0);
        for (int i = 0; i < 3; ++i)
            f.sender.send_Command_180(0, 0, 1, 1, 1);
        log->take(); // red 30 (step 10), green 15 (step 5)
        QCOMPARE(f.shown(0).value(0), packRgb(30, 15, 0));
        QList<int> reds, greens;
        for (int i = 0; i < 5; ++i) {
            f.sender.send_Command_180(0, 0, 1, 0, 1);
            const QByteArray w = log->take().first();
            greens << uint8_t(w[1 + 5]);
            reds << uint8_t(w[1 + 6]);
            if (i == 0) QCOMPARE(f.shown(0), QVector<uint32_t>(54, 0u)); // black at once
        }
        QCOMPARE(reds, (QList<int>{20, 10, 0, 0, 0}));
        QCOMPARE(greens, (QList<int>{10, 5, 0, 0, 0}));
    }

    // A fade-out opening a block whose colour lies below the level gets a negative step; the
    // level is kept within 0..255 instead of climbing past 255 onto the wire.
    void fadeOutStaysInRange() {
        SenderFixture f(0);
        auto log = f.record(4, 0);
        f.block(0, 1, 5, 9, 1); // n = 1
        f.paint(0, 0, 2, 0, 250, 0, 0);
        f.paint(0, 0, 1, 0, 10, 0, 0);
        f.sender.send_Command_180(0, 0, 2, 1, 0); // level 250
        log->take();
        for (int i = 0; i < 3; ++i) {
            f.sender.send_Command_180(0, 0, 1, 0, 1);
            QCOMPARE(int(uint8_t(log->take().first()[1 + 6])), 255);
        }
        // A ramp in the same block then reuses that step and still stays in range.
        f.sender.send_Command_180(0, 0, 1, 1, 1);
        const int r = uint8_t(log->take().first()[1 + 6]);
        QVERIFY(r >= 10 && r <= 255);
    }

    // ---- keyboard ----

    // 113 keys in 8 reports of 15, 15, ..., 8 keys; LED codes from the table, red, green,
    // blue order; the last report zero past its 8 keys.
    void keyboardReports() {
        SenderFixture f(KEYBOARD_BOX);
        auto log = f.recordKeyboard();
        for (int key = 0; key < KEYBOARD_KEYS; ++key)
            f.paint(16, 0, 1, key, key, key + 1, key + 2, 9);
        f.sender.send_Command_t20GT(1, 1, 15, 0); // not the keyboard's box
        QVERIFY(log->take().isEmpty());
        f.sender.send_Command_t20GT(1, 1, 16, 0);
        const QList<QByteArray> ops = log->take();
        QCOMPARE(ops.size(), 8);
        int key = 0;
        for (int r = 0; r < 8; ++r) {
            const QByteArray op = ops[r];
            QCOMPARE(op[0], 'I');
            QCOMPARE(uint8_t(op[1]), KEYBOARD_ENDPOINT_OUT);
            const QByteArray rep = op.mid(2);
            QCOMPARE(rep.size(), 64);
            const int keys = r < 7 ? 15 : 8;
            QCOMPARE(int(rep[2]), keys);
            QCOMPARE(int(rep[0]) | int(rep[1]) | int(rep[3]), 0);
            for (int k = 1; k <= keys; ++k, ++key) {
                QCOMPARE(uint8_t(rep[4 * k]), KEY_LED_CODE[key]);
                QCOMPARE(int(uint8_t(rep[4 * k + 1])), key);
                QCOMPARE(int(uint8_t(rep[4 * k + 2])), key + 1);
                QCOMPARE(int(uint8_t(rep[4 * k + 3])), key + 2);
            }
            if (r == 7) QCOMPARE(rep.mid(36), QByteArray(28, '\0'));
        }
        const QVector<uint32_t> shown = f.shown(9);
        QCOMPARE(shown.size(), KEYBOARD_KEYS);
        QCOMPARE(shown.last(), packRgb(112, 113, 114));
    }

    void keyCodesAreDistinct() {
        QSet<int> seen;
        for (uint8_t code : KEY_LED_CODE) {
            QVERIFY(code < 128);
            seen.insert(code);
        }
        QCOMPARE(seen.size(), KEYBOARD_KEYS);
    }

    // Motion on the keyboard: fixed steps, settling below (or at) the target.
    void keyboardMotion_data() {
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("target");
        QTest::addColumn<QList<int>>("levels");
        QTest::newRow("0 to 100") << 0 << 100 << QList<int>{20, 40, 60, 80, 80, 80};
        QTest::newRow("0 to 255") << 0 << 255
                                  << QList<int>{25, 50, 75, 100, 125, 145, 165, 185, 205, 225, 245, 235, 235};
        QTest::newRow("255 to 100") << 255 << 100 << QList<int>{195, 175, 155, 135, 115, 95, 95, 95};
        QTest::newRow("120 to 100") << 120 << 100 << QList<int>{100, 100, 100};
    }
    void keyboardMotion() {
        QFETCH(int, start);
        QFETCH(int, target);
        QFETCH(QList<int>, levels);
        SenderFixture f(KEYBOARD_BOX);
        auto log = f.recordKeyboard();
        // The step from each start level; through the sender too when starting from its
        // initial level 0.
        int level = start;
        QList<int> seen;
        for (int i = 0; i < levels.size(); ++i)
            seen << (level = keyboardMotionStep(level, target));
        QCOMPARE(seen, levels);
        if (start != 0) return;
        f.paint(16, 0, 1, 5, target, 0, 0);
        for (int i = 0; i < levels.size(); ++i) {
            f.sender.send_Command_t20GT(1, 1, 16, 1);
            const QByteArray first = log->take().first().mid(2);
            QCOMPARE(int(uint8_t(first[4 * 6 + 1])), levels[i]); // key 5 is the 6th key
        }
    }

    // Off with Motion set blanks every key at once; motion 0 leaves the levels alone.
    void keyboardFadeOutBlanks() {
        SenderFixture f(KEYBOARD_BOX);
        auto log = f.recordKeyboard();
        f.paint(16, 0, 1, 0, 200, 200, 200);
        for (int i = 0; i < 3; ++i)
            f.sender.send_Command_t20GT(1, 1, 16, 1);
        log->take();
        f.sender.send_Command_t20GT(0, 1, 16, 1);
        QCOMPARE(log->take().first().mid(2 + 5, 3), QByteArray(3, '\0'));
        f.sender.send_Command_t20GT(1, 1, 16, 0); // immediate: the colour
        QCOMPARE(int(uint8_t(log->take().first()[2 + 5])), 200);
        f.sender.send_Command_t20GT(1, 1, 16, 1); // the ramp goes on from 25, 50, 70: 90
        QCOMPARE(int(uint8_t(log->take().first()[2 + 5])), 90);
    }
};

QTEST_GUILESS_MAIN(TestSender)
#include "tst_sender.moc"
