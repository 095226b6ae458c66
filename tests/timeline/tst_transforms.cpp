// The colour transforms on a fresh model each: the ring and chain rules as tables, then
// every transform through the editor, with the block invariants checked after each and
// every transform taken back by one undo step.
#include "timeline/transforms.h"

#include <QtTest>

using namespace lw;

#define CONSISTENT(row) QCOMPARE(checkConsistency(*p, row), QString())

namespace {
struct Device {
    int box, port, leds, family, type;
};
// A distinct colour per LED, never black.
uint32_t ledColour(int k) {
    return packRgb(k + 1, 100 + k, 200 - k);
}
} // namespace

class TestTransforms : public QObject {
    Q_OBJECT
    std::unique_ptr<LightProject> p;
    std::unique_ptr<TimelineEditor> ed;
    std::unique_ptr<ColourTransforms> xf;
    Device dev{0, 0, 12, FAMILY_36, 1};

    void registerRow(int leds, int type) {
        dev = {0, 0, leds, FAMILY_36, type};
        auto d = p->writeDevices();
        d[0].Box = dev.box;
        d[0].Device = dev.port;
        d[0].LED_Num = leds;
        d[0].Product = dev.family;
        d[0].DeviceType = type;
        p->deviceCount = 1;
    }
    // Clicks every LED of the device as a user would (LED k in ledColour(k)), leaving the
    // block open for painting. Returns its id.
    int paintOpen(int x) {
        ed->receive_fan_Num(0);
        ed->set_line_pos(x);
        for (int k = 0; k < dev.leds; ++k) {
            const uint32_t c = ledColour(k);
            ed->newblock(rgbRed(c), rgbGreen(c), rgbBlue(c), k, dev.type);
            ed->save_color(rgbRed(c), rgbGreen(c), rgbBlue(c), k, ed->currentId(), dev.box, dev.port, 0,
                           dev.family);
        }
        return ed->currentId();
    }
    std::vector<uint32_t> colours(int id) const {
        std::vector<uint32_t> out(size_t(dev.leds));
        for (int k = 0; k < dev.leds; ++k)
            out[size_t(k)] = p->ledColour(dev.box, dev.port, id, k);
        return out;
    }
    // Positions and colours of every block of row 0 (the open one included).
    QList<QVariant> state() const {
        QList<QVariant> s;
        int top = 0;
        {
            auto r = p->readRow(0);
            top = r->b_x1[r->block_id] != 0 ? r->block_id : r->block_id - 1;
            for (int j = 1; j <= top; ++j)
                s << r->b_x1[j] << r->b_x2[j];
        }
        for (int j = 1; j <= top; ++j)
            for (uint32_t c : colours(j))
                s << c;
        return s;
    }
    int blocks() const {
        auto r = p->readRow(0);
        return r->b_x1[r->block_id] != 0 ? r->block_id : r->block_id - 1;
    }

private slots:
    void init() {
        p = std::make_unique<LightProject>();
        ed = std::make_unique<TimelineEditor>(*p);
        xf = std::make_unique<ColourTransforms>(*ed);
        registerRow(12, 1);
    }

    // ---- the rules -------------------------------------------------------------------------

    void rules_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("leds");
        QTest::addColumn<int>("direction");
        QTest::addColumn<int>("times");
        QTest::addColumn<QList<int>>("moves"); // pairs: LED whose colour, LED it reaches
        QTest::newRow("12-LED fan, clockwise twice") << 1 << 12 << 0 << 2 << QList<int>{0, 10, 1, 11, 2, 0};
        QTest::newRow("12-LED fan, counter-clockwise") << 1 << 12 << 1 << 1 << QList<int>{0, 1, 11, 0};
        QTest::newRow("type 4 keeps its two rings")
            << 4 << 18 << 0 << 1 << QList<int>{0, 11, 1, 0, 12, 17, 13, 12};
        QTest::newRow("type 4 counter-clockwise") << 4 << 18 << 1 << 1 << QList<int>{11, 0, 17, 12};
        QTest::newRow("type 5 three rings") << 5 << 30 << 0 << 1 << QList<int>{12, 23, 24, 29, 29, 28};
        QTest::newRow("type 16 three rings") << 16 << 36 << 1 << 1 << QList<int>{23, 12, 35, 24};
        QTest::newRow("type 17 four rings")
            << 17 << 54 << 0 << 1 << QList<int>{0, 17, 18, 35, 36, 44, 45, 53};
        QTest::newRow("a strip is one ring") << 18 << 24 << 0 << 1 << QList<int>{0, 23, 23, 22};
        QTest::newRow("shift forward on 6 LEDs") << 18 << 6 << 2 << 1 << QList<int>{0, 5, 1, 0, 5, 4};
        QTest::newRow("shift back on 6 LEDs") << 18 << 6 << 3 << 1 << QList<int>{5, 0, 0, 1};
        QTest::newRow("shift ignores the rings") << 4 << 18 << 2 << 1 << QList<int>{12, 11, 0, 17};
    }
    void rules() {
        QFETCH(int, type);
        QFETCH(int, leds);
        QFETCH(int, direction);
        QFETCH(int, times);
        QFETCH(QList<int>, moves);
        std::vector<uint32_t> c(static_cast<size_t>(leds));
        for (int k = 0; k < leds; ++k)
            c[size_t(k)] = ledColour(k);
        for (int i = 0; i < times; ++i)
            QVERIFY(direction < 2 ? rotateRings(c.data(), leds, type, direction)
                                  : shiftChain(c.data(), leds, direction));
        for (int i = 0; i + 1 < moves.size(); i += 2)
            QCOMPARE(c[size_t(moves[i + 1])], ledColour(moves[i]));
        // Every colour is still there once: nothing is lost or doubled.
        std::vector<uint32_t> sorted = c;
        std::sort(sorted.begin(), sorted.end());
        QVERIFY(std::adjacent_find(sorted.begin(), sorted.end()) == sorted.end());
    }

    void ringsStayApart() {
        std::vector<uint32_t> c(18);
        for (int k = 0; k < 18; ++k)
            c[size_t(k)] = ledColour(k);
        for (int i = 0; i < 7; ++i)
            QVERIFY(rotateRings(c.data(), 18, 4, i % 3 ? 0 : 1));
        for (int k = 0; k < 18; ++k) {
            const int from = int(c[size_t(k)] & 0xFF) - 1; // ledColour's red is the LED + 1
            QVERIFY2((from < 12) == (k < 12),
                     qPrintable(QString("LED %1 holds LED %2's colour").arg(k).arg(from)));
        }
        QVERIFY(!rotateRings(c.data(), 18, 4, 2));
        QVERIFY(!shiftChain(c.data(), 18, 0));
        LedRing rings[MAX_LED_RINGS];
        QCOMPARE(ledRings(17, 40, rings), 3); // cut to the LEDs the device has
        QCOMPARE(rings[2].end, 40);
    }

    // ---- through the editor -----------------------------------------------------------------

    void nothingWithoutAnOpenBlock() {
        const int id = paintOpen(5);
        ed->pushsave(); // committed: no block is being painted now
        const QList<QVariant> before = state();
        const int steps = p->undo.undoCount();
        for (int d = 0; d < 4; ++d) {
            QVERIFY(d < 2 ? !xf->rotate_color(d) : !xf->cycle_color(d));
            xf->setAutoAdd(true);
            QVERIFY(d < 2 ? !xf->rotate_color(d) : !xf->cycle_color(d));
            xf->setAutoAdd(false);
        }
        QCOMPARE(state(), before);
        QCOMPARE(p->undo.undoCount(), steps);
        QCOMPARE(id, 1);
        // An empty row has nothing to rotate either.
        ed->deleteblock();
        QVERIFY(!xf->rotate_color(0));
        QCOMPARE(blocks(), 0);
    }

    void rotateInPlace() {
        const int id = paintOpen(5);
        QVERIFY(xf->rotate_color(0));
        QVERIFY(xf->rotate_color(0));
        CONSISTENT(0);
        QCOMPARE(blocks(), 1);
        QCOMPARE(ed->currentId(), id);
        QVERIFY(p->edit_pending); // still open for painting
        QCOMPARE(colours(id)[10], ledColour(0));
        QCOMPARE(colours(id)[11], ledColour(1));
    }

    void autoAddBuildsAnAnimation() {
        xf->setAutoAdd(true);
        const int first = paintOpen(5);
        const std::vector<uint32_t> original = colours(first);
        for (int click = 1; click <= 3; ++click) {
            QVERIFY(xf->rotate_color(0));
            CONSISTENT(0);
            QCOMPARE(blocks(), 1 + click);
            QCOMPARE(ed->currentId(), 1 + click);
            QCOMPARE(colours(first), original); // the earlier block is left as it was
            auto r = p->readRow(0);
            QCOMPARE(r->b_x1[1 + click], r->b_x2[click]); // right after the previous one
        }
        // Each block is one step further round than the one before.
        for (int j = 1; j <= 3; ++j) {
            std::vector<uint32_t> next = colours(j);
            rotateRings(next.data(), dev.leds, dev.type, 0);
            QCOMPARE(colours(j + 1), next);
        }
    }

    void autoAddPushesLaterBlocks() {
        paintOpen(5);
        ed->pushsave();
        paintOpen(500); // a later block
        ed->pushsave();
        ed->edit_block(1, 0);
        xf->setAutoAdd(true);
        const std::vector<uint32_t> later = colours(2);
        QVERIFY(xf->cycle_color(2));
        CONSISTENT(0);
        QCOMPARE(blocks(), 3);
        QCOMPARE(ed->currentId(), 2);
        QCOMPARE(colours(2)[11], ledColour(0));
        QCOMPARE(colours(3), later); // the later block keeps its colours under its new id
    }

    void shiftOnASixLedStrip() {
        registerRow(6, 18);
        const int id = paintOpen(5);
        QVERIFY(xf->cycle_color(2));
        CONSISTENT(0);
        QCOMPARE(colours(id)[5], ledColour(0));
        QCOMPARE(colours(id)[0], ledColour(1));
    }

    void randomColoursFromAnInjectedSource() {
        unsigned n = 0;
        xf->setRandomSource([&n] { return n++; });
        const int open = paintOpen(5);
        const std::vector<uint32_t> before = colours(open);
        QVERIFY(xf->randomColours(false));
        CONSISTENT(0);
        // The open block takes the colours where it stands and is committed, with the red
        // line at its end; no block is added. One Ctrl+Z gives its colours back.
        QCOMPARE(blocks(), 1);
        QVERIFY(!p->edit_pending);
        for (int k = 0; k < dev.leds; ++k)
            QCOMPARE(colours(open)[size_t(k)], RANDOM_PALETTE[k % RANDOM_PALETTE_SIZE]);
        QCOMPARE(ed->lineX(), p->readRow(0)->b_x2[open]);
        QVERIFY(ed->undo());
        QCOMPARE(colours(open), before);
        // With the device open enlarged the open block is painted where it is, and stays open.
        ed->edit_block(open, 0);
        n = 20;
        QVERIFY(xf->randomColours(true));
        QCOMPARE(blocks(), 1);
        QVERIFY(p->edit_pending);
        QCOMPARE(colours(open)[0], RANDOM_PALETTE[20 % RANDOM_PALETTE_SIZE]);
    }

    void fillAllWithThePaletteColour() {
        ed->receive_RGB(9, 8, 7);
        ed->receive_fan_Num(0);
        QVERIFY(xf->fillAll(false)); // no block yet: one is made at the line and committed
        QCOMPARE(blocks(), 1);
        QVERIFY(!p->edit_pending);
        QCOMPARE(colours(1), std::vector<uint32_t>(12, packRgb(9, 8, 7)));
        QVERIFY(xf->fillAll(false)); // and the next click adds the next block
        QCOMPARE(blocks(), 2);
        CONSISTENT(0);
    }

    void fillRefusedAtTheStripEnd() {
        ed->receive_fan_Num(0);
        ed->set_line_pos(stripEnd(1) - 10);
        const int steps = p->undo.undoCount();
        QVERIFY(!xf->fillAll(false));
        QCOMPARE(blocks(), 0);
        QCOMPARE(p->undo.undoCount(), steps);
    }

    void repaintLitLedsOfTheSelection() {
        paintOpen(5);
        ed->pushsave();
        paintOpen(200);
        // Two LEDs of block 2 are black (painted while it is open).
        ed->save_color(0, 0, 0, 3, 2, dev.box, dev.port, 0, dev.family);
        ed->save_color(0, 0, 0, 4, 2, dev.box, dev.port, 0, dev.family);
        ed->pushsave();
        ed->setCtrlMode(true);
        ed->edit_block(2, 0); // Ctrl-click selects block 2 only
        ed->receive_RGB(1, 2, 3);
        const std::vector<uint32_t> first = colours(1);
        QVERIFY(xf->change_rameselection_color());
        QCOMPARE(colours(1), first);
        for (int k = 0; k < 12; ++k)
            QCOMPARE(colours(2)[size_t(k)], k == 3 || k == 4 ? 0u : packRgb(1, 2, 3));
        CONSISTENT(0);
        ed->setCtrlMode(false);
    }

    // Ctrl mode with nothing selected (as Ctrl+Z leaves it) ends with a transform, which then
    // works as without it; with blocks selected, rotate and shift leave everything alone.
    void ctrlMode() {
        const int id = paintOpen(5);
        ed->setCtrlMode(true);
        QVERIFY(xf->rotate_color(0));
        QVERIFY(!ed->ctrlMode());
        QCOMPARE(colours(id)[11], ledColour(0));
        ed->pushsave();
        ed->select_all_block();
        const QList<QVariant> before = state();
        QVERIFY(!xf->rotate_color(0));
        QVERIFY(!xf->cycle_color(2));
        QCOMPARE(state(), before);
        QVERIFY(ed->ctrlMode());
    }

    // Every transform is taken back by one undo step, with and without autoAdd.
    void oneUndoStepEach_data() {
        QTest::addColumn<int>("op");
        QTest::addColumn<bool>("autoAdd");
        const char* names[] = {"clockwise",
                               "counter-clockwise",
                               "shift forward",
                               "shift back",
                               "random",
                               "random, device open",
                               "fill all",
                               "fill all, device open",
                               "repaint selection",
                               "random over the selection"};
        for (int op = 0; op < 10; ++op) {
            QTest::newRow(names[op]) << op << false;
            if (op < 4) QTest::newRow(qPrintable(QString(names[op]) + ", autoAdd")) << op << true;
        }
    }
    void oneUndoStepEach() {
        QFETCH(int, op);
        QFETCH(bool, autoAdd);
        unsigned n = 3;
        xf->setRandomSource([&n] { return n++; });
        ed->receive_RGB(50, 60, 70);
        paintOpen(5);
        ed->pushsave();
        paintOpen(300); // block 2 stays open for painting
        if (op >= 8) {
            ed->pushsave();
            ed->select_all_block();
        }
        xf->setAutoAdd(autoAdd);
        const QList<QVariant> before = state();
        const int steps = p->undo.undoCount();
        bool done = false;
        switch (op) {
        case 0:
        case 1:
            done = xf->rotate_color(op);
            break;
        case 2:
        case 3:
            done = xf->cycle_color(op);
            break;
        case 4:
            done = xf->randomColours(false);
            break;
        case 5:
            done = xf->randomColours(true);
            break;
        case 6:
            done = xf->fillAll(false);
            break;
        case 7:
            done = xf->fillAll(true);
            break;
        case 8:
            done = xf->change_rameselection_color();
            break;
        case 9:
            done = xf->randomColours(false);
            break;
        }
        QVERIFY(done);
        CONSISTENT(0);
        QVERIFY(state() != before);
        QCOMPARE(p->undo.undoCount(), steps + 1);
        QVERIFY(ed->undo());
        CONSISTENT(0);
        QCOMPARE(state(), before);
    }
};

QTEST_GUILESS_MAIN(TestTransforms)
#include "tst_transforms.moc"
