// The cell LED maps of the strips, the square fan, the memory modules and the keyboard: their
// layouts and hit tests as tables, then painting with the mouse through the canvas and a real
// timeline (click, right click, drags, select-all, a refused block, the block under the
// line), and on the virtual rig a painted key and strip LED in the reports that go out.
#include "core/appglobals.h"
#include "app/mainwindow.h"
#include "devices/devicesetup.h"
#include "devices/keyboard.h"
#include "devices/reports.h"
#include "devices/virtualrig.h"
#include "layout/canvaswiring.h"
#include "layout/cellmap.h"
#include "layout/cellmath.h"
#include "layout/controller_view.h"
#include "layout/devicecanvas.h"
#include "core/devicecatalog.h"
#include "layout/editfan.h"
#include "core/lightproject.h"
#include "timeline/timebar.h"

#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QtTest>

using namespace lw;

namespace {

const int kCellCodes[] = {6, 7, 10, 11, 15, 18, 19, 20, 50};

// The map size the container gives a code on the canvas or in the edit view.
QSize mapSizeIn(int code, bool edit, int memoryLeds) {
    const QSize container = edit ? editContainerSize(code, memoryLeds)
                                 : smallContainerSize(code, CANVAS_BASE_FAN_SIZE, memoryLeds);
    const QSize map =
        edit ? editMapSize(code, memoryLeds) : smallMapSize(code, CANVAS_BASE_FAN_SIZE, memoryLeds);
    return map.boundedTo(container - QSize(12, 12));
}

// The canvas of the main window (a scroll area of 800 x 560) wired to a real timeline.
struct Rig {
    QTemporaryDir dir;
    QScrollArea scroll;
    QWidget* area = new QWidget;
    std::unique_ptr<DeviceCanvas> canvas;
    TimeBar timeline;

    Rig() {
        scroll.resize(800, 560);
        area->resize(800, 560);
        scroll.setWidget(area);
        canvas = std::make_unique<DeviceCanvas>(area);
        canvas->setFanIniPath(dir.filePath("Fanpositionini.ini"));
        connectTimeline(*canvas, timeline);
        scroll.show();
        QVERIFY(QTest::qWaitForWindowExposed(&scroll));
    }
    // Every cell code: 6, 7, 10, 11, 15 on box 0; the case pair on box 1; two memory
    // modules (5 and 8 LEDs) and the keyboard. Rows: 50, 50, 18, 19, 6, 7, 10, 11, 15, 20.
    void buildAll() {
        CanvasBox boxes[16];
        boxes[0].enabled = boxes[1].enabled = true;
        boxes[0].boxtype = boxes[1].boxtype = 3;
        const int b0[5] = {6, 7, 10, 11, 15}, b1[5] = {18, 19, 0, 0, 0};
        for (int p = 0; p < 5; ++p) {
            boxes[0].codes[p] = b0[p];
            boxes[1].codes[p] = b1[p];
        }
        canvas->build(planRows({5, 8}, boxes, true));
    }
    int rowOf(int code, int memoryLeds = 5) const {
        for (int r = 0; r < canvas->rowCount(); ++r)
            if (canvas->rows()[r].code == code &&
                (code != DEVICE_MEMORY || canvas->rows()[r].leds == memoryLeds))
                return r;
        return -1;
    }
    QWindow* window() const { return scroll.windowHandle(); }
    QPoint at(QWidget* w, QPoint local) const { return w->mapTo(&scroll, local); }
    // Scrolls a point of a widget into view (the opened keyboard is wider than the canvas),
    // and gives it in window coordinates.
    QPoint shown(QWidget* w, QPoint local) {
        const QPoint a = w->mapTo(area, local);
        scroll.ensureVisible(a.x(), a.y(), 20, 20);
        return at(w, local);
    }
    // Opens a container for painting, as the user does: a double click on it.
    void open(EditFan* f) { QTest::mouseDClick(window(), Qt::LeftButton, {}, shown(f, f->rect().center())); }
    void click(CellMap* m, int led, Qt::MouseButton button = Qt::LeftButton) {
        QTest::mouseClick(window(), button, {}, shown(m, m->cellRect(led).center()));
    }
    // The colour of a row's LED in the block being painted (0 when there is none).
    uint32_t stored(int row, int led) const {
        const RowPlan& r = canvas->rows()[row];
        CellMap* m = canvas->container(row)->cellMap();
        return LightProject::instance().ledColour(r.box, r.port, m->blockId(), led);
    }
};

// A map outside the canvas that answers its own sendnewblock as the timeline does when it
// has a block (id) or refuses one (0).
struct Answering {
    CellMap* map;
    int id;
    Answering(CellMap* m, int blockId) : map(m), id(blockId) {
        QObject::connect(m, &CellMap::sendnewblock, m, [this](int, int, int, int, int) {
            if (id) map->receive_id(id, map->fanNum());
        });
    }
};

} // namespace

class TestCellMaps : public QObject {
    Q_OBJECT
    QTemporaryDir dir;

private slots:
    void initTestCase() {
        useAppFilesIn(qEnvironmentVariable("LW_BIN_DIR"), dir.path());
    }
    void init() { LightProject::instance().reset(); }

    // ---- geometry, without widgets ------------------------------------------------------

    // Every layout: one cell per LED of the catalog, no two cells touching (so a click hits
    // one LED), every cell inside the map the container gives it, and the picture found.
    void layouts_data() {
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("memoryLeds");
        QTest::addColumn<bool>("edit");
        for (int code : kCellCodes)
            for (int mem : {5, 8}) {
                if (mem == 8 && code != DEVICE_MEMORY) continue;
                for (bool edit : {false, true})
                    QTest::addRow("code %d/%d %s", code, mem, edit ? "edit" : "canvas")
                        << code << mem << edit;
            }
        // A network controller's strip: as many LEDs as its server says.
        for (int leds : {1, 12, 31, 120, MAX_LEDS})
            for (bool edit : {false, true})
                QTest::addRow("network %d %s", leds, edit ? "edit" : "canvas") << DEVICE_NETWORK << leds << edit;
    }
    void layouts() {
        QFETCH(int, code);
        QFETCH(int, memoryLeds);
        QFETCH(bool, edit);
        const QSize map = mapSizeIn(code, edit, memoryLeds);
        const CellLayout l = cellLayout(code, edit, memoryLeds, map);
        QCOMPARE(l.cells.size(), ledCount(code, memoryLeds));
        if (code != DEVICE_NETWORK) QVERIFY(QFile::exists(imagePath(QString::fromLatin1(l.picturePath))));
        const QPoint off = cellOffset(l, map);
        for (int i = 0; i < l.cells.size(); ++i) {
            const QRect c = l.cells[i];
            QVERIFY2(QRect(QPoint(), map).contains(c.translated(off)), qPrintable(QString("cell %1").arg(i)));
            QVERIFY(QRect(QPoint(), l.picture).contains(c));
            // Edges count, so neighbours must leave a pixel between them.
            for (int j = i + 1; j < l.cells.size(); ++j)
                QVERIFY2(!c.adjusted(0, 0, 1, 1).intersects(l.cells[j].adjusted(0, 0, 1, 1)),
                         qPrintable(QString("cells %1 and %2").arg(i).arg(j)));
            QCOMPARE(cellHit(l, c.center().x(), c.center().y()), i);
        }
    }

    // The order of the LEDs on each device.
    void ledOrder() {
        const CellLayout strip = cellLayout(7, false);
        QCOMPARE(strip.cells[0], QRect(5, 7, 7, 18));
        // The row spans the strip with the first LED's margin at either end.
        QCOMPARE(strip.cells[1].x(), 14);
        QCOMPARE(strip.cells[11].right() + 1, 122 - 5);
        for (int code : {7, 10, 11, 18, 19})
            for (bool edit : {false, true}) {
                const CellLayout s = cellLayout(code, edit);
                const int margin = s.cells[0].x();
                QVERIFY(qAbs(s.picture.width() - (s.cells.last().right() + 1) - margin) <= 1);
            }
        QCOMPARE(cellLayout(18, true).cells.size(), 24);
        QCOMPARE(cellLayout(19, false).cells[0].y(), 50);

        // The square fan's serpentine: down, up, down, up; 8 and 9 side by side at the bottom.
        const CellLayout q = cellLayout(6, true);
        QCOMPARE(q.cells[0].topLeft(), QPoint(15, 22));
        QVERIFY(q.cells[8].y() > q.cells[0].y());
        QCOMPARE(q.cells[9].y(), q.cells[8].y());
        QVERIFY(q.cells[9].x() > q.cells[8].x());
        QCOMPARE(q.cells[17].y(), q.cells[0].y());
        QCOMPARE(q.cells[18].y(), q.cells[0].y());
        QCOMPARE(q.cells[35].y(), q.cells[0].y());

        // AquaMem: down the first column, up the second from the bottom.
        const CellLayout a = cellLayout(15, false);
        QCOMPARE(a.cells[0].topLeft(), QPoint(2, 2));
        QCOMPARE(a.cells[6].y(), a.cells[5].y());
        QCOMPARE(a.cells[6].x(), 2 * 10 + 4);
        QCOMPARE(a.cells[11].y(), a.cells[0].y());

        // The keyboard: Esc top left, F12 and the rows of the main block, Enter right of L,
        // the wide space bar, the arrows under Up, the pad's tall keys.
        const CellLayout k = cellLayout(20, false, 5, QSize(658, 298));
        auto row = [&k](int from, int to) {
            for (int i = from; i < to; ++i)
                if (k.cells[i].y() != k.cells[to].y() || k.cells[i].x() >= k.cells[i + 1].x()) return false;
            return true;
        };
        QVERIFY(row(0, 12) && row(13, 26) && row(27, 40) && row(41, 53) && row(54, 65) && row(66, 73));
        QVERIFY(row(108, 112));
        QCOMPARE(k.cells[0].topLeft(), QPoint(14, 14)); // half a key pitch (28) inside the body
        QVERIFY(k.cells[13].y() > k.cells[0].y());
        for (int i = 0; i < 108; ++i) // the space bar is the widest key
            if (i != 69) QVERIFY(k.cells[69].width() > 2 * k.cells[i].width());
        QCOMPARE(k.cells[85].center().x(), k.cells[83].center().x()); // Down under Up
        QCOMPARE(k.cells[94].height(), k.cells[101].height());
        QVERIFY(k.cells[94].height() > 2 * k.cells[91].height() - 4);
        QVERIFY(k.cells[87].x() > k.cells[79].right()); // the pad right of the cluster
    }

    // Hits: both edges of a cell count, one pixel beyond does not; a stroke meets every cell
    // on its way once; a selection takes the cells whose corner it holds, drawn either way.
    void hits() {
        const CellLayout l = cellLayout(7, true);
        const QRect c = l.cells[3];
        QCOMPARE(cellHit(l, c.x() + c.width(), c.y() + c.height()), 3);
        QCOMPARE(cellHit(l, c.x(), c.y()), 3);
        QCOMPARE(cellHit(l, c.x() - 1, c.center().y()), -1);
        QCOMPARE(cellHit(l, c.center().x(), c.y() + c.height() + 1), -1);

        const QPoint from = l.cells[2].center(), to = l.cells[9].center();
        QCOMPARE(cellsAlong(l, from, to), (QVector<int>{2, 3, 4, 5, 6, 7, 8, 9}));
        QCOMPARE(cellsAlong(l, to, from).first(), 9);
        QCOMPARE(cellsAlong(l, from, from), QVector<int>{2});

        const CellLayout q = cellLayout(6, true);
        const QPoint a = q.cells[0].topLeft(), b = q.cells[10].topLeft();
        const QVector<int> want{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17};
        QCOMPARE(cellsInSelection(q, a, QPoint(b.x(), q.cells[8].y())), want);
        QCOMPARE(cellsInSelection(q, QPoint(b.x(), q.cells[8].y()), a), want);
        QCOMPARE(cellsInSelection(q, a - QPoint(1, 0), a - QPoint(1, 0)), QVector<int>());
    }

    // ---- painting through the canvas and the timeline ---------------------------------

    // Each container gets the map of its kind; a click on the middle of cell k paints LED k
    // of a new block and no other, on the canvas and in the edit view.
    void clickPaintsOneLed_data() {
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("memoryLeds");
        QTest::addColumn<QString>("mapClass");
        QTest::addColumn<QString>("objectName");
        QTest::newRow("6") << 6 << 5 << "lw::Square_36"
                           << "Square_36";
        for (int code : {7, 10, 11, 18, 19})
            QTest::addRow("%d", code) << code << 5 << "lw::Fin360"
                                      << "Fin360Plus";
        QTest::newRow("15") << 15 << 5 << "lw::AquaMem"
                            << "Aqua_Mem";
        QTest::newRow("20") << 20 << 5 << "lw::keyboard_tier20_view"
                            << "t20_view";
        QTest::newRow("50, 5 LEDs") << 50 << 5 << "lw::BrawnmemRGB"
                                    << "BrawnMem";
        QTest::newRow("50, 8 LEDs") << 50 << 8 << "lw::BrawnmemRGB"
                                    << "BrawnMem";
    }
    void clickPaintsOneLed() {
        QFETCH(int, code);
        QFETCH(int, memoryLeds);
        QFETCH(QString, mapClass);
        QFETCH(QString, objectName);
        Rig rig;
        rig.buildAll();
        const int row = rig.rowOf(code, memoryLeds);
        QVERIFY(row >= 0);
        EditFan* fan = rig.canvas->container(row);
        CellMap* m = fan->cellMap();
        QVERIFY(m);
        QCOMPARE(QString(m->metaObject()->className()), mapClass);
        QCOMPARE(m->objectName(), objectName);
        QCOMPARE(m->ledCount(), ledCount(code, memoryLeds));
        rig.canvas->set_RGB(0, 200, 100);
        LightProject& model = LightProject::instance();
        for (bool edit : {false, true}) {
            if (edit) rig.open(fan);
            QCOMPARE(m->isEditView(), edit);
            QCOMPARE(rig.canvas->isOpen(row), edit);
            QVERIFY(QRect(QPoint(), fan->size()).contains(m->geometry()));
            for (int k : {0, m->ledCount() / 2, m->ledCount() - 1}) {
                rig.timeline.pushsave(); // the next click starts a block of its own
                if (edit)
                    rig.click(m, k); // the opened container passes presses to the map
                else
                    QTest::mouseClick(m, Qt::LeftButton, {}, m->cellRect(k).center());
                QCOMPARE(rig.timeline.editor().currentRow(), row);
                QVERIFY(m->blockId() > 0);
                for (int i = 0; i < m->ledCount(); ++i) {
                    const bool on = i == k;
                    QCOMPARE(rig.stored(row, i), on ? packRgb(0, 200, 100) : 0u);
                    // The map shows the block (the preview echoes it back from the senders).
                    QTRY_COMPARE(m->ledColor(i), on ? QColor(0, 200, 100) : QColor(0, 0, 0));
                    QCOMPARE(m->cell(i)->color(), m->ledColor(i));
                }
            }
        }
        QCOMPARE(checkConsistency(model), QString());
    }

    // A network controller whose server sent a matrix map: its cells stand where the map
    // puts them (the empty cells left out, the LEDs the map leaves out on a line below), and
    // a click on a cell in the opened container paints that cell's LED, whatever its place.
    void networkRowOnItsMatrixMap() {
        Rig rig;
        LedGrid grid;
        grid.width = 4;
        grid.height = 4;
        grid.cells = {3, 2, 1, 0, 4, 6, 7, 8, 9, 10, 12}; // LED 10: below the 3 × 4 map
        QVector<RowPlan> rows;
        appendNetworkRows(rows, {{"Panel", "server A", 11, grid}, {"Bar", "server A", 8}});
        rig.canvas->build(rows);
        CellMap* m = rig.canvas->container(0)->cellMap();
        QCOMPARE(m->objectName(), QString("NetworkGrid"));
        QCOMPARE(rig.canvas->container(1)->cellMap()->objectName(), QString("NetworkStrip"));
        QCOMPARE(m->ledCount(), 11);
        EditFan* fan = rig.canvas->container(0);
        rig.open(fan);
        QVERIFY(m->isEditView());
        const QRect first = m->cellRect(3); // cell 0 of the grid
        const int pitch = m->cellRect(2).x() - first.x();
        QVERIFY(pitch > first.width());
        for (int led = 0; led < 11; ++led) {
            const int c = grid.cells[led];
            QCOMPARE(m->cellRect(led).topLeft() - first.topLeft(), QPoint(c % 4, c / 4) * pitch);
            QVERIFY(QRect(QPoint(), m->size()).contains(m->cellRect(led)));
        }
        rig.canvas->set_RGB(0, 200, 100);
        for (int k : {0, 5, 10}) {
            rig.timeline.pushsave(); // the next click starts a block of its own
            rig.click(m, k);
            QVERIFY(m->blockId() > 0);
            for (int i = 0; i < 11; ++i) QCOMPARE(rig.stored(0, i), i == k ? packRgb(0, 200, 100) : 0u);
        }
    }

    // A right click blanks the cell under it; the others keep their colour.
    void rightClickBlanks() {
        Rig rig;
        rig.buildAll();
        for (int code : {7, 20}) {
            const int row = rig.rowOf(code);
            EditFan* fan = rig.canvas->container(row);
            CellMap* m = fan->cellMap();
            rig.canvas->receive_edit_fan(row);
            rig.canvas->set_RGB(255, 255, 0);
            rig.canvas->receive_allclicked(0);
            rig.open(fan);
            rig.click(m, 3, Qt::RightButton);
            for (int i = 0; i < m->ledCount(); ++i) {
                QCOMPARE(rig.stored(row, i), i == 3 ? 0u : packRgb(255, 255, 0));
                QTRY_COMPARE(m->ledColor(i), i == 3 ? QColor(0, 0, 0) : QColor(255, 255, 0));
            }
            rig.canvas->receive_close_view(row);
        }
    }

    // A strip drag paints every cell it crosses, each once (with the right button: blanks);
    // a button-less move does nothing; a memory module takes presses only.
    void strokeDrag() {
        Rig rig;
        rig.buildAll();
        const int row = rig.rowOf(7);
        EditFan* fan = rig.canvas->container(row);
        CellMap* m = fan->cellMap();
        rig.open(fan);
        rig.canvas->set_RGB(10, 20, 250);
        QSignalSpy comput(m, &CellMap::send_comput_rgb);
        const QPoint from = rig.at(m, m->cellRect(2).center()), to = rig.at(m, m->cellRect(9).center());
        QTest::mouseMove(rig.window(), from - QPoint(0, 40)); // no button: nothing
        QTest::mouseMove(rig.window(), from);
        QCOMPARE(comput.count(), 0);
        QTest::mousePress(rig.window(), Qt::LeftButton, {}, from);
        QTest::mouseMove(rig.window(), to);
        QTest::mouseMove(rig.window(), from); // back over cells already painted
        QTest::mouseRelease(rig.window(), Qt::LeftButton, {}, from);
        QCOMPARE(comput.count(), 2 * 12); // the press and the one move that crossed new cells
        for (int i = 0; i < 12; ++i) {
            const bool on = i >= 2 && i <= 9;
            QCOMPARE(m->ledColor(i), on ? QColor(10, 20, 250) : QColor(0, 0, 0));
            QCOMPARE(rig.stored(row, i), on ? packRgb(10, 20, 250) : 0u);
        }
        QTest::mousePress(rig.window(), Qt::RightButton, {}, rig.at(m, m->cellRect(4).center()));
        QTest::mouseMove(rig.window(), rig.at(m, m->cellRect(6).center()));
        QTest::mouseRelease(rig.window(), Qt::RightButton, {}, rig.at(m, m->cellRect(6).center()));
        for (int i = 0; i < 12; ++i)
            QCOMPARE(rig.stored(row, i), (i >= 2 && i <= 9 && (i < 4 || i > 6)) ? packRgb(10, 20, 250) : 0u);
        rig.canvas->receive_close_view(row);

        const int mem = rig.rowOf(50, 8);
        CellMap* ram = rig.canvas->container(mem)->cellMap();
        rig.open(rig.canvas->container(mem));
        QSignalSpy ramComput(ram, &CellMap::send_comput_rgb);
        QTest::mousePress(rig.window(), Qt::LeftButton, {}, rig.at(ram, ram->cellRect(1).center()));
        QTest::mouseMove(rig.window(), rig.at(ram, ram->cellRect(6).center()));
        QTest::mouseRelease(rig.window(), Qt::LeftButton, {}, rig.at(ram, ram->cellRect(6).center()));
        QCOMPARE(ramComput.count(), 8);
        for (int i = 0; i < 8; ++i)
            QCOMPARE(ram->ledColor(i), i == 1 ? QColor(10, 20, 250) : QColor(0, 0, 0));
    }

    // On the keyboard, the square fan and the AquaMem a left drag draws a selection; on
    // release every cell whose corner lies in it is painted, whichever way it was drawn.
    void selectionDrag_data() {
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::newRow("keyboard Q to C") << 20 << 28 << 57;
        QTest::newRow("keyboard, drawn backwards") << 20 << 57 << 28;
        QTest::newRow("square, first two columns") << 6 << 0 << 9;
        QTest::newRow("AquaMem, both columns") << 15 << 6 << 3;
    }
    void selectionDrag() {
        QFETCH(int, code);
        QFETCH(int, from);
        QFETCH(int, to);
        Rig rig;
        rig.buildAll();
        const int row = rig.rowOf(code);
        EditFan* fan = rig.canvas->container(row);
        CellMap* m = fan->cellMap();
        rig.open(fan);
        rig.canvas->set_RGB(200, 0, 200);
        // The drag's corners: the top-left corners of two cells, a little outside them.
        const QRect a = m->cellRect(from), b = m->cellRect(to);
        const QPoint p1 = from < to ? a.topLeft() - QPoint(1, 1) : a.topLeft() + QPoint(1, 1);
        const QPoint p2 = from < to ? b.topLeft() + QPoint(1, 1) : b.topLeft() - QPoint(1, 1);
        const QPoint offset = m->cellRect(0).topLeft() - m->cellLayout().cells[0].topLeft();
        const QVector<int> want = cellsInSelection(m->cellLayout(), p1 - offset, p2 - offset);
        QVERIFY(want.contains(from) && want.contains(to));
        QTest::mousePress(rig.window(), Qt::LeftButton, {}, rig.shown(m, p1));
        QTest::mouseMove(rig.window(), rig.at(m, (p1 + p2) / 2));
        QTest::mouseMove(rig.window(), rig.at(m, p2));
        QVERIFY(!m->selection().isEmpty());
        QTest::mouseRelease(rig.window(), Qt::LeftButton, {}, rig.at(m, p2));
        QVERIFY(m->selection().isEmpty());
        for (int i = 0; i < m->ledCount(); ++i)
            QCOMPARE(rig.stored(row, i), want.contains(i) ? packRgb(200, 0, 200) : 0u);
        if (code == DEVICE_KEYBOARD) {
            for (int k : {28, 29, 42, 43, 55, 56, 57}) // Q W, A S, Z X C
                QVERIFY(want.contains(k));
            QVERIFY(!want.contains(27) && !want.contains(14) && !want.contains(66));
        }
    }

    // Select-all paints every cell and emits as the ring maps do: each LED once to
    // sendnewblock and once to send_comput_rgb, in order, with the block's id.
    void selectAll() {
        Rig rig;
        rig.buildAll();
        const int row = rig.rowOf(20);
        EditFan* fan = rig.canvas->container(row);
        rig.canvas->receive_edit_fan(row);
        rig.canvas->set_RGB(1, 2, 3);
        QSignalSpy newblock(fan, &EditFan::sendnewblock);
        QSignalSpy comput(fan, &EditFan::send_comput_rgb);
        rig.canvas->receive_allclicked(0);
        QCOMPARE(newblock.count(), 113);
        QCOMPARE(comput.count(), 113);
        const int id = fan->cellMap()->blockId();
        QVERIFY(id > 0);
        for (int i = 0; i < 113; ++i) {
            QCOMPARE(newblock[i], (QList<QVariant>{1, 2, 3, i, 20}));
            QCOMPARE(comput[i], (QList<QVariant>{1, 2, 3, i, id, KEYBOARD_BOX, 0, row, FAMILY_KEYBOARD}));
            QCOMPARE(rig.stored(row, i), packRgb(1, 2, 3));
        }
        QVERIFY(LightProject::instance().edit_pending);
    }

    // The block rule: a new block starts black, another block's id shows that block, and a
    // block the timeline refuses (no room at the line) paints nothing.
    void blockRule() {
        Rig rig;
        rig.buildAll();
        const int row = rig.rowOf(11);
        EditFan* fan = rig.canvas->container(row);
        CellMap* m = fan->cellMap();
        rig.open(fan);
        rig.canvas->set_RGB(255, 0, 0);
        rig.click(m, 2);
        const int first = m->blockId();
        rig.timeline.pushsave(); // committed; the map is not told
        rig.timeline.editor().set_line_pos(LightProject::instance().readRow(row)->b_x2[first]);
        rig.canvas->set_RGB(0, 0, 255);
        rig.click(m, 5);
        const int second = m->blockId();
        QVERIFY(second != first);
        QCOMPARE(m->ledColor(2), QColor(0, 0, 0)); // the new block started black
        QCOMPARE(m->ledColor(5), QColor(0, 0, 255));
        const RowPlan& r = rig.canvas->rows()[row];
        QCOMPARE(LightProject::instance().ledColour(r.box, r.port, second, 2), 0u);

        // Choosing the first block on the timeline shows its colours on the map.
        rig.timeline.editor().edit_block(first, row);
        QCOMPARE(m->blockId(), first);
        QCOMPARE(m->ledColor(2), QColor(255, 0, 0));
        QCOMPARE(m->ledColor(5), QColor(0, 0, 0));

        // No room at the line: nothing is painted, nothing stored.
        rig.timeline.pushsave();
        rig.timeline.editor().set_line_pos(stripEnd(LightProject::instance().zoom.load()));
        QSignalSpy comput(m, &CellMap::send_comput_rgb);
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("has no block to paint"));
        rig.click(m, 7);
        QCOMPARE(comput.count(), 0);
        QCOMPARE(m->ledColor(7), QColor(0, 0, 0));
        QCOMPARE(LightProject::instance().blockCount(row), 3);

        // save_map: the block was stored; the map goes black and forgets the id.
        emit fan->save_rgb_map();
        QCOMPARE(m->ledColor(2), QColor(0, 0, 0));
        QCOMPARE(m->blockId(), 0);
    }

    // A press between two cells paints nothing and still opens the block at the line: every
    // cell goes to the timeline as it stands. The next click paints that block.
    void pressBetweenCellsOpensTheBlock() {
        Rig rig;
        rig.buildAll();
        const int row = rig.rowOf(7);
        EditFan* fan = rig.canvas->container(row);
        CellMap* m = fan->cellMap();
        rig.open(fan);
        rig.canvas->set_RGB(255, 0, 0);
        const QRect a = m->cellRect(2), b = m->cellRect(3);
        const QPoint between((a.x() + a.width() + b.x()) / 2, a.center().y());
        for (int i = 0; i < m->ledCount(); ++i)
            QVERIFY(!m->cellRect(i).adjusted(0, 0, 1, 1).contains(between));
        QSignalSpy newblock(m, &CellMap::sendnewblock);
        QSignalSpy comput(m, &CellMap::send_comput_rgb);
        QTest::mouseClick(rig.window(), Qt::LeftButton, {}, rig.shown(m, between));
        QCOMPARE(comput.count(), m->ledCount());
        QCOMPARE(newblock.count(), m->ledCount() + 1); // the question, then every cell
        const int id = m->blockId();
        QVERIFY(id > 0);
        QVERIFY(LightProject::instance().edit_pending);
        QCOMPARE(rig.timeline.editor().openBlock(), id);
        QCOMPARE(LightProject::instance().readRow(row)->b_x1[id], TIMELINE_ORIGIN_X);
        for (int i = 0; i < m->ledCount(); ++i)
            QCOMPARE(rig.stored(row, i), 0u);
        rig.click(m, 4);
        QCOMPARE(m->blockId(), id);
        QCOMPARE(rig.stored(row, 4), packRgb(255, 0, 0));
        QCOMPARE(checkConsistency(LightProject::instance()), QString());
    }

    // A block stored (as the save does) blanks the maps, but not a memory module's: its
    // cells stay as painted.
    void memoryMapKeepsItsCellsWhenABlockIsStored() {
        Rig rig;
        rig.buildAll();
        const int memory = rig.rowOf(50, 5), strip = rig.rowOf(7);
        CellMap* mm = rig.canvas->container(memory)->cellMap();
        CellMap* sm = rig.canvas->container(strip)->cellMap();
        rig.canvas->set_RGB(0, 255, 0);
        for (int row : {memory, strip}) {
            EditFan* f = rig.canvas->container(row);
            rig.open(f);
            rig.click(f->cellMap(), 1);
            rig.canvas->receive_close_view(row);
        }
        QTRY_COMPARE(mm->ledColor(1), QColor(0, 255, 0));
        rig.timeline.editor().set_line_pos(2000); // no block under the line to show again
        rig.timeline.pushsave();
        QCOMPARE(sm->ledColor(1), QColor(0, 0, 0));
        QCOMPARE(mm->ledColor(1), QColor(0, 255, 0));
        QCOMPARE(mm->cell(1)->color(), QColor(0, 255, 0));
    }

    // Without an answer from the timeline a map paints nothing; the preview reaches only
    // the map's own row and LEDs.
    void unansweredAndPreview() {
        Fin360 strip(7);
        strip.set_device_info(7, 0, 1, 3, 4);
        strip.resize(mapSizeIn(7, false, 5));
        strip.setRGB(9, 9, 9);
        QSignalSpy comput(&strip, &CellMap::send_comput_rgb);
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("has no block to paint"));
        strip.keyboard_key_select(strip.cellRect(1).center().x(), strip.cellRect(1).center().y(), true);
        QCOMPARE(comput.count(), 0);
        QCOMPARE(strip.ledColor(1), QColor(0, 0, 0));

        Answering answer(&strip, 6);
        strip.keyboard_key_select(strip.cellRect(1).center().x(), strip.cellRect(1).center().y(), true);
        QCOMPARE(comput.count(), 12);
        QCOMPARE(comput[1], (QList<QVariant>{9, 9, 9, 1, 6, 0, 1, 4, 3}));

        strip.set_led_rgb(1, 2, 3, 11, 4);
        strip.set_led_rgb(4, 5, 6, 10, 5);
        strip.set_led_rgb(4, 5, 6, 12, 4);
        QCOMPARE(strip.ledColor(11), QColor(1, 2, 3));
        QCOMPARE(strip.cell(11)->color(), QColor(1, 2, 3));
        QCOMPARE(strip.ledColor(10), QColor(0, 0, 0));
        // The senders tell only the LEDs that changed: each is shown as it comes.
        strip.set_led_rgb(7, 8, 9, 3, 4);
        QCOMPARE(strip.cell(3)->color(), QColor(7, 8, 9));
    }

    // ---- on the virtual rig --------------------------------------------------------------

    // A painted strip LED goes out in the box report at its LED position, and a painted key
    // in the keyboard report with its key's LED code.
    void reachesTheRig() {
        QVERIFY(setupDeviceTransport({"Lumaweave", "--virtual-rig"}));
        VirtualRig* rig = activeVirtualRig();
        QVERIFY(rig);
        LightProject& p = LightProject::instance();
        MainWindow w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        Controller_view* page = w.controllerView();
        page->edit_box(0);
        page->currentIndex(1, 4); // port 1 of box 0: "Fin360 Plus"
        QTest::mouseClick(page->doneButton(), Qt::LeftButton);
        QCOMPARE(w.canvas()->rowCount(), 2); // and the rig's keyboard
        QCOMPARE(p.readDevices()[0].DeviceType, 7);
        QCOMPARE(p.readDevices()[1].DeviceType, DEVICE_KEYBOARD);

        const int led = 5, key = 41; // Caps Lock
        // As the user paints: a double click opens the device, a click paints, a click on
        // the dimmed canvas beside it closes it.
        auto paint = [&w](int row, int k) {
            EditFan* f = w.canvas()->container(row);
            QTest::mouseDClick(w.windowHandle(), Qt::LeftButton, {}, f->mapTo(&w, f->rect().center()));
            QVERIFY(w.canvas()->isOpen(row));
            CellMap* m = f->cellMap();
            QTest::mouseClick(w.windowHandle(), Qt::LeftButton, {}, m->mapTo(&w, m->cellRect(k).center()));
            QWidget* dim = w.canvas()->deviceWidget();
            QTest::mouseClick(w.windowHandle(), Qt::LeftButton, {}, dim->mapTo(&w, QPoint(400, 530)));
            QVERIFY(!w.canvas()->isOpen(row));
        };
        // Key 41 goes as the 12th key of the third report of a frame (keys 30..44), with its
        // LED code, in red, green, blue.
        auto keySent = [rig, key](int red, int green, int blue) {
            const int k = key % KEYBOARD_KEYS_PER_REPORT + 1;
            for (const QByteArray& report : rig->keyboardCaptured())
                if (quint8(report[2]) >= k && quint8(report[4 * k]) == KEY_LED_CODE[key] &&
                    quint8(report[4 * k + 1]) == red && quint8(report[4 * k + 2]) == green &&
                    quint8(report[4 * k + 3]) == blue)
                    return true;
            return false;
        };
        rig->setKeyboardCapture(true);
        w.setBrush(255, 40, 0);
        paint(0, led);
        w.setBrush(0, 90, 255);
        paint(1, key);
        QCOMPARE(p.ledColour(0, 0, 1, led), packRgb(255, 40, 0));
        QCOMPARE(p.ledColour(KEYBOARD_BOX, 0, 1, key), packRgb(0, 90, 255));
        // The painted key shows on the keyboard at once, as a still frame in its colour. (The
        // show itself never plays it so: the keyboard always ramps, and a ramp from below
        // settles under its target.)
        QTRY_VERIFY(keySent(0, 90, 255));

        const long before = rig->stats(1, 0).reports;
        QTest::mouseClick(w.playButton(), Qt::LeftButton);
        QTRY_VERIFY(rig->stats(1, 0).reports > before + 5);
        // The show plays the key with the keyboard's Motion ramp from black: first 20 green
        // and 25 blue (a step of 25 while the target is more than 150 away).
        QTRY_VERIFY(keySent(0, 20, 25));

        // The strip on port 0 of box 0 (family 1): LED 5 as green, red, blue.
        const FrameLayout* f = frameLayout(1);
        const QByteArray r = rig->lastReport(1, 0, 0, led / f->ledsPerReport);
        QTest::mouseClick(w.playButton(), Qt::LeftButton);
        const int at = int(f->ledOffset) + 3 * (led % f->ledsPerReport);
        QCOMPARE((QList<int>{quint8(r[at]), quint8(r[at + 1]), quint8(r[at + 2])}), (QList<int>{40, 255, 0}));
        for (int i = 0; i < 12; ++i) // the other LEDs stay dark
            if (i != led) QCOMPARE(quint8(r[int(f->ledOffset) + 3 * i + 1]), quint8(0));
    }
};

QTEST_MAIN(TestCellMaps)
#include "tst_cellmaps.moc"
