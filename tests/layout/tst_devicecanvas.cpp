// The layout canvas driven through its window with the mouse (offscreen): building the
// containers and the device records, placement and stored positions, dragging with the
// bounds and the case pair, edit mode and the edit view, and a click on an LED map that
// reaches a real timeline.
#include "devices/deviceregistry.h"
#include "devices/discovery.h"
#include "devices/sendcmdthread.h"
#include "devices/virtualrig.h"
#include "layout/canvaswiring.h"
#include "layout/devicecanvas.h"
#include "core/devicecatalog.h"
#include "layout/cellmath.h"
#include "layout/editfan.h"
#include "layout/cellmap.h"
#include "layout/taichi.h"
#include "playback/cmd_compute.h"
#include "core/lightproject.h"
#include "timeline/timebar.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QSignalSpy>
#include <QtTest>
#include <cmath>

using namespace lw;

namespace {

// The main window's canvas: a scroll area of 800 x 560 around the device area.
struct Canvas {
    QTemporaryDir dir;
    QScrollArea scroll;
    QWidget* area = new QWidget;
    std::unique_ptr<DeviceCanvas> canvas;

    Canvas() {
        scroll.setFrameShape(QFrame::NoFrame);
        scroll.resize(800, 560);
        area->resize(800, 560);
        scroll.setWidget(area);
        canvas = std::make_unique<DeviceCanvas>(area);
        canvas->setFanIniPath(iniPath());
        scroll.show();
        QVERIFY(QTest::qWaitForWindowExposed(&scroll));
    }
    QString iniPath() const { return dir.filePath("Fanpositionini.ini"); }
    EditFan* fan(int row) const { return canvas->container(row); }
    QWindow* window() const { return scroll.windowHandle(); }
    QPoint at(QWidget* w, QPoint local) const { return w->mapTo(&scroll, local); }
    QPoint centre(QWidget* w) const { return at(w, w->rect().center()); }

    void press(QPoint p) { QTest::mousePress(window(), Qt::LeftButton, {}, p); }
    void moveTo(QPoint p) { QTest::mouseMove(window(), p); }
    void release(QPoint p) { QTest::mouseRelease(window(), Qt::LeftButton, {}, p); }
    // Presses a container in its middle and drags it by d.
    void drag(EditFan* f, QPoint d) {
        const QPoint from = centre(f);
        press(from);
        moveTo(from + d / 2);
        moveTo(from + d);
        release(from + d);
    }
    void open(EditFan* f) { QTest::mouseDClick(window(), Qt::LeftButton, {}, centre(f)); }
};

CanvasBox box(int boxtype, std::initializer_list<int> codes) {
    CanvasBox b;
    b.enabled = true;
    b.boxtype = boxtype;
    int p = 0;
    for (int c : codes)
        b.codes[p++] = c;
    return b;
}

QVector<RowPlan> plan(std::initializer_list<CanvasBox> list, QVector<int> memory = {},
                      bool keyboard = false) {
    CanvasBox boxes[16];
    int i = 0;
    for (const CanvasBox& b : list)
        boxes[i++] = b;
    return planRows(memory, boxes, keyboard);
}

// A point on LED `led` of a 12-LED ring map, in the map's coordinates.
QPoint ringLed(const RingMap* m, int led) {
    const double h = m->mapSize() / 2, a = (30 * led + 15) * M_PI / 180.0;
    return QPoint(int(std::lround(h + 0.9 * h * std::sin(a))), int(std::lround(h - 0.9 * h * std::cos(a))));
}

} // namespace

class TestDeviceCanvas : public QObject {
    Q_OBJECT
private slots:
    void init() { LightProject::instance().reset(); }

    void buildFillsRecordsAndSelectsRowZero() {
        Canvas c;
        QSignalSpy built(c.canvas.get(), &DeviceCanvas::built);
        c.canvas->build(plan({box(1, {7, 1, 0, 18, 19}), box(3, {17})}, {8}, true));
        QCOMPARE(built.count(), 1);
        QCOMPARE(c.canvas->rowCount(), 7); // 50, 1, 18, 19, 17, 7, 20
        QCOMPARE(LightProject::instance().deviceCount.load(), 7);
        const int want[7][6] = {
            // Box, Device, Product, DeviceType, LED_Num
            {17, 0, 5, 50, 8}, {0, 1, 1, 1, 12}, {0, 3, 1, 18, 24},    {0, 4, 1, 19, 24},
            {1, 0, 3, 17, 54}, {0, 0, 1, 7, 12}, {16, 0, 10, 20, 113},
        };
        {
            const auto d = LightProject::instance().readDevices();
            for (int r = 0; r < 7; ++r) {
                QCOMPARE((QList<int>{d[r].Box, d[r].Device, d[r].Product, d[r].DeviceType, d[r].LED_Num}),
                         (QList<int>{want[r][0], want[r][1], want[r][2], want[r][3], want[r][4]}));
                QCOMPARE(d[r].RGB, QStringLiteral("RGB_%1").arg(r));
            }
        }
        for (int r = 0; r < 7; ++r) {
            EditFan* f = c.fan(r);
            QCOMPARE(f->fanNum(), r);
            QCOMPARE(f->size(), smallContainerSize(want[r][3], CANVAS_BASE_FAN_SIZE, want[r][4]));
            QVERIFY(f->isVisible());
            QCOMPARE(f->isSelected(), r == 0);
            // Every container lies on the canvas, which grew to hold the keyboard.
            QVERIFY(c.area->rect().contains(f->geometry()));
            QCOMPARE(f->canvasSize(), c.area->size());
        }
        QVERIFY(c.area->height() > 560);
        QCOMPARE(c.area->width(), 800);
        QCOMPARE(c.canvas->selectedRow(), 0);

        // A rebuild replaces the containers; the brush chosen before carries over.
        c.canvas->set_RGB(7, 8, 9);
        c.canvas->build(plan({box(0, {1, 7})}));
        QCOMPARE(c.canvas->rowCount(), 2);
        QCOMPARE(c.fan(0)->ringMap()->brushColor(), QColor(7, 8, 9));
        QCOMPARE(c.fan(1)->cellMap()->brushColor(), QColor(7, 8, 9));
        QVERIFY(!c.canvas->container(2));
        QCOMPARE(LightProject::instance().deviceCount.load(), 2);
    }

    // Network controllers come after the keyboard, one per port of the network boxes (at
    // most MAX_NETWORK_ROWS), each a strip of the LEDs its server says.
    void networkRowsAreStrips() {
        Canvas c;
        QVector<RowPlan> rows = plan({box(0, {1})}, {}, true);
        QVector<NetworkDevice> net;
        net.append({"Bar", "server A", 120});
        net.append({"Nothing", "server A", 0});
        net.append({"Long", "server B", 300});
        for (int i = 0; i < MAX_NETWORK_ROWS; ++i) net.append({QStringLiteral("Fan %1").arg(i), "server B", 4});
        appendNetworkRows(rows, net);
        QCOMPARE(rows.size(), 2 + MAX_NETWORK_ROWS); // "Nothing" has no LEDs; the last two find no port
        c.canvas->build(rows);
        const auto d = LightProject::instance().readDevices();
        QCOMPARE((QList<int>{d[2].Box, d[2].Device, d[2].Product, d[2].DeviceType, d[2].LED_Num}),
                 (QList<int>{NETWORK_BOX, 0, FAMILY_NETWORK, DEVICE_NETWORK, 120}));
        QCOMPARE(d[2].remoteName, QString("Bar"));
        QCOMPARE(d[2].remoteLocation, QString("server A"));
        QCOMPARE(d[3].LED_Num, MAX_LEDS); // "Long": the first MAX_LEDS
        QCOMPARE((QList<int>{d[7].Box, d[7].Device}), (QList<int>{NETWORK_BOX + 1, 0}));
        QCOMPARE(d[0].remoteName, QString());
        QCOMPARE(c.fan(2)->cellMap()->objectName(), QString("NetworkStrip"));
        QCOMPARE(c.fan(2)->cellMap()->findChildren<keyboard_key_view*>().size(), 120); // one cell per LED
        QCOMPARE(cellLayout(DEVICE_NETWORK, false, d[2].LED_Num).cells.size(), 120);
        // Every container stands on the canvas, none over another (the strips below the keyboard).
        for (int r = 0; r < rows.size(); ++r) {
            QVERIFY(c.area->rect().contains(c.fan(r)->geometry()));
            for (int q = std::max(r + 1, 2); q < rows.size(); ++q) // rows 2.. are the strips
                QVERIFY2(!c.fan(r)->geometry().intersects(c.fan(q)->geometry()), qPrintable(QString("rows %1 and %2").arg(r).arg(q)));
        }
    }

    void ninthOfACodeStartsSecondLine() {
        Canvas c;
        c.canvas->build(plan({box(1, {1, 1, 1, 1, 1}), box(1, {1, 1, 1, 1, 0}), box(1, {5})}));
        QCOMPARE(c.canvas->rowCount(), 10);
        const QPoint first = c.fan(0)->pos();
        for (int k = 1; k < 8; ++k)
            QCOMPARE(c.fan(k)->pos(), first + QPoint(110 * k, 0));
        QCOMPARE(c.fan(8)->pos(), first + QPoint(0, 90));
        // The next group starts below both lines.
        QCOMPARE(c.fan(9)->pos(), first + QPoint(0, 200));
    }

    void clickSelectsRow() {
        Canvas c;
        c.canvas->build(plan({box(1, {1, 7, 3})})); // rows go 1, 3, 7
        QSignalSpy selected(c.canvas.get(), &DeviceCanvas::rowSelected);
        QSignalSpy fanNum(c.canvas.get(), &DeviceCanvas::send_fan_Num);
        c.press(c.centre(c.fan(1)));
        c.release(c.centre(c.fan(1)));
        QCOMPARE(fanNum.count(), 1);
        QCOMPARE(fanNum[0][0].toInt(), 1);
        QCOMPARE(selected.count(), 1);
        QCOMPARE(c.canvas->selectedRow(), 1);
        QCOMPARE(c.canvas->previousRow(), 0);
        QVERIFY(c.fan(1)->isSelected());
        QVERIFY(!c.fan(0)->isSelected());
        QVERIFY(!c.fan(1)->isLarge()); // a single click does not open it
        // The press did not paint: the shield over the map took it.
        for (int i = 0; i < 9; ++i)
            QCOMPARE(c.fan(1)->ringMap()->ledColor(i), QColor(0, 0, 0));
        QVERIFY(!LightProject::instance().edit_pending);
        // The timeline choosing a row selects its container.
        c.canvas->receive_edit_fan(2);
        QVERIFY(c.fan(2)->isSelected());
        QVERIFY(!c.fan(1)->isSelected());
    }

    void dropBounds_data() {
        QTest::addColumn<QPoint>("by");
        QTest::addColumn<bool>("returns");
        // Row 1 stands at (115, 10), 130 x 130, on an 800 x 560 canvas.
        QTest::newRow("within") << QPoint(200, 150) << false;
        QTest::newRow("50 off the left") << QPoint(-165, 0) << false;
        QTest::newRow("51 off the left") << QPoint(-166, 0) << true;
        QTest::newRow("51 off the top") << QPoint(0, -61) << true;
        QTest::newRow("20 past the right") << QPoint(575, 0) << false;
        QTest::newRow("21 past the right") << QPoint(576, 0) << true;
        QTest::newRow("past the bottom") << QPoint(0, 421) << true;
    }
    void dropBounds() {
        QFETCH(QPoint, by);
        QFETCH(bool, returns);
        Canvas c;
        c.canvas->build(plan({box(1, {1, 1})}));
        EditFan* f = c.fan(1);
        const QPoint start = f->pos();
        QCOMPARE(start, QPoint(115, 10));
        c.drag(f, by);
        QCOMPARE(f->pos(), returns ? start : start + by);
        QVERIFY(!f->isDragging());
        // Only a move that stayed is written.
        const QVector<StoredPosition> stored = readStoredPositions(c.iniPath(), 2);
        QCOMPARE(stored[1].x, returns ? 0 : f->x());
        QCOMPARE(stored[1].y, returns ? 0 : f->y());
    }

    // Positions written after a move come back on the next build, as long as each row
    // holds the same box and port; a row that now holds another device keeps its default.
    void storedPositionsComeBack() {
        Canvas c;
        const QVector<RowPlan> rows = plan({box(1, {1, 1, 1})});
        c.canvas->build(rows);
        const QPoint defaults[3] = {c.fan(0)->pos(), c.fan(1)->pos(), c.fan(2)->pos()};
        c.drag(c.fan(1), QPoint(40, 200));
        c.drag(c.fan(2), QPoint(-20, 300));
        const QPoint moved1 = c.fan(1)->pos(), moved2 = c.fan(2)->pos();
        QCOMPARE(moved1, defaults[1] + QPoint(40, 200));

        c.canvas->build(rows);
        QCOMPARE(c.fan(0)->pos(), defaults[0]);
        QCOMPARE(c.fan(1)->pos(), moved1);
        QCOMPARE(c.fan(2)->pos(), moved2);

        // Port 1 emptied: row 1 now holds port 2's fan (its stored entry names port 1).
        c.canvas->build(plan({box(1, {1, 0, 1})}));
        QCOMPARE(c.fan(1)->pos(), defaults[1]);
    }

    void casePairMovesTogether() {
        Canvas c;
        c.canvas->build(plan({box(1, {18, 19, 1})}));
        EditFan* top = c.fan(1);
        EditFan* bottom = c.fan(2);
        QCOMPARE(top->deviceType(), 18);
        QCOMPARE(bottom->pos(), top->pos() + QPoint(0, 100));
        c.drag(top, QPoint(120, 60));
        QCOMPARE(bottom->pos(), top->pos() + QPoint(0, 100));
        c.drag(bottom, QPoint(-50, 80));
        QCOMPARE(top->pos(), bottom->pos() - QPoint(0, 100));
        // A refused drop takes both back.
        const QPoint before = top->pos();
        c.drag(top, QPoint(0, -400));
        QCOMPARE(top->pos(), before);
        QCOMPARE(bottom->pos(), before + QPoint(0, 100));
        // Both were written, and come back stacked.
        c.canvas->build(plan({box(1, {18, 19, 1})}));
        QCOMPARE(c.fan(1)->pos(), before);
        QCOMPARE(c.fan(2)->pos(), before + QPoint(0, 100));
    }

    // Two cases: each top strip keeps its own bottom strip (rows go 18, 18, 19, 19).
    void twoCasePairs() {
        Canvas c;
        c.canvas->build(plan({box(1, {18, 19}), box(1, {18, 19})}));
        QCOMPARE(c.fan(1)->deviceType(), 18);
        QCOMPARE(c.fan(2)->deviceType(), 19);
        QCOMPARE(c.fan(2)->pos(), c.fan(0)->pos() + QPoint(0, 100));
        QCOMPARE(c.fan(3)->pos(), c.fan(1)->pos() + QPoint(0, 100));
        c.drag(c.fan(1), QPoint(300, 200));
        QCOMPARE(c.fan(3)->pos(), c.fan(1)->pos() + QPoint(0, 100));
        QCOMPARE(c.fan(2)->pos(), c.fan(0)->pos() + QPoint(0, 100));
    }

    void editViewOpensLocksAndCloses() {
        Canvas c;
        // Enough rows for the canvas to scroll.
        c.canvas->build(plan({box(1, {1, 5, 6, 7, 15}), box(1, {17, 16, 10, 11, 14})}, {}, true));
        QVERIFY(c.area->height() > 560);
        c.scroll.verticalScrollBar()->setValue(40);
        const int row = 2; // rows go 1, 17, 5, 6, 7, 10, 11, 14, 15, 16, 20
        EditFan* f = c.fan(row);
        QCOMPARE(f->deviceType(), 5);
        const QPoint home = f->pos();
        c.open(f);
        QVERIFY(c.canvas->editMode());
        QVERIFY(c.canvas->isOpen(row));
        QVERIFY(f->isLocked());
        QVERIFY(f->isLarge());
        QCOMPARE(f->size(), editContainerSize(5));
        QCOMPARE(f->pos(), editPosition(5));
        QVERIFY(!f->modeView()->isVisible());
        QVERIFY(c.canvas->deviceWidget()->isVisible());
        QCOMPARE(c.canvas->deviceWidget()->row(), row);
        QCOMPARE(c.scroll.verticalScrollBar()->value(), 0);
        QVERIFY(!c.scroll.verticalScrollBar()->isEnabled());
        QCOMPARE(c.canvas->canvasPosition(row), home);

        // Locked: a drag on its frame does not move it, and nothing is written.
        const QPoint frameEdge = c.at(f, QPoint(f->width() / 2, 12));
        c.press(frameEdge);
        c.moveTo(frameEdge + QPoint(60, 60));
        c.release(frameEdge + QPoint(60, 60));
        QCOMPARE(f->pos(), editPosition(5));
        QVERIFY(!QFile::exists(c.iniPath()));
        QVERIFY(c.canvas->isOpen(row));

        // Other containers are under the overlay: a press there closes the view.
        c.press(c.centre(c.fan(0)));
        c.release(c.centre(c.fan(0)));
        QVERIFY(!c.canvas->isOpen(row));
        QVERIFY(!c.canvas->editMode());
        QVERIFY(!c.canvas->deviceWidget()->isVisible());
        QCOMPARE(f->pos(), home);
        QCOMPARE(f->size(), smallContainerSize(5, CANVAS_BASE_FAN_SIZE));
        QVERIFY(!f->isLocked());
        QVERIFY(f->modeView()->isVisible());
        QVERIFY(c.scroll.verticalScrollBar()->isEnabled());
        QCOMPARE(c.scroll.verticalScrollBar()->value(), 40);
        QCOMPARE(c.canvas->selectedRow(), row);

        // Unlocked again: it drags.
        c.drag(f, QPoint(30, 0));
        QCOMPARE(f->pos(), home + QPoint(30, 0));

        // Choosing another row on the timeline while one is open closes it.
        c.open(f);
        QVERIFY(c.canvas->isOpen(row));
        c.canvas->receive_edit_fan(3);
        QVERIFY(!c.canvas->isOpen(row));
        QVERIFY(!c.canvas->isOpen(3));
        QCOMPARE(f->pos(), home + QPoint(30, 0));
        QCOMPARE(c.canvas->selectedRow(), 3);
    }

    void casePairOpensTogether() {
        Canvas c;
        c.canvas->build(plan({box(1, {1, 18, 19})}));
        EditFan* top = c.fan(1);
        EditFan* bottom = c.fan(2);
        const QPoint home = top->pos();
        c.open(bottom);
        QVERIFY(c.canvas->isOpen(1) && c.canvas->isOpen(2));
        QCOMPARE(top->pos(), QPoint(135, 40));
        QCOMPARE(bottom->pos(), QPoint(135, 295));
        QCOMPARE(top->size(), editContainerSize(18));
        QCOMPARE(bottom->size(), editContainerSize(19));
        QVERIFY(top->isLocked() && top->isHighlighted());
        QVERIFY(bottom->isLocked() && bottom->isHighlighted());
        // Pressing the partner keeps the view open.
        c.press(c.at(top, QPoint(4, 4)));
        c.release(c.at(top, QPoint(4, 4)));
        QVERIFY(c.canvas->isOpen(1));
        emit c.canvas->deviceWidget()->send_close_view(2);
        QCOMPARE(top->pos(), home);
        QCOMPARE(bottom->pos(), home + QPoint(0, 100));
        QVERIFY(!top->isLocked() && !bottom->isLocked());
        QCOMPARE(top->size(), smallContainerSize(18, CANVAS_BASE_FAN_SIZE));
    }

    // The road of one click: an opened fan's LED, through the container and the canvas, to
    // a block on the fan's row in the model; and the timeline's preview back to the map.
    void ledClickReachesTimeline() {
        Canvas c;
        TimeBar timeline;
        connectTimeline(*c.canvas, timeline);
        c.canvas->build(plan({box(1, {7, 0, 1})})); // row 0: the fan on port 2; row 1: the strip
        QCOMPARE(timeline.editor().rowInfo(0).deviceType, 1);
        QCOMPARE(timeline.editor().rowInfo(0).port, 2);
        QCOMPARE(timeline.editor().rowInfo(1).deviceType, 7);
        EditFan* fan = c.fan(0);
        RingMap* m = fan->ringMap();

        // The timeline's preview of a row reaches that row's map only.
        emit timeline.send_rgb(1, 2, 3, 11, 0);
        emit timeline.send_rgb(9, 9, 9, 0, 1);
        QCOMPARE(m->ledColor(11), QColor(1, 2, 3));
        QCOMPARE(m->ledColor(0), QColor(0, 0, 0));
        QCOMPARE(c.fan(1)->cellMap()->ledColor(0), QColor(9, 9, 9));

        c.canvas->set_RGB(250, 100, 0);
        timeline.receive_fan_Num(1); // the timeline is elsewhere when the fan is clicked
        c.open(fan);
        QTest::mouseClick(c.window(), Qt::LeftButton, {}, c.at(m, ringLed(m, 4)));
        QCOMPARE(timeline.editor().currentRow(), 0);
        LightProject& model = LightProject::instance();
        // Block 1 of row 0 is pending at the line; row 1 has none.
        QCOMPARE(model.readRow(0)->b_x1[1], TIMELINE_ORIGIN_X);
        QCOMPARE(model.readRow(1)->b_x1[1], 0);
        QCOMPARE(m->blockId(), 1);
        QCOMPARE(model.ledColour(0, 2, 1, 4), packRgb(250, 100, 0));
        QCOMPARE(model.ledColour(0, 2, 1, 3), 0u);
        QVERIFY(timeline.block(0, 1).valid());
        // The senders echo the stored block back to the map as its preview.
        QTRY_COMPARE(m->ledColor(4), QColor(250, 100, 0));

        // Select-all on the strip: a new block on the strip's row holding every LED.
        c.canvas->receive_close_view(0);
        c.canvas->receive_edit_fan(1);
        c.canvas->receive_allclicked(0);
        QCOMPARE(timeline.editor().currentRow(), 1);
        QCOMPARE(model.blockCount(0), 2); // leaving row 0 committed its block
        QCOMPARE(model.readRow(1)->b_x1[1], TIMELINE_ORIGIN_X);
        for (int i = 0; i < 12; ++i)
            QCOMPARE(model.ledColour(0, 0, 1, i), packRgb(250, 100, 0));
        QCOMPARE(checkConsistency(model), QString());
    }

    // LED clicks paint only the block they open or the block selected for painting: a new
    // block starts black, and a click that opens no block (no room before the strip end, or
    // after a press on the hub) leaves every block as it was.
    void clicksPaintTheOpenBlock_data() {
        QTest::addColumn<QString>("before");
        QTest::addColumn<int>("blocks"); // blockCount of row 0 after the second click
        QTest::addColumn<int>("oldId");  // where the first block is then
        QTest::addColumn<int>("newId");  // the block the second click opened (0: none)
        // The line stands at the first block's start: a new block goes in before it.
        QTest::newRow("next block") << "" << 3 << 2 << 1;
        QTest::newRow("no room at the strip end") << "end" << 2 << 1 << 0;
        QTest::newRow("after a press on the hub") << "hub" << 3 << 2 << 1;
    }
    void clicksPaintTheOpenBlock() {
        QFETCH(QString, before);
        QFETCH(int, blocks);
        QFETCH(int, oldId);
        QFETCH(int, newId);
        Canvas c;
        TimeBar timeline;
        connectTimeline(*c.canvas, timeline);
        c.canvas->build(plan({box(1, {1})}));
        RingMap* m = c.fan(0)->ringMap();
        LightProject& model = LightProject::instance();
        auto commitByTrackPress = [&] { // a press on row 0's track, away from the line
            QMouseEvent e(QEvent::MouseButtonPress, QPoint(2000, 10), Qt::LeftButton, Qt::LeftButton, {});
            QApplication::sendEvent(&timeline, &e);
            QMouseEvent r(QEvent::MouseButtonRelease, QPoint(2000, 10), Qt::LeftButton, Qt::NoButton, {});
            QApplication::sendEvent(&timeline, &r);
        };

        c.open(c.fan(0));
        c.canvas->set_RGB(250, 100, 0);
        QTest::mouseClick(c.window(), Qt::LeftButton, {}, c.at(m, ringLed(m, 4)));
        commitByTrackPress();
        QCOMPARE(model.blockCount(0), 2);
        QCOMPARE(m->ledColor(4), QColor(250, 100, 0)); // the map shows the block under the line

        if (before == "end") timeline.set_line_pos(stripEnd(1) - 10);
        if (before == "hub") {
            QTest::mouseClick(c.window(), Qt::LeftButton, {}, c.at(m, QPoint(m->mapSize() / 2, m->mapSize() / 2)));
            QVERIFY(model.edit_pending);
        }
        c.canvas->set_RGB(0, 200, 0);
        QTest::mouseClick(c.window(), Qt::LeftButton, {}, c.at(m, ringLed(m, 6)));
        if (blocks == 2) commitByTrackPress();
        QCOMPARE(model.blockCount(0) + (model.edit_pending ? 1 : 0), blocks);
        // The first block kept its colours.
        QCOMPARE(model.ledColour(0, 0, oldId, 4), packRgb(250, 100, 0));
        QCOMPARE(model.ledColour(0, 0, oldId, 6), 0u);
        if (newId > 0) {
            QCOMPARE(model.ledColour(0, 0, newId, 6), packRgb(0, 200, 0));
            QCOMPARE(model.ledColour(0, 0, newId, 4), 0u); // started black
        } else {
            QCOMPARE(model.ledColour(0, 0, 2, 6), 0u);
            QCOMPARE(m->ledColor(6), QColor(0, 0, 0)); // the map took back the refused LED
        }
        QCOMPARE(checkConsistency(model), QString());
    }

    // Playing on the virtual rig: every device on the canvas comes to show the colours of
    // the frame its box took, through the coalesced preview, and the reports are the ones a
    // sender without the preview writes for the same frame.
    void playbackPreviewShowsTheFrames() {
        DeviceRegistry& registry = DeviceRegistry::instance();
        auto owned = std::make_unique<VirtualRig>(std::vector<VirtualBoxSpec>{{1, 0}, {4, 1}}, false);
        VirtualRig* rig = owned.get();
        registry.setTransport(std::move(owned));
        discoverBoxes(registry, false);
        Canvas c;
        TimeBar timeline;
        connectTimeline(*c.canvas, timeline);
        c.canvas->build(plan({box(1, {1, 1}), box(4, {1})})); // rows 0, 1: box 0; row 2: box 1
        LightProject& model = LightProject::instance();
        auto colour = [](int row, int k) { return packRgb(10 * k, 60 * row + 20, 200 - k); };
        for (int r = 0; r < 3; ++r) {
            int b, port;
            {
                auto d = model.readDevices();
                b = d[r].Box;
                port = d[r].Device;
            }
            {
                auto w = model.writeRow(r);
                w->b_x1[1] = 5;
                w->b_x2[1] = 3005; // the whole show
                w->block_id = 2;
            }
            {
                auto w = model.writeBox(b);
                for (int k = 0; k < 12; ++k)
                    w.setLed(port, 1, k, rgbRed(colour(r, k)), rgbGreen(colour(r, k)), rgbBlue(colour(r, k)));
            }
            timeline.openproject(r);
        }
        rig->setCapture(1, 0, true);
        rig->setCapture(4, 1, true);
        timeline.pushstart();
        for (int r = 0; r < 3; ++r) {
            RingMap* m = c.fan(r)->ringMap();
            for (int k = 0; k < 12; ++k)
                QTRY_COMPARE(m->ledColor(k).rgb() & 0xFFFFFFu, qRgb(rgbRed(colour(r, k)), rgbGreen(colour(r, k)), rgbBlue(colour(r, k))) & 0xFFFFFFu);
        }
        timeline.pushstop();
        QTRY_VERIFY(timeline.playback()->preview().notifications() > 0);
        const QList<QByteArray> played36 = rig->captured(1, 0), played180 = rig->captured(4, 1);
        QVERIFY(!played36.isEmpty() && !played180.isEmpty());
        // The same frames from senders that signal each LED instead (on this thread).
        sendcmdthread ref0(0), ref1(1);
        ref0.setProject(&model);
        ref1.setProject(&model);
        ref0.send_Command_36(0, 0, 1, 1, 0);
        ref1.send_Command_180(1, 0, 1, 1, 0);
        const QList<QByteArray> after36 = rig->captured(1, 0), after180 = rig->captured(4, 1);
        QVERIFY(after36.size() > played36.size() && after180.size() > played180.size());
        QVERIFY(played36.contains(after36.last()));
        QVERIFY(played180.contains(after180.last()));
        registry.setTransport(std::make_unique<VirtualRig>(std::vector<VirtualBoxSpec>{}, false));
    }
};

QTEST_MAIN(TestDeviceCanvas)
#include "tst_devicecanvas.moc"
