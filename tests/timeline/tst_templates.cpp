// The effect templates on a fresh model each: how many blocks each lays down and which
// colour every LED gets, per device size; the frame every run shares (nothing while a block
// is being painted, nothing on an unknown device, one undo step, the end of the strip, one
// preview); the Motion toggle. The random templates get their seed from the test, so their
// colours are checked exactly. The block invariants are checked after every run.
// Then through the main window on the virtual rig: the Wave button and Ctrl+Z, and the
// Motion toggle with what it does to the reports a box takes.
#include "core/appglobals.h"
#include "app/mainwindow.h"
#include "devices/devicesetup.h"
#include "devices/reports.h"
#include "devices/sendcmdthread.h"
#include "devices/virtualrig.h"
#include "layout/controller_view.h"
#include "layout/devicecanvas.h"
#include "layout/editfan.h"
#include "layout/ringmath.h"
#include "layout/taichi.h"
#include "playback/cmd_compute.h"
#include "timeline/templates.h"
#include "timeline/timebar.h"
#include "timeline/timelineeditor.h"
#include "timeline/timeruler.h"

#include <QPushButton>
#include <QtTest>

#include <random>

using namespace lw;

#define CONSISTENT(row) QCOMPARE(checkConsistency(*p, row), QString())

namespace {
struct Device {
    int type, leds, box, port, family;
};
const Device FAN12{1, 12, 0, 0, FAMILY_36};
const Device RING6{2, 6, 0, 1, FAMILY_36};
const Device CLARION9{3, 9, 0, 2, FAMILY_36};
const Device DUO18{4, 18, 0, 3, FAMILY_36};
const Device TRIO30{5, 30, 0, 4, FAMILY_36};
const Device Q3_36{6, 36, 1, 0, FAMILY_180};
const Device DAZ6{14, 6, 1, 1, FAMILY_180};
const Device QUAD54{17, 54, 1, 2, FAMILY_180};
const Device STRIP24{18, 24, 1, 3, FAMILY_180};
const Device MEM5{50, 5, MEMORY_BOX, 0, FAMILY_MEMORY};
const Device MEM8{50, 8, MEMORY_BOX, 1, FAMILY_MEMORY};
const Device KEYBOARD{20, 113, KEYBOARD_BOX, 0, FAMILY_KEYBOARD};
const Device NOTHING{0, 0, 0, 0, FAMILY_36};

constexpr uint32_t SEED = 20261213;
constexpr int WIDTH = 2 * BLOCK_UNIT_START; // a block at zoom 1

QList<int> repeat(int count, int width) {
    QList<int> l;
    for (int i = 0; i < count; ++i)
        l << width;
    return l;
}

// The picks a template makes from a generator seeded as the test seeds it.
std::vector<uint32_t> picks(std::initializer_list<int> modulos) {
    std::minstd_rand g(SEED);
    std::vector<uint32_t> out;
    for (int m : modulos)
        out.push_back(TEMPLATE_PALETTE[g() % uint32_t(m)]);
    return out;
}
} // namespace
Q_DECLARE_METATYPE(Device)

class TestTemplates : public QObject {
    Q_OBJECT
    std::unique_ptr<LightProject> p;
    std::unique_ptr<TimelineEditor> ed;
    std::unique_ptr<Templates> tp;
    Device dev{};

    void use(const Device& d, int row = 0) {
        dev = d;
        {
            auto w = p->writeDevices();
            w[row].Box = d.box;
            w[row].Device = d.port;
            w[row].LED_Num = d.leds;
            w[row].Product = d.family;
            w[row].DeviceType = d.type;
        }
        p->assign_row(d.box, d.port, row, d.family);
        p->deviceCount = std::max(p->deviceCount.load(), row + 1);
        ed->setRowInfo(row, d.type, d.box, d.port);
        ed->receive_fan_Num(row);
    }
    int run(TemplateKind kind) {
        const int made = tp->run(kind);
        [&] { CONSISTENT(0); }();
        return made;
    }
    uint32_t led(int id, int k) const { return p->ledColour(dev.box, dev.port, id, k); }
    QList<int> spans(int row = 0) const {
        QList<int> s;
        auto r = p->readRow(row);
        for (int j = 1; j < r->block_id; ++j)
            s << r->b_x1[j] << r->b_x2[j];
        return s;
    }
    // Blocks laid one after the other from x with these widths.
    static QList<int> contiguous(int x, const QList<int>& widths) {
        QList<int> s;
        for (int w : widths) {
            s << x << x + w;
            x += w;
        }
        return s;
    }
    // A block painted by hand with every LED in one colour, committed.
    int paint(int x, uint32_t c) {
        ed->set_line_pos(x);
        for (int k = 0; k < dev.leds; ++k) {
            ed->newblock(rgbRed(c), rgbGreen(c), rgbBlue(c), k, dev.type);
            ed->save_color(rgbRed(c), rgbGreen(c), rgbBlue(c), k, ed->currentId(), dev.box, dev.port, 0,
                           dev.family);
        }
        const int id = ed->currentId();
        ed->pushsave();
        return id;
    }

private slots:
    void init() {
        p = std::make_unique<LightProject>();
        ed = std::make_unique<TimelineEditor>(*p);
        tp = std::make_unique<Templates>(*ed);
        tp->setSeedSource([] { return SEED; });
        ed->receive_RGB(255, 0, 0);
    }
    void cleanup() {
        tp.reset();
        ed.reset();
        p.reset();
    }

    void ledCountKey_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("memoryLeds");
        QTest::addColumn<int>("wave");  // Wave and Pulse
        QTest::addColumn<int>("other"); // Tempo 1, Tempo 2, Heap Up, Motion
        for (int t : {1, 7, 8, 9, 10, 11, 12, 13, 15})
            QTest::addRow("type %d", t) << t << 0 << 13 << 13;
        QTest::newRow("type 14 counts 12 for Wave, 6 for the rest") << 14 << 0 << 13 << 7;
        QTest::newRow("type 2") << 2 << 0 << 7 << 7;
        QTest::newRow("type 3") << 3 << 0 << 10 << 10;
        QTest::newRow("type 4") << 4 << 0 << 19 << 19;
        QTest::newRow("type 5") << 5 << 0 << 31 << 31;
        QTest::newRow("type 6") << 6 << 0 << 37 << 37;
        QTest::newRow("type 16") << 16 << 0 << 37 << 37;
        QTest::newRow("type 17") << 17 << 0 << 55 << 55;
        QTest::newRow("type 18") << 18 << 0 << 25 << 25;
        QTest::newRow("type 19") << 19 << 0 << 25 << 25;
        QTest::newRow("5-LED module") << 50 << 5 << 6 << 6;
        QTest::newRow("8-LED module") << 50 << 8 << 9 << 9;
        QTest::newRow("keyboard") << 20 << 0 << 0 << 0;
        QTest::newRow("no device") << 0 << 0 << 0 << 0;
        QTest::newRow("unknown") << 99 << 0 << 0 << 0;
    }
    void ledCountKey() {
        QFETCH(int, type);
        QFETCH(int, memoryLeds);
        QFETCH(int, wave);
        QFETCH(int, other);
        QCOMPARE(templateKey(TemplateKind::Wave, type, memoryLeds), wave);
        QCOMPARE(templateKey(TemplateKind::Pulse, type, memoryLeds), wave);
        for (TemplateKind k :
             {TemplateKind::Tempo1, TemplateKind::Tempo2, TemplateKind::HeapUp, TemplateKind::Motion})
            QCOMPARE(templateKey(k, type, memoryLeds), other);
    }

    void wave_data() {
        QTest::addColumn<Device>("device");
        QTest::addColumn<int>("n");
        QTest::addColumn<int>("blocks");
        QTest::newRow("12-LED fan") << FAN12 << 13 << 13;
        QTest::newRow("24-LED strip") << STRIP24 << 25 << 25;
        QTest::newRow("6-LED fan paints 12 as a 12-LED fan") << DAZ6 << 13 << 13;
        QTest::newRow("6-LED ring: six-colour preset") << RING6 << 7 << 7;
        QTest::newRow("18-LED fan: preset in its second ring") << DUO18 << 19 << 19;
        QTest::newRow("four rings: 18 blocks") << QUAD54 << 55 << 18;
        QTest::newRow("5-LED module: five-colour preset") << MEM5 << 6 << 5;
        QTest::newRow("8-LED module") << MEM8 << 9 << 9;
    }
    void wave() {
        QFETCH(Device, device);
        QFETCH(int, n);
        QFETCH(int, blocks);
        use(device);
        // The table as the run finds it: the wheel, with the presets of this size laid in.
        std::array<uint32_t, WAVE_TABLE_SIZE> t = tp->waveTable();
        for (int i = 0; i < WAVE_TABLE_SIZE; ++i)
            QCOMPARE(t[size_t(i)], WAVE_WHEEL[i % 12]);
        if (n == 7) std::copy(SIX_COLOUR_PRESET, SIX_COLOUR_PRESET + 6, t.begin());
        if (n == 6) std::copy(SIX_COLOUR_PRESET, SIX_COLOUR_PRESET + 5, t.begin());
        if (n == 19 || n == 55) {
            std::copy(SIX_COLOUR_PRESET, SIX_COLOUR_PRESET + 6, t.begin() + 12);
            std::copy(SIX_COLOUR_PRESET, SIX_COLOUR_PRESET + 6, t.begin() + 30);
        }
        QSignalSpy repaints(ed.get(), &TimelineEditor::rowChanged);
        QSignalSpy lineMoves(ed.get(), &TimelineEditor::lineMoved);
        QCOMPARE(run(TemplateKind::Wave), blocks);
        QCOMPARE(spans(), contiguous(5, repeat(blocks, WIDTH)));
        QCOMPARE(ed->lineX(), 5 + blocks * WIDTH);
        // The views follow once: one repaint of the row, the line shown once at its end.
        QCOMPARE(repaints.count(), 1);
        QCOMPARE(lineMoves.count(), 1);
        QCOMPARE(lineMoves.first().first().toInt(), ed->lineX());
        // Block b shows the table turned b places: LED k has entry k + 1 - b.
        for (int b = 0; b < blocks; ++b)
            for (int k = 0; k < n - 1; ++k)
                QCOMPARE(led(b + 1, k), t[size_t(((k + 1 - b) % n + n) % n)]);
        // The turn is kept for the next run; a whole turn brings the table back.
        for (int i = 0; i < n; ++i)
            QCOMPARE(tp->waveTable()[size_t(i)], t[size_t(((i - blocks) % n + n) % n)]);
        if (blocks == n)
            for (int i = 0; i < n; ++i)
                QCOMPARE(tp->waveTable()[size_t(i)], t[size_t(i)]);
        // The run is the recovery point; one undo step.
        QCOMPARE(int(ed->recovery().size()), blocks);
        QCOMPARE(p->undo.undoCount(), 1);
        QVERIFY(tp->templateFilled(0));
        QVERIFY(ed->hasContent());
    }

    void pulse() {
        use(FAN12);
        QCOMPARE(run(TemplateKind::Pulse), 24);
        QCOMPARE(spans(), contiguous(5, repeat(24, WIDTH)));
        QList<int> reds;
        for (int id = 1; id <= 24; ++id) {
            for (int k = 0; k < 12; ++k)
                QCOMPARE(led(id, k), led(id, 0));
            QCOMPARE(rgbGreen(led(id, 0)) + rgbBlue(led(id, 0)), 0);
            reds << rgbRed(led(id, 0));
        }
        QCOMPARE(reds, (QList<int>{21,  42,  63,  84,  105, 126, 147, 168, 189, 210, 231, 252,
                                   231, 210, 189, 168, 147, 126, 105, 84,  63,  42,  21,  0}));
        QCOMPARE(tp->pulseRunningColour(), 0u);

        // A second Pulse, in another colour, follows the first from where it ended.
        ed->receive_RGB(100, 37, 255); // steps 8, 3, 21
        QCOMPARE(run(TemplateKind::Pulse), 24);
        QCOMPARE(spans(), contiguous(5, repeat(48, WIDTH)));
        QCOMPARE(led(25, 5), packRgb(8, 3, 21));
        QCOMPARE(led(36, 5), packRgb(96, 36, 252));
        QCOMPARE(led(47, 5), packRgb(8, 3, 21));
        QCOMPARE(led(48, 5), 0u);
        QCOMPARE(p->undo.undoCount(), 2);
    }

    void tempo1_data() {
        QTest::addColumn<Device>("device");
        QTest::addColumn<int>("blocks");
        QTest::addColumn<int>("falling");      // where the falling pointer starts
        QTest::addColumn<QList<int>>("extra"); // step, LED: lit with a rising pointer from that step
        QTest::newRow("12-LED fan: 6 blocks from both ends") << FAN12 << 6 << 12 << QList<int>{5, 6};
        QTest::newRow("6-LED ring") << RING6 << 3 << 6 << QList<int>{2, 3};
        QTest::newRow("9-LED fan") << CLARION9 << 5 << 9 << QList<int>{};
        QTest::newRow("24-LED strip") << STRIP24 << 12 << 23 << QList<int>{5, 6, 8, 9};
        QTest::newRow("5-LED module") << MEM5 << 2 << 4 << QList<int>{1, 2};
    }
    void tempo1() {
        QFETCH(Device, device);
        QFETCH(int, blocks);
        QFETCH(int, falling);
        QFETCH(QList<int>, extra);
        use(device);
        const uint32_t colour = picks({10})[0];
        QCOMPARE(run(TemplateKind::Tempo1), blocks);
        QCOMPARE(spans(), contiguous(5, repeat(blocks, WIDTH)));
        for (int s = 0; s < blocks; ++s)
            for (int k = 0; k < device.leds; ++k) {
                bool lit = k <= s || k >= falling - s;
                for (int i = 0; i + 1 < extra.size(); i += 2)
                    lit = lit || (s >= extra[i] && k == extra[i + 1]);
                QCOMPARE(led(s + 1, k), lit ? colour : 0u);
            }
        // The last block fills the device.
        for (int k = 0; k < device.leds; ++k)
            QCOMPARE(led(blocks, k), colour);
    }

    void tempo2_data() {
        QTest::addColumn<Device>("device");
        QTest::addColumn<int>("blocks");
        QTest::addColumn<int>("widenFrom");
        QTest::addColumn<int>("widenTo");
        QTest::addColumn<int>("ring"); // the dot runs round LEDs 0 .. ring - 1 (0: not checked)
        QTest::addColumn<int>("dot");  // LEDs in the dot
        QTest::newRow("12-LED fan") << FAN12 << 12 << 7 << 10 << 12 << 3;
        QTest::newRow("6-LED ring") << RING6 << 6 << 3 << 5 << 6 << 2;
        QTest::newRow("9-LED fan") << CLARION9 << 9 << 6 << 7 << 9 << 2;
        QTest::newRow("18-LED fan") << DUO18 << 12 << 7 << 10 << 12 << 3;
        QTest::newRow("30-LED fan") << TRIO30 << 12 << 7 << 10 << 12 << 2;
        QTest::newRow("36-LED fan") << Q3_36 << 12 << 7 << 10 << 12 << 3;
        QTest::newRow("four rings") << QUAD54 << 18 << 11 << 14 << 18 << 5;
    }
    void tempo2() {
        QFETCH(Device, device);
        QFETCH(int, blocks);
        QFETCH(int, widenFrom);
        QFETCH(int, widenTo);
        QFETCH(int, ring);
        QFETCH(int, dot);
        use(device);
        const uint32_t a = picks({9})[0];
        QCOMPARE(run(TemplateKind::Tempo2), blocks);
        QList<int> widths;
        for (int s = 0, factor = 2; s < blocks; ++s)
            widths << (s >= widenFrom && s <= widenTo ? WIDTH * factor++ : WIDTH);
        QCOMPARE(spans(), contiguous(5, widths));
        QCOMPARE(ed->lineX(), spans().last());
        // The first group: a dot of `dot` LEDs in colour A running round the first ring.
        for (int s = 0; s < blocks; ++s)
            for (int k = 0; k < ring; ++k) {
                const bool lit = ((k - s) % ring + ring) % ring < dot;
                if (lit) QCOMPARE(led(s + 1, k), a);
                if (!lit && device.type == FAN12.type) QCOMPARE(led(s + 1, k), 0u);
            }
    }

    void tempo2SingleDot_data() {
        QTest::addColumn<Device>("device");
        QTest::addColumn<int>("blocks");
        QTest::newRow("24-LED strip") << STRIP24 << 24;
        QTest::newRow("8-LED module") << MEM8 << 8;
        QTest::newRow("5-LED module") << MEM5 << 5;
    }
    void tempo2SingleDot() {
        QFETCH(Device, device);
        QFETCH(int, blocks);
        use(device);
        const uint32_t a = picks({9})[0]; // the generator as seeded, not seeded again
        QCOMPARE(run(TemplateKind::Tempo2), blocks);
        QList<int> widths = repeat(blocks, WIDTH);
        widths[2] = 2 * WIDTH;
        widths[3] = 3 * WIDTH;
        QCOMPARE(spans(), contiguous(5, widths));
        for (int s = 0; s < blocks; ++s)
            for (int k = 0; k < device.leds; ++k)
                QCOMPARE(led(s + 1, k), k == s ? a : 0u);
    }

    void heapUp_data() {
        QTest::addColumn<Device>("device");
        QTest::addColumn<int>("blocks");
        QTest::addColumn<int>("passes");
        QTest::addColumn<int>("heap"); // LEDs 0 .. heap - 1 take part
        // The way down starts two LEDs below the heap: on a ring that climbs by two (and on
        // the strips) that wipes the whole trail; on a memory module, which climbs by one,
        // the LED just below the heap keeps its climbing colour.
        QTest::addColumn<bool>("trailWiped");
        QTest::newRow("12-LED fan") << FAN12 << 42 << 6 << 12 << true;
        QTest::newRow("6-LED ring") << RING6 << 42 << 6 << 6 << true;
        QTest::newRow("6-LED fan") << DAZ6 << 42 << 6 << 6 << true;
        QTest::newRow("9-LED fan") << CLARION9 << 42 << 6 << 9 << true;
        QTest::newRow("18-LED fan") << DUO18 << 42 << 6 << 18 << true;
        QTest::newRow("30-LED fan") << TRIO30 << 42 << 6 << 30 << true;
        QTest::newRow("36-LED fan") << Q3_36 << 42 << 6 << 36 << true;
        QTest::newRow("four rings") << QUAD54 << 90 << 9 << 54 << true;
        QTest::newRow("24-LED strip") << STRIP24 << 156 << 12 << 24 << true;
        QTest::newRow("5-LED module") << MEM5 << 30 << 5 << 5 << false;
        QTest::newRow("8-LED module: LEDs 0..4") << MEM8 << 30 << 5 << 5 << false;
    }
    void heapUp() {
        QFETCH(Device, device);
        QFETCH(int, blocks);
        QFETCH(int, passes);
        QFETCH(int, heap);
        QFETCH(bool, trailWiped);
        use(device);
        std::vector<uint32_t> c = picks({10, 10, 10});
        if (c[1] == c[0]) c[1] = c[2];
        const uint32_t c1 = c[0], c2 = c[1];
        QCOMPARE(run(TemplateKind::HeapUp), blocks);
        QCOMPARE(spans(), contiguous(5, repeat(blocks, 2))); // 2 frames each
        QCOMPARE(p->block_unit.load(), BLOCK_UNIT_START);
        // The first block: the climbing segment at the bottom of the first ring.
        QCOMPARE(led(1, 0), c1);
        QCOMPARE(led(1, 2), 0u);
        for (int id = 1; id <= blocks; ++id)
            for (int k = 0; k < device.leds; ++k) {
                const uint32_t v = led(id, k);
                QVERIFY2(v == 0 || v == c1 || v == c2,
                         qPrintable(QStringLiteral("block %1 LED %2").arg(id).arg(k)));
                if (k >= heap) QCOMPARE(v, 0u);
            }
        // Each pass ends with the climbing trail wiped: nothing below the heap stays lit.
        for (int pass = 0, last = 0; trailWiped && pass < passes; ++pass) {
            last += 2 * (passes - pass) - 1;
            for (int k = 0; k < heap; ++k)
                QVERIFY2(led(last, k) != c1, qPrintable(QStringLiteral("pass %1 LED %2").arg(pass).arg(k)));
        }
        // Before the heap is cleared it fills the device; after, every LED is black.
        const int full = blocks - passes;
        for (int k = 0; k < heap; ++k) {
            QCOMPARE(led(full, k), c2);
            QCOMPARE(led(blocks, k), 0u);
        }
        if (trailWiped) return;
        // A module's first pass: five climbing steps (the last puts the heap on LED 4), then
        // the way down darkens LED 2, LED 1, LED 0 and nothing more.
        auto block = [&](int id) {
            QList<uint32_t> b;
            for (int k = 0; k < heap; ++k)
                b << led(id, k);
            return b;
        };
        QCOMPARE(block(5), (QList<uint32_t>{c1, c1, c1, c1, c2}));
        QCOMPARE(block(6), (QList<uint32_t>{c1, c1, 0, c1, c2}));
        QCOMPARE(block(7), (QList<uint32_t>{c1, 0, 0, c1, c2}));
        QCOMPARE(block(8), (QList<uint32_t>{0, 0, 0, c1, c2}));
        QCOMPARE(block(9), (QList<uint32_t>{0, 0, 0, c1, c2}));
    }

    void motion_data() {
        QTest::addColumn<Device>("device");
        QTest::addColumn<int>("blocks");
        QTest::addColumn<int>("lo"); // the first pair starts at lo, hi and moves apart
        QTest::addColumn<int>("hi");
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("onlyFirstPair"); // the other pairs lie beyond the device
        QTest::newRow("12-LED fan") << FAN12 << 6 << 6 << 6 << WIDTH << true;
        QTest::newRow("6-LED ring") << RING6 << 3 << 3 << 3 << WIDTH << true;
        QTest::newRow("24-LED strip") << STRIP24 << 12 << 11 << 11 << WIDTH << true;
        QTest::newRow("four rings") << QUAD54 << 9 << 9 << 9 << WIDTH << false;
        QTest::newRow("5-LED module: blocks twice as wide") << MEM5 << 3 << 2 << 2 << 2 * WIDTH << true;
        QTest::newRow("8-LED module") << MEM8 << 4 << 3 << 4 << WIDTH << true;
    }
    void motion() {
        QFETCH(Device, device);
        QFETCH(int, blocks);
        QFETCH(int, lo);
        QFETCH(int, hi);
        QFETCH(int, width);
        QFETCH(bool, onlyFirstPair);
        use(device);
        const uint32_t c1 = picks({9})[0];
        QCOMPARE(run(TemplateKind::Motion), blocks);
        QCOMPARE(spans(), contiguous(5, repeat(blocks, width)));
        for (int s = 0; s < blocks; ++s)
            for (int k = 0; k < device.leds; ++k) {
                const bool lit = k == lo - s || k == hi + s;
                if (lit) QCOMPARE(led(s + 1, k), c1);
                if (!lit && onlyFirstPair) QCOMPARE(led(s + 1, k), 0u);
            }
        if (device.type == QUAD54.type) { // the second pair moves apart in the second ring
            const uint32_t c2 = picks({9, 9})[1];
            QCOMPARE(led(1, 26), c2);
            QCOMPARE(led(9, 18), c2);
            QCOMPARE(led(9, 35), c2);
        }
    }

    void blocksFollowTheZoom() {
        use(FAN12);
        p->zoom = 4;
        p->scale = 4;
        QCOMPARE(run(TemplateKind::HeapUp), 42);
        QCOMPARE(spans(), contiguous(5, repeat(42, 2 * 4)));
        QCOMPARE(run(TemplateKind::Wave), 13);
        QCOMPARE(spans().last() - spans()[2 * 54], 4 * WIDTH);
    }

    void sameSeedSameRun() {
        use(FAN12);
        QCOMPARE(run(TemplateKind::HeapUp), 42);
        QCOMPARE(run(TemplateKind::HeapUp), 42);
        for (int id = 1; id <= 42; ++id)
            for (int k = 0; k < 12; ++k)
                QCOMPARE(led(id + 42, k), led(id, k));
        tp->setSeedSource([] { return SEED + 1; });
        QCOMPARE(run(TemplateKind::HeapUp), 42);
        bool differs = false;
        for (int id = 1; id <= 42 && !differs; ++id)
            differs = led(id + 84, 0) != led(id, 0) || led(id + 84, 11) != led(id, 11);
        QVERIFY(differs);
    }

    void nothingWhileABlockIsPainted_data() {
        QTest::addColumn<int>("kind");
        for (int k = 0; k <= int(TemplateKind::Motion); ++k)
            QTest::addRow("kind %d", k) << k;
    }
    void nothingWhileABlockIsPainted() {
        QFETCH(int, kind);
        use(FAN12);
        ed->newblock(255, 0, 0, 3, FAN12.type);
        ed->save_color(255, 0, 0, 3, ed->currentId(), FAN12.box, FAN12.port, 0, FAN12.family);
        QVERIFY(p->edit_pending);
        const int undo = p->undo.undoCount();
        QCOMPARE(run(TemplateKind(kind)), 0);
        QCOMPARE(p->blockCount(0), 1);
        QVERIFY(p->readRow(0)->b_x1[2] == 0);
        QCOMPARE(p->undo.undoCount(), undo);
        QVERIFY(p->edit_pending);
        // Once the block is committed the template runs; with the line on the block's start
        // its blocks go in before it.
        ed->pushsave();
        const int made = run(TemplateKind(kind));
        QVERIFY(made > 0);
        QCOMPARE(p->blockCount(0), made + 2);
        QCOMPARE(led(made + 1, 3), packRgb(255, 0, 0));
        QCOMPARE(spans().last() - spans()[2 * made], WIDTH);
    }

    // Blocks picked with Ctrl one by one are let go and the run goes ahead; after Ctrl+A
    // (which marks the row's blocks for an edit) nothing is laid until a plain press ends
    // Ctrl mode.
    void ctrlSelectionIsLetGo() {
        use(FAN12);
        paint(5, packRgb(1, 1, 1));
        paint(55, packRgb(2, 2, 2));
        ed->setCtrlMode(true);
        ed->edit_block(2, 0);
        QVERIFY(ed->isSelected(0, 2));
        ed->set_line_pos(105);
        QCOMPARE(run(TemplateKind::Tempo1), 6);
        QVERIFY(!ed->ctrlMode());
        QVERIFY(!ed->isSelected(0, 2));
        QCOMPARE(spans().mid(0, 5), (QList<int>{5, 55, 55, 105, 105}));
        ed->setCtrlMode(true);
        ed->select_all_block();
        QVERIFY(p->edit_pending);
        const int undo = p->undo.undoCount();
        QCOMPARE(run(TemplateKind::Motion), 0);
        QCOMPARE(p->blockCount(0), 9);
        QCOMPARE(p->undo.undoCount(), undo);
        QVERIFY(ed->isSelected(0, 1));
        ed->leaveCtrlMode();
        QVERIFY(!p->edit_pending);
        QVERIFY(!ed->isSelected(0, 1));
        QCOMPARE(run(TemplateKind::Motion), 6);
        QCOMPARE(p->blockCount(0), 15);
    }

    void unknownDeviceLaysNothing_data() {
        QTest::addColumn<Device>("device");
        QTest::addColumn<int>("kind");
        for (int k = 0; k <= int(TemplateKind::Motion); ++k) {
            QTest::addRow("keyboard, kind %d", k) << KEYBOARD << k;
            QTest::addRow("no device, kind %d", k) << NOTHING << k;
        }
    }
    void unknownDeviceLaysNothing() {
        QFETCH(Device, device);
        QFETCH(int, kind);
        use(device);
        QCOMPARE(run(TemplateKind(kind)), 0);
        QCOMPARE(p->blockCount(0), 1);
        QCOMPARE(p->undo.undoCount(), 0);
        QCOMPARE(ed->lineX(), 5);
    }

    // Started inside existing blocks, the run follows the block under the line and pushes the
    // later ones right; at the end of the strip it stops with every block inside; one undo
    // step takes back the whole run either way.
    void insertAndStripEnd() {
        use(FAN12);
        paint(5, packRgb(1, 2, 3));
        paint(105, packRgb(4, 5, 6));
        const QList<int> before = spans();
        ed->set_line_pos(20);
        QCOMPARE(run(TemplateKind::Wave), 13);
        QCOMPARE(spans().mid(0, 4), (QList<int>{5, 55, 55, 105}));
        QCOMPARE(spans().mid(28), (QList<int>{705, 755})); // pushed by the overlap
        QCOMPARE(led(15, 0), packRgb(4, 5, 6));
        const int undo = p->undo.undoCount();
        QVERIFY(ed->undo());
        CONSISTENT(0);
        QCOMPARE(spans(), before);
        QCOMPARE(led(2, 7), packRgb(4, 5, 6));
        QCOMPARE(p->undo.undoCount(), undo - 1);

        // Room for two and a half blocks before the end of the strip.
        const int end = stripEnd(1);
        ed->set_line_pos(end - 2 * WIDTH - 20);
        QCOMPARE(run(TemplateKind::Pulse), 2);
        QCOMPARE(spans().mid(4), (QList<int>{end - 120, end - 70, end - 70, end - 20}));
        QCOMPARE(rgbRed(led(4, 0)), 42);
        QCOMPARE(tp->pulseRunningColour(), 0u); // as after a whole run
        QVERIFY(ed->undo());
        QCOMPARE(spans(), before);
        // With no room at all: nothing laid, no undo step.
        ed->set_line_pos(end - 10);
        const int steps = p->undo.undoCount();
        QCOMPARE(run(TemplateKind::HeapUp), 5); // 2-frame blocks still fit in 10 pixels
        QVERIFY(ed->undo());
        ed->set_line_pos(end);
        QCOMPARE(run(TemplateKind::Wave), 0);
        QCOMPARE(p->undo.undoCount(), steps);
        QCOMPARE(spans(), before);
    }

    // One run previews once on the box, with its last block.
    void previewsOnceWithTheLastBlock() {
        cmd_compute playback(*p, cmd_compute::SenderThreads::Caller);
        ed->setPlayback(&playback);
        use(FAN12);
        playback.assign_row(FAN12.box, FAN12.port, 0, FAN12.family);
        const long ran = playback.sender(FAN12.box)->queuedCallsRun();
        QCOMPARE(run(TemplateKind::Wave), 13);
        QCoreApplication::processEvents();
        QCOMPARE(playback.sender(FAN12.box)->queuedCallsRun() - ran, 1L);
        // What the box showed reaches the canvas through the preview buffer: the last block.
        uint32_t shown[lw::MAX_LEDS] = {};
        int count = 0;
        QVERIFY(playback.preview().take(0, shown, &count));
        QVERIFY(count >= 12);
        for (int k = 0; k < 12; ++k) QCOMPARE(shown[k] & 0xffffffu, led(13, k));
        ed->setPlayback(nullptr);
    }

    void motionToggle() {
        use(FAN12);
        paint(5, packRgb(9, 9, 9));
        paint(55, packRgb(8, 8, 8));
        // Nothing being painted and nothing selected: nothing changes, no undo step.
        QCOMPARE(tp->new_motion_mode(), 0);
        QCOMPARE(p->undo.undoCount(), 2);
        // The block being painted.
        ed->set_line_pos(105);
        ed->newblock(1, 1, 1, 0, FAN12.type);
        QCOMPARE(tp->new_motion_mode(), 1);
        QCOMPARE(int(p->readRow(0)->block_motion[3]), 1);
        QCOMPARE(p->undo.undoCount(), 4);
        QCOMPARE(tp->new_motion_mode(), 1); // twice: the flag is off again
        QCOMPARE(int(p->readRow(0)->block_motion[3]), 0);
        QCOMPARE(tp->new_motion_mode(), 1);
        ed->pushsave();
        QCOMPARE(int(p->readRow(0)->block_motion[3]), 1);
        // A block selected for editing.
        ed->edit_block(1, 0);
        QCOMPARE(tp->new_motion_mode(), 1);
        ed->pushsave();
        // Ctrl-selected blocks: each is toggled.
        ed->setCtrlMode(true);
        ed->edit_block(1, 0);
        ed->edit_block(2, 0);
        ed->edit_block(3, 0);
        QCOMPARE(tp->new_motion_mode(), 3);
        auto flags = [this] {
            auto r = p->readRow(0);
            return QList<int>{r->block_motion[1], r->block_motion[2], r->block_motion[3]};
        };
        QCOMPARE(flags(), (QList<int>{0, 1, 0}));
        QVERIFY(ed->undo());
        CONSISTENT(0);
        QCOMPARE(flags(), (QList<int>{1, 0, 1}));
        QCOMPARE(spans(), contiguous(5, {WIDTH, WIDTH, WIDTH}));
        ed->setCtrlMode(false);
    }

    // ---- through the main window, on the virtual rig --------------------------------------

    void throughTheWindow() {
        QTemporaryDir dir;
        useAppFilesIn(qEnvironmentVariable("LW_BIN_DIR"), dir.path());
        QVERIFY(setupDeviceTransport({"Lumaweave", "--virtual-rig"}));
        VirtualRig* rig = activeVirtualRig();
        QVERIFY(rig);
        LightProject& model = LightProject::instance();

        MainWindow w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        Controller_view* page = w.controllerView();
        page->edit_box(0);
        page->currentIndex(1, 1); // port 1 of the family 1 box: a 12-LED fan
        QTest::mouseClick(page->doneButton(), Qt::LeftButton);
        QVERIFY(!page->isVisible());
        QCOMPARE(model.readDevices()[0].LED_Num, 12);
        auto button = [&w](const char* name) {
            QPushButton* b = w.findChild<QPushButton*>(QLatin1String(name));
            return b;
        };
        auto placeLine = [&w](int x) { QTest::mouseClick(w.ruler(), Qt::LeftButton, {}, QPoint(x, 10)); };
        auto paintLed0 = [&w](int r, int g, int b) {
            w.setBrush(r, g, b);
            RingMap* map = w.canvas()->container(0)->ringMap();
            for (int y = 0; y < map->height(); ++y)
                for (int x = 0; x < map->width(); ++x)
                    if (ringHit(map->ringLayout(), x, y, map->mapSize()) == 0) {
                        QTest::mouseClick(map, Qt::LeftButton, {}, QPoint(x, y));
                        return;
                    }
            QFAIL("no point of the map hits LED 0");
        };
        auto motion = [&model] {
            auto r = model.readRow(0);
            return QList<int>{r->block_motion[1], r->block_motion[2]};
        };
        // The red byte of LED 0 in every frame the box took for the fan's port, in order.
        const FrameLayout* layout = frameLayout(FAMILY_36);
        QByteArray header(int(layout->size), 0);
        frameHeader(FAMILY_36, 0, 0, reinterpret_cast<uint8_t*>(header.data()));
        auto redOfLed0 = [&] {
            QList<int> reds;
            for (const QByteArray& r : rig->captured(FAMILY_36, 0))
                if (r.size() == header.size() &&
                    r.left(int(layout->ledOffset)) == header.left(int(layout->ledOffset)))
                    reds << quint8(r[int(layout->ledOffset) + 1]);
            return reds;
        };
        auto play = [&](int frames) {
            rig->setCapture(FAMILY_36, 0, true);
            QTest::mouseClick(w.playButton(), Qt::LeftButton);
            QVERIFY(w.timeBar()->editor().isPlaying());
            QTRY_VERIFY_WITH_TIMEOUT(redOfLed0().size() > frames, 10000);
            QTest::mouseClick(w.playButton(), Qt::LeftButton);
            QVERIFY(!w.timeBar()->editor().isPlaying());
        };

        // Two blocks by hand: LED 0 blue, then red; the Motion toggle on the block being
        // painted, twice, leaves it without the flag.
        paintLed0(0, 0, 255);
        placeLine(55);
        paintLed0(255, 0, 0);
        QVERIFY(model.edit_pending);
        QTest::mouseClick(button("5"), Qt::LeftButton);
        QCOMPARE(motion(), (QList<int>{0, 1}));
        QTest::mouseClick(button("5"), Qt::LeftButton);
        QCOMPARE(motion(), (QList<int>{0, 0}));
        placeLine(5);
        QCOMPARE(model.blockCount(0), 3);

        // Without the flag the red of LED 0 goes from dark to full in one frame.
        play(80);
        QList<int> reds = redOfLed0();
        QVERIFY(reds.contains(255));
        for (int v : reds)
            QVERIFY2(v == 0 || v == 255, qPrintable(QString::number(v)));

        // Both blocks picked with Ctrl+A and flagged: the red block now ramps up over the
        // first quarter of its 50 frames, 255 / 12 a frame.
        QTest::keyClick(&w, Qt::Key_A, Qt::ControlModifier);
        QTest::mouseClick(button("5"), Qt::LeftButton);
        QCOMPARE(motion(), (QList<int>{1, 1}));
        placeLine(5);
        play(110);
        reds = redOfLed0();
        const QList<int> ramp{21, 42, 63, 84, 105, 126, 147, 168, 189, 210, 231, 252, 255};
        const int from = reds.indexOf(21);
        QVERIFY2(from >= 0, qPrintable(QStringLiteral("reds: %1").arg(reds.size())));
        QCOMPARE(reds.mid(from, ramp.size()), ramp);

        // Wave on the fan row: its blocks after the line, one preview of the last block, and
        // one Ctrl+Z takes them all back.
        QTest::mouseClick(w.timeBar(), Qt::LeftButton, {}, QPoint(1500, 12)); // the fan's row
        placeLine(105);
        QTest::qWait(100);
        rig->setCapture(FAMILY_36, 0, true);
        const QList<int> before = [&model] {
            QList<int> s;
            auto r = model.readRow(0);
            for (int j = 1; j < r->block_id; ++j)
                s << r->b_x1[j] << r->b_x2[j];
            return s;
        }();
        QTest::mouseClick(button("wavebtn"), Qt::LeftButton);
        QCOMPARE(model.blockCount(0), 3 + 13);
        QCOMPARE(checkConsistency(model, 0), QString());
        QCOMPARE(model.readRow(0)->b_x1[3], 105);
        QCOMPARE(w.timeBar()->editor().lineX(), 105 + 13 * WIDTH);
        QTRY_COMPARE(redOfLed0().size(), 1);
        QTest::qWait(200);
        QCOMPARE(redOfLed0(), QList<int>{rgbRed(model.ledColour(0, 0, 15, 0))});
        QTest::keyClick(&w, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(model.blockCount(0), 3);
        QCOMPARE(checkConsistency(model, 0), QString());
        const QList<int> after = [&model] {
            QList<int> s;
            auto r = model.readRow(0);
            for (int j = 1; j < r->block_id; ++j)
                s << r->b_x1[j] << r->b_x2[j];
            return s;
        }();
        QCOMPARE(after, before);
        QCOMPARE(motion(), (QList<int>{1, 1}));
    }
};

QTEST_MAIN(TestTemplates)
#include "tst_templates.moc"
