// The device container on its own: which map each code gets and how the container and map
// are sized on the canvas and in the edit view, the plain map's cells, and what the
// container relays between its map and the timeline (the cell maps' painting through the
// container: tst_cellmaps).
#include "layout/canvaslayout.h"
#include "core/devicecatalog.h"
#include "layout/editfan.h"
#include "layout/cellmap.h"
#include "layout/taichi.h"
#include "core/lightproject.h"

#include <QSignalSpy>
#include <QtTest>

using namespace lw;

namespace {
constexpr int kBox = 2, kPort = 3, kFamily = 1, kRow = 6;

std::unique_ptr<EditFan> makeFan(int code, int memoryLeds = 5) {
    auto f = std::make_unique<EditFan>();
    f->setfanNum(code, kRow);
    if (code == DEVICE_MEMORY) f->set_brawnmem_leds(memoryLeds);
    f->create_map(code, kBox, kPort, code == DEVICE_MEMORY ? FAMILY_MEMORY : kFamily, kRow);
    return f;
}
} // namespace

class TestEditFan : public QObject {
    Q_OBJECT
private slots:
    void init() { LightProject::instance().reset(); }

    void mapAndSizesByCode_data() {
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("memoryLeds");
        for (int code : deviceCodes()) {
            if (code == 0) continue;
            QTest::addRow("code %d", code) << code << 5;
        }
        QTest::addRow("code 50, 8 LEDs") << 50 << 8;
    }
    void mapAndSizesByCode() {
        QFETCH(int, code);
        QFETCH(int, memoryLeds);
        auto f = makeFan(code, memoryLeds);
        const bool ring = isRingCode(code);
        QCOMPARE(f->ringMap() != nullptr, ring);
        QCOMPARE(f->cellMap() != nullptr, !ring);
        const int leds = ring ? f->ringMap()->ledCount() : f->cellMap()->ledCount();
        QCOMPARE(leds, ledCount(code, memoryLeds));
        if (ring) QCOMPARE(f->ringMap()->ratio(), deviceInfo(code)->ringRatio);

        for (int large = 0; large < 2; ++large) {
            if (large)
                f->change_size(code);
            else
                f->change_small(code, CANVAS_BASE_FAN_SIZE);
            const QSize want = large ? editContainerSize(code, memoryLeds)
                                     : smallContainerSize(code, CANVAS_BASE_FAN_SIZE, memoryLeds);
            QCOMPARE(f->size(), want);
            // The map, its frame and the shield over it lie inside the container.
            QVERIFY2(f->rect().contains(f->map()->geometry()),
                     qPrintable(QStringLiteral("large %1").arg(large)));
            QVERIFY(f->rect().contains(f->frameRect()));
            QCOMPARE(f->modeView()->isVisibleTo(f.get()), !large);
            QCOMPARE(f->modeView()->geometry(), f->map()->geometry());
            if (ring) {
                const int s = large ? editMapSize(code).width() : CANVAS_BASE_FAN_SIZE;
                QCOMPARE(f->ringMap()->mapSize(), s);
                // The frame circle lies one pixel outside the ring, centred in the container.
                const int off = (f->width() - s) / 2;
                QCOMPARE(f->frameRect(), QRect(off, off, s + 2, s + 2));
                QCOMPARE(f->ringMap()->pos(), QPoint(off + 1, off + 1));
                QCOMPARE(f->mask(), QRegion(f->rect(), QRegion::Ellipse));
            } else {
                QCOMPARE(f->mask(), QRegion(f->rect()));
            }
        }
        f->change_small(code, CANVAS_BASE_FAN_SIZE);
        if (ring) QCOMPARE(f->frameRect(), QRect(25, 25, CANVAS_BASE_FAN_SIZE + 2, CANVAS_BASE_FAN_SIZE + 2));
    }

    void unknownCodeHasNoMap() {
        EditFan f;
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("has no LED map"));
        f.create_map(33, 0, 0, 0, 1);
        QVERIFY(!f.map());
        f.change_small(33, CANVAS_BASE_FAN_SIZE); // sizes without a map must not fail
        f.receive_allclicked(0);
        f.send_rgb(1, 2, 3, 0, 1);
    }

    // The preview reaches the map only for its own row and LEDs; the block colours stored
    // in the model come back with choose_block_fancolor.
    void previewAndStoredColours() {
        auto f = makeFan(1);
        RingMap* m = f->ringMap();
        f->send_rgb(200, 0, 0, 4, kRow);
        f->send_rgb(0, 200, 0, 5, kRow + 1);
        f->send_rgb(0, 0, 200, 12, kRow);
        QCOMPARE(m->ledColor(4), QColor(200, 0, 0));
        QCOMPARE(m->ledColor(5), QColor(0, 0, 0));

        LightProject::instance().set_block_led(1, 2, 3, 7, 2, kBox, kPort, kRow, kFamily);
        emit f->send_id(2, kRow);
        f->choose_block_fancolor();
        QCOMPARE(m->ledColor(7), QColor(1, 2, 3));
        QCOMPARE(m->ledColor(4), QColor(0, 0, 0)); // the block has no colour there

        f->send_rgb(9, 9, 9, 0, kRow);
        emit f->save_rgb_map();
        QCOMPARE(m->ledColor(0), QColor(0, 0, 0));
    }

    void selectAllPaintsTheMapForItsRow() {
        auto f = makeFan(4);
        f->set_RGB(0, 0, 250);
        QSignalSpy row(f.get(), &EditFan::send_fan_Num);
        QSignalSpy comput(f.get(), &EditFan::send_comput_rgb);
        f->receive_allclicked(0);
        QCOMPARE(row.count(), 1);
        QCOMPARE(comput.count(), 18);
        for (int i = 0; i < 18; ++i)
            QCOMPARE(f->ringMap()->ledColor(i), QColor(0, 0, 250));
    }

    void pressOnMapTellsCanvasPoint() {
        QWidget canvas;
        canvas.resize(800, 560);
        auto* f = new EditFan(&canvas);
        f->setfanNum(1, kRow);
        f->create_map(1, kBox, kPort, kFamily, kRow);
        f->change_size(1);
        f->move(180, 30);
        QSignalSpy point(f, &EditFan::send_m_point);
        QSignalSpy row(f, &EditFan::send_fan_Num);
        emit f->ringMap()->send_mouse_press(QPoint(10, 20), kRow);
        QCOMPARE(row.count(), 1);
        QCOMPARE(point.count(), 1);
        QCOMPARE(point[0][0].toPoint(), QPoint(180 + 21 + 10, 30 + 21 + 20));
    }
};

QTEST_MAIN(TestEditFan)
#include "tst_editfan.moc"
