// The ring LED map widgets driven by mouse events: what a press, a drag and the container's
// calls change in the map and which signals reach the timeline.
#include "layout/taichi.h"
#include "core/lightproject.h"

#include <QMouseEvent>
#include <QPainter>
#include <QSignalSpy>
#include <QtTest>
#include <cmath>
#include <memory>

using namespace lw;

Q_DECLARE_METATYPE(lw::RingKind)

namespace {

constexpr int kSize = 200; // centre (100, 100), r = 1 at 100 pixels
constexpr int kBox = 3, kPort = 2, kFamily = 1, kRow = 4;
const QColor kBrush(10, 200, 30);

std::unique_ptr<RingMap> makeMap(RingKind kind, int count, int type, QWidget* parent = nullptr) {
    std::unique_ptr<RingMap> map;
    switch (kind) {
    case RingKind::TaiChi:
        map.reset(new TaiChi(count, 0.8, kSize, parent));
        break;
    case RingKind::TaiChi_18:
        map.reset(new TaiChi_18(count, 0.8, kSize, parent));
        break;
    case RingKind::TaiChi_30:
        map.reset(new TaiChi_30(count, 0.85, kSize, parent));
        break;
    case RingKind::TaiChi_54:
        map.reset(new TaiChi_54(count, 0.85, kSize, parent));
        break;
    case RingKind::TaiChi_Trio20:
        map.reset(new TaiChi_Trio20(count, 0.85, kSize, parent));
        break;
    }
    map->set_device_info(type, kBox, kPort, kFamily, kRow);
    map->change_size(kSize);
    map->setRGB(kBrush.red(), kBrush.green(), kBrush.blue());
    return map;
}

QPoint polar(double r, double clockwiseDeg) {
    const double a = clockwiseDeg * M_PI / 180.0;
    return QPoint(int(std::lround(100 + r * 100 * std::sin(a))),
                  int(std::lround(100 - r * 100 * std::cos(a))));
}

void move(QWidget* w, QPoint p, Qt::MouseButtons held) {
    QMouseEvent e(QEvent::MouseMove, p, w->mapToGlobal(p), Qt::NoButton, held, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

QColor colourOf(const QList<QVariant>& args, int first = 0) {
    return QColor(args.at(first).toInt(), args.at(first + 1).toInt(), args.at(first + 2).toInt());
}

int litLeds(const RingMap& map) {
    int n = 0;
    for (int i = 0; i < map.ledCount(); ++i)
        n += map.ledColor(i) != QColor(0, 0, 0);
    return n;
}

// A container stand-in that counts the presses that reach it.
class Parent : public QWidget {
public:
    int presses = 0;

protected:
    void mousePressEvent(QMouseEvent*) override { ++presses; }
};

} // namespace

class TestTaiChi : public QObject {
    Q_OBJECT
private slots:
    void init() { LightProject::instance().edit_pending = false; }

    // A left press on each class: the LED under the point takes the brush, sendnewblock goes
    // out count + 1 times (the clicked LED first) and send_comput_rgb count times. A press
    // in the hub or a gap changes no LED and emits neither, but still sets edit_pending.
    void leftPress_data() {
        QTest::addColumn<RingKind>("kind");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("type");
        QTest::addColumn<QPoint>("point");
        QTest::addColumn<int>("led");
        QTest::newRow("12: r=1.0") << RingKind::TaiChi << 12 << 1 << QPoint(100, 0) << 0;
        QTest::newRow("12: r=0.8") << RingKind::TaiChi << 12 << 1 << QPoint(180, 100) << 3;
        QTest::newRow("12: hub") << RingKind::TaiChi << 12 << 1 << QPoint(100, 100) << -1;
        QTest::newRow("9: r=0.8 at 9") << RingKind::TaiChi << 9 << 3 << QPoint(20, 100) << 6;
        QTest::newRow("DX: 5 o'clock is LED 0") << RingKind::TaiChi << 6 << 2 << polar(0.9, 150) << 0;
        QTest::newRow("DX: hub") << RingKind::TaiChi << 6 << 2 << polar(0.5, 150) << -1;
        QTest::newRow("18: outer r=1.0") << RingKind::TaiChi_18 << 18 << 4 << QPoint(100, 0) << 1;
        QTest::newRow("18: inner r=0.45") << RingKind::TaiChi_18 << 18 << 4 << QPoint(100, 145) << 13;
        QTest::newRow("18: gap") << RingKind::TaiChi_18 << 18 << 4 << QPoint(100, 25) << -1;
        QTest::newRow("30: r=0.85") << RingKind::TaiChi_30 << 30 << 5 << QPoint(185, 100) << 3;
        QTest::newRow("30: inner ring") << RingKind::TaiChi_30 << 30 << 5 << QPoint(100, 70) << 27;
        QTest::newRow("30: hub") << RingKind::TaiChi_30 << 30 << 5 << QPoint(100, 90) << -1;
        QTest::newRow("54: r=0.85 outer") << RingKind::TaiChi_54 << 54 << 17 << QPoint(100, 15) << 17;
        QTest::newRow("54: r=0.39 third") << RingKind::TaiChi_54 << 54 << 17 << QPoint(139, 100) << 38;
        QTest::newRow("Trio: r=0.85") << RingKind::TaiChi_Trio20 << 36 << 16 << QPoint(15, 100) << 9;
        QTest::newRow("Trio: inner") << RingKind::TaiChi_Trio20 << 36 << 16 << QPoint(130, 100) << 27;
    }
    void leftPress() {
        QFETCH(RingKind, kind);
        QFETCH(int, count);
        QFETCH(int, type);
        QFETCH(QPoint, point);
        QFETCH(int, led);
        auto map = makeMap(kind, count, type);
        QCOMPARE(map->ledCount(), count);
        QCOMPARE(map->size(), QSize(kSize + 10, kSize + 10));
        QSignalSpy newblock(map.get(), &RingMap::sendnewblock);
        QSignalSpy comput(map.get(), &RingMap::send_comput_rgb);
        QSignalSpy press(map.get(), &RingMap::send_mouse_press);
        QTest::mouseClick(map.get(), Qt::LeftButton, Qt::NoModifier, point);
        QCOMPARE(press.count(), 1);
        QCOMPARE(press.at(0).at(0).toPoint(), point);
        QCOMPARE(press.at(0).at(1).toInt(), kRow);
        QVERIFY(LightProject::instance().edit_pending);
        if (led < 0) {
            QCOMPARE(newblock.count(), 0);
            QCOMPARE(comput.count(), 0);
            QCOMPARE(litLeds(*map), 0);
            return;
        }
        QCOMPARE(map->ledColor(led), kBrush);
        QCOMPARE(litLeds(*map), 1);
        QCOMPARE(newblock.count(), count + 1);
        QCOMPARE(comput.count(), count);
        QCOMPARE(newblock.at(0).at(3).toInt(), led);
        QCOMPARE(colourOf(newblock.at(0)), kBrush);
    }

    // The arguments of the signals of one press: every LED in index order with its colour,
    // the block id, the box, port, row and family the container gave.
    void pressSignalArguments() {
        auto map = makeMap(RingKind::TaiChi, 12, 8);
        map->receive_id(5, kRow);
        QSignalSpy newblock(map.get(), &RingMap::sendnewblock);
        QSignalSpy comput(map.get(), &RingMap::send_comput_rgb);
        QTest::mouseClick(map.get(), Qt::LeftButton, Qt::NoModifier, polar(0.9, 100)); // LED 3
        for (int i = 0; i < 12; ++i) {
            const QColor want = i == 3 ? kBrush : QColor(0, 0, 0);
            const QList<QVariant>& n = newblock.at(i + 1);
            QCOMPARE(colourOf(n), want);
            QCOMPARE(n.at(3).toInt(), i);
            QCOMPARE(n.at(4).toInt(), 8);
            const QList<QVariant>& c = comput.at(i);
            QCOMPARE(colourOf(c), want);
            const QList<QVariant> rest = c.mid(3);
            QCOMPARE(rest, (QList<QVariant>{i, 5, kBox, kPort, kRow, kFamily}));
        }
    }

    // The timeline answers the first sendnewblock with the block's id (send_id -> receive_id);
    // the colours that follow must go to that block, not the one known before the press.
    void blockIdFromTheTimelineIsUsedAtOnce() {
        auto map = makeMap(RingKind::TaiChi_30, 30, 5);
        map->receive_id(1, kRow);
        RingMap* m = map.get();
        connect(m, &RingMap::sendnewblock, m, [m] { m->receive_id(9, kRow); });
        QSignalSpy comput(m, &RingMap::send_comput_rgb);
        QTest::mouseClick(m, Qt::LeftButton, Qt::NoModifier, QPoint(100, 5));
        QCOMPARE(comput.count(), 30);
        for (const QList<QVariant>& c : comput)
            QCOMPARE(c.at(4).toInt(), 9);
    }

    // The right button blanks; a drag with it blanks every LED it passes. On the DX water
    // block the sector from 4 to 6 o'clock is LED 0 for painting and for blanking alike.
    void dxDragPaintsAndBlanksLedZero() {
        auto map = makeMap(RingKind::TaiChi, 6, 2);
        QWidget* w = map.get();
        // Paint by dragging with the left button from 2 o'clock (LED 5) into 5 o'clock.
        QTest::mousePress(w, Qt::LeftButton, Qt::NoModifier, polar(0.9, 70));
        QCOMPARE(map->ledColor(5), kBrush);
        QSignalSpy newblock(map.get(), &RingMap::sendnewblock);
        QSignalSpy comput(map.get(), &RingMap::send_comput_rgb);
        move(w, polar(0.9, 150), Qt::LeftButton);
        QCOMPARE(map->ledColor(0), kBrush);
        QCOMPARE(newblock.count(), 1); // a drag: only the LED it changed
        QCOMPARE(newblock.at(0).at(3).toInt(), 0);
        QCOMPARE(comput.count(), 6);
        move(w, polar(0.5, 150), Qt::LeftButton); // the hub: nothing changes
        QCOMPARE(newblock.count(), 1);
        QTest::mouseRelease(w, Qt::LeftButton, Qt::NoModifier, polar(0.5, 150));

        // Blank by dragging with the right button from 12 o'clock (LED 4) into 4 to 6.
        QTest::mousePress(w, Qt::RightButton, Qt::NoModifier, polar(0.9, 10));
        QCOMPARE(map->ledColor(5), kBrush);
        move(w, polar(0.95, 125), Qt::RightButton);
        QCOMPARE(map->ledColor(0), QColor(0, 0, 0));
        QCOMPARE(map->ledColor(5), kBrush);
        QCOMPARE(newblock.last().at(3).toInt(), 0);
        QCOMPARE(colourOf(newblock.last()), QColor(0, 0, 0));
        QTest::mouseRelease(w, Qt::RightButton, Qt::NoModifier, polar(0.95, 125));

        // With no button left held a drag (a middle-button one) changes nothing.
        const int before = newblock.count();
        QTest::mousePress(w, Qt::MiddleButton, Qt::NoModifier, polar(0.9, 70));
        move(w, polar(0.9, 75), Qt::MiddleButton);
        QCOMPARE(map->ledColor(5), kBrush);
        QCOMPARE(newblock.count(), before);
        QTest::mouseRelease(w, Qt::MiddleButton, Qt::NoModifier, polar(0.9, 75));
    }

    // A press on the map belongs to the map: the container beneath does not start a drag.
    void pressDoesNotReachTheContainer() {
        Parent parent;
        parent.resize(300, 300);
        auto map = makeMap(RingKind::TaiChi, 12, 1, &parent);
        QTest::mouseClick(map.get(), Qt::LeftButton, Qt::NoModifier, QPoint(100, 100));
        QTest::mouseClick(map.get(), Qt::RightButton, Qt::NoModifier, QPoint(100, 5));
        QCOMPARE(parent.presses, 0);
        map.reset(); // before the parent goes
    }

    // save_map (the block was stored) leaves the map black; the other blanking slots work on
    // their own row only; receive_default_color changes nothing.
    void blanking() {
        auto map = makeMap(RingKind::TaiChi_54, 54, 17);
        map->set_all_led();
        QCOMPARE(litLeds(*map), 54);
        map->set_black_color(kRow + 1);
        map->save_editmap(0, kRow + 1);
        QCOMPARE(litLeds(*map), 54);
        map->save_map();
        QCOMPARE(litLeds(*map), 0);
        map->set_all_led();
        map->set_black_color(kRow);
        QCOMPARE(litLeds(*map), 0);
        map->set_all_led();
        map->save_editmap(0, kRow);
        QCOMPARE(litLeds(*map), 0);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("save_editmap row 80"));
        map->save_editmap(0, MAX_ROWS); // refused, nothing written past the table

        TaiChi fan(12, 0.8, kSize);
        fan.set_device_info(1, kBox, kPort, kFamily, kRow);
        fan.setRGB(1, 2, 3);
        fan.set_all_led();
        fan.receive_default_color();
        QCOMPARE(litLeds(fan), 12);
        QCOMPARE(fan.ledColor(11), QColor(1, 2, 3));
    }

    // The playback preview stores a colour only for the map's own row and only for LEDs
    // within the map; it repaints after the map's last LED.
    void preview() {
        auto map = makeMap(RingKind::TaiChi_18, 18, 4);
        map->set_led_rgb(200, 0, 0, 2, kRow + 1); // another row
        map->set_led_rgb(200, 0, 0, 18, kRow);    // past the map
        map->set_led_rgb(200, 0, 0, -1, kRow);
        map->set_led_rgb(200, 0, 0, 112, kRow);
        QCOMPARE(litLeds(*map), 0);
        QCOMPARE(map->ledColor(kRow + 1, 2), QColor(0, 0, 0));
        for (int i = 0; i < 18; ++i)
            map->set_led_rgb(i, 100, 255 - i, i, kRow);
        QCOMPARE(map->ledColor(17), QColor(17, 100, 238));
        QCOMPARE(litLeds(*map), 18);
        // The preview only shows colours: nothing goes to the timeline.
        QSignalSpy newblock(map.get(), &RingMap::sendnewblock);
        map->set_led_rgb(1, 1, 1, 0, kRow);
        QCOMPARE(newblock.count(), 0);
    }

    // Select-all: every LED takes the brush; one sendnewblock and one send_comput_rgb per
    // LED in order; edit_pending is set.
    void paintAll() {
        auto map = makeMap(RingKind::TaiChi_Trio20, 36, 16);
        QSignalSpy newblock(map.get(), &RingMap::sendnewblock);
        QSignalSpy comput(map.get(), &RingMap::send_comput_rgb);
        map->set_all_led();
        QCOMPARE(newblock.count(), 36);
        QCOMPARE(comput.count(), 36);
        for (int i = 0; i < 36; ++i) {
            QCOMPARE(newblock.at(i).at(3).toInt(), i);
            QCOMPARE(colourOf(comput.at(i)), kBrush);
        }
        QVERIFY(LightProject::instance().edit_pending);
    }

    // The brush and the LEDs belong to the map's row: after receive_fan_Num the map paints
    // with the new row's brush and shows that row's table.
    void rowTables() {
        auto map = makeMap(RingKind::TaiChi, 12, 1);
        map->set_all_led();
        map->receive_fan_Num(7);
        QCOMPARE(map->fanNum(), 7);
        QCOMPARE(litLeds(*map), 0);
        QCOMPARE(map->brushColor(), QColor(0, 0, 0));
        map->setRGB(9, 9, 9);
        QTest::mouseClick(map.get(), Qt::LeftButton, Qt::NoModifier, QPoint(100, 5));
        QCOMPARE(map->ledColor(0), QColor(9, 9, 9));
        QCOMPARE(map->ledColor(kRow, 0), kBrush);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("receive_fan_Num row 80"));
        map->receive_fan_Num(MAX_ROWS);
        QCOMPARE(map->fanNum(), 7);
        // set_fan_color remembers the id of its own row only.
        map->set_fan_color(33, 6);
        QCOMPARE(map->blockId(), 0);
        map->set_fan_color(33, 7);
        QCOMPARE(map->blockId(), 33);
    }

    // A resize moves the rings with the map: the same relative point hits the same LED.
    void resize() {
        auto map = makeMap(RingKind::TaiChi_30, 30, 5);
        map->change_size(400);
        QCOMPARE(map->size(), QSize(410, 410));
        QCOMPARE(map->mapSize(), 400);
        QCOMPARE(map->penWidth(), 3);
        QCOMPARE(map->hub().bladeSize, 334);
        QTest::mouseClick(map.get(), Qt::LeftButton, Qt::NoModifier, QPoint(200, 140)); // r 0.3 at 12
        QCOMPARE(map->ledColor(27), kBrush);
        QTest::mouseClick(map.get(), Qt::LeftButton, Qt::NoModifier, QPoint(370, 200)); // r 0.85 at 3
        QCOMPARE(map->ledColor(3), kBrush);
    }

    // The map of each ring code comes with the catalog's class, LED count and ratio.
    void mapOfEachCode_data() {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("className");
        QTest::addColumn<int>("count");
        QTest::addColumn<double>("ratio");
        QTest::newRow("1") << 1 << "lw::TaiChi" << 12 << 0.8;
        QTest::newRow("2") << 2 << "lw::TaiChi" << 6 << 0.8;
        QTest::newRow("3") << 3 << "lw::TaiChi" << 9 << 0.8;
        QTest::newRow("4") << 4 << "lw::TaiChi_18" << 18 << 0.8;
        QTest::newRow("5") << 5 << "lw::TaiChi_30" << 30 << 0.85;
        QTest::newRow("13") << 13 << "lw::TaiChi" << 12 << 0.8;
        QTest::newRow("14") << 14 << "lw::TaiChi" << 6 << 0.8;
        QTest::newRow("16") << 16 << "lw::TaiChi_Trio20" << 36 << 0.85;
        QTest::newRow("17") << 17 << "lw::TaiChi_54" << 54 << 0.85;
        QTest::newRow("6 is not a ring") << 6 << "" << 0 << 0.0;
        QTest::newRow("18 is not a ring") << 18 << "" << 0 << 0.0;
        QTest::newRow("unknown") << 33 << "" << 0 << 0.0;
    }
    void mapOfEachCode() {
        QFETCH(int, code);
        QFETCH(QString, className);
        QFETCH(int, count);
        QFETCH(double, ratio);
        std::unique_ptr<RingMap> map(createRingMap(code, 80));
        if (className.isEmpty()) {
            QVERIFY(!map);
            return;
        }
        QVERIFY(map);
        QCOMPARE(QString::fromLatin1(map->metaObject()->className()), className);
        QCOMPARE(map->ledCount(), count);
        QCOMPARE(map->ratio(), ratio);
        QCOMPARE(map->size(), QSize(90, 90));
    }

    // Every class paints without a picture folder and draws its LEDs' colours in place.
    void paintsItsColours_data() {
        QTest::addColumn<RingKind>("kind");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("type");
        QTest::newRow("TaiChi 12") << RingKind::TaiChi << 12 << 13;
        QTest::newRow("TaiChi DX") << RingKind::TaiChi << 6 << 2;
        QTest::newRow("18") << RingKind::TaiChi_18 << 18 << 4;
        QTest::newRow("30") << RingKind::TaiChi_30 << 30 << 5;
        QTest::newRow("54") << RingKind::TaiChi_54 << 54 << 17;
        QTest::newRow("Trio") << RingKind::TaiChi_Trio20 << 36 << 16;
    }
    void paintsItsColours() {
        QFETCH(RingKind, kind);
        QFETCH(int, count);
        QFETCH(int, type);
        auto map = makeMap(kind, count, type);
        for (int i = 0; i < count; ++i)
            map->set_led_rgb(255, i * 4, 0, i, kRow);
        const QImage image = map->grab().toImage();
        const RingLayout& layout = map->ringLayout();
        for (int i = 0; i < count; ++i) {
            const RingSector s = ringSector(layout, i);
            const RingBand& b = layout.bands.at(s.band);
            const QPoint p =
                polar((std::max(b.rMin, 0.0) + std::min(b.rMax, 0.96)) / 2, s.start + s.width / 2.0);
            QCOMPARE(QColor(image.pixel(p)), QColor(255, i * 4, 0));
        }
    }

    // What the map shows is the direct drawing of its shapes with the row's colours, at
    // every size and after the colours change (each channel within 3: the
    // shares of the LEDs that meet at a pixel are rounded one by one).
    void showsTheDirectDrawing_data() { paintsItsColours_data(); }
    void showsTheDirectDrawing() {
        QFETCH(RingKind, kind);
        QFETCH(int, count);
        QFETCH(int, type);
        auto map = makeMap(kind, count, type);
        for (int size : {kSize, 97, 150}) {
            map->change_size(size);
            for (int pass = 0; pass < 2; ++pass) {
                std::vector<QColor> colours;
                for (int i = 0; i < count; ++i) {
                    colours.push_back(QColor((i * 53 + pass * 90) % 256, (i * 97 + 40) % 256, 255 - (i * 31) % 256));
                    map->set_led_rgb(colours.back().red(), colours.back().green(), colours.back().blue(), i, kRow);
                }
                const QImage shown = map->grab().toImage().convertToFormat(QImage::Format_RGB32);
                QImage expected(shown.size(), QImage::Format_RGB32);
                expected.fill(map->palette().window().color());
                {
                    QPainter p(&expected);
                    p.drawImage(0, 0, map->drawDirect(colours));
                }
                int worst = 0;
                for (int y = 0; y < shown.height(); ++y)
                    for (int x = 0; x < shown.width(); ++x) {
                        const QRgb a = shown.pixel(x, y), b = expected.pixel(x, y);
                        worst = std::max({worst, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                          std::abs(qBlue(a) - qBlue(b))});
                    }
                QVERIFY2(worst <= 3, qPrintable(QStringLiteral("size %1: a channel differs by %2").arg(size).arg(worst)));
            }
        }
    }
};

QTEST_MAIN(TestTaiChi)
#include "tst_taichi.moc"
