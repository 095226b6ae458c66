// Painting as a user paints, on the virtual rig, through the widgets only: the palette's
// swatches, presets and random button, the canvas containers, the large view, the LED
// maps, the timeline and the keys.
#include "core/appglobals.h"
#include "app/mainwindow.h"
#include "app/palette.h"
#include "devices/devicesetup.h"
#include "devices/reports.h"
#include "devices/virtualrig.h"
#include "layout/controller_view.h"
#include "layout/devicecanvas.h"
#include "layout/editfan.h"
#include "layout/ringmath.h"
#include "layout/taichi.h"
#include "core/lightproject.h"
#include "timeline/timebar.h"
#include "timeline/transforms.h"

#include <QPushButton>
#include <QtTest>

using namespace lw;

namespace {
QPoint pointOfLed(const RingMap* map, int k) {
    for (int y = 0; y < map->height(); ++y)
        for (int x = 0; x < map->width(); ++x)
            if (ringHit(map->ringLayout(), x, y, map->mapSize()) == k) return QPoint(x, y);
    return QPoint(-1, -1);
}
// The select report(s) of a family for one port, as the box takes them.
QByteArray selectReport(int family, int port, bool on) {
    QByteArray bytes(int(REPORT_193 * 2), 0);
    int reports = 0;
    const size_t n = buildSelect(family, port, on, reinterpret_cast<uint8_t*>(bytes.data()), &reports);
    bytes.truncate(int(n));
    return bytes;
}
} // namespace

class TestPainting : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    LightProject& p = LightProject::instance();
    VirtualRig* rig = nullptr;
    std::unique_ptr<MainWindow> w;

    // Row 0: a 12-LED fan on box 0 (family 1); row 1: the 54-LED fan on box 1 (family 4);
    // row 2: the rig's keyboard.
    void start() {
        p.reset();
        w = std::make_unique<MainWindow>();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        Controller_view* page = w->controllerView();
        if (page->isVisible()) { // the first start; later ones find the set-up again
            page->edit_box(0);
            page->currentIndex(1, 1); // "Orbix Plus"
            page->edit_box(1);
            page->currentIndex(1, 17); // "Orbix Quad"
            QTest::mouseClick(page->doneButton(), Qt::LeftButton);
        }
        QVERIFY(!page->isVisible());
        QCOMPARE(w->canvas()->rowCount(), 3);
        QCOMPARE(p.readDevices()[0].LED_Num, 12);
    }
    QWindow* window() const { return w->windowHandle(); }
    QPoint at(QWidget* widget, QPoint local) const { return widget->mapTo(w.get(), local); }
    EditFan* fan(int row) const { return w->canvas()->container(row); }
    void pressContainer(int row) {
        QTest::mouseClick(window(), Qt::LeftButton, {}, at(fan(row), fan(row)->rect().center()));
    }
    void openLarge(int row) {
        QTest::mouseDClick(window(), Qt::LeftButton, {}, at(fan(row), fan(row)->rect().center()));
        QVERIFY(w->canvas()->isOpen(row));
    }
    void closeLarge() {
        QTest::mouseClick(window(), Qt::LeftButton, {}, at(w->canvas()->deviceWidget(), QPoint(400, 530)));
        QVERIFY(!w->canvas()->ledEditMode());
    }
    void clickLed(int row, int k, Qt::KeyboardModifiers m = {}) {
        RingMap* map = fan(row)->ringMap();
        const QPoint pt = pointOfLed(map, k);
        QVERIFY(pt.x() >= 0);
        QTest::mouseClick(window(), Qt::LeftButton, m, at(map, pt));
    }
    void preset(int i) { QTest::mouseClick(w->palette()->preset(i), Qt::LeftButton); }
    void clickTimeline(int x, int row, Qt::KeyboardModifiers m = {}) {
        QTest::mouseClick(window(), Qt::LeftButton, m, at(w->timeBar(), QPoint(x, ROW_HEIGHT * row + 10)));
    }
    uint32_t led(int row, int id, int k) const {
        const DeviceRecord d = p.readDevices()[row];
        return p.ledColour(d.Box, d.Device, id, k);
    }
    QList<uint32_t> block(int row, int id) const {
        QList<uint32_t> b;
        for (int k = 0; k < p.readDevices()[row].LED_Num; ++k)
            b << led(row, id, k);
        return b;
    }
    static QList<uint32_t> all(int n, uint32_t c) { return QVector<uint32_t>(n, c).toList(); }
    QList<int> spans(int row) const {
        QList<int> s;
        auto r = p.readRow(row);
        for (int j = 1; j < r->block_id; ++j)
            s << r->b_x1[j] << r->b_x2[j];
        return s;
    }
    static uint32_t presetColour(int i) {
        const QColor c = PaletteWidget::PRESETS[size_t(i)];
        return packRgb(c.red(), c.green(), c.blue());
    }

private slots:
    void initTestCase() {
        useAppFilesIn(qEnvironmentVariable("LW_BIN_DIR"), dir.path());
        QVERIFY(setupDeviceTransport({"Lumaweave", "--virtual-rig"}));
        rig = activeVirtualRig();
        QVERIFY(rig);
    }
    void cleanup() { w.reset(); }

    // Two LEDs painted in the large view, a pick there that only changes the brush, and a
    // pick after closing it that fills the same block: one block, and the other row's
    // blocks where they were.
    void oneBlockPaintedInSeveralColours() {
        start();
        const uint32_t red = presetColour(0), green = presetColour(3), blue = presetColour(7);
        // The second row gets two blocks from palette picks with it selected.
        pressContainer(1);
        QCOMPARE(w->canvas()->selectedRow(), 1);
        preset(3);
        preset(7);
        QCOMPARE(spans(1), (QList<int>{5, 55, 55, 105}));
        QTest::keyClick(w.get(), Qt::Key_Home);
        QCOMPARE(w->timeBar()->editor().lineX(), 5);

        openLarge(0);
        QVERIFY(w->palette()->ledEditMode());
        preset(0); // while the view is large: the brush only
        QCOMPARE(p.blockCount(0), 1);
        QVERIFY(!p.edit_pending);
        clickLed(0, 0);
        clickLed(0, 1);
        QCOMPARE((QList<int>{p.readRow(0)->b_x1[1], p.readRow(0)->b_x2[1]}), (QList<int>{5, 55}));
        QList<uint32_t> want = all(12, 0);
        want[0] = want[1] = red;
        QCOMPARE(block(0, 1), want);

        // A swatch of the field, then a preset, in the large view: only the brush changes.
        ColorPickView* field = w->palette()->pickView();
        QTest::mouseClick(field, Qt::LeftButton, {}, field->centreOf(9, 5));
        preset(7);
        QCOMPARE(block(0, 1), want);
        QCOMPARE(p.blockCount(0), 1);
        clickLed(0, 2);
        want[2] = blue;
        QCOMPARE(block(0, 1), want);

        closeLarge();
        QVERIFY(!w->palette()->ledEditMode());
        preset(3);                    // "Color Change" applies again: the open block takes the colour
        QCOMPARE(p.blockCount(0), 2); // one block, committed
        QVERIFY(!p.edit_pending);
        QCOMPARE(spans(0), (QList<int>{5, 55}));
        QCOMPARE(block(0, 1), all(12, green));
        QCOMPARE(w->timeBar()->editor().lineX(), 55);
        QCOMPARE(spans(1), (QList<int>{5, 55, 55, 105}));
        QCOMPARE(block(1, 1), all(54, green));
        QCOMPARE(block(1, 2), all(54, blue));
        QCOMPARE(checkConsistency(p), QString());
    }

    // A block picked on the timeline takes a fill or random colours where it stands; its
    // neighbours keep their places and colours, and the line goes to its end.
    void fillAndRandomOnAMiddleBlock_data() {
        QTest::addColumn<bool>("random");
        QTest::newRow("preset") << false;
        QTest::newRow("random colours") << true;
    }
    void fillAndRandomOnAMiddleBlock() {
        QFETCH(bool, random);
        start();
        pressContainer(0);
        for (int i : {0, 3, 7})
            preset(i);
        const QList<int> three{5, 55, 55, 105, 105, 155};
        QCOMPARE(spans(0), three);
        w->timeBar()->transforms().setRandomSource([n = 0u]() mutable { return n++; });
        clickTimeline(80, 0);
        QCOMPARE(w->timeBar()->editor().openBlock(), 2);
        if (random) {
            QTest::mouseClick(w->palette()->randomButton(), Qt::LeftButton);
        } else {
            preset(9);
        }
        QCOMPARE(spans(0), three);
        QCOMPARE(p.blockCount(0), 4);
        QVERIFY(!p.edit_pending);
        QCOMPARE(w->timeBar()->editor().lineX(), 105);
        QCOMPARE(block(0, 1), all(12, presetColour(0)));
        QCOMPARE(block(0, 3), all(12, presetColour(7)));
        for (int k = 0; k < 12; ++k)
            QCOMPARE(led(0, 2, k), random ? RANDOM_PALETTE[k % RANDOM_PALETTE_SIZE] : presetColour(9));
        QCOMPARE(checkConsistency(p), QString());
    }

    // After a Ctrl shortcut a plain click on an LED paints it: into the block that was open
    // when Ctrl was pressed, or into a new block at the line. A plain press on the timeline
    // lets the blocks picked with Ctrl go.
    void ctrlShortcutsLeavePaintingFree_data() {
        QTest::addColumn<int>("shortcut");
        QTest::addColumn<bool>("blockOpen");
        for (int key : {int(Qt::Key_C), int(Qt::Key_A)}) {
            const char* name = key == Qt::Key_C ? "Ctrl+C" : "Ctrl+A";
            QTest::addRow("%s with a block open", name) << key << true;
            QTest::addRow("%s with none open", name) << key << false;
        }
    }
    void ctrlShortcutsLeavePaintingFree() {
        QFETCH(int, shortcut);
        QFETCH(bool, blockOpen);
        start();
        openLarge(0);
        preset(0);
        clickLed(0, 3);
        if (!blockOpen) QTest::keyClick(w.get(), Qt::Key_Home); // commits; the line at the start
        QTest::keyPress(w.get(), Qt::Key_Control);
        // Ctrl+C copies the blocks picked with Ctrl held.
        if (shortcut == Qt::Key_C && !blockOpen) clickTimeline(30, 0, Qt::ControlModifier);
        QTest::keyClick(w.get(), Qt::Key(shortcut), Qt::ControlModifier);
        QTest::keyRelease(w.get(), Qt::Key_Control);
        QVERIFY(w->timeBar()->editor().ctrlMode());
        QVERIFY(p.edit_pending);
        preset(7);
        clickLed(0, 5);
        QVERIFY(!w->timeBar()->editor().ctrlMode());
        // The open block, or a new one at the line, which stands on the first block's start:
        // the new block goes in before it.
        QCOMPARE(w->timeBar()->editor().openBlock(), 1);
        QCOMPARE(led(0, 1, 5), presetColour(7));
        QCOMPARE(led(0, blockOpen ? 1 : 2, 3), presetColour(0));

        // Ctrl held: a click on a block picks it, and Ctrl mode stays; a plain press on the
        // track lets the picks go.
        QTest::keyClick(w.get(), Qt::Key_Home);
        QTest::keyPress(w.get(), Qt::Key_Control);
        clickTimeline(30, 0, Qt::ControlModifier);
        QTest::keyRelease(w.get(), Qt::Key_Control);
        QVERIFY(w->timeBar()->editor().isSelected(0, 1));
        QVERIFY(w->timeBar()->editor().ctrlMode());
        clickTimeline(600, 0);
        QVERIFY(!w->timeBar()->editor().ctrlMode());
        QVERIFY(!w->timeBar()->editor().isSelected(0, 1));
        QCOMPARE(checkConsistency(p), QString());
    }

    // A container chosen on the canvas is lit on its box with the family's select report;
    // the one chosen before is darkened.
    void canvasSelectLightsThePort() {
        start();
        const int port0 = p.readDevices()[0].Device, port1 = p.readDevices()[1].Device;
        QCOMPARE(p.readDevices()[0].Box, 0);
        QCOMPARE(p.readDevices()[1].Box, 1);
        rig->setCapture(FAMILY_36, 0, true);
        rig->setCapture(FAMILY_180, 1, true);
        pressContainer(1);
        QTRY_VERIFY(!rig->captured(FAMILY_180, 1).isEmpty());
        QCOMPARE(rig->captured(FAMILY_180, 1).last(), selectReport(FAMILY_180, port1, true));
        pressContainer(0);
        QTRY_VERIFY(rig->captured(FAMILY_36, 0).size() >= 2);
        QCOMPARE(rig->captured(FAMILY_36, 0)[0] + rig->captured(FAMILY_36, 0)[1],
                 selectReport(FAMILY_36, port0, true));
        QCOMPARE(rig->captured(FAMILY_180, 1).last(), selectReport(FAMILY_180, port1, false));
        rig->setCapture(FAMILY_36, 0, false);
        rig->setCapture(FAMILY_180, 1, false);
    }
};

QTEST_MAIN(TestPainting)
#include "tst_painting.moc"
