// The editing rules on a fresh model each: the insertion lookup, creating with the push,
// deleting, resizing, rescaling, undo, copy and paste, moving, and the play line. The block
// invariants are checked after every edit.
#include "playback/cmd_compute.h"
#include "timeline/timelineeditor.h"

#include <QSignalSpy>
#include <QtTest>

using namespace lw;

// Passes only when checkConsistency reports nothing for the row, i.e. no invariant is broken.
// QCOMPARE returns from the enclosing function on failure, so the macro only fits in functions
// returning void.
#define CONSISTENT(row) QCOMPARE(checkConsistency(*p, row), QString())

namespace {
// The test's own record of what registerRow wrote for a row, so the helpers know the row's box,
// port, LED count, family and type without reading the model back.
struct Device {
    int box, port, leds, family, type;
};
// Gives each index its own colour: i = 1 packs (11, 22, 33) and i = 2 packs (21, 42, 63). paintAll
// gives its n-th block colourOf(n), so later checks can tell blocks apart after they are
// renumbered.
uint32_t colourOf(int i) {
    return packRgb(10 * i + 1, 20 * i + 2, 30 * i + 3);
}
} // namespace

// Each slot starts from a fresh project and editor, made by init. Row 0 is always registered as 12
// LEDs on box 0, port 0, family FAMILY_36, type 1.
class TestTimelineEditor : public QObject {
    Q_OBJECT
    std::unique_ptr<LightProject> p;
    // Built on *p, so cleanup resets it before the project and it never outlives the model it was
    // constructed on.
    std::unique_ptr<TimelineEditor> ed;
    // Indexed by row and zero-initialised: a row that was never registered has 0 LEDs, box 0 and
    // port 0 here.
    Device dev[MAX_ROWS] = {};

    // Writes the same values both into dev and into the model's device table, so helpers and model
    // agree. deviceCount only ever grows: registering row 2 and then row 1 leaves it at 3.
    void registerRow(int row, int box, int port, int leds, int family = FAMILY_36, int type = 1) {
        dev[row] = {box, port, leds, family, type};
        {
            auto d = p->writeDevices();
            d[row].Box = box;
            d[row].Device = port;
            d[row].LED_Num = leds;
            d[row].Product = family;
            d[row].DeviceType = type;
        }
        p->deviceCount = std::max(p->deviceCount.load(), row + 1);
    }

    // Paints every LED of a new block at x in one colour (LED k gets colour + k when
    // perLed), as clicks on the device would, and commits it. Returns its id, 0 if refused.
    int paint(int row, int x, uint32_t c, bool perLed = false) {
        // Taken by reference, so a later registerRow for the same row is seen.
        const Device& d = dev[row];
        // The row is picked first; newblock and save_color below act on whichever row is current.
        ed->receive_fan_Num(row);
        ed->set_line_pos(x);
        // One click per LED, as on the device picture. The first newblock creates the block at the
        // line and the later ones paint into that same open block, which is what
        // paintingAndCommitting checks.
        for (int k = 0; k < d.leds; ++k) {
            const uint32_t ck = perLed ? packRgb(k + 1, 2 * k + 1, 3 * k + 1) : c;
            ed->newblock(rgbRed(ck), rgbGreen(ck), rgbBlue(ck), k, d.type);
            // A refused block leaves nothing pending, so the loop stops there and 0 reports the
            // refusal. The caller sees the refusal before any save_color could touch a block.
            if (!p->edit_pending) return 0;
            ed->save_color(rgbRed(ck), rgbGreen(ck), rgbBlue(ck), k, ed->currentId(), d.box, d.port, row,
                           d.family);
        }
        // Read while the block is still open, before pushsave commits it.
        const int id = ed->currentId();
        ed->pushsave();
        return id;
    }
    // spans is a flat list of x1, x2 pairs. Each block is painted at its start at the default
    // width, then resized if its end differs. For example, {5, 55, 105, 205} paints 5..55 and
    // keeps it, then paints 105..155 and resizes it by 100 to end at 205. The i/2 + 1 index gives
    // the n-th pair colourOf(n).
    void paintAll(int row, const QList<int>& spans) {
        // i + 1 < size, so a trailing odd value is ignored.
        for (int i = 0; i + 1 < spans.size(); i += 2) {
            const int id = paint(row, spans[i], colourOf(i / 2 + 1));
            QVERIFY(id > 0);
            // b_x2 is indexed by the returned id, so the check holds even when the new block was
            // inserted before others.
            if (spans[i + 1] != p->readRow(row)->b_x2[id])
                QVERIFY(ed->resizeBlock(row, id, spans[i + 1] - spans[i], false));
        }
    }
    // Block ids run from 1 to block_id − 1, so block_id is one past the last id. An empty row
    // gives an empty list, and a block still open is left out.
    QList<int> spans(int row) const {
        QList<int> s;
        auto r = p->readRow(row);
        for (int j = 1; j < r->block_id; ++j)
            s << r->b_x1[j] << r->b_x2[j];
        return s;
    }
    // LED colours are keyed by the box and port registered for the row, not by the row number.
    uint32_t colour(int row, int id, int led) const {
        return p->ledColour(dev[row].box, dev[row].port, id, led);
    }
    // The colour every LED of a block has, or 0xFFFFFFFF when the LEDs differ.
    uint32_t blockColour(int row, int id) const {
        const uint32_t c = colour(row, id, 0);
        for (int k = 1; k < dev[row].leds; ++k)
            if (colour(row, id, k) != c) return 0xFFFFFFFFu;
        return c;
    }

private slots:
    // A new project and editor per test function. Any test may then rely on row 0 being set and on
    // nothing else.
    void init() {
        p = std::make_unique<LightProject>();
        ed = std::make_unique<TimelineEditor>(*p);
        registerRow(0, 0, 0, 12);
    }
    void cleanup() {
        ed.reset();
        p.reset();
    }

    // Grid points lie at 5 + 2·zoom·k, so each step is two frames. At zoom 1 they are 5, 7, 9 and
    // so on; at zoom 2 they are 5, 9, 13 and so on; at zoom 4 they are 5, 13 and so on.
    void snapping_data() {
        QTest::addColumn<int>("zoom");
        QTest::addColumn<int>("x");
        QTest::addColumn<int>("expected");
        // At zoom 1, 28 is one from 27 and one from 29 and goes down to 27; 26 is a tie between 25
        // and 27 and also goes down. At zoom 2, 20 is one from 21 and three from 17; 19 is the tie
        // between 17 and 21.
        QTest::newRow("3 past a point at zoom 1 goes to the next") << 1 << 28 << 27;
        QTest::newRow("halfway at zoom 1 goes down") << 1 << 26 << 25;
        QTest::newRow("closer to the upper point at zoom 2") << 2 << 20 << 21;
        QTest::newRow("halfway at zoom 2 goes down") << 2 << 19 << 17;
        QTest::newRow("never below the origin") << 4 << 2 << 5;
    }
    void snapping() {
        QFETCH(int, zoom);
        QFETCH(int, x);
        QFETCH(int, expected);
        QCOMPARE(snapToGrid(x, zoom), expected);
        // Stopping playback snaps the line the same way.
        p->zoom = zoom;
        ed->set_line_pos(x);
        ed->pushstop();
        QCOMPARE(ed->lineX(), std::max(expected, 5));
        QCOMPARE(p->redLineX.load(), std::max(expected, 5));
    }

    // Each case describes a row and a block of width pixels asked for at line x. It expects the
    // kind of insertion, the id the block would get, its start, and how far later blocks must
    // shift. At zoom 1 the strip ends at 3005, and at zoom 2 at 6005.
    void insertionLookup_data() {
        QTest::addColumn<QList<int>>("existing");
        QTest::addColumn<int>("filled"); // that many 1-pixel blocks from x = 5 instead
        QTest::addColumn<int>("zoom");
        QTest::addColumn<int>("x");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("id");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("push");
        // Short names so that each data row fits on a line.
        const int A = InsertionPoint::Append, I = InsertionPoint::Insert, N = InsertionPoint::NoRoom;
        QTest::newRow("empty row") << QList<int>{} << 0 << 1 << 5 << 50 << A << 1 << 5 << 0;
        // The line sits on block 1's start, so the new block takes id 1 and the old block moves
        // right by the full width of 50.
        QTest::newRow("line on a block's start goes before it")
            << QList<int>{5, 55} << 0 << 1 << 5 << 50 << I << 1 << 5 << 50;
        QTest::newRow("inside a block goes after it")
            << QList<int>{5, 55, 105, 155} << 0 << 1 << 21 << 50 << I << 2 << 55 << 0;
        QTest::newRow("inside the last block appends")
            << QList<int>{5, 55} << 0 << 1 << 21 << 50 << A << 2 << 55 << 0;
        QTest::newRow("a wide gap") << QList<int>{5, 55, 205, 255} << 0 << 1 << 105 << 50 << I << 2 << 105
                                    << 0;
        // The line is on block 1's end at 55 and the next block starts at 75. The gap is 20
        // against a width of 50, so every later block moves by the shortfall, 30.
        QTest::newRow("a narrow gap pushes by the shortfall")
            << QList<int>{5, 55, 75, 125, 135, 185} << 0 << 1 << 55 << 50 << I << 2 << 55 << 30;
        QTest::newRow("after the last block")
            << QList<int>{5, 55} << 0 << 1 << 101 << 50 << A << 2 << 101 << 0;
        QTest::newRow("exactly fits at the strip end")
            << QList<int>{} << 0 << 1 << 2955 << 50 << A << 1 << 2955 << 0;
        QTest::newRow("past the strip end") << QList<int>{} << 0 << 1 << 2961 << 50 << N << 0 << 0 << 0;
        // The line inside the block 5..2985 means starting at 2985, and 2985 + 50 = 3035 is past
        // 3005.
        QTest::newRow("moved to a block's end with no room left")
            << QList<int>{5, 2985} << 0 << 1 << 101 << 50 << N << 0 << 0 << 0;
        // 2921 + 50 = 2971 overruns the block at 2955 by 16. Pushing would carry its end to 3021,
        // off the strip, so the whole insert is refused.
        QTest::newRow("a push would carry a block off the strip")
            << QList<int>{5, 55, 2955, 3005} << 0 << 1 << 2921 << 50 << N << 0 << 0 << 0;
        // At zoom 2 a new block is 100 pixels. A line inside 5..105 means appending at 105.
        QTest::newRow("zoom 2") << QList<int>{5, 105} << 0 << 2 << 55 << 100 << A << 2 << 105 << 0;
        // 3997 one-pixel blocks take ids 1 to 3997 and end at 4002. The next id, 3998, is the last
        // a row accepts; with 3998 blocks there is no room even though the strip has space left.
        QTest::newRow("the last id a row can commit")
            << QList<int>{} << 3997 << 2 << 4011 << 4 << A << 3998 << 4011 << 0;
        QTest::newRow("a full row") << QList<int>{} << 3998 << 2 << 4011 << 4 << N << 0 << 0 << 0;
    }
    // Works on a bare RowBlocks without the editor, so only findInsertion's rule is tested.
    void insertionLookup() {
        QFETCH(QList<int>, existing);
        QFETCH(int, filled);
        QFETCH(int, zoom);
        QFETCH(int, x);
        QFETCH(int, width);
        QFETCH(int, kind);
        QFETCH(int, id);
        QFETCH(int, start);
        QFETCH(int, push);
        auto row = std::make_unique<RowBlocks>();
        // Ids start at 1, so the first pair goes into slot 1 and block_id ends one past the last
        // id.
        int n = 1;
        for (int i = 0; i + 1 < existing.size(); i += 2, ++n) {
            row->b_x1[n] = existing[i];
            row->b_x2[n] = existing[i + 1];
        }
        for (int i = 0; i < filled; ++i, ++n) {
            row->b_x1[n] = 5 + i;
            row->b_x2[n] = 6 + i;
        }
        row->block_id = n;
        // The built row is checked first, so a badly written data row fails here and not inside
        // findInsertion.
        QCOMPARE(checkConsistency(*row, zoom), QString());
        const InsertionPoint ip = findInsertion(*row, x, width, zoom);
        QCOMPARE(int(ip.kind), kind);
        // For a refusal, id, start and push carry no meaning and are not compared.
        if (kind == InsertionPoint::NoRoom) return;
        QCOMPARE(ip.id, id);
        QCOMPARE(ip.start, start);
        QCOMPARE(ip.push, push);
    }

    // Creating through newblock: where the block lands, what moves, and that the colours of
    // the blocks that move go with them.
    void newBlockPlacement_data() {
        // Each case paints existing through paintAll and then clicks once at x with LED 0. after
        // is the row once the new block is committed, and line is where the line stands after the
        // click.
        QTest::addColumn<QList<int>>("existing");
        QTest::addColumn<int>("x");
        QTest::addColumn<QList<int>>("after");
        QTest::addColumn<int>("line");
        QTest::addColumn<int>("newId"); // 0: refused
        QTest::newRow("inside a block: after it, line at its end")
            << QList<int>{5, 55, 205, 255} << 21 << QList<int>{5, 55, 55, 105, 205, 255} << 55 << 2;
        // The gap 55..75 is 20 short of 50, so all later blocks shift by 30: 75..125 becomes
        // 105..155, and 135..185 becomes 165..215.
        QTest::newRow("narrow gap: later blocks pushed by the shortfall")
            << QList<int>{5, 55, 75, 125, 135, 185} << 55 << QList<int>{5, 55, 55, 105, 105, 155, 165, 215}
            << 55 << 2;
        QTest::newRow("before the first block")
            << QList<int>{105, 155} << 5 << QList<int>{5, 55, 105, 155} << 5 << 1;
        // The new block takes id 1 at 5. Both old blocks shift by 50, since the second started
        // exactly where the first ended.
        QTest::newRow("on a block's start: that block and the next pushed")
            << QList<int>{5, 55, 55, 105} << 5 << QList<int>{5, 55, 55, 105, 105, 155} << 5 << 1;
        QTest::newRow("end of the strip: refused")
            << QList<int>{5, 55} << 2961 << QList<int>{5, 55} << 2961 << 0;
        QTest::newRow("a push past the strip end: refused")
            << QList<int>{5, 55, 2955, 3005} << 2921 << QList<int>{5, 55, 2955, 3005} << 2921 << 0;
    }
    void newBlockPlacement() {
        QFETCH(QList<int>, existing);
        QFETCH(int, x);
        QFETCH(QList<int>, after);
        QFETCH(int, line);
        QFETCH(int, newId);
        paintAll(0, existing);
        CONSISTENT(0);
        // Read before the click, so a refused click can be shown to add no step.
        const int steps = p->undo.undoCount();
        QSignalSpy ids(ed.get(), &TimelineEditor::send_id);

        ed->set_line_pos(x);
        const uint32_t fresh = packRgb(200, 100, 50);
        // Only LED 0 is painted, with device type 1.
        ed->newblock(200, 100, 50, 0, 1);
        CONSISTENT(0);
        QCOMPARE(ed->lineX(), line);
        // A refused click opens nothing, sends no id and records no undo step. The row and the
        // line stay as they were.
        if (newId == 0) {
            QVERIFY(!p->edit_pending);
            QCOMPARE(ids.count(), 0);
            QCOMPARE(p->undo.undoCount(), steps); // nothing happened, nothing to undo
            QCOMPARE(spans(0), after);
            return;
        }
        QCOMPARE(ed->currentId(), newId);
        QCOMPARE(ids.count(), 1);
        // send_id carries the new id and the row, 0.
        QCOMPARE(ids.first(), (QList<QVariant>{newId, 0}));
        // The undo step is recorded when the block is created, before pushsave commits it.
        QCOMPARE(p->undo.undoCount(), steps + 1);
        ed->save_color(200, 100, 50, 0, newId, 0, 0, 0, FAMILY_36);
        ed->pushsave();
        CONSISTENT(0);
        QCOMPARE(spans(0), after);
        // Colours: the blocks before keep theirs, the new one has its LED, later ones moved up an id.
        const int blocks = after.size() / 2;
        // id walks the new layout while old walks the painted order, skipping the new block. For
        // example, with newId 2 and three blocks, id 1 has colourOf(1), id 2 is the fresh colour
        // and id 3 has colourOf(2).
        for (int id = 1, old = 1; id <= blocks; ++id) {
            if (id == newId) {
                QCOMPARE(colour(0, id, 0), fresh);
                QCOMPARE(colour(0, id, 1), 0u); // a new block starts black
            } else {
                QCOMPARE(blockColour(0, id), colourOf(old++));
            }
        }
    }

    void paintingAndCommitting() {
        // A second row on another box and port, with 6 LEDs and family FAMILY_180, so box, port
        // and row all differ.
        registerRow(1, 3, 2, 6, FAMILY_180);
        QSignalSpy ids(ed.get(), &TimelineEditor::send_id);
        QSignalSpy leds(ed.get(), &TimelineEditor::ledShown);
        ed->receive_fan_Num(1);
        // LED −1 paints nothing. The row is only registered, which the box's port record then
        // shows as pointing at row 1.
        ed->save_color(0, 0, 0, -1, 0, 3, 2, 1, FAMILY_180); // registers the row only
        QCOMPARE(p->readDevices()[1].Product, int(FAMILY_180));
        QCOMPARE(p->readBox(3).record().ports[2].deviceRow, 1);
        QCOMPARE(p->blockCount(1), 1);

        // The line was never set and stands at the origin, 5. The block already has its start in
        // the row, but it is not counted and spans leaves it out until it is committed.
        ed->newblock(9, 8, 7, 4, 2);
        QVERIFY(p->edit_pending);
        QCOMPARE(p->blockCount(1), 1); // pending, not yet counted
        QCOMPARE(spans(1), QList<int>{});
        QCOMPARE(p->readRow(1)->b_x1[1], 5);
        ed->save_color(9, 8, 7, 4, ed->currentId(), 3, 2, 1, FAMILY_180);
        ed->newblock(1, 2, 3, 5, 2); // a second click paints the same block
        ed->save_color(1, 2, 3, 5, ed->currentId(), 3, 2, 1, FAMILY_180);
        QCOMPARE(ed->currentId(), 1);
        QCOMPARE(ids.count(), 2);
        QCOMPARE(leds.count(), 2);
        // The last ledShown ends with LED 5 and its colour, 1, 2, 3.
        QCOMPARE(leds.last(), (QList<QVariant>{1, 1, 5, 1, 2, 3}));
        QCOMPARE(ed->rowInfo(1).deviceType, 2);
        ed->pushsave();
        QVERIFY(!p->edit_pending);
        QCOMPARE(spans(1), (QList<int>{5, 55}));
        QCOMPARE(p->ledColour(3, 2, 1, 4), packRgb(9, 8, 7));
        QCOMPARE(p->ledColour(3, 2, 1, 5), packRgb(1, 2, 3));
        QVERIFY(ed->hasContent());
        CONSISTENT(1);

        // A block left open when the user picks another row is committed, not lost.
        ed->set_line_pos(105);
        // Opens a block at 105 on row 1. Switching to row 0 right after is what commits it as
        // 105..155.
        ed->newblock(5, 5, 5, 0, 2);
        ed->receive_fan_Num(0);
        QVERIFY(!p->edit_pending);
        QCOMPARE(spans(1), (QList<int>{5, 55, 105, 155}));
        CONSISTENT(1);

        // In Ctrl mode a click paints nothing and creates nothing.
        ed->setCtrlMode(true);
        // In Ctrl mode the click is ignored: nothing is pending and row 0 still has no block.
        ed->newblock(5, 5, 5, 0, 1);
        QVERIFY(!p->edit_pending);
        QCOMPARE(p->blockCount(0), 1);
    }

    void selectingABlock() {
        paintAll(0, {5, 55, 105, 155});
        QSignalSpy rgb(ed.get(), &TimelineEditor::send_rgb);
        // Reopens committed block 2 for painting. This makes it current, selected and pending.
        ed->edit_block(2, 0);
        QVERIFY(p->edit_pending);
        QCOMPARE(ed->currentId(), 2);
        QVERIFY(ed->isSelected(0, 2));
        // One send_rgb per LED slot. Entry 3 carries block 2's colour and LED index 3; entry 12
        // lies past the device's 12 LEDs and is black.
        QCOMPARE(rgb.count(), LED_SLOTS); // the canvas is shown the block's colours
        QCOMPARE(rgb.at(3),
                 (QList<QVariant>{rgbRed(colourOf(2)), rgbGreen(colourOf(2)), rgbBlue(colourOf(2)), 3, 0}));
        QCOMPARE(rgb.at(12).at(0).toInt(), 0); // past the device's LEDs: black
        // Further clicks repaint that block.
        ed->newblock(1, 1, 1, 0, 1);
        ed->save_color(1, 1, 1, 0, ed->currentId(), 0, 0, 0, FAMILY_36);
        QCOMPARE(colour(0, 2, 0), packRgb(1, 1, 1));
        QCOMPARE(spans(0), (QList<int>{5, 55, 105, 155}));
        // Selecting another block commits the first; no id is counted twice.
        ed->edit_block(1, 0);
        QVERIFY(!ed->isSelected(0, 2));
        // Block 2 was already committed, so reopening and recommitting it leaves the count at 3,
        // which is slot 0 plus two blocks.
        QCOMPARE(p->blockCount(0), 3);
        ed->pushsave();
        CONSISTENT(0);
        // An id that is no block is refused.
        ed->edit_block(7, 0);
        QVERIFY(!p->edit_pending);
    }

    void ctrlClickTogglesSelection() {
        // Row 1 shares box 0 with row 0 but is on port 1.
        registerRow(1, 0, 1, 6);
        paintAll(0, {5, 55, 105, 155, 205, 255});
        paintAll(1, {5, 55});
        ed->setCtrlMode(true);
        // In Ctrl mode each edit_block toggles the block: picking marks it selected and for copy,
        // and picking it again clears both.
        ed->edit_block(1, 0);
        ed->edit_block(3, 0);
        QVERIFY(ed->isSelected(0, 1) && ed->hasCopyMark(0, 1));
        QVERIFY(!ed->isSelected(0, 2));
        ed->edit_block(3, 0);
        QVERIFY(!ed->isSelected(0, 3) && !ed->hasCopyMark(0, 3));
        ed->edit_block(1, 1); // another row: the first row is deselected
        QVERIFY(!ed->isSelected(0, 1));
        QVERIFY(ed->isSelected(1, 1));
        QCOMPARE(ed->currentRow(), 1);
        // Picking in Ctrl mode creates nothing: row 0 still has its three blocks.
        QCOMPARE(p->blockCount(0), 4);
    }

    // Leaving Ctrl mode (a plain press after a Ctrl shortcut) lets the picked blocks go. A
    // block that was open for painting when Ctrl mode began stays open, unless an edit in
    // Ctrl mode moved it; otherwise nothing stays open and the next click starts a block.
    void leavingCtrlMode_data() {
        // One row per Ctrl action, with and without a block open, plus a case where an undo in
        // Ctrl mode takes the open block itself away.
        QTest::addColumn<bool>("openBefore");
        QTest::addColumn<QString>("inCtrlMode");
        QTest::addColumn<bool>("stillOpen");
        for (const char* what : {"Ctrl+A", "Ctrl+C", "Ctrl-click"}) {
            QTest::addRow("open block, %s", what) << true << what << true;
            QTest::addRow("nothing open, %s", what) << false << what << false;
        }
        // The open block's undo step is the newest, so the undo removes block 3 and nothing stays
        // open.
        QTest::newRow("open block moved by an undo") << true << "undo" << false;
    }
    void leavingCtrlMode() {
        QFETCH(bool, openBefore);
        QFETCH(QString, inCtrlMode);
        QFETCH(bool, stillOpen);
        paintAll(0, {5, 55, 55, 105});
        ed->set_line_pos(105);
        if (openBefore) {
            // Blocks 1 and 2 fill 5..105, so the block opened at the line, 105, gets id 3.
            ed->newblock(9, 9, 9, 0, 1); // block 3 at the line, open
            ed->save_color(9, 9, 9, 0, ed->currentId(), 0, 0, 0, FAMILY_36);
            QCOMPARE(ed->openBlock(), 3);
        }
        ed->setCtrlMode(true); // the Ctrl key
        if (inCtrlMode == "Ctrl+A") {
            ed->select_all_block();
        } else if (inCtrlMode == "Ctrl+C") {
            ed->edit_block(1, 0);
            ed->copycolor_fun();
        } else if (inCtrlMode == "Ctrl-click") {
            ed->edit_block(2, 0);
        } else {
            QVERIFY(ed->undo()); // block 3 goes
        }
        QVERIFY(ed->ctrlMode());
        ed->leaveCtrlMode();
        QVERIFY(!ed->ctrlMode());
        for (int id = 1; id <= 2; ++id)
            QVERIFY(!ed->isSelected(0, id));
        QCOMPARE(p->edit_pending, stillOpen);
        QCOMPARE(ed->openBlock(), stillOpen ? 3 : 0);
        CONSISTENT(0);
        // A click paints: into the open block, or into a new block at the line.
        ed->set_line_pos(155);
        ed->newblock(1, 2, 3, 4, 1);
        ed->save_color(1, 2, 3, 4, ed->currentId(), 0, 0, 0, FAMILY_36);
        // With nothing open, the click at 155 makes a new block. Its id is the next one, which
        // equals blockCount while it is still pending, as 3 does here: slot 0 plus blocks 1 and 2.
        QCOMPARE(ed->currentId(), stillOpen ? 3 : p->blockCount(0));
        QCOMPARE(colour(0, ed->currentId(), 4), packRgb(1, 2, 3));
        ed->pushsave();
        CONSISTENT(0);
        // None of the Ctrl actions may move or renumber the first two blocks.
        QCOMPARE(spans(0).mid(0, 4), (QList<int>{5, 55, 55, 105}));
        ed->leaveCtrlMode(); // outside Ctrl mode: nothing happens
        QVERIFY(!p->edit_pending);
    }

    void deletingTheMiddleOfThree() {
        paintAll(0, {5, 55, 105, 155, 205, 255});
        ed->edit_block(2, 0);
        QSignalSpy rgb(ed.get(), &TimelineEditor::send_rgb);
        // Block 2 is open because edit_block reopened it, so Delete removes it.
        ed->delete_block();
        CONSISTENT(0);
        QVERIFY(!p->edit_pending);
        QCOMPARE(spans(0), (QList<int>{5, 55, 205, 255})); // a gap where the block was
        // Later blocks keep their positions but move down one id, and their colours follow the new
        // ids.
        QCOMPARE(blockColour(0, 2), colourOf(3));          // the third is id 2, with its colours
        QCOMPARE(blockColour(0, 3), 0u);                   // the freed slot keeps nothing
        QCOMPARE(rgb.count(), LED_SLOTS);
        // The canvas is cleared: one black send_rgb per slot, the last for slot LED_SLOTS − 1.
        QCOMPARE(rgb.last(), (QList<QVariant>{0, 0, 0, LED_SLOTS - 1, 0}));

        // A new block appended later starts black, not with the deleted block's colours.
        ed->set_line_pos(305);
        // The new block reuses id 3, the slot freed by the delete. LED 5 was never painted and
        // must be black.
        ed->newblock(1, 1, 1, 0, 1);
        ed->pushsave();
        QCOMPARE(colour(0, 3, 5), 0u);

        // Deleting an open block that was never committed gives back no committed id.
        ed->set_line_pos(405);
        // Opens block 4 at 405, still uncommitted, so the count stays at 4, which is slot 0 plus
        // three blocks.
        ed->newblock(1, 1, 1, 0, 1);
        QCOMPARE(p->blockCount(0), 4);
        ed->delete_block();
        QCOMPARE(p->blockCount(0), 4);
        CONSISTENT(0);
        QCOMPARE(spans(0), (QList<int>{5, 55, 205, 255, 305, 355}));

        // Nothing open: Delete does nothing.
        const int steps = p->undo.undoCount();
        ed->delete_block();
        QCOMPARE(p->undo.undoCount(), steps);
        QCOMPARE(p->blockCount(0), 4);
    }

    void resizeRules_data() {
        // dragged is the requested width in pixels from the block's start, and end is where its
        // right edge must land. At zoom 1 the grid is 5, 7, 9 and so on, and the narrowest block
        // is two frames.
        QTest::addColumn<int>("zoom");
        QTest::addColumn<QList<int>>("existing");
        QTest::addColumn<int>("id");
        QTest::addColumn<int>("dragged");
        QTest::addColumn<int>("end");
        const QList<int> two{5, 55, 105, 155};
        // 5 + 130 = 135 would overlap block 2, so the end stops at 105.
        QTest::newRow("stops exactly at the neighbour") << 1 << two << 1 << 130 << 105;
        QTest::newRow("on the grid") << 1 << two << 1 << 70 << 75;
        // 5 + 71 = 76 rounds up to the grid point 77.
        QTest::newRow("rounds up to the grid") << 1 << two << 1 << 71 << 77;
        // Zero or less gives the two-frame minimum: 5 + 2 = 7.
        QTest::newRow("a negative width gives two frames") << 1 << two << 1 << -20 << 7;
        QTest::newRow("no width gives two frames") << 1 << two << 1 << 0 << 7;
        QTest::newRow("the last block stops at the strip end") << 1 << two << 2 << 4000 << 3005;
        // 5 + 73 = 78 would round up to 79, but the neighbour starts at 78, which is off the grid,
        // and the end stops there.
        QTest::newRow("rounding stops at a neighbour off the grid")
            << 1 << QList<int>{5, 55, 78, 128} << 1 << 73 << 78;
        // At zoom 2 the grid step is 4: 5 + 101 = 106 rounds up to 109. In the next case 5 + 6003
        // = 6008 is cut at the zoom-2 strip end, 6005.
        QTest::newRow("rounds up to four pixels at zoom 2") << 2 << QList<int>{5, 105} << 1 << 101 << 109;
        QTest::newRow("strip end at zoom 2") << 2 << QList<int>{5, 105} << 1 << 6003 << 6005;
    }
    void resizeRules() {
        QFETCH(int, zoom);
        QFETCH(QList<int>, existing);
        QFETCH(int, id);
        QFETCH(int, dragged);
        QFETCH(int, end);
        p->zoom = zoom;
        paintAll(0, existing);
        const int steps = p->undo.undoCount();
        QCOMPARE(ed->resizeBlock(0, id, dragged), end);
        CONSISTENT(0);
        QCOMPARE(p->readRow(0)->b_x2[id], end);
        QCOMPARE(p->readRow(0)->b_x1[id], existing[2 * (id - 1)]);
        // Undo holds at most ten steps, so the count grows by one only until it reaches 10.
        QCOMPARE(p->undo.undoCount(), std::min(steps + 1, 10));
    }

    void rescaling_data() {
        // Zooming in doubles each position's distance from the origin 5, and zooming out halves it
        // with truncation. The line, set to 57 at the start zoom, is rescaled the same way.
        QTest::addColumn<int>("zoom");
        QTest::addColumn<QList<int>>("existing");
        QTest::addColumn<QList<int>>("zooms");
        QTest::addColumn<QList<int>>("after");
        QTest::addColumn<int>("line");
        const QList<int> even{5, 55, 57, 157, 1005, 1105};
        QTest::newRow("in then out") << 1 << even << QList<int>{2, 1} << even << 57;
        QTest::newRow("to 8 and back") << 1 << even << QList<int>{2, 4, 8, 4, 2, 1} << even << 57;
        QTest::newRow("out then in from zoom 2, even frames")
            << 2 << QList<int>{5, 105, 109, 209} << QList<int>{1, 2} << QList<int>{5, 105, 109, 209} << 57;
        // At zoom 2 the start 8 is 3 from the origin. Out to zoom 1 it becomes 5 + 1 = 6, since
        // 1.5 is truncated, and back in it becomes 5 + 2 = 7. The end 108 likewise comes back as
        // 107.
        QTest::newRow("out then in, a start between frames is truncated")
            << 2 << QList<int>{8, 108} << QList<int>{1, 2} << QList<int>{7, 107} << 57;
        // 57 → 109, 157 → 309, 1005 → 2005, 1105 → 2205, each as 5 + 2·(x − 5).
        QTest::newRow("zoom 1 to 2") << 1 << even << QList<int>{2} << QList<int>{5, 105, 109, 309, 2005, 2205}
                                     << 109;
    }
    void rescaling() {
        QFETCH(int, zoom);
        QFETCH(QList<int>, existing);
        QFETCH(QList<int>, zooms);
        QFETCH(QList<int>, after);
        QFETCH(int, line);
        p->zoom = zoom;
        paintAll(0, existing);
        ed->set_line_pos(57);
        for (int z : zooms) {
            // The first argument is 1 for a step in and 0 for a step out; the second is the target
            // zoom. Scale is expected to follow zoom.
            ed->change_block_size(z > p->zoom ? 1 : 0, z);
            QCOMPARE(p->zoom.load(), z);
            QCOMPARE(p->scale.load(), z);
            CONSISTENT(0);
        }
        QCOMPARE(spans(0), after);
        QCOMPARE(ed->lineX(), line);
    }

    void rescalingRefusesAMismatch() {
        paintAll(0, {5, 55});
        // Each of the two calls must leave the zoom at 1 and every block where it was.
        ed->change_block_size(1, 4); // zoom 1 to 4 is not one step
        ed->change_block_size(0, 1); // out from zoom 1
        QCOMPARE(p->zoom.load(), 1);
        QCOMPARE(spans(0), (QList<int>{5, 55}));
    }

    void deletingEverything() {
        registerRow(1, 0, 1, 6);
        registerRow(2, 1, 0, 36);
        paintAll(0, {5, 55, 105, 155});
        paintAll(1, {205, 255});
        ed->receive_fan_Num(2);
        ed->set_line_pos(505);
        // An open block on row 2 is left uncommitted, so the deletion must drop it as well.
        ed->newblock(1, 2, 3, 0, 1); // left open
        ed->save_color(1, 2, 3, 0, ed->currentId(), 1, 0, 2, FAMILY_36);
        ed->deleteblock();
        // All MAX_ROWS rows are checked, unregistered ones included. Each is left with only slot
        // 0, and the open block's start in row 2 is cleared to 0.
        for (int r = 0; r < MAX_ROWS; ++r) {
            QCOMPARE(p->blockCount(r), 1);
            CONSISTENT(r);
        }
        QCOMPARE(ed->lineX(), 5);
        QCOMPARE(p->redLineX.load(), 5);
        QVERIFY(!p->edit_pending);
        QCOMPARE(colour(0, 1, 0), 0u);
        QCOMPARE(colour(2, 1, 0), 0u);
        QCOMPARE(p->readRow(2)->b_x1[1], 0);
    }

    void undoKeepsTenSteps() {
        // Eleven paints at 5, 105, …, 1005, each adding one undo step, so the first block's step
        // falls out of the ten kept.
        for (int i = 0; i < 11; ++i)
            QVERIFY(paint(0, 5 + 100 * i, colourOf(i + 1)) > 0);
        QCOMPARE(p->undo.undoCount(), 10);
        for (int left = 10; left >= 1; --left) {
            QVERIFY(ed->undo());
            CONSISTENT(0);
            QCOMPARE(p->blockCount(0) - 1, left); // each step takes one block back
            // After each undo, the last block left is block number left, still at 5 + 100·(left −
            // 1) and still in its own colour.
            QCOMPARE(p->readRow(0)->b_x1[left], 5 + 100 * (left - 1));
            QCOMPARE(blockColour(0, left), colourOf(left));
        }
        // The step before the first block was the one dropped.
        QVERIFY(!ed->undo());
        QCOMPARE(spans(0), (QList<int>{5, 55}));
    }

    void undoRestoresTheRowOnly() {
        registerRow(1, 0, 1, 6);
        paintAll(0, {5, 55, 105, 155, 205, 255});
        // A fourth block at 305..355 whose LED k has colour (k+1, 2k+1, 3k+1), so the undo must
        // restore each LED on its own.
        paint(0, 305, 0, true); // LED k has its own colour
        paintAll(1, {5, 55});
        // The motion flag of block 2 must come back with the undo.
        p->writeRow(0)->block_motion[2] = 1;
        const QList<int> before = spans(0);

        ed->edit_block(2, 0);
        ed->delete_block(); // one undo step of row 0
        // Block 3 moved down into id 2 with its own flag, which is 0.
        QCOMPARE(p->readRow(0)->block_motion[2], uint8_t(0));
        // Row 1 is written outside the editor after the undo step was taken, so the undo must
        // leave it as it is.
        p->writeRow(1)->b_x2[1] = 75; // row 1 changes afterwards, outside undo

        QSignalSpy rgb(ed.get(), &TimelineEditor::send_rgb);
        QVERIFY(ed->undo());
        CONSISTENT(0);
        QCOMPARE(spans(0), before);
        QCOMPARE(blockColour(0, 1), colourOf(1));
        QCOMPARE(blockColour(0, 2), colourOf(2));
        QCOMPARE(blockColour(0, 3), colourOf(3));
        for (int k = 0; k < 12; ++k)
            QCOMPARE(colour(0, 4, k), packRgb(k + 1, 2 * k + 1, 3 * k + 1));
        QCOMPARE(p->readRow(0)->block_motion[2], uint8_t(1));
        QCOMPARE(p->readRow(0)->block_motion[3], uint8_t(0));
        QCOMPARE(spans(1), (QList<int>{5, 75})); // untouched
        QCOMPARE(ed->currentRow(), 0);
        // The line ends at 355, the end of the row's last block, 305..355.
        QCOMPARE(ed->lineX(), 355);
        QCOMPARE(rgb.count(), 12); // the canvas shows the last block
        // The last of the 12 send_rgb calls is LED 11 of block 4, whose colour is (12, 23, 34),
        // from k = 11.
        QCOMPARE(rgb.last(), (QList<QVariant>{12, 23, 34, 11, 0}));
    }

    void undoOfAStepTakenAtAnotherZoom() {
        paintAll(0, {5, 55, 105, 155});
        // Records an undo step at zoom 1 before zooming in.
        ed->set_undo_list();
        ed->change_block_size(1, 2);
        // At zoom 2 the blocks 5..55 and 105..155 become 5..105 and 205..305.
        QCOMPARE(spans(0), (QList<int>{5, 105, 205, 305}));
        ed->edit_block(1, 0);
        ed->delete_block();
        // The delete was done at zoom 2 and is undone at zoom 2, so the doubled positions come
        // back as they were.
        QVERIFY(ed->undo()); // the delete, taken at zoom 2
        QCOMPARE(spans(0), (QList<int>{5, 105, 205, 305}));
        ed->edit_block(2, 0);
        ed->resizeBlock(0, 2, 40, false);
        QVERIFY(ed->undo()); // taken at zoom 1, shown at zoom 2
        CONSISTENT(0);
        // Undoing the 40-pixel resize brings block 2 back to 205..305, not 105..155.
        QCOMPARE(spans(0), (QList<int>{5, 105, 205, 305}));
        QCOMPARE(blockColour(0, 2), colourOf(2));
    }

    void copyAndPasteKeepTheGap() {
        // The same paintAll pattern, with the first gap 55..75 and the second 125..205.
        paintAll(0, {5, 55, 75, 125, 205, 255}); // 20 frames between the first two
        p->writeRow(0)->block_motion[2] = 1;
        ed->setCtrlMode(true);
        ed->edit_block(1, 0);
        ed->edit_block(2, 0);
        ed->copycolor_fun();
        QCOMPARE(ed->clipboard().size(), size_t(2));
        // The gap after each copied block runs to the next block in the row: 75 − 55 = 20 and 205
        // − 125 = 80, in frames at zoom 1.
        QCOMPARE(ed->clipboard()[0].gapFrames, 20);
        QCOMPARE(ed->clipboard()[1].gapFrames, 80);
        QCOMPARE(ed->copyRow(), 0);

        ed->set_line_pos(505);
        ed->paste_function();
        QVERIFY(!ed->ctrlMode());
        CONSISTENT(0);
        // Pasted at 505 as 505..555, then 20 frames on as 575..625, keeping the copied gap.
        QCOMPARE(spans(0), (QList<int>{5, 55, 75, 125, 205, 255, 505, 555, 575, 625}));
        QCOMPARE(blockColour(0, 4), colourOf(1));
        QCOMPARE(blockColour(0, 5), colourOf(2));
        // Motion flags are copied along: block 2 had it and its copy, block 5, has it too.
        QCOMPARE(p->readRow(0)->block_motion[4], uint8_t(0));
        QCOMPARE(p->readRow(0)->block_motion[5], uint8_t(1));
        QCOMPARE(ed->lineX(), 625 + 80); // the last one's gap runs to the block after it (205)
        QVERIFY(!p->edit_pending);
        QVERIFY(ed->undo()); // the paste is one step
        QCOMPARE(spans(0), (QList<int>{5, 55, 75, 125, 205, 255}));
    }

    void pasteOntoADeviceWithFewerLeds() {
        registerRow(1, 0, 1, 6);
        // Block 1 of row 0 with 12 distinct LED colours; row 1's device has only 6 LEDs.
        paint(0, 5, 0, true);
        ed->setCtrlMode(true);
        ed->edit_block(1, 0);
        ed->copycolor_fun();
        ed->receive_fan_Num(1);
        ed->set_line_pos(105);
        ed->paste_function();
        CONSISTENT(1);
        QCOMPARE(spans(1), (QList<int>{105, 155}));
        for (int k = 0; k < 6; ++k)
            QCOMPARE(colour(1, 1, k), packRgb(k + 1, 2 * k + 1, 3 * k + 1));
        // The copied LEDs 6 to 11 have no place on the smaller device, and those slots stay black.
        for (int k = 6; k < 12; ++k)
            QCOMPARE(colour(1, 1, k), 0u);
    }

    void pasteIntoANarrowGapPushesLaterBlocks() {
        // The second block ends at 255 and the third starts at 315, leaving a gap of 60 for the
        // 100-pixel copy.
        paintAll(0, {5, 105, 205, 255, 315, 365});
        ed->setCtrlMode(true);
        ed->edit_block(1, 0);
        ed->copycolor_fun();
        ed->setCtrlMode(false);
        ed->set_line_pos(255); // 60 frames free for a 100-frame block
        ed->paste_function();
        CONSISTENT(0);
        // The copy lands at 255..355 as id 3. The old third block is pushed by the shortfall of
        // 40, from 315..365 to 355..405, and becomes id 4.
        QCOMPARE(spans(0), (QList<int>{5, 105, 205, 255, 255, 355, 355, 405}));
        QCOMPARE(blockColour(0, 3), colourOf(1));
        QCOMPARE(blockColour(0, 4), colourOf(3));
    }

    void pasteFallsBackToTheRecoveryStore() {
        paintAll(0, {5, 55});
        // With neither a copy nor anything recovered, the paste adds nothing.
        ed->paste_function(); // nothing copied, nothing recovered
        QCOMPARE(p->blockCount(0), 2);
        ed->select_all_block();
        // Stores the selected block from select_all in the recovery list. That list is what the
        // paste below uses when the clipboard is empty.
        ed->recovery_fun();
        QCOMPARE(ed->recovery().size(), size_t(1));
        ed->set_line_pos(105);
        ed->paste_function();
        CONSISTENT(0);
        QCOMPARE(spans(0), (QList<int>{5, 55, 105, 155}));
        QCOMPARE(blockColour(0, 2), colourOf(1));
    }

    void selectAll() {
        paintAll(0, {5, 55, 105, 155});
        // Select-all also turns Ctrl mode on and marks every committed block for copy. It does not
        // mark the id one past the end.
        ed->select_all_block();
        QVERIFY(ed->ctrlMode());
        QVERIFY(p->edit_pending);
        for (int id = 1; id <= 2; ++id)
            QVERIFY(ed->isSelected(0, id) && ed->hasCopyMark(0, id));
        QVERIFY(!ed->isSelected(0, 3));
        // Delete with a selection removes every selected block and leaves the row empty.
        ed->delete_block();
        CONSISTENT(0);
        QCOMPARE(p->blockCount(0), 1);
    }

    void movingSelectedBlocks() {
        paintAll(0, {5, 55, 105, 155, 205, 255});
        // The line is placed far away, so the test can check that the move gives it back
        // afterwards.
        ed->set_line_pos(1001);
        ed->edit_block(2, 0);
        // Block 2 is dropped at 305. Block 3, 205..255, becomes id 2 where it stands, and the
        // moved block becomes id 3 at 305..355 with its colours.
        QVERIFY(ed->moveSelected(305));
        CONSISTENT(0);
        QCOMPARE(spans(0), (QList<int>{5, 55, 205, 255, 305, 355}));
        QCOMPARE(blockColour(0, 3), colourOf(2));
        QCOMPARE(ed->lineX(), 1001); // the line goes back where it was
        QVERIFY(!p->edit_pending);

        // Dropped inside an unselected block: the moved block follows that block.
        ed->edit_block(1, 0);
        // 221 lies inside 205..255, so block 1 lands after it at 255..305. The gap up to 305 is
        // exactly 50, so nothing is pushed.
        QVERIFY(ed->moveSelected(221));
        CONSISTENT(0);
        QCOMPARE(spans(0), (QList<int>{205, 255, 255, 305, 305, 355}));

        // The move was one undo step: undoing it returns to the layout before the second move.
        QVERIFY(ed->undo());
        QCOMPARE(spans(0), (QList<int>{5, 55, 205, 255, 305, 355}));
    }

    void aMoveThatDoesNotFitChangesNothing() {
        paintAll(0, {5, 55, 105, 155, 2955, 3005});
        const int steps = p->undo.undoCount();
        ed->edit_block(3, 0);
        // 2990 + 50 runs past the strip end, 3005.
        QVERIFY(!ed->moveSelected(2990)); // past the strip end
        ed->edit_block(1, 0);
        // Dropped at 2930 in the gap before 2955, it overruns by 25 and would push the last block
        // to end at 3030.
        QVERIFY(!ed->moveSelected(2930)); // fits, but would push the last block off the strip
        CONSISTENT(0);
        QCOMPARE(spans(0), (QList<int>{5, 55, 105, 155, 2955, 3005}));
        for (int id = 1; id <= 3; ++id)
            QCOMPARE(blockColour(0, id), colourOf(id));
        // Neither refusal records an undo step.
        QCOMPARE(p->undo.undoCount(), steps);
    }

    void openingRebuildsARow() {
        // Playback is attached, so the test can check that opening the row also reaches the
        // playback row state.
        cmd_compute playback(*p, cmd_compute::SenderThreads::Caller);
        ed->setPlayback(&playback);
        {
            auto d = p->writeDevices();
            // Reset to a default record before the fields are set, so nothing from init's defaults
            // is left.
            d[4] = DeviceRecord();
            d[4].Box = 2;
            d[4].Device = 3;
            d[4].Product = FAMILY_180;
            d[4].DeviceType = 5;
            d[4].LED_Num = 30;
        }
        {
            auto w = p->writeRow(4);
            // Written straight into the model, bypassing the editor: a 50-pixel block and a
            // two-pixel block at 60..62.
            w->b_x1[1] = 5, w->b_x2[1] = 55, w->b_x1[2] = 60, w->b_x2[2] = 62;
            // One past the last id, for two blocks.
            w->block_id = 3;
        }
        QSignalSpy changed(ed.get(), &TimelineEditor::rowChanged);
        ed->openproject(4);
        // Opening one row emits rowChanged exactly once.
        QCOMPARE(changed.count(), 1);
        QCOMPARE(ed->rowInfo(4).box, 2);
        QCOMPARE(ed->rowInfo(4).port, 3);
        QCOMPARE(ed->rowInfo(4).deviceType, 5);
        QCOMPARE(playback.rowState(4).family.load(), int(FAMILY_180));
        QCOMPARE(playback.rowState(4).box.load(), 2);
        // Opened blocks are marked for copy but not selected.
        QVERIFY(ed->hasCopyMark(4, 1) && ed->hasCopyMark(4, 2));
        QVERIFY(!ed->isSelected(4, 1));
        QVERIFY(ed->hasContent());
    }

    void durationLabel_data() {
        // width is in pixels and zoom is pixels per frame at 50 frames a second, so the text is
        // width / zoom / 50 seconds.
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("zoom");
        QTest::addColumn<QString>("text");
        QTest::newRow("a new block") << 50 << 1 << "1s";
        QTest::newRow("two frames") << 2 << 1 << "0.04s";
        QTest::newRow("zoom 8") << 400 << 8 << "1s";
        // 6 / 4 = 1.5 frames, which is 0.03 s.
        QTest::newRow("odd pixels at zoom 4") << 6 << 4 << "0.03s";
        QTest::newRow("a minute") << 3000 << 1 << "60s";
    }
    void durationLabel() {
        QFETCH(int, width);
        QFETCH(int, zoom);
        QFETCH(QString, text);
        QCOMPARE(durationText(width, zoom), text);
    }

    // ---- playback decisions of the editor --------------------------------------------------------

    void playWithoutBlocksDoesNothing() {
        // Built after ed, which is a member, so it is detached below before it goes out of scope.
        cmd_compute cmd(*p, cmd_compute::SenderThreads::Caller);
        ed->setPlayback(&cmd);
        QSignalSpy frames(&cmd, &cmd_compute::send_frame);
        ed->pushstart();
        QVERIFY(!ed->isPlaying());
        paintAll(0, {5, 55});
        // A block existed and was deleted, so the rows are empty again and Play still refuses.
        ed->deleteblock(); // content was made, but no block is left
        ed->pushstart();
        QVERIFY(!ed->isPlaying());
        QVERIFY(!ed->lineFollowsClock());
        // Waiting three frame periods shows that the clock never started.
        QTest::qWait(3 * FRAME_MS);
        QCOMPARE(frames.count(), 0);
        ed->setPlayback(nullptr);
    }

    // The clock ticks inside the playback driver (here on this thread); the editor's line
    // follows it. playFrame is called by hand to reach the loop point without waiting a second.
    void playLoopsAtTheEndOfTheLatestBlock() {
        cmd_compute cmd(*p, cmd_compute::SenderThreads::Caller);
        ed->setPlayback(&cmd);
        registerRow(1, 0, 1, 6);
        registerRow(2, 0, 2, 6);
        paintAll(0, {5, 55});
        paintAll(1, {5, 105});
        // Rows 1 and 2 both end at 105, which is the loop point; row 0 ends earlier, at 55.
        paintAll(2, {5, 105}); // same end as row 1: the later row is the one watched
        QSignalSpy frames(&cmd, &cmd_compute::send_frame);
        QSignalSpy loops(&cmd, &cmd_compute::looped);
        ed->set_line_pos(5);
        ed->pushstart();
        QVERIFY(ed->isPlaying());
        QVERIFY(ed->lineFollowsClock());
        // Each tick of the clock halts it, so that the ticks below come by hand.
        connect(&cmd, &cmd_compute::send_frame, &cmd, &cmd_compute::haltClock);
        QTRY_COMPARE(frames.count(), 1); // the line where it stands is the first frame
        QCOMPARE(frames.first().first().toInt(), 5);
        cmd.playFrame(104);
        QCOMPARE(frames.last().first().toInt(), 104);
        QCOMPARE(cmd.playPosition(), 104);
        QTRY_COMPARE(ed->lineX(), 104); // the line follows at the editor's own rate
        const int before = frames.count();
        cmd.playFrame(105);
        // 105 is the loop point. It is never emitted: looped fires and the position goes back to
        // 5.
        QCOMPARE(frames.count(), before); // the end itself is not played
        QCOMPARE(loops.count(), 1);
        QCOMPARE(cmd.playPosition(), 5);
        QTRY_COMPARE(ed->lineX(), 5);
        QVERIFY(ed->isPlaying());
        QTRY_COMPARE(frames.count(), before + 1); // the loop re-armed the clock: the origin again
        QCOMPARE(frames.last().first().toInt(), 5);
        // Row 1 still ends at 105, so after the restart the loop point stays at 105: 100 plays,
        // 105 loops again, and that is the second loop.
        p->writeRow(2)->b_x2[1] = 95; // edits while playing are seen after a stop
        ed->pushstop();
        QVERIFY(!ed->isPlaying());
        QVERIFY(!ed->lineFollowsClock());
        const int stopped = frames.count();
        ed->pushstart();
        QTRY_COMPARE(frames.count(), stopped + 1);
        cmd.playFrame(100);
        QCOMPARE(cmd.playPosition(), 100);
        cmd.playFrame(105);
        QCOMPARE(cmd.playPosition(), 5);
        QCOMPARE(loops.count(), 2);
        ed->pushstop();
        // Detached before cmd goes out of scope.
        ed->setPlayback(nullptr);
    }

    // Stop takes the line to the grid point nearest to where the clock was.
    void stopSnapsWhereTheClockStopped() {
        cmd_compute cmd(*p, cmd_compute::SenderThreads::Caller);
        ed->setPlayback(&cmd);
        // A block long enough that the clock cannot reach the loop point during the test.
        paintAll(0, {5, 305});
        ed->set_line_pos(5);
        ed->pushstart();
        QTRY_VERIFY(cmd.framesPlayed() > 0);
        // Halted first, so no tick can move the position after the hand-played frame.
        cmd.haltClock();
        cmd.playFrame(110);
        QCOMPARE(cmd.playPosition(), 110); // halfway between the grid points 109 and 111 at zoom 1
        ed->pushstop();
        QCOMPARE(ed->lineX(), 109); // a tie goes to the lower point
        ed->setPlayback(nullptr);
    }
};

// Runs a QCoreApplication without widgets. The event loop still serves qWait, the QTRY checks and
// the queued signals.
QTEST_GUILESS_MAIN(TestTimelineEditor)
#include "tst_timelineeditor.moc"
